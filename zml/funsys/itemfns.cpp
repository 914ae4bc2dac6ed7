/*
 * Answers questions about the items of a table named by a data set and a class keyword. FUNITI,
 * FUNITL and FUNLUN turn the keyword into class numbers with funItemClass, let refineClass
 * redirect class 2 to a layer class, and reach the table through FUNOIT. The two list functions
 * clear the shared list buffer, have FUNLIT or FUNLUI fill it from entry 1, and read it back for
 * the result or a file. Distinct values come out of a sort whose three call-backs share g_unique,
 * so one such listing must end before another begins.
 */
#include "zml/funsys/itemfns.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <span>
#include <string_view>

#include "base/afile/afile.h"
#include "gavlib/mapsys/mapsys.h"
#include "gavlib/vxlib/vxlib.h"
#include "platform/gvbase/collate.h"
#include "platform/gvbase/extsort.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/units.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tblindex.h"
#include "zml/funsys/funsys.h"

namespace {

// The longest joined result in characters, with the blanks between entries counted; listResult
// tests it before it appends.
constexpr std::size_t kListMax = 1024;

using gvtext::upper;
using gvtext::trim;
std::string unquoted(const std::string& s) {
  std::array<char, kFunResultSize> buf{};
  fununqC(s.c_str(), buf.data(), kFunResultSize);
  return trim(buf.data());
}
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// A class keyword with the two numbers FUNOIT uses to choose how the table is opened.
struct ClassWord {
  const char* word;
  int32_t cls, sub;
};
// funItemClass compares whole words, so an abbreviation finds nothing. -LINE and -ARC name the
// same pair. Classes 22 and 27 have no keyword here because refineClass derives them from the data
// set's name.
constexpr ClassWord kClasses[] = {
    {"-POINT", 2, 1},   {"-LINE", 2, 2},    {"-POLYGON", 2, 3}, {"-NODE", 2, 4},    {"-TIC", 2, 5},
    {"-TAT", 2, 6},     {"-SECTION", 2, 7}, {"-ROUTE", 2, 8},   {"-ARC", 2, 2},     {"-REGION", 2, 11},
    {"-ADDRESS", 1, 3}, {"-VAT", 40, 2},    {"-TABLO", 50, 1},  {"-STACK", 70, 1},
};

// Lines into a file created by ACREAT: false when it cannot be created or written.
bool writeLines(const std::string& file, const std::vector<std::string>& lines) {
  int32_t unit = 0, st = 0;
  ACREAT(unit, Field::of(file), st);
  if (st != 0) return false;
  bool ok = true;
  // The write stands before the && so that the remaining lines are still tried after a failure,
  // while ok can no longer become true.
  for (auto& l : lines) ok = gvUnitWrite(unit, l) == 0 && ok;
  ACLOSE(unit);
  return ok;
}

std::vector<std::string> listEntries(int32_t count) {
  std::vector<std::string> out;
  std::array<char, 260> buf{};
  // Entries are numbered from 1. LSTGET gives blanks for a number past the end, so a count that is
  // too large yields empty texts and no error.
  for (int32_t i = 1; i <= count; ++i) {
    Field::blank(Text(buf.data(), 258));
    LSTGET(Text(buf.data(), 258), i, 258);
    out.push_back(trim(std::string_view(buf.data(), 258)));
  }
  return out;
}

// The result of a list without a file: the entries joined by one blank (status -1 past 1024
// characters); with a file: the count written, or "-1" when the file cannot be made.
void listResult(const std::vector<std::string>& entries, const std::string& file, bool quote,
                std::string& result, int32_t& status) {
  // With a file the status stays as the caller set it, even when the file cannot be made: the "-1"
  // in the result is then the only sign.
  if (!file.empty()) {
    result = writeLines(file, entries) ? std::to_string(entries.size()) : "-1";
    return;
  }
  result.clear();
  for (auto& e : entries) {
    std::string v = e;
    // The joined result is separated by blanks, so a value that holds one must be quoted to remain
    // a single element.
    if (quote && v.find(' ') != std::string::npos) {
      std::array<char, kFunResultSize> q{};
      int32_t len = kFunResultSize;
      if (funquoC(v.c_str(), q.data(), len) != 0) return void(status = -1);
      v.assign(q.data(), static_cast<std::size_t>(len));
    }
    // The separator counts towards the limit. After 1000 characters an entry of 23 still fits
    // (1000 + 1 + 23 = 1024), and one of 24 gives status -1.
    if (result.size() + (result.empty() ? 0 : 1) + v.size() > kListMax) return void(status = -1);
    if (!result.empty()) result += ' ';
    result += v;
  }
  if (result.empty()) result = "' '";
}

// Class 2 names a Vaultix layer (27) when the name resolves to an existing coverage, or a
// map-library layer (22) when it reads library.layer and the library is defined.
void refineClass(const std::string& dataset, int32_t& cls) {
  // The subclass has to be checked before this change of class: FUNSBC counts 27 as 3 and would
  // refuse a subclass of sub 8 that it accepts under class 2.
  if (cls != 2) return;
  Chars<256> path;
  int32_t st = 0;
  VXLYPT(Field::of(dataset), path, st);
  if (st == 0) {
    int32_t exists = 0;
    CEXIST(path, exists);
    // A name that reads as a Vaultix layer is settled here. Without an existing coverage the class
    // stays 2, and the library.layer reading is not tried.
    if (exists == 1) cls = 27;
    return;
  }
  std::string lib, layer;
  FUNDOT(dataset, lib, layer);
  if (blank(layer)) return;
  int32_t defined = 0;
  LDEXIS(Field::of(lib), defined);
  if (defined == 1) cls = 22;
}

}  // namespace

