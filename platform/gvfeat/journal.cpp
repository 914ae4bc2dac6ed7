// The run journal of a workspace: "gavrun.PID.START.jnl" in the workspace, one line per thing the
// run creates ("C dir" a coverage directory it made, "E dir" a coverage it made in a directory
// that existed, "W dir" another directory it made, "T tablodir name number" a table, "F path" an output file,
// "D file bytes" a TABLO directory file before the run's first change, "N tablodir made" a TABLO
// directory file the run makes, made 1 when it makes the directory too), tab-separated, each line
// on disk before the thing is created. START is the process's start time, so a process id used again by a later
// process does not make a dead run look alive. Paths are relative to the directory that holds
// the journal: a workspace copied or moved with a dead run's journal undoes only its own files,
// and an entry that would lead outside it is reported and left alone.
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
#include "platform/gvbase/names.h"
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
  // Undoing a failed run (a dead one's or this one's) or putting its TABLO directories back:
  // those changes are not this run's to record.
  bool undoing = false;
  // What this run's journals cover (journalCovers): coverage directories, TABLO directories
  // with a table of the run, and files of those made by the run.
  std::set<std::string> coveredCovers, coveredTablos, madeFiles;
  std::set<std::string> coveredTrees;  // directories made by the run ("W"), removed whole
  // Of each coverage in coveredCovers: its workspace, a tab and its table prefix.
  std::set<std::string> coveredPrefixes;
  std::set<std::string> lines;  // journal path, a tab, a line: what this run has recorded
};
JournalState& js() {
  static JournalState s;
  return s;
}
// This run's journals are gone: what they covered and recorded is forgotten.
void forgetCovered() {
  js().coveredCovers.clear();
  js().coveredPrefixes.clear();
  js().coveredTablos.clear();
  js().madeFiles.clear();
  js().coveredTrees.clear();
  js().lines.clear();
}

// ".." as the file system takes it: a path through a directory that does not exist names no
// workspace here (its journal cannot be written, and nothing is recovered elsewhere).
std::string absolute(const std::string& p) { return gvResolvedPath(p.empty() ? std::string(".") : p); }
std::string normalWs(const std::string& ws) {
  std::string a = absolute(ws);
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  return a;
}

// True when the absolute path a lies inside the workspace ws (both normal, no trailing '/').
bool inside(const std::string& ws, const std::string& a) {
  std::string head = ws == "/" ? ws : ws + "/";
  return a.size() > head.size() && a.compare(0, head.size(), head) == 0;
}

// A path as the journal of workspace ws records it: relative to the workspace. A path outside
// it (which the library never journals there) stays absolute and is refused at recovery.
std::string relTo(const std::string& ws, const std::string& path) {
  std::string a = normalWs(path);
  return inside(ws, a) ? a.substr(ws == "/" ? 1 : ws.size() + 1) : a;
}

// The path a journal entry names in the workspace ws that holds the journal, or empty when it
// would lead outside the workspace (an absolute path elsewhere, as a journal copied from another
// workspace holds, or a ".." part): such an entry is never acted on.
std::string resolve(const std::string& ws, const std::string& entry) {
  if (entry.empty()) return {};
  std::filesystem::path e(entry);
  if (!e.is_absolute())
    for (const auto& part : e)
      if (part == "..") return {};
  std::string a = (e.is_absolute() ? e : std::filesystem::path(ws) / e).lexically_normal().string();
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  return inside(ws, a) ? a : std::string();
}

// Fields 3 and 22 of /proc/PID/stat: the process's state letter and its start time in clock
// ticks since boot; 0 and 0 when unknown.
struct ProcStat {
  char state = 0;
  unsigned long long start = 0;
};
ProcStat procStat(long pid) {
  ProcStat ps;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s;
  if (!in || !std::getline(in, s)) return ps;
  std::size_t close = s.rfind(')');
  if (close == std::string::npos || close + 2 >= s.size()) return ps;
  std::istringstream rest(s.substr(close + 2));
  std::string f;
  for (int i = 3; i <= 22 && rest >> f; ++i) {
    if (i == 3) ps.state = f.empty() ? 0 : f[0];
    if (i == 22) ps.start = std::strtoull(f.c_str(), nullptr, 10);
  }
  return ps;
}
unsigned long long startTime(long pid) { return procStat(pid).start; }

