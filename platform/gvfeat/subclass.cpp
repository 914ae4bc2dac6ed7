// Subclass and class lists of a coverage (COPEN, CENTRY, CCLOSE), the class existence test and
// scratch subclass names. Annotation and region subclasses are files of the coverage; section
// and route subclasses are the coverage's ".SEC<sub>" and ".RAT<sub>" tables.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/gvbase/wildcard.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/handles.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/tablo.h"

namespace gvfeat {

// Answers which classes and subclasses a coverage holds, judging by the file names in its
// directory and the table names in the workspace's tablo directory. COPEN gathers the answer once
// into a list, CENTRY hands out one entry a call, and CCLOSE frees the list, so what changes on
// disk after COPEN does not show in an open list. The open lists are shared state of the process,
// reached by a number from 1 up. CFCEXI, SCRSUB and REGEXI use no list and look at the disk anew
// on each call.
std::vector<std::string> listSubclasses(const std::string& dir, const std::string& ext) {
  std::vector<std::string> out;
  bool old = oldNames(dir);
  for (const std::string& n : listDir(dir)) {
    if (n.find(".tmp") != std::string::npos) continue;
    if (old) {
      // Old names have no dot before the extension: with ext "txt", "roadtxt" gives "ROAD" and a
      // bare "txt" is the unnamed subclass.
      if (n.size() > ext.size() && n.ends_with(ext)) out.push_back(upper(n.substr(0, n.size() - ext.size())));
      else if (n == ext && ext == "txt") out.push_back("");
    } else {
      // Here "txt.adf" is the unnamed subclass and "road.txt" gives "ROAD"; the length test keeps
      // a bare ".txt" out.
      if (n == ext + ".adf" && ext == "txt") out.push_back("");
      else if (n.size() > ext.size() + 1 && n.ends_with("." + ext)) out.push_back(upper(n.substr(0, n.size() - ext.size() - 1)));
    }
  }
  // Upper-casing can make two file names equal, and unique drops only neighbours, so the sort must
  // come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {
// One class or subclass found; exist is 2 when its table exists, else 1.
struct Entry {
  int32_t kind;
  std::string name;
  int32_t exist;
};
struct List {
  std::vector<Entry> entries;
  std::size_t next = 0;
};
// Handle h is slot h - 1. A closed slot stays as null and the vector never shrinks, so the other
// handles keep their meaning.
std::vector<std::unique_ptr<List>> g_lists;

// The table name must be longer than the prefix: with "ROADS.SEC", "ROADS.SECMAIN" gives "MAIN"
// and "ROADS.SEC" itself gives nothing.
std::vector<std::string> tableSubclasses(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> out;
  std::string p = prefixOf(dir) + suffix;
  auto starts = [&](const std::string& t) { return t.size() > p.size() && t.compare(0, p.size(), p) == 0; };
  for (const std::string& t : tableNamesWhere(workspaceOf(dir) + "/tablo", nullptr, starts))
    out.push_back(t.substr(p.size()));
  return out;
}

bool tableExists(const std::string& dir, int32_t cls, const std::string& sub) {
  Chars<32> prefix(prefixOf(dir)), name;
  TBLCOV(prefix, cls, Field::of(sub), name);
  int32_t st = 0;
  TBLEXF(name, Field::of(workspaceOf(dir) + "/tablo"), Field::of("GAV"), st);
  return st == 0;
}

std::vector<std::string> subclassesOf(const std::string& dir, int32_t cls) {
  switch (cls) {
    case 6: return listSubclasses(dir, "txt");
    case 7: return tableSubclasses(dir, ".SEC");
    case 8: return tableSubclasses(dir, ".RAT");
    // Either file is enough to make a subclass; one that has both is listed once.
    case 11: {
      auto a = listSubclasses(dir, "rxp"), b = listSubclasses(dir, "pal");
      a.insert(a.end(), b.begin(), b.end());
      std::sort(a.begin(), a.end());
      a.erase(std::unique(a.begin(), a.end()), a.end());
      return a;
    }
    default: return {};
  }
}

// Presence of an unsubclassed class.
bool present(const std::string& dir, int32_t cls) {
  switch (cls) {
    case 1: return fileExists(gvCoverageFile(dir, "lab"));
    case 2: case 4: return fileExists(gvCoverageFile(dir, "arc"));
    case 3: return fileExists(gvCoverageFile(dir, "pal"));
    // Needs no file, so callers must have checked that dir is a coverage.
    case 5: return true;
    case 9: return fileExists(gvCoverageFile(dir, "lnk"));
    default: return false;
  }
}
}  // namespace

}  // namespace gvfeat

using namespace gvfeat;

