// The directory and TABLO-directory list builders and the data-set lists [FILELIST] and
// [LISTFILE]: options into a class pair, one builder fills the list buffer, FUNSRT sorts it
// and drops repeats, and the entries are written to a file or joined into the result.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gvbase/directories.h"
#include "platform/gvbase/featclass.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "zml/funsys/funnmk.h"
#include "zml/funsys/funsys.h"

namespace {
std::string str(CText t) { return std::string(Field::view(t)); }
std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string uppered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
// An empty pattern stands for "*", so it matches every name.
bool matches(const std::string& wild, const std::string& name) {
  int32_t st = 1;
  CHRMWD(Field::of(wild.empty() ? "*" : wild), Field::of(name), st);
  return st == 0;
}
// The count in the sort area is also the entry number in the list buffer, so a builder has to
// start with count and width at zero or its names land behind older ones.
void store(const std::string& name) {
  auto& s = sortArea();
  ++s.count;
  lstputC(name.c_str(), s.count, static_cast<int32_t>(name.size()));
  s.width = std::max<int32_t>(s.width, static_cast<int32_t>(name.size()));
}
std::string fileOf(const std::string& path) {
  Chars<128> f;
  EFILE(f, Field::of(path));
  return str(f);
}
std::string nameOf(const std::string& path) {
  Chars<128> f;
  ENAME(f, Field::of(path));
  return str(f);
}
std::string dirOf(const std::string& path) {
  Chars<128> f;
  EDIR(f, Field::of(path));
  return str(f);
}
bool isWild(const std::string& w) { return w.find_first_of("*?") != std::string::npos; }

// One list call after its arguments are read: cls selects the builder and code the kind within the
// class. sub is a feature subclass, or for classes 13 and 17 a name taken from spec.
struct ListRequest {
  std::string spec, sub, file;
  bool full = false;
  int32_t cls = 0, code = 0;
};
struct ClassWord {
  const char* word;
  int32_t cls, code;
};
// Callers index this table with the result of find less 1. For class 60 the codes 1, 2 and 3 are
// passed through as the file, directory and workspace kinds of FUNLFI.
const ClassWord kClasses[] = {
    {"-COVERAGE", 1, 1},  {"-LIBRARY", 10, 1}, {"-TILE", 11, 1},      {"-LAYER", 21, 1},
    {"-VXDATABASE", 12, 1}, {"-VXLIBRARY", 13, 1}, {"-VXLAYER", 25, 1}, {"-TIN", 30, 1},
    {"-GRID", 40, 1},     {"-VAT", 40, 2},     {"-TABLO", 50, 1},     {"-TABLOTABLE", 50, 1},
    {"-FILE", 60, 1},     {"-DIRECTORY", 60, 2}, {"-WORKSPACE", 60, 3}, {"-STACK", 70, 1},
    {"-IMAGE", 80, 1},    {"-VXTABLOTABLE", 14, 1}, {"-VXHISTORICALVIEW", 17, 1}, {"-VXHVIEW", 17, 1},
};
const ClassWord kFeatures[] = {
    {"-ALL", 1, 1},     {"-ADDRESS", 1, 3}, {"-POINT", 2, 1},   {"-LINE", 2, 2},       {"-POLYGON", 2, 3},
    {"-NODE", 2, 4},    {"-TIC", 2, 5},     {"-TAT", 2, 6},     {"-SECTION", 2, 7},    {"-ROUTE", 2, 8},
    {"-ARC", 2, 2},     {"-REGION", 2, 11}, {"-NETWORK", 4, 4}, {"-LINK", 4, 5},       {"-ANNOTATIONS", 3, 6},
};
template <std::size_t N>
int32_t find(const std::string& w, const ClassWord (&list)[N]) {
  // FNDLST takes one text of equally wide entries, so the words are padded to the longest: the 15
  // feature words of up to 12 characters become a text of 180. The index counts from 1, and a
  // blank word gives 0.
  std::string entries;
  std::size_t width = 0;
  for (const auto& c : list) width = std::max(width, std::string(c.word).size());
  for (const auto& c : list) {
    std::string e = c.word;
    e.resize(width, ' ');
    entries += e;
  }
  std::string t = w;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty()) return 0;
  int32_t index = 0;
  auto wd = static_cast<int32_t>(width);
  FNDLST(Field::of(t), static_cast<int32_t>(t.size()), Field::of(entries), wd, static_cast<int32_t>(N), wd, index);
  return index;
}
// A feature-class keyword (with its subclass) after a coverage or layer class: false when invalid.
bool featureClass(const std::string& arg, ListRequest& r) {
  std::string word, sub;
  FUNDOT(arg, word, sub);
  int32_t k = find(word, kFeatures);
  if (k <= 0) return false;
  const ClassWord& f = kFeatures[k - 1];
  // -ADDRESS is accepted after the coverage class only, not after a layer class.
  if (r.cls != 1 && f.cls == 1 && f.code == 3) return false;
  // The feature class is added to the family's first class: -ROUTE after class 21 gives 21 + 2 - 1
  // = 22, and after class 25 it gives 26. The request is changed even when the subclass is then
  // refused.
  r.cls = r.cls == 1 ? f.cls : r.cls + f.cls - 1;
  r.code = f.code;
  r.sub = sub;
  // Brought back to the plain class, so 22 and 26 are both judged as 2, and the subclass rule is
  // written once.
  int32_t base = r.cls >= 25 ? r.cls - 24 : r.cls >= 21 ? r.cls - 20 : r.cls;
  bool allowed = blank(sub) || (base == 2 && (r.code == 6 || r.code == 7 || r.code == 8 || r.code == 11)) ||
                 (base == 3 && r.code == 6);
  return allowed;
}