// A process that has ended but is not yet reaped (state Z, or X while it goes) answers kill(0)
// and keeps its start time: it is dead all the same.
bool alive(long pid, unsigned long long start) {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  ProcStat now = procStat(pid);
  if (now.state == 'Z' || now.state == 'X') return false;
  return start == 0 || now.start == 0 || now.start == start;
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
    forgetCovered();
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

// Appends one line to this run's journal of the workspace, on disk before it returns (sync
// false: with the next line that is synced, or at once for a kill, which keeps the write).
bool append(const std::string& workspace, const std::string& line, bool sync = true) {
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
  // A line recorded already (a table defined again, a coverage renamed back) is on disk.
  if (js().lines.count(path + "\t" + line)) return true;
  // Made by this run alone: a name someone else planted (a link to another file among them)
  // fails the run instead of being written through; later lines go to that same file.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (fresh ? O_CREAT | O_EXCL : 0), 0644);
  if (fd < 0) {
    // A name taken by a directory is said as such, not as the bare "File exists" of the
    // exclusive create.
    struct stat taken;
    if (errno == EEXIST && ::lstat(path.c_str(), &taken) == 0 && S_ISDIR(taken.st_mode)) errno = EISDIR;
    // Without the directory nothing can be made there: the command's own failure says so,
    // and the journal, an inner detail, is not the user's problem.
    if (errno != ENOENT && errno != ENOTDIR) reportJournal(path, "Unable to write the run journal %1% (%2%)");
    return false;
  }
  std::string l = line + "\n";
  bool ok = ::write(fd, l.data(), l.size()) == static_cast<ssize_t>(l.size()) && (!sync || ::fdatasync(fd) == 0);
  int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && fresh) ok = syncDir(ws);
  if (!ok) {
    errno = err ? err : errno;
    reportJournal(path, "Unable to write the run journal %1% (%2%)");
    return false;
  }
  if (fresh) js().mine[ws] = path;
  js().lines.insert(path + "\t" + line);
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
// The entry's path field (the first) as it lies in the workspace, or empty (see resolve).
std::string placeOf(const std::string& ws, const Entry& e) { return e.f.empty() ? std::string() : resolve(ws, e.f[0]); }
// Reads a journal, never through a symbolic link and only from a regular file: 0, or the
// errno of why it cannot be read so (ELOOP a link, EINVAL a file of another kind), with what is
// wrong in why.
int readJournal(const std::string& path, std::vector<Entry>& out, std::string& why) {
  out.clear();
  auto fail = [&](int err, int fd) {
    if (fd >= 0) ::close(fd);
    why = err == ELOOP    ? std::string("is a symbolic link, which is never followed")
          : err == EINVAL ? std::string("is not a regular file")
                          : std::string("cannot be read (") + std::strerror(err) + ")";
    return err;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno, -1);
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(errno, fd);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL, fd);
  std::string text;
  char block[1 << 14];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno, fd);
    text.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::istringstream in(text);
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
  return 0;
}

// A dead run's journal that cannot be read as this run's own files are (a link planted at its
// name, a file of another kind, one this user may not read): nothing it names can be undone, so
// the workspace's state cannot be vouched for. The journal stays as it is and the run stops.
[[noreturn]] void refuseJournal(const std::string& path, long pid, const std::string& why) {
  MESRTN(Field::of("JOURNAL"));
  MESCHR(Field::of(path));
  MESINT(static_cast<int32_t>(pid));
  MESCHR(Field::of(why));
  ERROR(Field::of("Cannot recover the interrupted run (process %2%) of the workspace: its journal %1% %3%, and is left as it is"));
}

long holderOf(const std::string& ws, const std::string& path, bool liveOnly,
              bool (*test)(const Entry&, const std::string& at, const std::string& path));
bool namesTablo(const Entry& e, const std::string& at, const std::string& dir);

// The names of the feature files a coverage made in an existing directory may hold.
const char* const kFeatBases[] = {"tic", "dbltic", "bnd", "arc", "lab", "pal", "cnt", "lnk",
                                  "tol", "pff", "prj", "class", "txt"};

