// [GETCOVER], [GETTIN], [GETGRID], [GETSTACK], [GETIMAGE] and [GETITEM]: their option parsers,
// the data-set and item choosers, and the checks of a typed data-set or item name.
#include <algorithm>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvfeat/tablo.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getsupport.h"
#include "zml/funsys/itemfns.h"

using namespace getsup;

namespace {
struct ClassWord {
  const char* word;
  int32_t cls, code;
};
// A keyword maps to the class and code that the listing and checking routines receive. Some words
// are synonyms: "#" equals -ALL, and -ARC equals -LINE. The order matters only for the index that
// keyword() returns.
const std::vector<ClassWord> kCoverWords = {
    {"-ALL", 1, 1},      {"#", 1, 1},         {"-ADDRESS", 1, 3}, {"-POINT", 2, 1},    {"-LINE", 2, 2},
    {"-POLYGON", 2, 3},  {"-NODE", 2, 4},     {"-TIC", 2, 5},     {"-TAT", 2, 6},      {"-SECTION", 2, 7},
    {"-ROUTE", 2, 8},    {"-ARC", 2, 2},      {"-REGION", 2, 11}, {"-NETWORK", 4, 4},  {"-LINK", 4, 5},
    {"-ANNOTATIONS", 3, 6}};
// Here "#" equals -EXT, code 0, which is also the code used when the keyword is left out.
const std::vector<ClassWord> kImageWords = {
    {"-EXT", 80, 0},   {"-ALL", 80, 1},   {"#", 80, 0},     {"-RLC", 80, 2},   {"-SUNRASTER", 80, 3},
    {"-ERDAS", 80, 4}, {"-TIFF", 80, 8},  {"-BIL", 80, 9},  {"-BIP", 80, 10},  {"-GRID", 80, 11},
    {"-BSQ", 80, 12},  {"-IMAGINE", 80, 13}, {"-ADRG", 80, 14}, {"-BMP", 80, 15}, {"-JFIF", 80, 16}};

bool subclassAllowed(int32_t cls, int32_t code) {
  // Classes 21 to 28 are folded onto 1 to 4 in two runs of four, so 22 and 26 both become 2 and
  // share the rule for that class.
  if (cls >= 21 && cls <= 28) cls = (cls - 21) % 4 + 1;
  return (cls == 2 && (code == 6 || code == 7 || code == 8 || code == 11)) || (cls == 3 && code == 6);
}
bool isWild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The shared parse of the data-set functions: {directory} [{keyword}] {prompt}.
void parseDataSet(const std::vector<std::string>& args, const std::vector<ClassWord>* words, int32_t cls,
                  int32_t code, DataSetRequest& r, int32_t& status) {
  // The request is reset and given its default class, code and sort flag before the options are
  // read, so that FUNPOS can change the flags.
  r = DataSetRequest();
  r.cls = cls;
  r.code = code;
  r.flags = kGetSort;
  std::vector<std::size_t> pos;
  FUNPOS(args, pos, r.flags, status);
  // Functions without a keyword table take only directory and prompt, so a third positional
  // argument is an error for them.
  std::size_t most = words ? 3 : 2;
  if (pos.size() > most) return void(status = -2);
  std::string dir = "*";
  if (!pos.empty()) {
    dir = unquoted(args[pos[0]]);
    // "#" and an empty argument both stand for the default directory.
    if (dir == "#" || dir.empty()) dir = "*";
  }
  if (words && pos.size() >= 2) {
    const std::string& arg = args[pos[1]];
    // A positive status is the 1-based place of the faulty argument in the full list, options
    // included, which is why it comes from pos[1] and not from the count of positional ones.
    auto position = static_cast<int32_t>(pos[1] + 1);
    std::string word, sub;
    // The argument may carry a subclass after the keyword. FUNDOT separates the two, and the
    // subclass is accepted only for the classes that subclassAllowed names.
    FUNDOT(unquoted(arg), word, sub);
    if (word.size() > 32) word.resize(32);
    std::vector<const char*> list;
    for (const auto& w : *words) list.push_back(w.word);
    int32_t k = keyword(word, list);
    if (k <= 0) {
      if (trimmed(arg) != "#") return void(status = position);
    } else {
      r.cls = (*words)[static_cast<std::size_t>(k - 1)].cls;
      r.code = (*words)[static_cast<std::size_t>(k - 1)].code;
      r.subclass = trimmed(sub);
      if (!r.subclass.empty() && !subclassAllowed(r.cls, r.code)) return void(status = position);
    }
  }
  std::size_t promptAt = words ? 2 : 1;
  if (pos.size() > promptAt) r.prompt = args[pos[promptAt]];
  Chars<1024> e;
  ANAME(Field::of(dir), e, -17);
  std::string path(e.view());
  std::size_t slash = path.find_last_of('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last part of the path is examined for wildcards. /data/ro* gives directory /data and
  // wildcard ro*; /data/roads has none, so all of it is the directory and the wildcard is "*".
  if (isWild(last)) {
    r.wild = last;
    // A bare wildcard gives the directory "*". A slash in first place must be kept as "/", since
    // cutting before it would leave an empty directory.
    r.dir = slash == std::string::npos ? "*" : slash == 0 ? "/" : path.substr(0, slash);
  } else {
    r.dir = path;
    r.wild = "*";
  }
  status = 0;
}

// The full path of a listed or typed name, its name lower-cased; below the current directory
// for the directory "*".
std::string fullName(const std::string& dir, const std::string& name) {
  // The name is joined to the directory before ANAME expands it, and is lower-cased only after
  // that.
  Chars<1024> joined, full;
  if (dir == "*" || dir.empty()) joined.set(name);
  else EJOIN(joined, Field::of(dir), Field::of(name));
  ANAME(joined, full, 0);
  return lowerPath(full.str());
}
}  // namespace

// Without a keyword the request is for class 1, code 1, the same pair as -ALL.
void FUNACV(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status) {
  parseDataSet(args, &kCoverWords, 1, 1, r, status);
}
// No keyword table is passed, so the class stays fixed and the second positional argument is the
// prompt. The grid and stack parsers work the same way.
void FUNATN(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status) {
  parseDataSet(args, nullptr, 30, 1, r, status);
}
void FUNAGR(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status) {
  parseDataSet(args, nullptr, 40, 1, r, status);
}
void FUNASK(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status) {
  parseDataSet(args, nullptr, 70, 1, r, status);
}
// The class is 80 for each image keyword; only the code changes with the word.
void FUNAIM(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status) {
  parseDataSet(args, &kImageWords, 80, 0, r, status);
}

// Each supported pair of class and code returns from inside the switch. A pair that breaks out of
// it reaches the fatal message at the end, so a new code in a keyword table needs its texts here
// as well.
void getDataSetTexts(int32_t cls, int32_t code, std::string& prompt, std::string& invalid) {
  auto set = [&](const char* p, const char* m) {
    prompt = p;
    invalid = m;
  };
  switch (cls) {
    case 1:
      if (code == 1) return set("Enter a cover name", "Invalid cover.");
      if (code == 3) return set("Enter an address cover", "Invalid addres cover");
      break;
    case 2:
      switch (code) {
        case 1: return set("Enter a point cover name", "Invalid point cover.");
        case 2: return set("Enter a line cover name", "Invalid line cover.");
        case 3: return set("Enter a polygon cover name", "Invalid polygon cover.");
        case 4: return set("Enter a node cover name", "Invalid node cover.");
        case 5: return set("Enter a cover name", "Invalid cover.");
        case 6: return set("Enter a annotation cover name", "Invalid annotation cover.");
        case 7: return set("Enter a section cover name", "Invalid section cover.");
        case 8: return set("Enter a route cover name", "Invalid route cover.");
        case 11: return set("Enter a region cover name", "Invalid region cover.");
        default: break;
      }
      break;
    case 3:
      if (code == 6) return set("Enter a annotation cover name", "Invalid annotation cover.");
      break;
    case 4:
      if (code == 4) return set("Enter a network coverage name", "Invalid network coverage.");
      if (code == 5) return set("Enter a link coverage name", "Invalid link coverage.");
      break;
    case 30: return set("Enter a tin name", "Invalid tin.");
    case 40:
      if (code == 1) return set("Enter a real value grid name", "Invalid real value grid.");
      break;
    case 70: return set("Enter a stack name", "Invalid stack.");
    case 80: return set("Enter an image name", "Invalid image name.");
    default:
      // The two numbers are queued first, in the order in which the message text refers to them as
      // %1% and %2%.
      MESINT(cls);
      MESINT(code);
      mesrtnC("FUNCOV");
      FATAL(Field::of("Invalid codes %1%, %2% (FUNCOV)"));
      return;
  }
  // Reached by a known class with a code that has no texts, for instance class 40 with a code
  // other than 1.
  MESINT(cls);
  MESINT(code);
  mesrtnC("FUNCOV");
  FATAL(Field::of("Invalid codes %1%, %2%"));
}

// A name typed without a directory is looked for in the requested directory; one with its own
// directory is used as it stands. The answer becomes a full path only after FUNEXI has confirmed
// the data set.
void FUNVCV(std::string& typed, const DataSetRequest& r, int32_t& status) {
  std::string candidate = trimmed(typed);
  Chars<1024> d;
  EDIR(d, Field::of(candidate));
  // "*" means the current directory, so nothing is put in front of the name.
  std::string dir = r.dir == "*" ? std::string() : r.dir;
  if (!blank(dir) && d.len() == 0) {
    Chars<1024> j;
    EJOIN(j, Field::of(dir), Field::of(candidate));
    candidate = j.str();
  }
  if (!FUNEXI(candidate, r.subclass.empty() ? " " : r.subclass, r.cls, r.code)) return void(status = -1);
  typed = fullName("", candidate);
  status = 0;
}

// Clears the list, fills it, sorts it if asked, and then holds the talk. Status 1 reports a blank
// directory or a -14 from the listing, and 98 another listing failure.
void FUNCOV(const DataSetRequest& r, std::string& result, int32_t capacity, int32_t& status) {
  result.clear();
  if (blank(r.dir)) return void(status = 1);
  std::string prompt, invalid;
  getDataSetTexts(r.cls, r.code, prompt, invalid);
  clearList();
  int32_t st = 0;
  FUNLCV(r.dir == "*" ? "." : r.dir, r.wild, r.subclass, r.cls, r.code, st);
  if (st == -14) return void(status = 1);
  if (st != 0) return void(status = 98);
  // The flags are compared as a number, so a value at or above kGetSort asks for the sort.
  if (r.flags >= kGetSort) FUNSRT();
  Talk t;
  t.common = &r;
  widen(t);
  // The talk keeps bare pointers to the prompt and invalid texts, so both strings must live until
  // talk() returns.
  t.defaultPrompt = prompt.c_str();
  t.defaultIsTitle = true;
  t.invalid = invalid.c_str();
  t.validate = [&](std::string& a) {
    int32_t vs = 0;
    FUNVCV(a, r, vs);
    return vs == 0;
  };
  // List entries are names without their directory, so a pick is expanded to the same full,
  // lower-cased path that FUNVCV gives a typed answer.
  t.picked = [&](int32_t n, std::string& out) {
    out = fullName(r.dir, entry(n));
    return 0;
  };
  std::string chosen;
  st = talk(t, chosen);
  finish(st, chosen, result, capacity, status);
}

// ---- [GETITEM] ----

void FUNAIT(const std::vector<std::string>& args, ItemRequest& r, int32_t& status) {
  r = ItemRequest();
  std::vector<std::size_t> pos;
  FUNPOS(args, pos, r.flags, status);
  // Table and class are required. Kind, type and prompt may follow, which makes two to five
  // positional arguments.
  if (pos.size() < 2 || pos.size() > 5) return void(status = -2);
  auto arg = [&](std::size_t i) { return args[pos[i]]; };
  auto position = [&](std::size_t i) { return static_cast<int32_t>(pos[i] + 1); };
  if (!funItemClass(arg(1), r.cls, r.code, r.subclass)) return void(status = position(1));
  static const std::vector<const char*> kKinds = {"-ORDINARY", "-REDEFINED", "-ALL"};
  static const std::vector<const char*> kTypes = {"-ALL",     "-DATE",   "-CHARACTER", "-INTEGER",
                                                  "-NUMERIC", "-BINARY", "-FLOAT",     "-NONCHARACTER"};
  // Words must match in full here. Abbreviations would be risky, because an argument that is not a
  // keyword may be the prompt.
  auto exact = [&](std::size_t i, const std::vector<const char*>& table) -> int32_t {
    std::string w = upper(unquoted(arg(i)));
    for (std::size_t k = 0; k < table.size(); ++k)
      if (w == table[k]) return static_cast<int32_t>(k);
    return -1;
  };
  std::size_t n = pos.size();
  if (n == 3) {
    // With three arguments the last may be a kind, a type or the prompt, tried in that order. -ALL
    // is in both tables and is therefore read as a kind, giving kind 3 and leaving the type at its
    // default.
    if (int32_t k = exact(2, kKinds); k >= 0) r.kind = k + 1;
    else if (int32_t t = exact(2, kTypes); t >= 0) r.type = t;
    else r.prompt = arg(2);
  } else if (n == 4) {
    // With four arguments a leading kind may be followed by a type or the prompt. If the first is
    // not a kind, it must be a type, and the last is then the prompt.
    if (int32_t k = exact(2, kKinds); k >= 0) {
      r.kind = k + 1;
      if (int32_t t = exact(3, kTypes); t >= 0) r.type = t;
      else r.prompt = arg(3);
    } else {
      int32_t t = exact(2, kTypes);
      if (t < 0) return void(status = position(2));
      r.type = t;
      r.prompt = arg(3);
    }
  } else if (n == 5) {
    // With all five present nothing is ambiguous, so a wrong kind or type is an error at its own
    // position and is not taken as a prompt.
    int32_t k = exact(2, kKinds);
    if (k < 0) return void(status = position(2));
    int32_t t = exact(3, kTypes);
    if (t < 0) return void(status = position(3));
    r.kind = k + 1;
    r.type = t;
    r.prompt = arg(4);
  }
  r.table = unquoted(arg(0));
  status = 0;
}

// A failure to open the table is passed on as FUNOIT's own status. Otherwise the item must exist
// and fit the requested type and kind, and its name is returned in upper case.
void FUNVIT(std::string& typed, const ItemRequest& r, int32_t& status) {
  int32_t h = 0;
  FUNOIT(r.table, r.subclass, r.cls, r.code, h, status);
  if (status != 0) return;
  std::string name = upper(trimmed(typed));
  TblItem info;
  int32_t found = 0;
  TBLEX2(h, Field::of(name.substr(0, 42)), info, found);
  // The table is closed as soon as the item has been looked up; the tests that follow use only
  // info and found, so their early returns leave nothing open.
  TBLCLS(h);
  status = -1;
  if (found == 0 || name.empty()) return;
  // Type 7 stands for a range, the item types above 2, so it cannot be tested by equality with
  // info.type.
  bool typeOk = r.type == 0 || r.type == 1 || r.type == info.type || (r.type == 7 && info.type > 2);
  if (!typeOk) return;
  // The kind is checked only when kGetOther is not among the flags. Found values 1 and 101 count
  // as ordinary, 2 and 102 as redefined.
  if (!(r.flags & kGetOther)) {
    bool ordinary = found == 1 || found == 101, redefined = found == 2 || found == 102;
    if ((ordinary && r.kind == 2) || (redefined && r.kind == 1)) return;
  }
  typed = name;
  status = 0;
}

// Works as the data-set chooser does, but the pick is the bare item name. A -11 or -12 from the
// listing becomes status 1, and another failure 98.
void FUNITM(const ItemRequest& r, std::string& result, int32_t capacity, int32_t& status) {
  result.clear();
  clearList();
  int32_t count = 0, ordinary = 0, width = 0, st = 0;
  FUNLIT(r.table, r.subclass, r.cls, r.code, r.kind, r.type, count, ordinary, width, st);
  if (st == -11 || st == -12) return void(status = 1);
  if (st != 0) return void(status = 98);
  // FUNLIT hands back its count and width as arguments, so they are stored in the sort area before
  // FUNSRT and widen() run, since widen() reads them from there.
  sortArea().count = count;
  sortArea().width = width;
  if (r.flags >= kGetSort) FUNSRT();
  Talk t;
  t.common = &r;
  widen(t);
  t.defaultPrompt = "Enter item";
  t.defaultIsTitle = true;
  t.invalid = "Invalid item";
  t.validate = [&](std::string& a) {
    int32_t vs = 0;
    FUNVIT(a, r, vs);
    return vs == 0;
  };
  t.picked = [&](int32_t n, std::string& out) {
    out = entry(n);
    return 0;
  };
  std::string chosen;
  st = talk(t, chosen);
  finish(st, chosen, result, capacity, status);
}