// Builds the list of the request: 0, a builder status, or kFunNotBuilt.
int32_t build(const ListRequest& r, std::string& dir) {
  auto& s = sortArea();
  // The list buffer itself is not emptied: new names overwrite it from entry 1, and this count
  // limits what is read back.
  s.count = 0;
  s.width = 0;
  int32_t st = 0;
  // This builder splits the specification itself and dir stays empty; finish works the directory
  // out afterwards.
  if (r.cls == 50 || r.cls == 60) {
    FUNLFL(r.spec, r.cls, r.code, false, st);
    return st;
  }
  if (r.cls == 10 || r.cls == 11) {
    FUNLLB(r.spec, r.cls, st);
    return st;
  }
  if (r.cls >= 21 && r.cls <= 24) {
    FUNLLY(r.spec, r.sub, r.cls, r.code, st);
    return st;
  }
  if (r.cls >= 25 && r.cls <= 28) {
    FUNLAL(r.spec, r.sub, r.cls, r.code, st);
    return st;
  }
  if (r.cls >= 12 && r.cls <= 18) {
    FUNLDB(r.spec, r.sub, r.cls, r.code, st);
    return st;
  }
  bool coverageLike = (r.cls >= 1 && r.cls <= 4) || r.cls == 30 || r.cls == 40 || r.cls == 70 || r.cls == 80;
  if (!coverageLike) {
    MESRTN(Field::of("FUNLIS"));
    FATAL(Field::of("Invalid CODE (FUNLIS)"));
  }
  std::string wild = "*";
  if (r.spec == "*") {
    Chars<128> d;
    ANAME(Field::of(" "), d, -8);
    dir = str(d);
  } else {
    Chars<128> e;
    ANAME(Field::of(r.spec), e, -17);
    dir = dirOf(str(e));
    wild = fileOf(str(e));
    // Without a wildcard in the last part, the whole specification is the directory: /data/c*
    // lists c* in /data, while /data/cover lists everything in /data/cover.
    if (!isWild(wild)) {
      dir = str(e);
      wild = "*";
    }
    if (dir.empty()) dir = ".";
  }
  FUNLCV(dir, wild, r.sub, r.cls, r.code, st);
  return st;
}
std::string entryText(const ListRequest& r, const std::string& dir, const std::string& e) {
  if (r.full && r.cls == 50) {
    Chars<128> d;
    Chars<8> user;
    Chars<32> table;
    int32_t st = 0;
    // The specification is split again because the builder stored only table names. Directory
    // /data, user ABC and entry ROADS.PAT give "/data!abc!roads.pat".
    TBLPTH(Field::of(blank(r.spec) ? "*" : r.spec), d, user, table, st);
    Chars<128> path;
    ANAME(d, path, 0);
    // The directory keeps its case: a Linux file system is case-sensitive.
    return str(path) + "!" + lowered(str(user) + "!" + e);
  }
  // The library, layer and archive lists have no full form.
  bool builderWithoutFull = r.cls >= 10 && r.cls <= 28;
  if (r.full && !builderWithoutFull) {
    Chars<1024> j;
    EJOIN(j, Field::of(dir), Field::of(e));
    return str(j);
  }
  if (r.cls == 50) return uppered(e);
  // Names found in a directory are given as they are on disk; a changed case would name
  // another file, or none.
  return builderWithoutFull ? lowered(e) : e;
}
// Sorts the built list and gives its entries (at most `width` characters each).
std::vector<std::string> entries(const ListRequest& r, const std::string& dir, int32_t width) {
  // The count must be read after the sort, which lowers it when repeats are dropped.
  FUNSRT();
  std::vector<std::string> out;
  char t[kListEntryWidth + 1];
  for (int32_t i = 1; i <= sortArea().count; ++i) {
    // lstgetC also writes at t[width], so width must not exceed kListEntryWidth, for which t has
    // its one extra character.
    lstgetC(t, i, width);
    out.push_back(entryText(r, dir, t));
  }
  return out;
}
int32_t writeList(const std::string& file, const std::vector<std::string>& list, std::string& result) {
  Chars<128> path;
  ANAME(Field::of(file), path, -17);
  std::string p = str(path);
  // The temporary file lies beside the target, so the rename stays within one directory and an
  // earlier list survives a failed write.
  std::string tmp = p + ".lst~";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) {
    result = "-1";
    return 0;
  }
  bool ok = true;
  for (const auto& e : list) ok = ok && std::fprintf(f, "%s\n", e.c_str()) >= 0;
  // Buffered text may reach the disk only when the file is closed, so a full disk can show up here
  // first. The close stands before the && so that it runs after a write error too.
  ok = std::fclose(f) == 0 && ok;
  // The list replaces the file only when it is complete.
  if (!ok || std::rename(tmp.c_str(), p.c_str()) != 0) {
    std::remove(tmp.c_str());
    // A file that cannot be made is an answer and not an error: the result is "-1" and the status
    // stays 0.
    result = "-1";
    return 0;
  }
  result = std::to_string(list.size());
  return 0;
}
int32_t finish(const ListRequest& r, bool filelist, std::string& result) {
  std::string dir;
  int32_t st = build(r, dir);
  // Builder status -11 is likewise turned into an answer, "-2"; another failing status is blamed
  // on argument 1.
  if (st == -11) {
    result = "-2";
    return 0;
  }
  if (st != 0) return 1;
  // The builder for these classes hands back no directory, so it is derived here from the same
  // specification for use in the full names.
  if (r.cls == 50 || r.cls == 60) {
    Chars<128> e;
    ANAME(Field::of(blank(r.spec) ? "*" : r.spec), e, -17);
    dir = dirOf(str(e));
  }
  // Full names carry the whole path of the directory.
  if (r.full) {
    Chars<128> d;
    ANAME(Field::of(dir.empty() ? "." : dir), d, -4);
    dir = str(d);
  }
  std::vector<std::string> list = entries(r, dir, filelist ? 80 : static_cast<int32_t>(kListEntryWidth));
  // The file form has no limit on the total length; only the joined result below is held to 1024
  // characters.
  if (filelist || !blank(r.file)) return writeList(r.file, list, result);
  result.clear();
  for (const auto& name : list) {
    // A name with a blank stays one entry of the list.
    std::string e = name;
    if (e.find(' ') != std::string::npos) {
      Chars<kFunResultSize> q;
      int32_t len = kFunResultSize, qst = 0;
      FUNQUO(Field::of(e), static_cast<int32_t>(e.size()), q, len, qst);
      if (qst != 0) return -1;
      e = std::string(q.view().substr(0, static_cast<std::size_t>(len)));
    }
    std::size_t add = e.size() + (result.empty() ? 0 : 1);
    // The limit includes the separating blank. A list that does not fit fails as a whole with -1;
    // the part already joined is not a usable answer.
    if (result.size() + add > 1024) return -1;
    if (!result.empty()) result += ' ';
    result += e;
  }
  if (result.empty()) result = "' '";
  return 0;
}
bool isFull(const std::string& w) { return funKeyword(w, {"-FULL"}) == 1; }
}  // namespace