// Undoes one dead run's journal (already claimed under our name, in workspace ws) and removes
// it, or this run's own after a failure (own: nothing is said). Entries that lead outside the
// workspace are reported and left alone. The journal stays when something it names could not
// be removed, so that a later run tries again: false then.
bool undo(const std::string& ws, const std::string& path, long pid, bool own = false) {
  std::vector<Entry> es;
  // A journal swapped for another file after its claim is not acted on.
  if (std::string why; readJournal(path, es, why) != 0) {
    if (!own) refuseJournal(path, pid, why);
    return false;
  }
  std::string names, refused;
  int count = 0;
  bool stuck = false;
  auto listed = [](std::string& list, const std::string& n) {
    if (list.size() < 200) list += (list.empty() ? "" : ", ") + n;
    else if (list.back() != '.') list += ", ...";
  };
  js().undoing = true;
  for (const Entry& e : es) {
    std::string at = placeOf(ws, e);
    if (at.empty()) continue;
    if (e.kind == 'D' && e.f.size() == 2) stuck = !repairTabloDir(at) || stuck;
    if (e.kind == 'N' && e.f.size() == 2)
      for (const char* file : {"/gav.dir", "/gavdr9"}) stuck = !repairTabloDir(at + file) || stuck;
  }
  for (auto it = es.rbegin(); it != es.rend(); ++it) {
    const Entry& e = *it;
    bool known = (e.kind == 'F' || e.kind == 'C' || e.kind == 'E' || e.kind == 'W') ? e.f.size() == 1
                 : e.kind == 'T'                                                   ? e.f.size() == 3
                                                                                   : e.kind == 'N' && e.f.size() == 2;
    if (!known) continue;
    std::string at = placeOf(ws, e);
    if (at.empty()) {
      listed(refused, e.f[0]);
      continue;
    }
    std::string shown;
    if (e.kind == 'F') {
      if (fileExists(at) && removeFile(at)) shown = e.f[0];
      stuck = stuck || fileExists(at);
    } else if (e.kind == 'T') {
      int dropped = dropTableEntry(at, e.f[1], std::atoi(e.f[2].c_str()));
      if (dropped > 0) shown = e.f[1];
      stuck = stuck || dropped < 0;
    } else if (e.kind == 'C' || e.kind == 'W') {
      if (dirExists(at) && removeTree(at)) shown = e.f[0];
      stuck = stuck || dirExists(at);
      // Tables of the name of a coverage the run made are the run's (such tables that no
      // coverage owns refuse the name): their own lines may have been lost with the power.
      if (e.kind == 'C') {
        std::vector<std::string> dropped;
        stuck = !tabloDropPrefix(workspaceOf(at) + "/tablo", prefixOf(at), &dropped) || stuck;
        for (const std::string& t : dropped) ++count, listed(names, t);
      }
    } else if (e.kind == 'E') {
      bool any = false;
      for (const char* b : kFeatBases)
        for (std::string n : {std::string(b), std::string(b) + ".adf"}) {
          if (fileExists(at + "/" + n)) any = removeFile(at + "/" + n) || any;
          stuck = stuck || fileExists(at + "/" + n);
        }
      if (any) shown = e.f[0];
    }
    if (shown.empty()) continue;
    ++count;
    listed(names, shown);
  }
  // The TABLO directories go back to their bytes before the dead run's first change.
  for (const Entry& e : es) {
    std::string original, at = placeOf(ws, e);
    if (e.kind == 'D' && e.f.size() == 2 && !at.empty() && unhex(e.f[1], original))
      stuck = !restoreTabloDir(at, original) || stuck;
  }
  js().undoing = false;
  // A write cut short by the end of the run leaves its temporary file ("NAME.tmpPID") beside
  // the file it was to replace: those of the dead run go too.
  std::set<std::string> dirs;
  for (const Entry& e : es) {
    std::string at = placeOf(ws, e);
    if (at.empty()) continue;
    if ((e.kind == 'T' && e.f.size() == 3) || (e.kind == 'E' && e.f.size() == 1) || (e.kind == 'N' && e.f.size() == 2))
      dirs.insert(at);
    if (e.kind == 'C' && e.f.size() == 1) dirs.insert(workspaceOf(at) + "/tablo");
  }
  std::string tmpEnd = ".tmp" + std::to_string(pid);
  for (const std::string& d : dirs)
    for (const std::string& n : listDir(d))
      if (n.size() > tmpEnd.size() && n.compare(n.size() - tmpEnd.size(), tmpEnd.size(), tmpEnd) == 0)
        removeFile(d + "/" + n);
  // Last, a TABLO directory file the run made, now without a table, goes, and so does the TABLO
  // directory it made once nothing is left in it; another live run that uses it keeps both.
  for (auto it = es.rbegin(); it != es.rend(); ++it) {
    std::string at = placeOf(ws, *it);
    if (it->kind != 'N' || it->f.size() != 2 || at.empty() || holderOf(ws, at, true, namesTablo)) continue;
    stuck = !dropNewTabloDir(at, it->f[1] == "1") || stuck;
  }
  if (!stuck) ::unlink(path.c_str());
  if (!refused.empty()) {
    MESRTN(Field::of("JOURNAL"));
    MESINT(static_cast<int32_t>(pid));
    MESCHR(Field::of(refused));
    MESCHR(Field::of(ws));
    WARN(Field::of("An interrupted run (process %1%) recorded %2%, which lies outside the workspace %3%: left as it is"));
  }
  if (count == 0 || own) return !stuck;
  MESRTN(Field::of("JOURNAL"));
  MESINT(static_cast<int32_t>(pid));
  MESCHR(Field::of(names));
  INFORM(Field::of("Removed what an interrupted run (process %1%) left unfinished: %2%"));
  return !stuck;
}
}  // namespace

