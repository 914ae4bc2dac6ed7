// The run journal of a workspace: "gavrun.PID.START.jnl" in the workspace, one line per thing the
// run creates ("C dir" a coverage directory it made, "E dir" a coverage it made in a directory
// that existed, "T tablodir name number" a table, "F path" an output file), tab-separated, each
// line on disk before the thing is created. START is the process's start time, so a process id
// used again by a later process does not make a dead run look alive.
#include "platform/gvfeat/journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/gvbase/messages.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/store.h"

namespace gvfeat {

namespace {
struct JournalState {
  bool recovery = true;
  std::map<std::string, std::string> mine;  // workspace (absolute) -> this run's journal
  std::set<std::string> touched;            // workspaces already recovered in this run
  // TABLO directory files this run changed -> their bytes before the first change (absent:
  // the file did not exist). Kept past the journal's end: a run's failure path may still run.
  std::map<std::string, std::optional<std::string>> dirsBefore;
  bool undoing = false;  // recovering a dead run: its changes are not this run's to record
};
JournalState& js() {
  static JournalState s;
  return s;
}

std::string absolute(const std::string& p) {
  std::error_code ec;
  std::filesystem::path a = std::filesystem::absolute(p.empty() ? std::string(".") : p, ec);
  if (ec) return p;
  return a.lexically_normal().string();
}
std::string normalWs(const std::string& ws) {
  std::string a = absolute(ws);
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  return a;
}

// Field 22 of /proc/PID/stat: the process's start time in clock ticks since boot; 0 unknown.
unsigned long long startTime(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s;
  if (!in || !std::getline(in, s)) return 0;
  std::size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(s.substr(close + 2));
  std::string f;
  for (int i = 3; i <= 22 && rest >> f; ++i)
    if (i == 22) return std::strtoull(f.c_str(), nullptr, 10);
  return 0;
}

bool alive(long pid, unsigned long long start) {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  unsigned long long now = startTime(pid);
  return start == 0 || now == 0 || now == start;
}

// "gavrun.PID.START.jnl" (or ".rcv", a journal being recovered by PID): pid and start.
bool parseName(const std::string& n, long& pid, unsigned long long& start) {
  if (n.rfind("gavrun.", 0) != 0) return false;
  bool jnl = n.size() > 4 && n.compare(n.size() - 4, 4, ".jnl") == 0;
  bool rcv = n.size() > 4 && n.compare(n.size() - 4, 4, ".rcv") == 0;
  if (!jnl && !rcv) return false;
  std::string mid = n.substr(7, n.size() - 11);
  std::size_t dot = mid.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= mid.size()) return false;
  std::string a = mid.substr(0, dot), b = mid.substr(dot + 1);
  if (a.find_first_not_of("0123456789") != std::string::npos ||
      b.find_first_not_of("0123456789") != std::string::npos)
    return false;
  pid = std::strtol(a.c_str(), nullptr, 10);
  start = std::strtoull(b.c_str(), nullptr, 10);
  return true;
}

std::string ownTag() {
  static std::string tag;
  static pid_t of = 0;
  if (of != ::getpid()) {  // a forked child is a run of its own
    of = ::getpid();
    tag = std::to_string(of) + "." + std::to_string(startTime(of));
    js().mine.clear();
    js().touched.clear();
    js().dirsBefore.clear();
  }
  return tag;
}

void reportJournal(const std::string& path, const char* what) {
  MESRTN(Field::of("JOURNAL"));
  MESCHR(Field::of(path));
  MESCHR(Field::of(std::strerror(errno)));
  NONFTL(Field::of(what));
}

bool syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Appends one line to this run's journal of the workspace, on disk before it returns.
bool append(const std::string& workspace, const std::string& line) {
  std::string ws = normalWs(workspace);
  std::string tag = ownTag();
  if (line.find('\n') != std::string::npos) {
    errno = EINVAL;
    reportJournal(ws, "Unable to record %1% in the run journal (%2%)");
    return false;
  }
  auto it = js().mine.find(ws);
  bool fresh = it == js().mine.end();
  std::string path = fresh ? ws + "/gavrun." + tag + ".jnl" : it->second;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    reportJournal(path, "Unable to write the run journal %1% (%2%)");
    return false;
  }
  std::string l = line + "\n";
  bool ok = ::write(fd, l.data(), l.size()) == static_cast<ssize_t>(l.size()) && ::fdatasync(fd) == 0;
  int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && fresh) ok = syncDir(ws);
  if (!ok) {
    errno = err ? err : errno;
    reportJournal(path, "Unable to write the run journal %1% (%2%)");
    return false;
  }
  if (fresh) js().mine[ws] = path;
  return true;
}