void FUNLCV(const std::string& dir, const std::string& wild, const std::string& sub, int32_t cls, int32_t code,
            int32_t& status) {
  auto& s = sortArea();
  s.count = 0;
  s.width = 0;
  status = 0;
  int32_t st = 0;
  DEXIST(Field::of(dir), st);
  if (st != 0) {
    NONFTL(Field::of("Directory does not exist"));
    status = -14;
    return;
  }
  // Except for classes 30 and 80, a directory that is not a workspace gives an empty list with
  // status 0.
  if (cls != 30 && cls != 80) {
    int32_t ws = 0;
    WRKEXI(Field::of(dir), ws);
    if (!ws) return;
  }
  int32_t h = 0;
  DOPEN(Field::of(dir), h, st);
  if (st != 0) {
    NONFTL(Field::of("Error opening directory"));
    status = -12;
    return;
  }
  for (;;) {
    Chars<1024> path;
    int32_t kind = 0;
    DENTSC(h, path, kind, st);
    if (st == -1) break;
    if (st != 0) {
      NONFTL(Field::of("Error reading directory entry"));
      status = -13;
      // Leaving the loop and not the function lets the directory be closed below.
      break;
    }
    // Entries of kind 2 are considered for each class, and those of kind 1 for class 80 only.
    if (!FUNNMK(path) || (kind != 2 && !(cls == 80 && kind == 1))) continue;
    std::string p = str(path), f = fileOf(p);
    if (!matches(wild, f)) continue;
    // Asked last, so that only names passing the pattern are examined on disk.
    if (FUNEXI(p, sub.empty() ? " " : sub, cls, code)) store(f);
  }
  DCLOSE(h);
}