void FUNSBC(const int32_t& cls, const int32_t& sub, CText subclass, int32_t& status) {
  status = 0;
  if (Field::len(subclass) == 0) return;
  // The layer classes are brought back to the plain ones before the test: 22 becomes 2 and 26
  // becomes 2, so one rule serves the three families.
  int32_t c = cls;
  if (c >= 21 && c <= 24) c -= 20;
  else if (c >= 25 && c <= 28) c -= 24;
  bool ok = (c == 2 && (sub == 6 || sub == 7 || sub == 8 || sub == 11)) || (c == 3 && sub == 6);
  if (!ok) status = -1;
}

bool funItemClass(const std::string& keyword, int32_t& cls, int32_t& sub, std::string& subclass) {
  std::string word;
  // Only the word is upper-cased; the subclass keeps its case. "-route.bus" gives class 2, sub 8
  // and subclass "bus", while "-point.bus" is refused because sub 1 takes no subclass.
  FUNDOT(unquoted(keyword), word, subclass);
  word = upper(word);
  for (auto& k : kClasses) {
    if (word != k.word) continue;
    // The outputs are set before the subclass is judged, so they may have changed although the
    // answer is false.
    cls = k.cls;
    sub = k.sub;
    int32_t st = 0;
    FUNSBC(cls, sub, Field::of(subclass), st);
    return st == 0;
  }
  return false;
}

