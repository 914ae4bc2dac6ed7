// List builders over the map-library tables (LIBRARIES, a library's tile index and layers
// table) and the archive product's object queries, and FUNLNM, which resolves a library layer
// or tile for [EXISTS].
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "gavlib/mllsys/mllsys.h"
#include "gavlib/vxlib/vxlib.h"
#include "platform/gvbase/featclass.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvfeat/tablo.h"
#include "vaultix/vxquery.h"
#include "zml/funsys/funsys.h"

namespace {
std::string str(CText t) { return std::string(Field::view(t)); }
using gvtext::upper;
using gvtext::trim;
// Adds a name to the shared sort area, which the list builders here fill from empty: each sets
// count and width to 0 first. Slots are numbered from 1, so count goes up before the name is put.
// Storing ROADS and then HYDRO1 leaves count 2 and width 6, the length of the longest name.
void store(const std::string& name) {
  auto& s = sortArea();
  ++s.count;
  lstputC(name.c_str(), s.count, static_cast<int32_t>(name.size()));
  s.width = std::max<int32_t>(s.width, static_cast<int32_t>(name.size()));
}
// An empty pattern is taken as * and so accepts each name. The status starts at 1 and only a 0
// from CHRMWD counts as a match. Callers raise both pattern and name to upper case beforehand.
bool matches(const std::string& wild, const std::string& name) {
  int32_t st = 1;
  CHRMWD(Field::of(wild.empty() ? "*" : wild), Field::of(name), st);
  return st == 0;
}
void nonfatal(const char* templ, const std::string& value = "") {
  // The value has to reach the message system before NONFTL names the template, whose %1% refers
  // to it.
  if (!value.empty()) MESCHR(Field::of(value));
  NONFTL(Field::of(templ));
}
// The rows of an open table, each with the texts of the items asked for (blank when the table
// lacks one). The table is closed.
std::vector<std::vector<std::string>> rows(int32_t h, int32_t count, int32_t reclen, const std::vector<const char*>& items) {
  std::vector<TblItem> info(items.size());
  std::vector<int32_t> have(items.size(), 0);
  // The item definitions are looked up once, before the records are read. An item the table lacks
  // keeps a 0 in have and is not decoded later.
  for (std::size_t i = 0; i < items.size(); ++i) TBLEXI(h, Field::of(items[i]), info[i], have[i]);
  std::vector<std::vector<std::string>> out;
  // At least one byte, so that a record length of 0 still gives the row a real buffer.
  std::vector<char> row(static_cast<std::size_t>(std::max(reclen, 1)));
  for (int32_t r = 1; r <= count; ++r) {
    int32_t st = 0;
    TBLGET(h, r, Text(row.data(), row.size()), st);
    // A record that cannot be read is passed over, so the result can hold fewer rows than count.
    if (st != 0) continue;
    std::vector<std::string> v;
    for (std::size_t i = 0; i < items.size(); ++i) {
      Chars<256> t;
      double d = 0;
      if (have[i]) TBLDEC(CText(row.data(), row.size()), reclen, info[i], d, t, st);
      // A missing item still adds a blank text. Each row therefore has one text per requested
      // item, in the order asked for, and callers can index r[0] and r[1] without testing the
      // size.
      v.push_back(have[i] ? str(t) : std::string());
    }
    out.push_back(v);
  }
  TBLCLS(h);
  return out;
}
}  // namespace

// Class 10 lists the libraries whose name matches spec as a wild card; class 11 lists the tiles of
// the one library that spec names. A failure gives a message and -12 (LIBRARIES table), -14
// (unknown library) or -13 (tile index), with the list left empty.
void FUNLLB(const std::string& spec, int32_t cls, int32_t& status) {
  auto& s = sortArea();
  s.count = 0;
  s.width = 0;
  status = 0;
  std::string pattern = upper(trim(spec));
  if (cls == 10) {
    Chars<128> dir;
    MLNAME(Field::of(" "), Field::of(" "), dir, 101);
    int32_t h = 0, count = 0, reclen = 0, mode = 1;
    TBLOPN(Field::of("LIBRARIES"), dir, Field::of("GAV"), mode, h, count, reclen, status);
    if (status != 0) {
      nonfatal("Error accessing LIBRARIES");
      status = -12;
      return;
    }
    for (const auto& r : rows(h, count, reclen, {"NAME", "LOCATION"})) {
      std::string name = upper(trim(r[0])), loc = trim(r[1]);
      // Starts as not found, so an entry without a location is dropped in the same way as one
      // whose directory is gone.
      int32_t d = -1;
      if (!loc.empty()) DEXIST(Field::of(loc), d);
      if (d == 0 && matches(pattern, name)) store(name);
    }
    return;
  }
  if (cls != 11) {
    MESRTN(Field::of("FUNLLB"));
    FATAL(Field::of("Invalid CODE (FUNLLB)"));
  }
  Chars<128> dir;
  LDREAD(Field::of(pattern.empty() ? " " : pattern), dir, status);
  if (status != 0) {
    nonfatal("Library does not exist");
    status = -14;
    return;
  }
  int32_t h = 0, count = 0, reclen = 0;
  // Code 1 opens the tile index; FUNLLY and FUNLAL pass 2 to open the layers table.
  MLOPEN(dir, 1, h, count, reclen, status);
  if (status != 0) {
    nonfatal("Error accessing INDEX.PAT");
    status = -13;
    return;
  }
  auto all = rows(h, count, reclen, {"TILE-NAME", "LOCATION"});
  // The first record of a tile index is the universe polygon, not a tile.
  for (std::size_t i = 1; i < all.size(); ++i)
    if (!trim(all[i][1]).empty()) store(upper(trim(all[i][0])));
  status = 0;
}