namespace {
bool journalDir(const std::string& dir, char kind) {
  std::string ws = normalWs(workspaceOf(dir));
  return append(ws, std::string(1, kind) + "\t" + relTo(ws, dir));
}
}  // namespace

bool journalCoverage(const std::string& covdir, bool madeDir) {
  if (!journalDir(covdir, madeDir ? 'C' : 'E')) return false;
  // A directory the run made goes whole; in one that existed only the feature files would.
  if (madeDir) {
    std::string cov = normalWs(covdir);
    js().coveredCovers.insert(cov);
    js().coveredPrefixes.insert(normalWs(workspaceOf(cov)) + "\t" + prefixOf(cov));
  }
  return true;
}

bool journalNewTablo(const std::string& tablodir, bool madeDir) {
  std::string tdir = normalWs(tablodir);
  std::string ws = normalWs(std::filesystem::path(tdir).parent_path().string());
  // A directory the run recorded as its own keeps that line: the directory file is in it.
  if (!madeDir && js().mine.count(ws) && js().lines.count(js().mine[ws] + "\tN\t" + relTo(ws, tdir) + "\t1"))
    return true;
  // Not synced of its own: what a power loss could leave of it is an empty TABLO directory,
  // which reads as one; a kill keeps the write.
  return append(ws, "N\t" + relTo(ws, tdir) + "\t" + (madeDir ? "1" : "0"), false);
}

bool journalTable(const std::string& tablodir, const std::string& name, int32_t number) {
  std::string tdir = normalWs(tablodir);
  std::string ws = normalWs(std::filesystem::path(tdir).parent_path().string());
  // A table of a coverage this run made is also undone by the coverage's "C" line, which drops
  // the tables of its name: its own line needs no sync of its own.
  // Each "." of the name may end the prefix of such a coverage (a look-up each, not a walk of
  // every coverage the run made).
  bool implied = false;
  for (std::size_t dot = name.find('.'); !implied && dot != std::string::npos; dot = name.find('.', dot + 1)) {
    std::string prefix = upper(std::string_view(name).substr(0, dot));
    implied = js().coveredPrefixes.count(ws + "\t" + prefix) && isTableOf(name, prefix);
  }
  if (!append(ws, "T\t" + relTo(ws, tablodir) + "\t" + name + "\t" + std::to_string(number), !implied))
    return false;
  js().coveredTablos.insert(tdir);
  return true;
}

namespace {
bool inCoveredTree(const std::string& dir) {
  for (std::filesystem::path up(dir); up.has_relative_path(); up = up.parent_path())
    if (js().coveredTrees.count(up.string())) return true;
  return false;
}
}  // namespace

