// [EXISTS]: FUNEXA turns the arguments into a name, an option and a class pair; FUNEXI, the
// existence test that the list builders share, answers for them. Map libraries and the
// archive product are asked through their own entries, which answer as with nothing
// registered until those products are configured.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "gavlib/mllsys/mllsys.h"
#include "gavlib/tinsys/tinsys.h"
#include "gavlib/vxlib/vxlib.h"
#include "platform/gvbase/featclass.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvgridio/grids.h"
#include "zml/funsys/funsys.h"

namespace {
// Answers whether a named object of a given kind exists. FUNEXA looks the keyword up in the table,
// takes its class and code from there and checks the argument count; for feature classes it then
// adds 20 for a map-library layer or 24 for an archive layer. FUNEXI switches on the class, and
// coveragePath uses the same offsets to find the coverage to test. A failed lookup answers 0,
// while a class and code pair that has no test ends in FATAL. The outputs of FUNEXA are meaningful
// only when its status is 0, since it may return with them partly set.
struct Pair {
  const char* keyword;
  int32_t cls, code;
};
// The keywords of [EXISTS] in list order; class 0 is refused.
const Pair kExists[] = {
    {"-COVERAGE", 1, 1},   {"-CLEAN", 1, 2},      {"-ADDRESS", 1, 3},     {"-POINT", 2, 1},
    {"-LINE", 2, 2},       {"-POLYGON", 2, 3},    {"-NODE", 2, 4},        {"-TIC", 2, 5},
    {"-TAT", 2, 6},        {"-SECTION", 2, 7},    {"-ROUTE", 2, 8},       {"-ARC", 2, 2},
    {"-REGION", 2, 11},    {"-ANNOTATIONS", 3, 6}, {"-NETWORK", 4, 4},    {"-LINK", 4, 5},
    {"-LIBRARY", 10, 1},   {"-VXDATABASE", 12, 1}, {"-VXLIBRARY", 13, 1}, {"-LAYER", 21, 1},
    {"-VXLAYER", 25, 1},   {"-TIN", 30, 1},       {"-GRID", 40, 1},       {"-VAT", 40, 2},
    {"-TABLO", 50, 1},     {"-FILE", 60, 1},      {"-DIRECTORY", 60, 2},  {"-WORKSPACE", 60, 3},
    {"-STACK", 70, 1},     {"-IMAGE", 80, 1},     {"-TABLOTABLE", 50, 1}, {"-VXTABLOTABLE", 14, 1},
    {"-DBMSTABLE", 0, 0},  {"-VXDBMSTABLE", 15, 1}, {"-VXHISTORY", 16, 25}, {"-VXHISTORICALVIEW", 17, 1},
    {"-VXHVIEW", 17, 1},   {"-VXCONNECT", 18, 1}, {"-DEFLAYER", 19, 1},
};
// Counted from 1, like the result of lookup. An entry inserted before -VXDBMSTABLE in kExists
// shifts it, and the argument count check in FUNEXA would then cover the wrong keywords.
constexpr int kVxDbmsTable = 34;  // position of -VXDBMSTABLE in the list
// Lays the keywords out as one string of blank-padded entries for FNDLST and returns a 1-based
// position; callers take 0 or less as no keyword. The width of 17 is exactly that of
// -VXHISTORICALVIEW, so a longer keyword would be cut unless the width grows in all three places.
int32_t lookup(const std::string& word) {
  std::vector<const char*> words;
  for (const auto& p : kExists) words.push_back(p.keyword);
  int32_t index = 0;
  std::string entries;
  for (const char* w : words) {
    std::string e = w;
    e.resize(17, ' ');
    entries += e;
  }
  std::string w = word;
  while (!w.empty() && w.back() == ' ') w.pop_back();
  if (w.empty()) return 0;
  FNDLST(Field::of(w), static_cast<int32_t>(w.size()), Field::of(entries), 17, static_cast<int32_t>(words.size()), 17,
         index);
  return index;
}
std::string str(CText t) { return std::string(Field::view(t)); }
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The coverage path a feature-class test works on, by the class's resolution offset.
bool coveragePath(const std::string& name, const std::string& option, int32_t cls, std::string& path) {
  // The ranges mirror the offsets added in FUNEXA: 25 and up is an archive layer, 21 to 24 a
  // map-library layer, and below that the name is already the path.
  if (cls >= 25) {
    Chars<128> p;
    int32_t st = 0;
    VXLYPT(Field::of(name), p, st);
    if (st < 0) return false;
    path = str(p);
  } else if (cls >= 21) {
    std::string lib = name, layer = option;
    // For class 21 FUNEXA has already put the library in name and the layer in option. For 22 to
    // 24 the option holds a subclass, so the name is still library.layer and is split here.
    if (cls != 21) FUNDOT(name, lib, layer);
    int32_t defined = 0;
    LDEXIS(Field::of(lib), defined);
    if (!defined) return false;
    int32_t st = 0;
    FUNLNM(lib, layer, 1, path, st);
    if (st != 0) return false;
  } else {
    path = name;
  }
  int32_t isCov = 0;
  // A name that resolves is not enough; the path must also be a coverage.
  CEXIST(Field::of(path), isCov);
  return isCov == 1;
}
// Returns the grade CFCEXI reports, not a yes or no: callers compare it with 1 or 2. An empty
// subclass is passed as one blank.
int32_t classTest(const std::string& cov, int32_t code, const std::string& sub) {
  int32_t r = 0;
  CFCEXI(Field::of(cov), code, Field::of(sub.empty() ? " " : sub), r);
  return r;
}
// A subclass test: a plain name is asked directly, a blank or wild card takes the first match.
int32_t subclassTest(const std::string& cov, int32_t code, const std::string& sub) {
  bool wild = blank(sub) || sub.find_first_of("*?") != std::string::npos;
  // For code 6 a lone - asks for the blank subclass itself, because a blank option already means
  // the first entry of any name.
  if (!wild) return classTest(cov, code, code == 6 && sub == "-" ? std::string(" ") : sub);
  int32_t list = 0, st = 0;
  COPEN(list, Field::of(cov), code, st);
  if (st != 0) return 0;
  int32_t best = 0;
  // The list ends at an entry of kind 0. m stays 0 for a blank pattern, so the first entry is
  // taken; with a wild card the first name for which CHRMWD gives 0 wins. Both ways out are
  // breaks, so the list is closed in either case.
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<32> name;
    CENTRY(list, kind, name, 32, exist);
    if (kind == 0) break;
    int32_t m = 0;
    if (!blank(sub)) CHRMWD(Field::of(sub), name, m);
    if (m == 0) {
      best = exist;
      break;
    }
  }
  CCLOSE(list);
  return best;
}
// An archive database's directory when it is defined and exists, else empty.
std::string archiveDatabaseDir(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Chars<256> loc;
  Chars<65> node;
  // Starting at -1 makes a database that is undefined or has no location count as absent, since
  // DEXIST is then never called.
  int32_t number = 0, st = -1;
  VXDBLK(Field::of(lower), loc, node, number);
  if (number != -999 && Field::len(loc)) DEXIST(loc, st);
  return st == 0 ? str(loc) : std::string();
}
// A library of an archive database: a directory of the database (its name lower-cased, one
// plain name) with the TABLO directory that holds its layers table.
bool archiveLibrary(const std::string& database, const std::string& library) {
  std::string dir = archiveDatabaseDir(database), lib = library;
  while (!lib.empty() && lib.back() == ' ') lib.pop_back();
  for (char& c : lib) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Tested before the join below, because the library name becomes a component of the path.
  if (dir.empty() || lib.empty() || !mllSafePart(lib.data(), lib.size())) return false;
  int32_t st = -1;
  Chars<1024> path, tables, file;
  Field::set(path, dir + "/" + lib);
  DEXIST(path, st);
  if (st != 0) return false;
  MLNAME(path, Field::of(" "), tables, 1);
  TBLBD0(tables, Field::of("GAV"), file);
  IEXIST(file, st);
  return st == 0;
}
}  // namespace