// Class 21 lists every layer in the table. A higher class keeps a layer only when FUNEXI finds
// class cls - 20 in its coverage, so 22 asks for class 2, narrowed by code and sub.
void FUNLLY(const std::string& library, const std::string& sub, int32_t cls, int32_t code, int32_t& status) {
  auto& s = sortArea();
  s.count = 0;
  s.width = 0;
  std::string lib = upper(trim(library));
  Chars<128> dir;
  LDREAD(Field::of(lib.empty() ? " " : lib), dir, status);
  if (status != 0) {
    nonfatal("Library %1% does not exist", lib);
    status = -12;
    return;
  }
  int32_t h = 0, count = 0, reclen = 0;
  MLOPEN(dir, 2, h, count, reclen, status);
  if (status != 0) {
    nonfatal("Cannot open layer file");
    status = -13;
    return;
  }
  for (const auto& r : rows(h, count, reclen, {"NAME", "COVERAGE"})) {
    Chars<128> path;
    // The coverage may be named differently from the layer: the path for the test comes from
    // COVERAGE, while the name listed comes from NAME.
    MLNAME(dir, Field::of(trim(r[1]).empty() ? " " : trim(r[1])), path, 0);
    if (cls == 21 || FUNEXI(str(path), sub.empty() ? " " : sub, cls - 20, code)) store(upper(trim(r[0])));
  }
  status = 0;
}

// Lists the layers of a Vaultix library, located through VXLBPT instead of LDREAD. Only the first
// 32 characters of spec count. The wild card is matched against the COVERAGE item, yet the NAME
// item is stored, in the case the table holds.
void FUNLAL(const std::string& spec, const std::string& sub, int32_t cls, int32_t code, int32_t& status) {
  auto& s = sortArea();
  s.count = 0;
  s.width = 0;
  std::string sp = spec.substr(0, 32), lib = sp, pattern;
  if (sp.find_first_of("*?") != std::string::npos) {
    // The last dot parts library from pattern, since the library name may itself hold a dot:
    // DB.LIB.ro* gives library DB.LIB and pattern RO*. Without a wild-card character, or without a
    // dot, the whole text is the library and the pattern stays empty, which matches everything.
    std::size_t dot = sp.rfind('.');
    if (dot != std::string::npos) {
      pattern = upper(trim(sp.substr(dot + 1)));
      lib = sp.substr(0, dot);
    }
  }
  Chars<128> dir;
  int32_t st = 0;
  VXLBPT(Field::of(upper(trim(lib)).empty() ? " " : upper(trim(lib))), dir, st);
  int32_t h = 0, count = 0, reclen = 0;
  // The open is tried only for a located library, and a failure of either step ends in the same
  // message and status -13.
  if (st == 0) MLOPEN(dir, 2, h, count, reclen, st);
  if (st != 0) {
    nonfatal("Cannot open layer file");
    status = -13;
    return;
  }
  // Class 25 becomes 1 and lists without a feature test; 26 becomes 2 and 27 becomes 3, which
  // FUNEXI then checks in the coverage.
  int32_t base = cls - 24;
  for (const auto& r : rows(h, count, reclen, {"NAME", "COVERAGE"})) {
    std::string cov = trim(r[1]);
    if (!matches(pattern, upper(cov))) continue;
    Chars<128> path;
    MLNAME(dir, Field::of(cov.empty() ? " " : cov), path, 0);
    if (base > 1 && !FUNEXI(str(path), sub.empty() ? " " : sub, base, code)) continue;
    store(trim(r[0]));
  }
  status = 0;
}

