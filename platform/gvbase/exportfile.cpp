// Temporary files of exports, kept in a list until they are committed or dropped.
#include "platform/gvbase/exportfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/gvbase/failpath.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/names.h"

namespace {
constexpr int32_t kUserFile = -17;

// Temporary name and final name of every file being written. The failure path of a signal only
// reads the list.
struct Entry {
  std::string temp, final;
};
struct Pending {
  std::vector<Entry> files;
  bool registered = false;
  bool (*record)(const std::string&) = nullptr;
};
Pending& pending() {
  static Pending p;
  return p;
}

void dropAllAtExit() { gvExportDropAll(); }

Entry* find(const std::string& temp) {
  for (Entry& e : pending().files)
    if (!e.temp.empty() && e.temp == temp) return &e;
  return nullptr;
}

bool has(const std::filesystem::path& dir, const char* name) {
  struct stat st;
  return ::stat((dir / name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string gvExportTemp(const std::string& finalPath) {
  static unsigned serial = 0;
  std::string temp = finalPath + ".~" + std::to_string(::getpid()) + "." + std::to_string(++serial);
  if (!pending().registered) {
    std::atexit(dropAllAtExit);
    pending().registered = true;
  }
  if (auto record = pending().record) {
    // Recorded before it exists: a run killed at any point leaves nothing the journal misses.
    struct stat st;
    bool fresh = ::lstat(finalPath.c_str(), &st) != 0;
    if (!record(temp) || (fresh && !record(finalPath))) return {};
  }
  for (Entry& e : pending().files) {
    if (!e.temp.empty()) continue;
    e = Entry{temp, finalPath};
    return temp;
  }
  pending().files.push_back(Entry{temp, finalPath});
  return temp;
}

void gvExportJournal(bool (*record)(const std::string& path)) { pending().record = record; }

bool gvExportIsTemp(const std::string& path) { return !path.empty() && find(path) != nullptr; }

int gvExportCommit(const std::string& tempPath) {
  Entry* e = find(tempPath);
  if (!e) return ENOENT;
  int err = 0;
  // An export of data that could not all be read is incomplete: the old file stays.
  if (gvInputDamaged()) {
    err = ECANCELED;
    ::unlink(e->temp.c_str());
  } else if (std::rename(e->temp.c_str(), e->final.c_str()) != 0) {
    err = errno != 0 ? errno : EIO;
    ::unlink(e->temp.c_str());
  }
  e->temp.clear();
  e->final.clear();
  return err;
}

void gvExportDrop(const std::string& tempPath) {
  ::unlink(tempPath.c_str());
  if (Entry* e = find(tempPath)) e->temp.clear(), e->final.clear();
}

void gvExportDropAll() {
  // No allocation and no change of the list's size: a signal's last stage calls this.
  for (Entry& e : pending().files) {
    if (e.temp.empty()) continue;
    ::unlink(e.temp.c_str());
    e.temp.clear();
    e.final.clear();
  }
}

std::string gvExportPath(std::string_view name) {
  return gvLowerName(gvExpandName(name, kUserFile));
}

int gvExportGuard(const std::string& path, std::string& why) {
  // The directory the file would really be in, ".." taken as the file system takes it: an
  // existing name through its links, a new one through the links of its directories (each
  // checked below through them). A ".." after a name that does not exist stays as typed: the
  // create refuses such a name for its own reason, not for a directory it never meets.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::canonical(path, ec);
  if (ec) p = gvResolvedPath(path);
  for (auto dir = p.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (has(dir, "tic.adf") || has(dir, "dbltic.adf") || has(dir, "tic") || has(dir, "dbltic")) {
      why = "it lies inside the coverage directory " + dir.string();
      return -1;
    }
    if (has(dir, "gav.dir") || has(dir, "gavdr9")) {
      why = "it lies inside the TABLO directory " + dir.string();
      return -1;
    }
    if (dir == dir.parent_path()) break;
  }
  return 0;
}