bool journalRemovesWhole(const std::string& path) {
  if (js().undoing || js().coveredTrees.empty()) return false;
  ownTag();
  if (js().mine.empty()) return false;
  return inCoveredTree(std::filesystem::path(normalWs(path)).parent_path().string());
}

bool journalPuttingBack() { return js().undoing; }

bool journalCovers(const std::string& path) {
  if (js().undoing) return false;
  ownTag();
  std::string file = normalWs(path);
  std::string dir = std::filesystem::path(file).parent_path().string();
  if (js().mine.empty()) return false;
  if (js().coveredCovers.count(dir)) return true;
  if (inCoveredTree(dir)) return true;
  if (!js().coveredTablos.count(dir)) return false;
  // The directory file is covered by the old bytes the journal holds; one the run made is not.
  if (auto d = js().dirsBefore.find(file); d != js().dirsBefore.end()) return d->second.has_value();
  if (js().madeFiles.count(file)) return true;
  if (fileExists(file)) return false;
  js().madeFiles.insert(file);
  return true;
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
  std::string ws = normalWs(std::filesystem::path(key).parent_path().parent_path().string());
  if (!append(ws, "D\t" + relTo(ws, key) + "\t" + hexOf(b))) return false;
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

bool gvJournalFile(const std::string& path) {
  std::string dir = normalWs(std::filesystem::path(normalWs(path)).parent_path().string());
  journalTouch(dir);
  return append(dir, "F\t" + relTo(dir, path));
}

bool gvJournalDirectory(const std::string& path) {
  std::string dir = normalWs(path);
  journalTouch(workspaceOf(dir));
  if (!journalDir(dir, 'W')) return false;
  js().coveredTrees.insert(dir);
  return true;
}

int gvJournalMakeDirectory(const std::string& path, long& holder) {
  std::string dir = normalWs(path);
  holder = 0;
  std::string parent = workspaceOf(dir);
  struct stat st;
  if (::stat(parent.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  journalTouch(parent);
  DirLock lock(parent, "WRKCRE");
  if ((holder = gvJournalWorkspaceHolder(dir)) != 0 || ::lstat(dir.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  if (!gvJournalDirectory(dir)) return errno ? errno : EIO;
  return ::mkdir(dir.c_str(), 0777) == 0 ? 0 : errno;
}

bool gvJournalEnd() {
  ownTag();
  // The removal of a journal is on disk before the run ends: a journal back after a power loss
  // would undo the run's finished work. A workspace's journal goes before that of the workspace
  // holding it (a path sorts after its prefix), so a kill between them leaves the line that
  // removes a half-made workspace whole, never a workspace only its own journal undoes.
  // A journal that is not where the run wrote it (its workspace moved or removed meanwhile)
  // fails the run: the journal, wherever it is now, still names the run's work as unfinished,
  // and the journals after it stay so that nothing reads as complete.
  bool ok = true;
  for (auto it = js().mine.rbegin(); it != js().mine.rend(); ++it) {
    if (::unlink(it->second.c_str()) != 0) {
      reportJournal(it->second, "Unable to remove the run journal %1% (%2%)");
      ok = false;
      break;
    }
    syncDir(it->first);
  }
  js().mine.clear();
  forgetCovered();
  return ok;
}

void gvJournalUndo() {
  ownTag();
  auto mine = std::move(js().mine);
  js().mine.clear();
  forgetCovered();
  forgetDeferredSyncs();
  for (const auto& [ws, path] : mine) undo(ws, path, ::getpid(), true);
}

void gvJournalRecover(const std::string& workspace) {
  std::string ws = normalWs(workspace);
  std::string tag = ownTag();
  for (const std::string& name : listDir(ws)) {
    long pid = 0;
    unsigned long long start = 0;
    if (!parseName(name, pid, start) || alive(pid, start)) continue;
    // Only a regular file that reads is claimed; anything else at the name stops the run.
    std::string at = ws + "/" + name;
    std::vector<Entry> es;
    std::string why;
    if (int err = readJournal(at, es, why); err == ENOENT) continue;  // claimed meanwhile by another run
    else if (err != 0) refuseJournal(at, pid, why);
    // Claim it by renaming it to our own name: of two commands recovering at once, one wins.
    std::string claimed = ws + "/gavrun." + tag + ".rcv";
    if (std::rename(at.c_str(), claimed.c_str()) != 0) continue;
    undo(ws, claimed, pid);
  }
}

namespace gvfeat {
namespace {
// The process id of another run (live or dead; live only when asked) whose journal in the
// workspace ws has an entry that names path and passes the test, or 0.
long holderOf(const std::string& ws, const std::string& path, bool liveOnly,
              bool (*test)(const Entry&, const std::string& at, const std::string& path)) {
  ownTag();
  for (const std::string& name : listDir(ws)) {
    long pid = 0;
    unsigned long long start = 0;
    // This run's own coverages are its to finish; the question is asked of other runs.
    if (!parseName(name, pid, start) || pid == ::getpid()) continue;
    if (liveOnly && !alive(pid, start)) continue;
    std::vector<Entry> es;
    std::string why;
    if (readJournal(ws + "/" + name, es, why) != 0) continue;  // the recovery refuses it
    for (const Entry& e : es)
      if (test(e, placeOf(ws, e), path)) return pid;
  }
  return 0;
}
bool namesCoverage(const Entry& e, const std::string& at, const std::string& dir) {
  return (e.kind == 'C' || e.kind == 'E') && e.f.size() == 1 && !at.empty() && at == dir;
}
bool namesTree(const Entry& e, const std::string& at, const std::string& dir) {
  return e.kind == 'W' && e.f.size() == 1 && !at.empty() && at == dir;
}
// A TABLO directory the run made (or made the directory file of), or one it has a table in.
bool namesTablo(const Entry& e, const std::string& at, const std::string& dir) {
  return ((e.kind == 'N' && e.f.size() == 2) || (e.kind == 'T' && e.f.size() == 3)) && !at.empty() && at == dir;
}
bool namesTable(const Entry& e, const std::string& at, const std::string& key) {
  // key: the TABLO directory, a tab, the table name in upper case.
  return e.kind == 'T' && e.f.size() == 3 && !at.empty() && at + "\t" + upper(e.f[1]) == key;
}
}  // namespace
}  // namespace gvfeat

bool gvJournalPending(const std::string& covdir) {
  std::string dir = normalWs(covdir);
  return holderOf(normalWs(std::filesystem::path(dir).parent_path().string()), dir, false, namesCoverage) != 0;
}

long gvJournalHolder(const std::string& covdir) {
  std::string dir = normalWs(covdir);
  return holderOf(normalWs(std::filesystem::path(dir).parent_path().string()), dir, true, namesCoverage);
}

long gvJournalWorkspaceHolder(const std::string& wsdir) {
  std::string dir = normalWs(wsdir);
  return holderOf(normalWs(std::filesystem::path(dir).parent_path().string()), dir, true, namesTree);
}

bool gvJournalTablePending(const std::string& tablodir, const std::string& name) {
  std::string dir = normalWs(tablodir);
  std::string ws = normalWs(std::filesystem::path(dir).parent_path().string());
  return holderOf(ws, dir + "\t" + upper(name), false, namesTable) != 0;
}

bool gvJournalTabloPending(const std::string& tablodir) {
  std::string dir = normalWs(tablodir);
  return holderOf(normalWs(std::filesystem::path(dir).parent_path().string()), dir, false, namesTablo) != 0;
}

namespace gvfeat {
bool journalHoldsTable(const std::string& tablodir, const std::string& name, int32_t number) {
  ownTag();
  std::string dir = normalWs(tablodir);
  std::string ws = normalWs(std::filesystem::path(dir).parent_path().string());
  if (auto it = js().mine.find(ws); it != js().mine.end() &&
      js().lines.count(it->second + "\tT\t" + relTo(ws, dir) + "\t" + upper(name) + "\t" + std::to_string(number)))
    return true;
  return gvJournalTablePending(dir, name);
}
}  // namespace gvfeat

void gvJournalRestoreTablo() {
  ownTag();
  auto saved = std::move(js().dirsBefore);
  js().dirsBefore.clear();
  js().undoing = true;
  for (const auto& [file, original] : saved)
    if (original) restoreTabloDir(file, *original);
  js().undoing = false;
}

void gvJournalForgetTablo() {
  ownTag();
  js().dirsBefore.clear();
}

void gvJournalSetRecovery(bool on) { js().recovery = on; }
