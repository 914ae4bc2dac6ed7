// Externalling: registering a data set's tables with the TABLO directory of the workspace it now
// lives in, with one record in the data set's log. After a copy or a rename every data set of the
// workspace is externalled, in batches of at most 199 of a kind.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/clockvals.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvgridio/gridio.h"
#include "platform/gvgridio/grids.h"

namespace fs = std::filesystem;

namespace {
constexpr int32_t kFullPath = 0, kLog = 31;
constexpr int kBatch = 199;

bool isGridOrStack(const std::string& path) {
  return CellLyrExists(path.c_str()) || StackExists(path.c_str());
}

bool isCoverage(const std::string& path) {
  int32_t e = 0;
  CEXIST(Field::of(path), e);
  return e != 0;
}

// Appends "(I8,I4,I4,I6,I6,A)" to the data set's log; a log that cannot be written is passed over.
void logAppend(const std::string& dataset, const std::string& command) {
  Chars<128> log;
  ANAME(Field::of(dataset), log, kLog);
  // Appended to as it is, never through a link planted under its name.
  int fd = ::open(log.str().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "a");
  if (!f) {
    if (fd >= 0) ::close(fd);
    return;
  }
  int32_t date = 0, hhmm = 0, sec = 0, hund = 0;
  GETIME(date, hhmm, sec, hund);
  std::string text = command;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::fprintf(f, "%8d%4d%4d%6d%6d%s\n", date, hhmm, 0, 0, 0, text.c_str());
  std::fclose(f);
}

struct Walk {
  std::vector<std::string> covers, grids;
  int32_t status = 0;
  void flushCovers() {
    for (const std::string& c : covers) {
      int32_t st = 0;
      EXTCMD(Field::of(c), Field::of("externalall"), st);
      status = st;
    }
    covers.clear();
  }
  void flushGrids() {
    for (const std::string& g : grids) {
      int32_t st = 0;
      EXTERNL(Field::of(g), st);
      status = st;
    }
    grids.clear();
  }
  void walk(const std::string& dir) {
    std::error_code ec;
    std::vector<std::string> subs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) subs.push_back(it->path().string());
    std::sort(subs.begin(), subs.end());
    for (const std::string& s : subs) {
      if (isCoverage(s)) {
        covers.push_back(s);
        if (static_cast<int>(covers.size()) == kBatch) flushCovers();
      } else if (CellLyrExists(s.c_str()) || StackExists(s.c_str())) {
        grids.push_back(s);
        if (static_cast<int>(grids.size()) == kBatch) flushGrids();
      } else {
        walk(s);  // other directories may hold further data sets
      }
    }
  }
};

}  // namespace

void EXTCMD(CText name, CText command, int32_t& status) {
  Chars<128> path;
  ANAME(name, path, kFullPath);
  std::string p = path.str();
  bool coverage = isCoverage(p);
  if (!coverage && !isGridOrStack(p)) {
    meschrC(Field::str(name).c_str());
    nonftlC("Geo_dataset %1% does not exist");
    status = -1;
    return;
  }
  int32_t st = 0;
  // The TIC and BND templates are a coverage's own; grids and stacks have none.
  if (coverage) {
    Chars<128> dir;
    Chars<8> user;
    Chars<32> prefix, table;
    TBLGAV(path, dir, user, prefix);
    TBLNAM(prefix, 5, table);
    TBLEXF(table, dir, user, st);
    if (st != 0) {
      informC("No TIC or BND TABLO templates found. Generating them.");
      BLDEXS(4, path, path, prefix, table, st);
      if (st != 0) nonftlC("Cannot generate TIC and BND TABLO templates.");
    }
  }
  EXTABLO(path, st);
  if (st != 0) return status = -10, void();
  logAppend(p, Field::str(command));
  meschrC(Field::str(name).c_str());
  informC("Externalled geo_dataset %1%");
  status = 0;
}

void EXTERNL(CText name, int32_t& status) {
  std::string text = "external " + Field::str(name);
  EXTCMD(name, Field::of(text), status);
}

void externalAll(CText workspace, int32_t& status) {
  Walk w;
  Chars<128> path;
  ANAME(workspace, path, kFullPath);
  w.walk(path.str());
  w.status = 0;
  w.flushCovers();
  w.flushGrids();
  status = w.status;
}