void FUNLDB(const std::string& spec, const std::string& sub, int32_t cls, int32_t code, int32_t& status) {
  auto& s = sortArea();
  s.count = 0;
  s.width = 0;
  std::vector<std::string> names;
  int32_t query = 0;
  const char* m1 = nullptr;
  const char* m2 = nullptr;
  // Each class picks a query number, the names it takes and the messages for statuses 1 and 2. A
  // message left null means that status is returned without one.
  switch (cls) {
    case 12: query = 2, names = {spec}, m1 = "Invalid wild card: %1%."; break;
    case 13: query = 4, names = {spec, sub}, m1 = "Invalid database: %1%.", m2 = "Invalid wild card: %1%."; break;
    case 14: query = 8, names = {spec, sub}, m1 = "Invalid database or library: %1%.", m2 = "Invalid wild card: %1%."; break;
    case 15: {
      std::size_t at = spec.find('@');
      // A DBMS-table spec needs its "@" after the first character: nothing is listed otherwise.
      if (at == std::string::npos || at == 0) {
        status = 0;
        return;
      }
      query = 9, names = {spec.substr(0, at), spec.substr(at + 1), sub};
      m1 = "Invalid database or connection: %1%.", m2 = "Invalid wild card: %1%.";
      break;
    }
    case 17:
      query = 13, names = {sub};
      // Codes 25, 14 and 15 add an object type as a second name; with another code the query gets
      // the wild card alone.
      if (code == 25) names.push_back("LAYER");
      else if (code == 14) names.push_back("TABLOTABLE");
      else if (code == 15) names.push_back("DBMSTABLE");
      m1 = "Invalid wild card: %1%.";
      break;
    case 18: query = 1, names = {}; break;
    case 16:
    default:
      MESRTN(Field::of("FUNLDB"));
      FATAL(Field::of("Invalid CODE (FUNLDB)"));
  }
  std::string answer;
  VXQURY(query, names, answer, status);
  // Class 15 sends three names, the first two cut from the one spec. Lowering the status maps 2 to
  // 1 and 3 to 2, so that 1 again means the spec and 2 the wild card, as in the other classes.
  if (cls == 15 && status > 1) --status;
  if (status != 0) {
    std::string shown = status == 1 ? spec : (status == 2 && names.size() > 1 ? names.back() : "");
    if (status == 1 && m1) nonfatal(m1, shown);
    else if (status == 2 && m2) nonfatal(m2, cls == 15 ? sub : shown);
    return;
  }
  answer = upper(answer);
  std::size_t from = 0;
  // The answer is a comma-separated list. The test includes the end position so that a trailing
  // comma leads to one last, empty piece, and blank pieces are dropped: ROADS,,HYDRO, stores two
  // names.
  while (from <= answer.size()) {
    std::size_t comma = answer.find(',', from);
    std::string piece = answer.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (piece.find_first_not_of(' ') != std::string::npos) store(piece);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  status = 0;
}

// Code 1 looks for a layer and sets path to its coverage; code 2 looks for a tile and leaves path
// as it was. Status is 0 when found, -1 when the library is blank or cannot be used, and -2 when
// the name is blank or not found. No message is given for these.
void FUNLNM(const std::string& library, const std::string& name, int32_t code, std::string& path, int32_t& status) {
  if (code != 1 && code != 2) {
    MESRTN(Field::of("FUNLNM"));
    FATAL(Field::of("Invalid code (FUNLNM)"));
  }
  std::string lib = upper(trim(library)), n = upper(trim(name));
  if (lib.empty()) return void(status = -1);
  if (n.empty()) return void(status = -2);
  Chars<128> dir;
  LDREAD(Field::of(lib), dir, status);
  if (status != 0) return void(status = -1);
  if (code == 1) {
    Chars<32> want(n);
    MLLSTA(dir, want, 32, 1, status);
    if (status != 0) return void(status = -1);
    Chars<32> layer, cov;
    int32_t fc = 0, end = 0;
    MLLNXT(layer, cov, fc, end);
    // The scan is ended before its result is tested, so that it is closed whether or not a layer
    // came back.
    MLLEND();
    if (end) return void(status = -2);
    Chars<128> p;
    MLNAME(dir, cov, p, 0);
    path = str(p);
    status = 0;
    return;
  }
  int32_t h = 0, count = 0, reclen = 0;
  MLOPEN(dir, 1, h, count, reclen, status);
  if (status != 0) return void(status = -2);
  auto all = rows(h, count, reclen, {"TILE-NAME", "LOCATION"});
  // Not found until a row proves otherwise. The loop starts past the universe polygon and wants a
  // location, as FUNLLB does when it lists tiles.
  status = -2;
  for (std::size_t i = 1; i < all.size(); ++i)
    if (!trim(all[i][1]).empty() && upper(trim(all[i][0])) == n) status = 0;
}
