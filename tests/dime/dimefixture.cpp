// Fixture builders for the dimeconvert tests, through the feature library as a user's tables
// would be made. The template item list here is the one source of share/tablo's "DIME.DEF".
#include "tests/dime/dimefixture.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/gvbase/field.h"
#include "platform/gvfeat/tablo.h"

namespace {
// Builds the items in column order; the 37 generated FIELD names fill the stretches between the
// named items. It must run once, as dimeDefItems arranges, because a second run would append to
// the same static names.
std::vector<DimeDefItem> makeItems() {
  std::vector<DimeDefItem> v = {{"PRE.DIR", 1, 2}, {"STREET.NAME", 3, 20}, {"STREET.TYPE", 23, 4},
                                {"SUF.DIR", 27, 2}};
  static std::vector<std::string> names;  // keeps the generated names alive
  // DimeDefItem holds a bare pointer into these strings, so the vector must not regrow while the
  // items are in use: that could move the characters and leave earlier pointers dangling. The 37
  // names fit in the 64 reserved.
  names.reserve(64);
  auto fill = [&](int32_t first, int32_t last, int32_t width) {
    for (int32_t c = first; c <= last; c += width) {
      char n[24];
      std::snprintf(n, sizeof n, "FIELD.%03d", c);
      names.emplace_back(n);
      // The last item of a stretch is cut to the columns left: fill(30, 56, 6) ends with
      // FIELD.054, whose width is min(6, 56 - 54 + 1) = 3.
      v.push_back({names.back().c_str(), c, std::min(width, last - c + 1)});
    }
  };
  fill(30, 56, 6);
  v.insert(v.end(), {{"ADDR1.FROM", 57, 6}, {"ADDR1.TO", 63, 6}, {"ADDR2.FROM", 69, 6}, {"ADDR2.TO", 75, 6}});
  fill(81, 122, 6);
  v.insert(v.end(), {{"FROM.NODE", 123, 4}, {"TO.NODE", 127, 4}});
  fill(131, 190, 3);
  fill(191, 198, 4);
  fill(199, 204, 6);
  v.insert(v.end(), {{"LAT.FROM", 205, 6}, {"LON.FROM", 211, 7}, {"LAT.TO", 218, 6}, {"LON.TO", 224, 7},
                     {"Y.FROM", 231, 7}, {"X.FROM", 238, 7}, {"Y.TO", 245, 7}, {"X.TO", 252, 7}});
  fill(259, 270, 6);
  v.push_back({"COMMENT", 271, 30});  // the 56th: copied as it stands, leading blanks and all
  return v;
}

// Returns the TABLO status, 0 for success. Callers chain these with && so that the first refusal
// stops the definition.
int32_t addChar(int32_t h, const std::string& name, int32_t width, int32_t start, int32_t redef = 0) {
  int32_t st = 0;
  TBLADI(h, redef, Field::of(name), "", "", kTblChar, width, width, -1, 4, 0, -1, -1, -1, -1, start, st);
  return st;
}
int32_t addBin(int32_t h, const std::string& name) {
  int32_t st = 0;
  TBLADI(h, 0, Field::of(name), "", "", kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
  return st;
}
// The exists flag is not passed on, so name must be an item that the table already has.
TblItem itemOf(int32_t h, const std::string& name) {
  TblItem it;
  int32_t exists = 0;
  TBLEXI(h, Field::of(name), it, exists);
  return it;
}
// The number and the text go to TBLENC together: callers pass "" as the text of a binary item and
// 0 as the number of a character item.
void put(std::vector<char>& row, const TblItem& it, double v, const std::string& text) {
  int32_t st = 0;
  TBLENC(it, v, Field::of(text), static_cast<int32_t>(text.size()), static_cast<int32_t>(row.size()), row, st);
}
}  // namespace

const std::vector<DimeDefItem>& dimeDefItems() {
  static const std::vector<DimeDefItem> items = makeItems();
  return items;
}

bool dimeWriteTemplate(const std::string& dir, const std::map<std::string, std::string>& renamed) {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of("DIME.DEF"), Field::of(dir), Field::of("GAV"), 0, h, st);
  if (st != 0) return false;
  bool ok = true;
  for (const auto& it : dimeDefItems()) {
    auto r = renamed.find(it.name);
    // Passing it.first as the start keeps the items at their DIME columns, with column 29 left as
    // a gap. After a refusal no further item is added, but the table is still closed below. A
    // renamed entry that matches no template item has no effect.
    ok = ok && addChar(h, r == renamed.end() ? it.name : r->second, it.width, it.first) == 0;
  }
  TBLCLS(h);
  return ok;
}