// Class 0 lists every class found. On failure list stays 0, with status -1 for no coverage and -2
// for a directory that cannot be read or searched.
void COPEN(int32_t& list, CText cov, const int32_t& cls, int32_t& status) {
  list = 0;
  std::string dir = covOf(cov);
  if (!isCoverage(dir)) return status = -1, void();
  if (::access(dir.c_str(), R_OK | X_OK) != 0) return status = -2, void();
  auto l = std::make_unique<List>();
  auto exist = [&](int32_t c, const std::string& sub) { return tableExists(dir, c, sub) ? 2 : 1; };
  if (cls == 0) {
    for (int32_t c = 1; c <= 11; ++c) {
      if (c == 10) continue;
      if (c == 6 || c == 7 || c == 8 || c == 11) {
        for (const auto& s : subclassesOf(dir, c)) l->entries.push_back({c, s, exist(c, s)});
      } else if (present(dir, c)) {
        l->entries.push_back({c, "", c == 9 ? 1 : exist(c, "")});
      }
    }
  } else {
    for (const auto& s : subclassesOf(dir, cls)) l->entries.push_back({cls, s, exist(cls, s)});
  }
  // The lowest free slot is used again: with 1 to 3 given out and 2 closed, the next list is 2.
  for (std::size_t i = 0; i < g_lists.size(); ++i)
    if (!g_lists[i]) {
      g_lists[i] = std::move(l);
      list = static_cast<int32_t>(i + 1);
      return status = 0, void();
    }
  g_lists.push_back(std::move(l));
  list = static_cast<int32_t>(g_lists.size());
  status = 0;
}

// A kind of 0 tells the caller that the entries are used up or the handle is not open.
void CENTRY(const int32_t& list, int32_t& kind, Text name, const int32_t& namelen, int32_t& exist) {
  kind = 0, exist = 0;
  Field::blank(name);
  if (list < 1 || static_cast<std::size_t>(list) > g_lists.size() || !g_lists[static_cast<std::size_t>(list - 1)]) return;
  List& l = *g_lists[static_cast<std::size_t>(list - 1)];
  if (l.next >= l.entries.size()) return;
  const Entry& e = l.entries[l.next++];
  kind = e.kind, exist = e.exist;
  // A negative namelen counts as 0 before the cast, which would otherwise make it huge; the
  // smaller length then keeps first(n) within name.
  std::size_t n = std::min(name.size(), static_cast<std::size_t>(std::max<int32_t>(namelen, 0)));
  Field::set(name.first(n), e.name);
}

void CCLOSE(const int32_t& list) {
  if (list >= 1 && static_cast<std::size_t>(list) <= g_lists.size()) g_lists[static_cast<std::size_t>(list - 1)].reset();
}

// Gives -1 for no coverage, 0 when the class is absent, 1 when it is there without a table and 2
// with one.
void CFCEXI(CText cov, const int32_t& cls, CText subf, int32_t& result) {
  std::string dir = covOf(cov);
  if (!isCoverage(dir)) return result = -1, void();
  std::string sub = upper(trimmed(subf));
  // A dash means the unnamed subclass, as a blank field does.
  if (sub == "-") sub.clear();
  result = 0;
  if (cls == 6 || cls == 7 || cls == 8 || cls == 11) {
    auto subs = subclassesOf(dir, cls);
    if (std::find(subs.begin(), subs.end(), sub) == subs.end()) return;
  } else if (cls < 1 || cls > 11 || cls == 10 || !present(dir, cls)) {
    return;
  }
  result = cls == 9 ? 1 : (tableExists(dir, cls, sub) ? 2 : 1);
}

void SCRSUB(CText cov, const int32_t& cls, Text name, int32_t& status) {
  std::string dir = covOf(cov);
  Field::blank(name);
  if (!isCoverage(dir)) return status = -1, void();
  auto used = subclassesOf(dir, cls);
  for (int i = 1; i < 100000; ++i) {
    std::string s = "$SCR" + std::to_string(i);
    // A table alone also makes a name taken: with $SCR1 listed and a table for $SCR2, the answer
    // is $SCR3. Nothing is reserved, so a second call before the name is used gives it again.
    if (std::find(used.begin(), used.end(), s) == used.end() && !tableExists(dir, cls, s)) {
      Field::set(name, s);
      return status = 0, void();
    }
  }
  status = -1;
}

void REGEXI(CText cov, CText pattern, int32_t& exists) {
  exists = 0;
  std::string dir = covOf(cov);
  if (!isCoverage(dir)) return;
  std::string p = trimmed(pattern);
  // A blank pattern matches any region subclass.
  if (p.empty()) p.push_back('*');
  for (const auto& s : subclassesOf(dir, 11))
    if (gvWildMatch(p, s)) return exists = 1, void();
}