void FUNOIT(const std::string& dataset, const std::string& subclass, int32_t cls, int32_t sub, int32_t& h,
            int32_t& status) {
  h = 0;
  // Failure is assumed from the start, so that the bare returns below leave a null handle and
  // status -1.
  status = -1;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> table;
  int32_t count = 0, reclen = 0;
  CText ds = Field::of(dataset);
  // An empty subclass is passed on as one blank.
  const std::string subText = subclass.empty() ? std::string(" ") : subclass;
  CText sc = Field::of(subText);
  switch (cls) {
    case 1: {
      Chars<32> prefix;
      TBLGAV(ds, dir, user, prefix);
      TBLNAM(prefix, 11, table);
      TBLOPN(table, dir, user, 1, h, count, reclen, status);
      break;
    }
    case 2: {
      // Subs 7, 8 and 11 cannot be opened without a subclass name; sub 6 can, and then goes on
      // with the blank one.
      if ((sub == 7 || sub == 8 || sub == 11) && subclass.empty()) return;
      int32_t exists = 0;
      CFCEXI(ds, sub, sc, exists);
      if (exists != 2) return;
      TBLOAT(h, ds, sub, sc, 1, status);
      break;
    }
    case 22: {
      std::string lib, layer, path;
      FUNDOT(dataset, lib, layer);
      int32_t st = 0;
      FUNLNM(lib, layer, 1, path, st);
      // Callers are promised zero or a negative status, so a positive one is turned round: 5
      // leaves as -5.
      if (st != 0) return void(status = st < 0 ? st : -st);
      // The layer's path is opened as an ordinary class 2 data set, so that case's subclass and
      // existence checks apply to it as well. The recursion is one level deep, since class 2 does
      // not call back.
      return FUNOIT(path, subclass, 2, sub, h, status);
    }
    case 27: {
      Chars<256> path;
      int32_t st = 0;
      VXLYPT(ds, path, st);
      if (st != 0) return void(status = st < 0 ? st : -st);
      if ((sub == 7 || sub == 8 || sub == 11) && subclass.empty()) return;
      TBLOAT(h, path, sub, sc, 1, status);
      break;
    }
    case 40: TBLOAT(h, ds, 103, Field::of(" "), 1, status); break;
    case 70: TBLOAT(h, ds, 102, Field::of(" "), 1, status); break;
    case 50: {
      int32_t st = 0;
      TBLPTH(ds, dir, user, table, st);
      if (st != 0) return;
      TBLOPN(table, dir, user, 1, h, count, reclen, status);
      break;
    }
    default: return;
  }
  // The direct opens follow the same sign rule, and a zero status without a positive handle also
  // counts as failure.
  if (status > 0) status = -status;
  if (status == 0 && h <= 0) status = -1;
}

void FUNPOS(const std::vector<std::string>& args, std::vector<std::size_t>& positions, int32_t& flags,
            int32_t& status) {
  positions.clear();
  // The caller's default must be read before flags is cleared, because the same variable carries
  // the answer out.
  bool sort = (flags & 4) != 0;
  flags = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string w = upper(unquoted(args[i]));
    if (w == "-NONE") flags |= 1;
    else if (w == "-OTHER") flags |= 2;
    else if (w == "-SORT") sort = true;
    else if (w == "-NOSORT") sort = false;
    else positions.push_back(i);
  }
  // The last of -SORT and -NOSORT decides. For -NONE, a, -SORT, b the positions are 1 and 3 and
  // flags is 1 + 4 = 5.
  if (sort) flags |= 4;
  status = 0;
}

void FUNLIT(const std::string& dataset, const std::string& subclass, int32_t cls, int32_t sub, int32_t kind,
            int32_t type, int32_t& count, int32_t& ordinary, int32_t& width, int32_t& status) {
  count = ordinary = width = 0;
  if (blank(dataset)) {
    NONFTL(Field::of("Blank coverage name"));
    return void(status = -11);
  }
  int32_t h = 0, st = 0;
  FUNOIT(dataset, subclass, cls, sub, h, st);
  if (st != 0) {
    NONFTL(Field::of("Error opening tablo file"));
    return void(status = -12);
  }
  Chars<128> itemFile;
  Chars<512> buf;
  int32_t second = 0, chan = 0, items = 0;
  TBLFTI(h, itemFile, second, chan, items, buf, st);
  if (st != 0) {
    NONFTL(Field::of("Error reading item definition"));
    TBLCLS(h);
    return void(status = -13);
  }
  // Ordinary items come first and redefined ones follow them. With 12 ordinary items, kind 1 reads
  // 1 to 12, kind 2 starts at 13, and kind 3 starts at 1 and runs on past 12.
  int32_t first = kind == 2 ? items + 1 : 1;
  int32_t last = kind == 1 ? items : INT32_MAX;
  for (int32_t k = first; k <= last; ++k) {
    TblItemDef def;
    IRDITM(chan, def, buf, k, st);
    // For kinds 2 and 3 no count of the redefined items is at hand, so the first definition that
    // cannot be read ends the list; this is not reported as an error.
    if (st != 0) break;
    // Type 7 keeps the types above 2, type 0 keeps everything, and another number keeps just that
    // type.
    if (type == 7 ? def.type <= 2 : type != 0 && def.type != type) continue;
    std::string name = def.name.substr(0, 16);
    // The count is also the entry's position, so names are packed from entry 1 whatever was
    // skipped. Entries left by an earlier, longer list stay behind them unless the caller cleared
    // the buffer.
    ++count;
    lstputC(name.c_str(), count, static_cast<int32_t>(name.size()));
    width = std::max<int32_t>(width, static_cast<int32_t>(name.size()));
    if (k <= items) ++ordinary;
  }
  TBLCLS(h);
  status = 0;
}