std::string hexOf(const Bytes& b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (uint8_t c : b) s += digits[c >> 4], s += digits[c & 15];
  return s;
}
bool unhex(const std::string& h, std::string& out) {
  if (h.size() % 2 != 0) return false;
  auto val = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  out.clear();
  for (std::size_t i = 0; i < h.size(); i += 2) {
    int a = val(h[i]), b = val(h[i + 1]);
    if (a < 0 || b < 0) return false;
    out += static_cast<char>(a * 16 + b);
  }
  return true;
}

struct Entry {
  char kind = 0;
  std::vector<std::string> f;
};
std::vector<Entry> readJournal(const std::string& path) {
  std::vector<Entry> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 3 || line[1] != '\t') continue;  // a line cut short by the end of the run
    Entry e;
    e.kind = line[0];
    std::size_t at = 2;
    while (true) {
      std::size_t tab = line.find('\t', at);
      e.f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    out.push_back(e);
  }
  return out;
}

// The names of the feature files a coverage made in an existing directory may hold.
const char* const kFeatBases[] = {"tic", "dbltic", "bnd", "arc", "lab", "pal", "cnt", "lnk",
                                  "tol", "pff", "prj", "class", "txt"};

// Undoes one dead run's journal (already claimed under our name) and removes it.
void undo(const std::string& path, long pid) {
  std::vector<Entry> es = readJournal(path);
  std::string names;
  int count = 0;
  js().undoing = true;
  for (auto it = es.rbegin(); it != es.rend(); ++it) {
    const Entry& e = *it;
    std::string shown;
    if (e.kind == 'F' && e.f.size() == 1) {
      if (fileExists(e.f[0]) && removeFile(e.f[0])) shown = e.f[0];
    } else if (e.kind == 'T' && e.f.size() == 3) {
      if (dropTableEntry(e.f[0], e.f[1], std::atoi(e.f[2].c_str()))) shown = e.f[1];
    } else if (e.kind == 'C' && e.f.size() == 1) {
      if (dirExists(e.f[0]) && removeTree(e.f[0])) shown = e.f[0];
    } else if (e.kind == 'E' && e.f.size() == 1) {
      bool any = false;
      for (const char* b : kFeatBases)
        for (std::string n : {std::string(b), std::string(b) + ".adf"})
          if (fileExists(e.f[0] + "/" + n)) any = removeFile(e.f[0] + "/" + n) || any;
      if (any) shown = e.f[0];
    }
    if (shown.empty()) continue;
    ++count;
    if (names.size() < 200) names += (names.empty() ? "" : ", ") + shown;
    else if (names.back() != '.') names += ", ...";
  }
  // The TABLO directories go back to their bytes before the dead run's first change.
  for (const Entry& e : es) {
    std::string original;
    if (e.kind == 'D' && e.f.size() == 2 && unhex(e.f[1], original)) restoreTabloDir(e.f[0], original);
  }
  js().undoing = false;
  // A write cut short by the end of the run leaves its temporary file ("NAME.tmpPID") beside
  // the file it was to replace: those of the dead run go too.
  std::set<std::string> dirs;
  for (const Entry& e : es)
    if ((e.kind == 'T' && e.f.size() == 3) || (e.kind == 'E' && e.f.size() == 1)) dirs.insert(e.f[0]);
  std::string tmpEnd = ".tmp" + std::to_string(pid);
  for (const std::string& d : dirs)
    for (const std::string& n : listDir(d))
      if (n.size() > tmpEnd.size() && n.compare(n.size() - tmpEnd.size(), tmpEnd.size(), tmpEnd) == 0)
        removeFile(d + "/" + n);
  ::unlink(path.c_str());
  if (count == 0) return;
  MESRTN(Field::of("JOURNAL"));
  MESINT(static_cast<int32_t>(pid));
  MESCHR(Field::of(names));
  INFORM(Field::of("Removed what an interrupted run (process %1%) left unfinished: %2%"));
}
}  // namespace