// Splits at the first dot after the first character, once a leading dot is dropped and the text is
// cut to 128: .a.b gives a and b, a.b.c gives a and b.c. A dot that is the last nonblank character
// does not split, so roads. stays whole with an empty second part.
void FUNDOT(const std::string& text, std::string& first, std::string& second) {
  std::string t = text;
  if (!t.empty() && t[0] == '.') t.erase(0, 1);
  if (t.size() > 128) t.resize(128);
  std::size_t last = t.find_last_not_of(' ');
  std::size_t dot = t.find('.', 1);
  if (!t.empty() && dot != std::string::npos && last != std::string::npos && dot < last) {
    first = t.substr(0, dot);
    second = t.substr(dot + 1);
  } else {
    first = t;
    second.clear();
  }
  while (!second.empty() && second.back() == ' ') second.pop_back();
}

// Status is -2 for a wrong number of arguments, 2 for an unknown or refused keyword or a subclass
// where none is allowed, and 3 for a bad third argument of class 17.
void FUNEXA(const std::vector<std::string>& args, std::string& name, std::string& option, int32_t& cls,
            int32_t& code, int32_t& status) {
  auto n = static_cast<int32_t>(args.size());
  status = 0;
  // Defaults for a name without a keyword: it is tested as a file.
  cls = 60;
  code = 1;
  option = " ";
  if (n == 0 || n > 5) {
    status = -2;
    return;
  }
  name = args[0];
  if (n == 1) return;
  std::string keyword, sub;
  // A keyword may carry a subclass after a dot: -ROUTE.bus gives -ROUTE and bus.
  FUNDOT(args[1], keyword, sub);
  int32_t k = lookup(keyword);
  if (k <= 0 || kExists[k - 1].cls == 0) {
    status = 2;
    return;
  }
  cls = kExists[k - 1].cls;
  code = kExists[k - 1].code;
  if (!sub.empty()) {
    // Only -TAT, -SECTION, -ROUTE, -REGION and -ANNOTATIONS take a subclass; -POINT.x is refused
    // with status 2.
    bool allowed = (cls == 2 && (code == 6 || code == 7 || code == 8 || code == 11)) || (cls == 3 && code == 6);
    if (!allowed) {
      status = 2;
      return;
    }
    option = sub;
  }
  // FUNEXI expects the library or database in name and the layer or library in option for these
  // two classes, so the dotted name is split now.
  if (cls == 21 || cls == 13) {
    std::string a, b;
    FUNDOT(args[0], a, b);
    name = a;
    option = b.empty() ? " " : b;
  } else if (cls == 25) {
    Chars<128> p;
    int32_t st = 0;
    VXLYPT(Field::of(args[0]), p, st);
    // A blank name makes FUNEXI answer 0 at once, so an unresolved layer is absent rather than an
    // argument error.
    if (st != 0) name = " ";
  }
  // Classes outside 2 to 4 are finished in this block; only the feature classes go on to the layer
  // resolution at the end.
  if (cls < 2 || cls > 4) {
    if (cls == 15) {
      if (n != 4) return void(status = -2);
      // The arguments t, -VXDBMSTABLE, u, v give the name u@v@t.
      name = args[2] + "@" + args[3] + "@" + args[0];
    } else if (cls == 16) {
      Chars<128> p;
      int32_t st = 0;
      VXLYPT(Field::of(args[0]), p, st);
      // The table's code 25 stands when the name resolves as a layer; otherwise it becomes 14, and
      // the five-argument form sets 15.
      if (st != 0) code = 14;
      // The last two arguments belong together, so a fourth without a fifth is refused.
      if (n == 4 || n > 5) return void(status = -2);
      if (n >= 3) option = args[2];
      if (n == 5) {
        name = args[3] + "@" + args[4] + "@" + args[0];
        code = 15;
      }
    } else if (cls == 17) {
      if (n > 3) return void(status = -2);
      if (n == 3) {
        int32_t v = lookup(args[2]);
        if (v <= 0) return void(status = 3);
        // -LAYER is taken as -VXLAYER here. Only classes 14, 15 and 25 are accepted, and the class
        // found becomes the code of the view.
        int32_t c = kExists[v - 1].cls == 21 ? 25 : kExists[v - 1].cls;
        if (c != 14 && c != 15 && c != 25) return void(status = 3);
        code = c;
      }
    } else if (n > 2 && k < kVxDbmsTable && cls != 18 && cls != 19) {
      status = -2;
      return;
    }
    return;
  }
  // Feature classes: an archive layer or a map-library layer moves the class.
  Chars<128> p;
  // The archive layer is tried first, and the library only if that fails. Class 2 thus becomes 26
  // or 22, or stays 2 for a plain coverage.
  int32_t st = 0;
  VXLYPT(Field::of(args[0]), p, st);
  int32_t isCov = 0;
  if (st == 0) CEXIST(p, isCov);
  if (st == 0 && isCov == 1) {
    cls += 24;
  } else {
    std::string lib, layer;
    FUNDOT(args[0], lib, layer);
    int32_t defined = 0;
    // A name without a dot has no layer part, so no library is asked for.
    if (!blank(layer)) LDEXIS(Field::of(lib), defined);
    if (defined) cls += 20;
  }
}