void FUNITI(std::vector<std::string> args, std::string& result, int32_t& status) {
  status = 0;
  // The position in this table is the option number used by the switch below, so the order must
  // not change on its own. Without a fourth argument option 0 applies.
  static constexpr const char* kOptions[] = {"-DEFINITION", "-REDEFINED", "-INDEXED", "-EXISTS", "-FULLDEF"};
  int32_t cls = 0, sub = 0;
  std::string subclass;
  if (!funItemClass(args[1], cls, sub, subclass)) return void(status = 2);
  int option = 0;
  if (args.size() == 4) {
    std::string w = upper(unquoted(args[3]));
    auto it = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const char* o) { return w == o; });
    if (it == std::end(kOptions)) return void(status = 4);
    option = static_cast<int>(it - std::begin(kOptions));
  }
  std::string ds = unquoted(args[0]), item = unquoted(args[2]);
  refineClass(ds, cls);
  if (ds.empty()) return void(status = 1);
  if (item.empty()) return void(status = 2);
  int32_t h = 0, st = 0;
  FUNOIT(ds, subclass, cls, sub, h, st);
  if (st != 0) return void(status = 1);
  TblItem info;
  int32_t code = 0;
  // The setting is changed for this one lookup and put back to 1 straight after it. A return
  // placed between the two calls would leave it at 0 for later lookups.
  TBLXTD(0);
  TBLEX2(h, Field::of(item.substr(0, 42)), info, code);
  TBLXTD(1);
  // The code answers several questions at once: 0, 4 and 5 mean no such item, values above 100
  // mean indexed, and 2 or 102 mean redefined. So 102 is an item that is both redefined and
  // indexed.
  bool indexed = code > 100;
  if (option == 2 && cls == 27 && !indexed && !(code == 0 || code == 4 || code == 5)) {
    // An archive layer's item may have its index file without being marked in the table.
    int32_t ordinal = 0, st2 = 0;
    Chars<1024> file;
    TBLORD(h, Field::of(item.substr(0, 42)), ordinal);
    TBLCNM(h, ordinal, file, st2);
    // Zero means the file exists. Starting at -1 keeps the item unindexed when TBLCNM could not
    // give a file name.
    int32_t there = -1;
    if (st2 == 0) MEXIST(file, there);
    indexed = there == 0;
  }
  TBLCLS(h);
  bool present = !(code == 0 || code == 4 || code == 5);
  static constexpr char kLetters[] = "DCINBF";
  // Types 1 to 6 pick a letter by position, so type 5 gives B; a type outside that range gives a
  // question mark.
  auto letter = [&] { return info.type >= 1 && info.type <= 6 ? std::string(1, kLetters[info.type - 1]) : "?"; };
  // Width 4, output width 5, type 5 and decimals -1 give "4,5,B,0", since negative decimals are
  // shown as 0. With a start of 9, -FULLDEF gives "9,4,5,B,0".
  std::string def = std::to_string(info.width) + "," + std::to_string(info.outWidth) + "," + letter() + "," +
                    std::to_string(std::max<int32_t>(info.decimals, 0));
  const char* yes = ".TRUE.";
  const char* no = ".FALSE.";
  switch (option) {
    case 0: result = present ? def : "' '"; break;
    case 4: result = present ? std::to_string(info.start) + "," + def : "' '"; break;
    case 1: result = present && (code == 2 || code == 102) ? yes : no; break;
    case 2: result = present && indexed ? yes : no; break;
    default: result = present ? yes : no; break;
  }
  if (result.size() > 32) result.resize(32);
}