void FUNLFI(const std::string& wild, const std::string& dir, int32_t kind, bool noExtension, int32_t& status) {
  // Unlike FUNLCV, this function neither clears count and width nor reports a message: the caller
  // must do the first and judge the status itself.
  auto& s = sortArea();
  status = 0;
  if (kind == 4) {
    LSTDRV(s.count);
    s.width = 3;
    return;
  }
  int32_t st = 0;
  DEXIST(Field::of(dir), st);
  if (st != 0) {
    status = -14;
    return;
  }
  int32_t h = 0;
  DOPEN(Field::of(dir), h, st);
  if (st != 0) {
    status = -12;
    return;
  }
  // Workspaces are directories on disk, so kind 3 looks for kind 2 entries and FUNEXI then keeps
  // those that are workspaces.
  int32_t want = kind == 3 ? 2 : kind;
  for (;;) {
    Chars<1024> path;
    int32_t k = 0;
    DENTSC(h, path, k, st);
    if (st == -1) break;
    if (st != 0) {
      status = -13;
      break;
    }
    std::string p = str(path), f = fileOf(p);
    if (!FUNNMK(path) || k != want || !matches(wild, f)) continue;
    if (kind == 3 && !FUNEXI(p, " ", 60, 3)) continue;
    // The pattern was matched against the full name, so "*.txt" still selects files whose
    // extension is dropped here.
    store(noExtension ? nameOf(f) : f);
  }
  DCLOSE(h);
}

void FUNLIN(const std::string& tabloDir, const std::string& pattern, bool noExtension, int32_t& status) {
  auto& s = sortArea();
  s.count = 0;
  s.width = 0;
  status = 0;
  bool ok = true;
  // An empty table list may be genuine, so ok is what tells it from a directory that could not be
  // read.
  std::vector<std::string> tables = gvTableList(gvTabloDir(tabloDir), &ok);
  if (!ok) {
    NONFTL(Field::of("Error opening TABLO directory"));
    status = -12;
    return;
  }
  for (const auto& t : tables)
    if (matches(blank(pattern) ? "*" : pattern, t)) store(noExtension ? nameOf(t) : t);
}