int32_t FUNEXI(const std::string& name, const std::string& option, int32_t cls, int32_t code) {
  // Comes before the class is looked at, so a blank name gives 0 even with a class and code that
  // would otherwise reach FATAL.
  if (blank(name)) return 0;
  std::string path;
  switch (cls) {
    case 1: case 21: case 25: {
      // In this switch a break leads to the FATAL at the end, for a code the class does not have,
      // whereas a return 0 means the object is absent.
      if (code < 1 || code > 3) break;
      if (!coveragePath(name, option, cls, path)) return 0;
      if (code == 1) return 1;
      // A clean coverage has its polygon topology: the polygon class with its attribute table.
      if (code == 2) return classTest(path, 3, " ") >= 2;
      // -ADDRESS is answered by a table: the prefix derived from the coverage path with .ADD
      // appended, looked up in the directory and for the user that TBLGAV gives.
      Chars<128> dir, user, prefix, table;
      TBLGAV(Field::of(path), dir, user, prefix);
      int32_t st = 0;
      TBLEXF(Field::of(str(prefix) + ".ADD"), dir, user, st);
      return st == 0;
    }
    case 2: case 3: case 22: case 23: case 26: case 27: {
      if (code < 1 || code > 11 || code == 10) break;
      if (!coveragePath(name, option, cls, path)) return 0;
      bool sub = code == 6 || code == 7 || code == 8 || code == 11;
      int32_t r = sub ? subclassTest(path, code, option) : classTest(path, code, " ");
      // Classes 3, 23 and 27 are content with grade 1; the others need 2. A result of 1 therefore
      // means present for -ANNOTATIONS but absent for -LINE.
      bool point = cls == 3 || cls == 23 || cls == 27;
      return r >= (point ? 1 : 2);
    }
    case 4: case 24: case 28: {
      if (code != 4 && code != 5) break;
      if (!coveragePath(name, option, cls, path)) return 0;
      // Both kinds need the line class at grade 2. -NETWORK also needs the polygon class at that
      // grade, and -LINK the point class.
      if (classTest(path, 2, " ") != 2) return 0;
      return classTest(path, code == 4 ? 3 : 1, " ") == 2;
    }
    case 10: {
      int32_t defined = 0;
      LDEXIS(Field::of(name), defined);
      return defined;
    }
    case 11: {
      int32_t st = 0;
      FUNLNM(name, option, 2, path, st);
      return st == 0;
    }
    case 12:
      return !archiveDatabaseDir(name).empty();
    case 13:
      return archiveLibrary(name, option);
    case 15: case 16: case 17: case 18: case 19:
      // Objects that only an archive server knows: no server link in this build.
      return 0;
    case 14: {
      Chars<128> p, db;
      int32_t st = 0;
      VX_TBLPTH_F(Field::of(name), p, db, st);
      if (st != 0) return 0;
      // The archive name itself splits into the TABLO directory, user and table (the path
      // above is the directory alone).
      Chars<128> dir;
      Chars<8> user;
      Chars<32> table;
      TBLPTH(Field::of(name), dir, user, table, st);
      if (st != 0) return 0;
      TBLEXF(table, dir, user, st);
      return st == 0;
    }
    case 30: {
      int32_t e = 0;
      TINEXI(Field::of(name), e);
      return e;
    }
    case 40: {
      if (code != 1 && code != 2) break;
      int32_t e = 0;
      GRDEXI(Field::of(name), e);
      // -VAT goes on only for an existing grid. Its file name comes from ANAME, and st keeps its
      // -1 when that name is empty, which answers 0.
      if (!e || code == 1) return e;
      Chars<128> vat;
      ANAME(Field::of(name), vat, 71);
      int32_t st = -1;
      if (Field::len(vat)) IEXIST(vat, st);
      return st == 0;
    }
    case 50: {
      Chars<128> dir;
      Chars<8> user;
      Chars<32> table;
      int32_t st = 0;
      TBLPTH(Field::of(name), dir, user, table, st);
      if (st != 0) return 0;
      TBLEXF(table, dir, user, st);
      return st == 0;
    }
    case 60: {
      if (code < 1 || code > 3) break;
      // Room for any path a ZML line can hold: a cut path would test another name.
      Chars<1024> p;
      ANAME(Field::of(name), p, code == 1 ? -17 : 0);
      int32_t st = 0;
      if (code == 1) {
        AEXIST(p, st);
        int32_t d = 0;
        DEXIST(p, d);
        // AEXIST alone does not decide: a name that is also a directory is not a file.
        return st == 0 && d != 0;
      }
      DEXIST(p, st);
      if (st != 0) return 0;
      if (code == 2) return 1;
      // A workspace must first pass the directory test above.
      int32_t ws = 0;
      WRKEXI(p, ws);
      return ws;
    }
    case 70: {
      int32_t e = 0;
      STKEXI(Field::of(name), e);
      return e;
    }
    case 80: {
      // The keyword table gives -IMAGE code 1, so code 0 reaches this only from callers that pass
      // their own codes.
      if (code == 0) {
        int32_t byExt = 0, r = 0;
        IMGCHK(Field::of(name), byExt, r);
        return r != 0;
      }
      int32_t type = 0, st = 0;
      Chars<128> p;
      IMGIDN(type, Field::of(name), p, st);
      if (st != 0 || type < 0) return 0;
      // Code 1 accepts every recognised image; a higher code asks for one type, so code 3 matches
      // type 2.
      return code == 1 || type == code - 1;
    }
    default:
      break;
  }
  // The two numbers are queued in the order of %1% and %2% in the message text, so they must
  // precede FATAL.
  MESINT(cls);
  MESINT(code);
  MESRTN(Field::of("FUNEXI"));
  FATAL(Field::of("Invalid codes %1% %2% (FUNEXI)"));
}

// FUNEXA with its status as the return value.
int32_t funexaC(const std::vector<std::string>& args, std::string& name, std::string& option, int32_t& cls,
                int32_t& code) {
  int32_t status = 0;
  FUNEXA(args, name, option, cls, code, status);
  return status;
}