void FUNITL(std::vector<std::string> args, std::string& result, int32_t& status) {
  status = 0;
  std::vector<std::size_t> pos;
  int32_t flags = 0, st = 0;
  FUNPOS(args, pos, flags, st);
  if (pos.size() < 2 || pos.size() > 5) return void(status = -2);
  auto arg = [&](std::size_t i) { return args[pos[i]]; };
  // Argument errors are reported by the place in the original argument list, from 1. In cover,
  // -SORT, -POINT the keyword is the second positional argument, yet its position is 3.
  auto position = [&](std::size_t i) { return static_cast<int32_t>(pos[i] + 1); };
  int32_t cls = 0, sub = 0;
  std::string subclass;
  if (!funItemClass(arg(1), cls, sub, subclass)) return void(status = position(1));
  // Index plus 1 is the kind FUNLIT expects, and the index in kTypes is its type number, so both
  // tables must keep their order.
  static constexpr const char* kKinds[] = {"-ORDINARY", "-REDEFINED", "-ALL"};
  static constexpr const char* kTypes[] = {"-ALL",     "-DATE",   "-CHARACTER", "-INTEGER",
                                           "-NUMERIC", "-BINARY", "-FLOAT",     "-NONCHARACTER"};
  auto lookup = [&](std::size_t i, auto& table) -> int {
    std::string w = upper(unquoted(arg(i)));
    for (std::size_t k = 0; k < std::size(table); ++k)
      if (w == table[k]) return static_cast<int>(k);
    return -1;
  };
  int32_t kind = 1, type = 0;
  std::string file;
  std::size_t n = pos.size();
  if (n == 3) {
    // Kinds are tried before types, so a lone -ALL means ordinary and redefined items together
    // (kind 3). A word found in neither table is taken as the file name.
    if (int k = lookup(2, kKinds); k >= 0) kind = k + 1;
    else if (int t = lookup(2, kTypes); t >= 0) type = t;
    else file = unquoted(arg(2));
  } else if (n == 4) {
    if (int k = lookup(2, kKinds); k >= 0) {
      kind = k + 1;
      // After a kind the last argument may be a type or a file. In the other branch the type comes
      // first, so the last argument can only be the file.
      if (int t = lookup(3, kTypes); t >= 0) type = t;
      else file = unquoted(arg(3));
    } else {
      int t = lookup(2, kTypes);
      if (t < 0) return void(status = position(2));
      type = t;
      file = unquoted(arg(3));
    }
  } else if (n == 5) {
    int k = lookup(2, kKinds);
    if (k < 0) return void(status = position(2));
    int t = lookup(3, kTypes);
    if (t < 0) return void(status = position(3));
    kind = k + 1;
    type = t;
    file = unquoted(arg(4));
  }
  std::string ds = unquoted(arg(0));
  refineClass(ds, cls);
  int32_t count = 0, ordinary = 0, width = 0;
  // FUNLIT writes over entries from 1 but removes none, so the shared buffer is emptied first.
  LSTCLR();
  FUNLIT(ds, subclass, cls, sub, kind, type, count, ordinary, width, st);
  // A blank data set and a table that does not open are blamed on argument 1; unreadable item
  // definitions give the general status 98.
  if (st == -11 || st == -12) return void(status = 1);
  if (st != 0) return void(status = 98);
  std::vector<std::string> names = listEntries(count);
  if (file.empty() && names.empty()) return void(result.clear());
  listResult(names, file, false, result, status);
}