bool journalCoverage(const std::string& covdir, bool madeDir) {
  return append(workspaceOf(covdir), std::string(madeDir ? "C\t" : "E\t") + absolute(covdir));
}

bool journalTable(const std::string& tablodir, const std::string& name, int32_t number) {
  std::string ws = std::filesystem::path(absolute(tablodir)).parent_path().string();
  return append(ws, "T\t" + absolute(tablodir) + "\t" + name + "\t" + std::to_string(number));
}

bool journalTabloBefore(const std::string& file) {
  if (js().undoing) return true;
  ownTag();
  std::string key = absolute(file);
  if (js().dirsBefore.count(key)) return true;
  if (!fileExists(key)) {
    js().dirsBefore[key] = std::nullopt;
    return true;
  }
  Bytes b;
  if (!readWhole(key, b)) return true;  // unreadable: the change reports it
  std::filesystem::path f(key);
  if (!append(f.parent_path().parent_path().string(), "D\t" + key + "\t" + hexOf(b))) return false;
  js().dirsBefore[key] = std::string(b.begin(), b.end());
  return true;
}

void journalTouch(const std::string& workspace) {
  if (!js().recovery) return;
  ownTag();
  std::string ws = workspace.empty() ? std::string(".") : workspace;
  if (js().touched.count(ws)) return;
  js().touched.insert(ws);
  gvJournalRecover(ws);
}

void journalReset() {
  gvJournalEnd();
  js().dirsBefore.clear();
  js().touched.clear();
  js().recovery = true;
}

}  // namespace gvfeat

using namespace gvfeat;

bool gvJournalFile(const std::string& path, const std::string& workspace) {
  journalTouch(workspace);
  return append(workspace, "F\t" + absolute(path));
}

bool gvJournalDirectory(const std::string& path) {
  std::string dir = absolute(path);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  journalTouch(workspaceOf(dir));
  return journalCoverage(dir, true);
}

void gvJournalEnd() {
  ownTag();
  for (const auto& [ws, path] : js().mine) ::unlink(path.c_str());
  js().mine.clear();
}

void gvJournalRecover(const std::string& workspace) {
  std::string ws = normalWs(workspace);
  std::string tag = ownTag();
  for (const std::string& name : listDir(ws)) {
    long pid = 0;
    unsigned long long start = 0;
    if (!parseName(name, pid, start) || alive(pid, start)) continue;
    // Claim it by renaming it to our own name: of two commands recovering at once, one wins.
    std::string claimed = ws + "/gavrun." + tag + ".rcv";
    if (std::rename((ws + "/" + name).c_str(), claimed.c_str()) != 0) continue;
    undo(claimed, pid);
  }
}

bool gvJournalPending(const std::string& covdir) {
  ownTag();
  std::string dir = absolute(covdir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string ws = std::filesystem::path(dir).parent_path().string();
  for (const std::string& name : listDir(ws)) {
    long pid = 0;
    unsigned long long start = 0;
    // This run's own coverages are its to finish; the question is asked of other runs.
    if (!parseName(name, pid, start) || pid == ::getpid()) continue;
    for (const Entry& e : readJournal(ws + "/" + name))
      if ((e.kind == 'C' || e.kind == 'E') && e.f.size() == 1 && e.f[0] == dir) return true;
  }
  return false;
}

void gvJournalRestoreTablo() {
  ownTag();
  auto saved = std::move(js().dirsBefore);
  js().dirsBefore.clear();
  for (const auto& [file, original] : saved)
    if (original) restoreTabloDir(file, *original);
}

void gvJournalForgetTablo() {
  ownTag();
  js().dirsBefore.clear();
}

void gvJournalSetRecovery(bool on) { js().recovery = on; }