// Column 57 is s[56]. A text that runs past column 300 is cut there, and a later field overwrites
// an earlier one where they share columns.
std::string dimeLine(const std::vector<std::pair<int32_t, std::string>>& fields) {
  std::string s(300, ' ');
  for (const auto& [col, text] : fields)
    for (std::size_t i = 0; i < text.size() && col - 1 + i < s.size(); ++i) s[col - 1 + i] = text[i];
  return s;
}

// The widths 6, 7, 6 and 7 are those of LAT.FROM to LON.TO, so the 26 characters go into dimeLine
// as one text at column 205. A width is a minimum: 1175000 fills its seven columns, and a longer
// number would shift the values after it.
std::string dimeGeoKey(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2) {
  char b[40];
  std::snprintf(b, sizeof b, "%6d%7d%6d%7d", lat1, lon1, lat2, lon2);
  return b;
}
std::string dimePlaneKey(int32_t y1, int32_t x1, int32_t y2, int32_t x2) {
  char b[40];
  std::snprintf(b, sizeof b, "%7d%7d%7d%7d", y1, x1, y2, x2);
  return b;
}

namespace {
struct Tables {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  explicit Tables(const std::string& cover) { TBLGAV(Field::of(cover), dir, user, prefix); }
  std::string p() const { return prefix.str(); }
};

// Returns the handle of the open table, which the caller must close, or 0 on failure. ADDRESS has
// to come first, because the street fields are laid over it by row position; SUF.DIR at 44-45 ends
// with its 45 characters.
int32_t defineAddressTable(const Tables& t) {
  int32_t h = 0, st = 0;
  Chars<48> name;
  TBLNAM(t.prefix, 11, name);
  TBLDEF(name, t.dir, t.user, 0, h, st);
  if (st != 0) return 0;
  bool ok = addChar(h, "ADDRESS", 45, 0) == 0 && addChar(h, "ZONE", 5, 0) == 0 &&
            addChar(h, "SIDE", 1, 0) == 0 && addChar(h, "PARITY", 1, 0) == 0 &&
            addChar(h, "SOUNDEX", 4, 0) == 0 && addBin(h, t.p() + "#") == 0 &&
            addBin(h, t.p() + "-ID") == 0 && addChar(h, "PRE.DIR", 2, 15, 1) == 0 &&
            addChar(h, "STREET.NAME", 20, 18, 1) == 0 && addChar(h, "STREET.TYPE", 4, 39, 1) == 0 &&
            addChar(h, "SUF.DIR", 2, 44, 1) == 0;
  if (!ok) {
    TBLCLS(h);
    return 0;
  }
  return h;
}

// recno is raised before the row is written, so a caller starts it at 0 and the records count from
// 1.
void putAddress(int32_t h, int32_t& recno, const std::string& p, int32_t arc, const std::string& text,
                char side) {
  std::vector<char> row(static_cast<std::size_t>(TBLINF(h, 2)), ' ');
  int32_t st = 0;
  TBLIBF(h, row, static_cast<int32_t>(row.size()), st);
  put(row, itemOf(h, "ADDRESS"), 0, text);
  put(row, itemOf(h, "SIDE"), 0, std::string(1, side));
  put(row, itemOf(h, p + "#"), arc, "");
  put(row, itemOf(h, p + "-ID"), arc, "");
  TBLPUT(h, ++recno, row, st);
}
}  // namespace