namespace {

// The unique-value block: the open table, the item and its formats, the record cursor and the
// kind of key the sort carries (1 whole number, 2 double, 3 text), kept for the sort's call-backs.
struct UniqueState {
  // The cursor is the number of the record read last, so the read call-back steps it before each
  // read.
  int32_t h = 0, records = 0, reclen = 0, cursor = 0;
  TblItem item;
  int32_t decimals = 0;
  Chars<6> dateFormat;
  // keyWords is the size of one sort record in 32-bit words; keyChars is set for texts only.
  int32_t keyKind = 0, keyWords = 0, keyChars = 0;
  int32_t count = 0;
  bool failed = false;  // a record could not be read or decoded (reported)
  std::vector<char> rec, text;
  std::string last;  // the value stored last
};
// The call-backs have no argument that carries this block, so it lives at file level and FUNLUI
// resets it at each start.
UniqueState g_unique;

constexpr int32_t kWorkWords = 32000;
std::array<int32_t, kWorkWords>& uniqueWork() {
  static std::array<int32_t, kWorkWords> w{};
  return w;
}

// Read call-back: the next record's key; records that hold no value of the item are passed by.
void FUNSR2(int32_t&, std::span<int32_t> record, int32_t& end) {
  auto& u = g_unique;
  end = 0;
  for (;;) {
    if (++u.cursor > u.records) {
      u.cursor = 0;
      return void(end = 1);
    }
    int32_t st = 0;
    TBLGET(u.h, u.cursor, Text(u.rec.data(), u.rec.size()), st);
    // Status -2 from the read or from the decoding means there is no value here, so the loop goes
    // on to the next record.
    if (st == -2) continue;
    const char* what = "Error reading record %1%";
    double v = 0;
    if (st == 0) {
      // The text area is reused, so it is blanked lest a short value carry the tail of the one
      // before into its key.
      std::fill(u.text.begin(), u.text.end(), ' ');
      TBLDEC(CText(u.rec.data(), u.rec.size()), u.reclen, u.item, v, Text(u.text.data(), u.text.size()), st);
      if (st == -2) continue;
      what = "Error decoding record %1%";
    }
    if (st != 0) {
      meschrC(std::to_string(u.cursor).c_str());
      nonftlC(what);
      // The sort sees a normal end of input, so this flag is what tells FUNLUI to reject the
      // partial list.
      u.failed = true;
      u.cursor = 0;
      return void(end = 1);
    }
    std::fill(record.begin(), record.end(), 0);
    if (u.keyKind == 1) {
      record[0] = static_cast<int32_t>(v);
    } else if (u.keyKind == 2) {
      std::memcpy(record.data(), &v, sizeof v);
    } else {
      // Texts are padded with blanks to whole words: a 10-character key fills 3 words, and its
      // last 2 characters are blanks.
      std::vector<char> t(static_cast<std::size_t>(u.keyWords) * 4, ' ');
      std::copy_n(u.text.begin(), std::min<std::size_t>(static_cast<std::size_t>(u.keyChars), t.size()), t.begin());
      std::memcpy(record.data(), t.data(), t.size());
    }
    return;
  }
}

double keyDouble(std::span<const int32_t> r) {
  double v = 0;
  // The key lies among 32-bit words, which need not be aligned for a double, so it is copied and
  // not read through a cast pointer.
  std::memcpy(&v, r.data(), sizeof v);
  return v;
}

// Compare call-back: numbers numerically, texts in the collating order over the key's width.
int32_t FUNSC2(std::span<const int32_t> a, std::span<const int32_t> b) {
  auto& u = g_unique;
  // Compared and not subtracted: the difference between 2000000000 and -2000000000 does not fit in
  // 32 bits and would spoil the order.
  if (u.keyKind == 1) return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
  if (u.keyKind == 2) {
    double x = keyDouble(a), y = keyDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  auto n = static_cast<std::size_t>(u.keyChars);
  return CHRCOL(CText(reinterpret_cast<const char*>(a.data()), n), CText(reinterpret_cast<const char*>(b.data()), n),
                u.keyChars);
}

// The key formatted by the item's type into its output width, right-justified for numbers;
// empty when it does not fit (all asterisks).
std::string formatKey(std::span<const int32_t> r) {
  auto& u = g_unique;
  int32_t w = std::max<int32_t>(u.item.outWidth, 1);
  if (u.keyKind == 3) {
    std::string t(reinterpret_cast<const char*>(r.data()), static_cast<std::size_t>(u.keyChars));
    return t.substr(0, static_cast<std::size_t>(w));
  }
  double v = u.keyKind == 1 ? static_cast<double>(r[0]) : keyDouble(r);
  // At least 64 characters, so that a number wider than the item's output width can be formed in
  // full and then rejected, not cut to a wrong value.
  std::vector<char> field(static_cast<std::size_t>(std::max<int32_t>(w, 64)), ' ');
  std::string out;
  if (u.item.type == kTblDate) {
    int32_t st = 0;
    DTECHR(v, u.dateFormat, w, Text(field.data(), static_cast<std::size_t>(w)), st);
    if (st != 0) return {};
    out = trim(std::string_view(field.data(), static_cast<std::size_t>(w)));
  } else {
    int32_t dec = u.item.type == kTblInt || u.item.type == kTblBin ? 0 : std::max<int32_t>(u.decimals, 0);
    CHRNUM(v, dec, Text(field.data(), field.size()));
    out = trim(std::string_view(field.data(), field.size()));
  }
  if (out.empty() || out.find_first_not_of('*') == std::string::npos || static_cast<int32_t>(out.size()) > w)
    return {};
  // With output width 6 the value 42 becomes four blanks and "42".
  return std::string(static_cast<std::size_t>(w) - out.size(), ' ') + out;
}

// Write call-back: the formatted value stored as the next entry unless it repeats the last one.
void FUNSW2(int32_t&, std::span<const int32_t> record) {
  auto& u = g_unique;
  std::string v = formatKey(record);
  // An empty text here means a number or date that could not be shown in its width; it is left out
  // of the list and the sort goes on.
  if (v.empty() && u.keyKind != 3) return;
  auto end = v.find_last_not_of(' ');
  std::string stored = end == std::string::npos ? std::string(" ") : v.substr(0, end + 1);
  // Against the whole last value: a list entry may be shorter than the item.
  if (u.count > 0 && stored == u.last) return;
  u.last = stored;
  ++u.count;
  lstputC(stored.c_str(), u.count, static_cast<int32_t>(stored.size()));
}

}  // namespace

void FUNLUI(const std::string& dataset, const std::string& subclass, int32_t cls, int32_t sub,
            const std::string& item, int32_t& count, int32_t& width, int32_t& status) {
  count = width = 0;
  auto missingTable = [&] {
    meschrC(dataset.c_str());
    nonftlC("Tablo file %1% does not exist");
    status = 1;
  };
  auto missingItem = [&] {
    meschrC(item.c_str());
    nonftlC("Item %1% does not exist");
    status = 3;
  };
  if (blank(dataset)) return missingTable();
  if (blank(item)) return missingItem();
  auto& u = g_unique;
  u = UniqueState();
  int32_t st = 0;
  FUNOIT(dataset, subclass, cls, sub, u.h, st);
  if (st != 0) return missingTable();
  // The selected-record queries: they answer none here, so every record is read.
  int32_t unused = 0, total = 0, selected = 0;
  if (cls == 50) DUMIT2(unused, unused, unused, total, selected);
  else if (cls == 2 || cls == 22 || cls == 27) DUMIT1(unused, unused, unused, unused, unused, total, selected);
  int32_t code = 0;
  TBLEX2(u.h, Field::of(item.substr(0, 42)), u.item, code);
  if (code == 0 || code == 4 || code == 5) {
    TBLCLS(u.h);
    return missingItem();
  }
  if (u.item.type == kTblDate) MESRDF(u.dateFormat);
  u.decimals = u.item.decimals;
  u.records = TBLINF(u.h, 6);
  u.reclen = TBLINF(u.h, 2);
  u.rec.assign(static_cast<std::size_t>(std::max<int32_t>(u.reclen, 1)), ' ');
  u.text.assign(static_cast<std::size_t>(std::max<int32_t>({u.item.width, u.item.outWidth, 1})) + 64, ' ');
  // Whole numbers that a 32-bit word holds go as one; wider integers would wrap, so they go as
  // doubles with the other numbers. Texts keep the item's whole width.
  int32_t t = u.item.type;
  if (t == kTblBin || (t == kTblInt && u.item.width <= 9)) u.keyKind = 1, u.keyWords = 1;
  else if (t == kTblChar) {
    u.keyKind = 3;
    u.keyChars = std::max<int32_t>({u.item.width, u.item.outWidth, 1});
    // Rounded up to whole words: 10 characters need (10 + 3) / 4 = 3.
    u.keyWords = (u.keyChars + 3) / 4;
  } else u.keyKind = 2, u.keyWords = 2;
  // A polygon attribute table's first record is the universe polygon: never listed.
  u.cursor = (cls == 2 || cls == 22 || cls == 27) && sub == 3 ? 1 : 0;
  // The work area holds two spare records of w words, then r single words, then r records of w
  // words. For w = 1, r is 31998 / 2 = 15999 and all 32000 words are used; for w = 2, r is 31996 /
  // 3 = 10665 and 31999 are used.
  int32_t w = u.keyWords, r = (kWorkWords - 2 * w) / (w + 1);
  std::span<int32_t> all(uniqueWork().data(), uniqueWork().size());
  int32_t s1 = 0, s2 = 0;
  SRTFIL(w, r, all.subspan(static_cast<std::size_t>(2 * w), static_cast<std::size_t>(r)),
         all.subspan(static_cast<std::size_t>(2 * w + r), static_cast<std::size_t>(r * w)),
         all.subspan(0, static_cast<std::size_t>(w)), all.subspan(static_cast<std::size_t>(w), static_cast<std::size_t>(w)),
         FUNSR2, FUNSC2, FUNSW2, s1, s2);
  // The table is closed before the outcome is looked at, so the failure returns below cannot leave
  // it open.
  TBLCLS(u.h);
  u.h = 0;
  if (u.failed) return void(status = 98);
  if (s1 != 0) {
    // Values after a failed spill are lost: the list would be silently short.
    meschrC(item.c_str());
    nonftlC("Cannot sort the values of item %1%");
    return void(status = 98);
  }
  count = u.count;
  width = u.item.outWidth;
  status = 0;
}

void FUNLUN(std::vector<std::string> args, std::string& result, int32_t& status) {
  status = 0;
  std::vector<std::size_t> pos;
  int32_t flags = 0, st = 0;
  FUNPOS(args, pos, flags, st);
  if (pos.size() < 3 || pos.size() > 4) return void(status = -2);
  int32_t cls = 0, sub = 0;
  std::string subclass;
  if (!funItemClass(args[pos[1]], cls, sub, subclass)) return void(status = static_cast<int32_t>(pos[1] + 1));
  std::string ds = unquoted(args[pos[0]]), item = unquoted(args[pos[2]]);
  std::string file = pos.size() == 4 ? unquoted(args[pos[3]]) : std::string();
  refineClass(ds, cls);
  LSTCLR();
  int32_t count = 0, width = 0;
  FUNLUI(ds, subclass, cls, sub, item, count, width, st);
  // FUNLUI's own codes do not match this function's argument numbers, so each failure becomes 98.
  if (st != 0) return void(status = 98);
  std::vector<std::string> values = listEntries(count);
  // Without values the result is a quoted blank, whereas FUNITL answers an empty list with an
  // empty text.
  if (file.empty() && values.empty()) return void(result = "' '");
  listResult(values, file, true, result, status);
}