void FUNLFL(const std::string& spec, int32_t cls, int32_t code, bool noExtension, int32_t& status) {
  std::string sp = blank(spec) ? "*" : spec;
  if (cls == 50) {
    Chars<128> dir;
    Chars<8> user;
    Chars<32> table;
    int32_t st = 0;
    TBLPTH(Field::of(sp), dir, user, table, st);
    Chars<128> path;
    ANAME(dir, path, 0);
    FUNLIN(str(path), str(table), noExtension, status);
    return;
  }
  Chars<128> e;
  ANAME(Field::of(sp), e, -17);
  std::string dir = dirOf(str(e)), wild = fileOf(str(e));
  if (dir.empty()) dir = ".";
  // FUNLFI adds behind whatever is counted, so both values are cleared before the call.
  sortArea().count = 0;
  sortArea().width = 0;
  FUNLFI(wild, dir, code, noExtension, status);
}

int32_t funFileList(const std::vector<std::string>& args, std::string& result) {
  auto n = static_cast<int32_t>(args.size());
  if (n < 3 || n > 5) return -2;
  ListRequest r;
  r.spec = args[0];
  r.file = args[1];
  int32_t at = 2;
  if (isFull(args[2])) {
    r.full = true;
    at = 3;
  }
  // With -FULL the class keyword moves one place on, so three arguments are then too few.
  if (at >= n) return -2;
  int32_t k = find(args[static_cast<std::size_t>(at)], kClasses);
  // Positive results name the offending argument, counted from 1, while at counts from 0.
  if (k <= 0) return at + 1;
  r.cls = kClasses[k - 1].cls;
  r.code = kClasses[k - 1].code;
  if (r.cls == 17) r.sub = r.spec;
  if (n - at - 1 == 1) {
    const std::string& a = args[static_cast<std::size_t>(at + 1)];
    if (r.cls == 1 || r.cls == 21 || r.cls == 25) {
      if (!featureClass(a, r)) return 4;
    } else if (r.cls == 13) {
      std::string db, lib;
      // The specification carries two names here, database and library, and the builder takes them
      // as spec and sub.
      FUNDOT(r.spec, db, lib);
      r.spec = db;
      r.sub = lib;
    } else if (r.cls != 17) {
      return at + 2;
    }
  }
  return finish(r, true, result);
}

int32_t funListFile(const std::vector<std::string>& args, std::string& result) {
  auto n = static_cast<int32_t>(args.size());
  if (n < 2 || n > 5) return -2;
  ListRequest r;
  r.spec = args[0];
  int32_t k = find(args[1], kClasses);
  if (k <= 0) return 2;
  r.cls = kClasses[k - 1].cls;
  r.code = kClasses[k - 1].code;
  if (r.cls == 17) r.sub = r.spec;
  int32_t at = 2;
  if (at < n) {
    const std::string& a = args[static_cast<std::size_t>(at)];
    if (r.cls == 1 || r.cls == 21 || r.cls == 25) {
      std::string word, sub;
      FUNDOT(a, word, sub);
      // An argument that is no feature class is not an error here: it is left for the -FULL and
      // file tests below, so a misspelt feature word ends up as the file name when it comes last.
      if (find(word, kFeatures) > 0) {
        if (!featureClass(a, r)) return 4;
        ++at;
      }
    } else if (r.cls == 13) {
      std::string db, lib;
      FUNDOT(r.spec, db, lib);
      r.spec = db;
      r.sub = lib;
    }
  }
  if (at < n && isFull(args[static_cast<std::size_t>(at)])) {
    r.full = true;
    ++at;
  }
  // One argument left over is the output file. For "*", -FILE, a, b two are left at index 2, so
  // argument 3 is reported.
  if (at == n - 1) r.file = args[static_cast<std::size_t>(at)];
  else if (at < n) return at + 1;
  return finish(r, false, result);
}