bool dimeWriteAddresses(const std::string& cover, const std::vector<std::pair<int32_t, std::string>>& rows) {
  Tables t(cover);
  int32_t h = defineAddressTable(t), recno = 0;
  if (!h) return false;
  // The side is worked out before putAddress raises recno: the first row sees 0 and gets L, the
  // second sees 1 and gets R.
  for (const auto& [arc, text] : rows) putAddress(h, recno, t.p(), arc, text, recno % 2 ? 'R' : 'L');
  TBLCLS(h);
  return true;
}

bool dimeJoinAttributes(const std::string& cover) {
  Tables t(cover);
  int32_t acode = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of(t.p() + ".ACODE"), t.dir, t.user, 1, acode, count, reclen, st);
  if (st != 0) return false;
  int32_t aat = 0;
  Chars<48> name;
  TBLNAM(t.prefix, 2, name);
  TBLDEF(name, t.dir, t.user, 0, aat, st);
  bool ok = st == 0 && addBin(aat, t.p() + "#") == 0 && addBin(aat, t.p() + "-ID") == 0;
  for (const auto& it : dimeDefItems()) ok = ok && addChar(aat, it.name, it.width, 0) == 0;
  int32_t add = ok ? defineAddressTable(t) : 0;
  if (!ok || !add) {
    TBLCLS(acode);
    if (aat) TBLCLS(aat);
    return false;
  }
  std::vector<char> in(static_cast<std::size_t>(reclen)), out(static_cast<std::size_t>(TBLINF(aat, 2)));
  TblItem key = itemOf(acode, t.p() + "-ID");
  int32_t lastArc = 0, addRec = 0;
  for (int32_t r = 1; r <= count; ++r) {
    TBLGET(acode, r, in, st);
    double arc = 0;
    Chars<45> text;
    TBLDEC(in, reclen, key, arc, text, st);
    // Cuts DIME columns out of the ACODE row. If PRE.DIR started at 9, column 57 would lie at
    // offset 8 + 56 = 64, so the row must keep the DIME columns unbroken from there, column 29
    // included.
    auto col = [&](int32_t first, int32_t width) {
      TblItem it = itemOf(acode, "PRE.DIR");  // the record's first column in the row
      return std::string(in.data() + it.start - 1 + first - 1, static_cast<std::size_t>(width));
    };
    // Just the previous number is remembered, so the rows of one arc must stand together, and arc
    // numbers must start above the initial 0.
    if (static_cast<int32_t>(arc) != lastArc) {  // the first row of an arc gives its AAT row
      lastArc = static_cast<int32_t>(arc);
      std::fill(out.begin(), out.end(), ' ');
      TBLIBF(aat, out, static_cast<int32_t>(out.size()), st);
      put(out, itemOf(aat, t.p() + "#"), arc, "");
      put(out, itemOf(aat, t.p() + "-ID"), arc, "");
      for (const auto& it : dimeDefItems()) put(out, itemOf(aat, it.name), 0, col(it.first, it.width));
      // The record number is the arc number, not the ACODE row r, because an arc can have several
      // ACODE rows.
      TBLPUT(aat, lastArc, out, st);
    }
    // Address text: numbers at 1-6 and 8-13, prefix direction 15-16, street 18-37, type 39-42,
    // suffix direction 44-45.
    std::string streets = col(1, 2) + " " + col(3, 20) + " " + col(23, 4) + " " + col(27, 2);
    // The parts come to 6 + 1 + 6 + 1 + 31 = 45 characters, the width of ADDRESS, so the redefined
    // street fields fall on the right columns.
    putAddress(add, addRec, t.p(), lastArc, col(57, 6) + " " + col(63, 6) + " " + streets, 'L');
    putAddress(add, addRec, t.p(), lastArc, col(69, 6) + " " + col(75, 6) + " " + streets, 'R');
  }
  TBLCLS(acode);
  TBLCLS(aat);
  TBLCLS(add);
  return true;
}

std::string dimeRead(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> dimeLines(const std::string& path) {
  std::vector<std::string> v;
  std::istringstream s(dimeRead(path));
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}
