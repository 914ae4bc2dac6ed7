// Symbology sources and the per-feature lookup of igdsexport: the .ACODE table (with the
// linkage word file) or the property map, the .ACODE id index, and IGDSAR that fills the
// element header values of each feature. Values are limited to the bits they occupy.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/igdscore/acode.h"
#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/extsort.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/tablo.h"

// The one symbology state of the export. IGDSATI fills in the table, item descriptors and linkage
// source, IGDSAR updates the per-feature values, and SYMCLS closes what was opened.
SymbologyState igs;

// Puts every field back to its default, table and file handles included. SYMCLS finds what to
// close through those handles, so it has to run before this.
void SymbologyState::reset() { *this = SymbologyState{}; }

// Gives an empty string both for a cleared descriptor (width 0) and for a value that can't be
// decoded, so callers handle a missing item and a bad one in the same way.
std::string igxItemText(CText rec, int32_t reclen, const TblItem& it) {
  if (it.width == 0) return {};
  double v = 0;
  Chars<320> t;
  int32_t st = 0;
  TBLDEC(rec, reclen, it, v, t, st);
  return st == 0 ? t.str() : std::string();
}

namespace {
constexpr int32_t kBuf = 4096;

// One table record with getters that don't fail: an item that is missing or can't be decoded reads
// as 0 or as empty text. The callers depend on this and test for an item's presence just where 0
// would be the wrong default.
struct Record {
  Chars<kBuf> buf;
  bool read(int32_t table, int32_t rec) {
    int32_t st = 0;
    TBLGET(table, rec, buf, st);
    return st == 0;
  }
  double num(const TblItem& it) const {
    if (it.code == 0 && it.width == 0) return 0;
    double v = 0;
    int32_t st = 0;
    tblItemValue(buf, kBuf, it, v, st);
    return st == 0 ? v : 0;
  }
  // The value travels as a double, which holds every 32-bit integer exactly, so ids up to
  // 2147483647 come through unchanged.
  int32_t integer(const TblItem& it) const {
    return igxTrunc32(num(it));
  }
  std::string text(const TblItem& it) const {
    return igxItemText(buf, kBuf, it);
  }
};

// Looks an item up; a missing item leaves a cleared descriptor.
bool item(int32_t h, const char* name, TblItem& it) {
  int32_t found = 0;
  Chars<16> n(name);
  TBLEXI(h, n, it, found);
  // Clearing matters because the getters of Record recognise a missing item by its empty
  // descriptor. A descriptor left over from another table would decode unrelated bytes.
  if (!found) it = TblItem{};
  return found != 0;
}

std::string linkFileName(CText cover) {
  std::string base = gvExpandName(Field::view(cover), -5) + ".alink";
  return gvExpandName(base, -17);
}

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

// Takes at most the first 8 characters. Shorter text and characters other than 0 and 1 are
// accepted here; IGDSAR puts them right at its end.
void setProps(std::string_view p) {
  Chars<8> c;
  c.set(p.substr(0, std::min<std::size_t>(8, p.size())));
  igx.es.props = c;
}

// Opens a linkage word file for reading: true when it is open and holds words.
bool openLinkFile(const std::string& name) {
  int32_t unit = -1, st = 0;
  IGDOPN(unit, Field::of(name), 1, st);
  if (st < 0) {
    MESCHR(Field::of(name));
    NONFTL(Field::of("Cannot open %1%, IGDS attribute linkages will be lost!"));
    return false;
  }
  // Status 1 means the file opened but holds no words. It is closed again without a warning, and
  // the caller goes on to build linkages from the tables.
  if (st == 1) {
    IGDCLS(unit);
    return false;
  }
  // From here the unit belongs to igs, and SYMCLS closes it.
  igs.linkUnit = unit;
  igs.linkOpen = true;
  return true;
}

// Opens the .ACODE table, looks up its items, picks the source of the linkages and ends with the
// id index. A missing table or user id item fails with -1; the other items are optional. After a
// failure past the open, the table stays open until SYMCLS.
void acodeMode(CText cover, int32_t& status) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  Chars<64> name(prefix.str() + ".ACODE");
  int32_t reclen = 0;
  TBLOPN(name, dir, user, 1, igs.table, igs.records, reclen, status);
  if (status != 0) {
    MESCHR(name);
    NONFTL(Field::of("Unable to open coverage ACODE file %1%"));
    igs.table = -1;
    status = -1;
    return;
  }
  // Item names have 16 characters at most, so a long prefix loses the end of the suffix: 14
  // characters plus "-ID" make 17, and the D is cut off.
  std::string idName = (prefix.str() + "-ID").substr(0, 16);
  igs.idName = idName;
  if (!item(igs.table, idName.c_str(), igs.id)) {
    NONFTL(Field::of("Coverage USER-ID item doesnt exist"));
    status = -1;
    return;
  }
  const int32_t h = igs.table;
  // The results are ignored on purpose. A missing item reads as 0 or empty, which IGDSAR then
  // turns into a valid value, such as level 1.
  item(h, kAcodeLevel, igs.level);
  item(h, kAcodeGgno, igs.ggno);
  item(h, kAcodeClass, igs.eclass);
  item(h, kAcodeProps, igs.props);
  item(h, kAcodeColor, igs.colour);
  item(h, kAcodeStyle, igs.style);
  item(h, kAcodeWeight, igs.weight);
  item(h, kAcodeText, igs.text);
  // The presence of the font item is remembered because a missing font has to become 1, not the 0
  // that a cleared descriptor would give.
  igs.fontItem = item(h, kAcodeFont, igs.fontIt);
  igs.attptrItem = item(h, kAcodeAttptr, igs.attptr);
  std::string alink = linkFileName(cover);
  // Starts as "not found", so that the file is looked for just when the table has a pointer item.
  // Without pointers, there would be no way to tell which words belong to which feature.
  int32_t ex = -1;
  if (igs.attptrItem) MEXIST(Field::of(alink), ex);
  if (ex == 0) openLinkFile(alink);
  // Reached when there is no linkage file, and also when it is empty or could not be opened. The
  // linkages are then built from the linkage tables.
  if (!igs.linkOpen) {
    int32_t built = 0, st = 0;
    ALKTMP(cover, built, st);
    // A refused record would leave features without their linkage: the conversion stops.
    if (st == kLinkRefused) {
      status = -1;
      return;
    }
    // The linkage words built from the tables are read from their own store, not a file.
    if (built == 1 && st == 0 && igs.tempBuilt) {
      // An open linkage source with unit -1 means the words are in memory. SYMCLS relies on this
      // and closes a file just for units from 0 up.
      igs.linkUnit = -1;
      igs.linkOpen = true;
    }
  }
  igs.zItem = item(h, kAcodeZvalue, igs.zval);
  item(h, kAcodeCpxid, igs.cpxid);
  item(h, kAcodeCpxtype, igs.cpxtype);
  igs.offsetItem = item(h, kAcodeOffset, igs.offset);
  // Without byte offsets the source design file can't be searched, so the whole run changes to
  // ACODE mode, and IGDSAR then translates user ids through the index. The switch comes after the
  // linkage step, which therefore still runs with source mode set.
  if (!igs.offsetItem && igx.sourceMode) {
    NONFTL(Field::of("WARNING Original IGDS byte offset element IGDS-OFFSET doesnt exist"));
    NONFTL(Field::of("Cannot look up features in SOURCE design file, using ACODE properties only"));
    igx.sourceMode = false;
    igx.acodeMode = true;
  }
  ACDIDX(status);
}

// Opens the property map and finds the row of every feature class once, so that IGDSAR needs no
// search per feature. The columns are read as text later, since a cell may hold either a number or
// the name of an item.
void mapMode(CText propmap, int32_t& status) {
  Chars<128> dir;
  Chars<8> user;
  Chars<64> table;
  int32_t st = 0;
  TBLPTH(propmap, dir, user, table, st);
  int32_t reclen = 0;
  if (st == 0) TBLOPN(table, dir, user, 1, igs.table, igs.records, reclen, st);
  if (st != 0) {
    MESCHR(propmap);
    NONFTL(Field::of("Unable to open property map TABLO file %1%"));
    igs.table = -1;
    status = -1;
    return;
  }
  const int32_t h = igs.table;
  item(h, "LEVEL", igs.level);
  item(h, "GGNO", igs.ggno);
  item(h, "CLASS", igs.eclass);
  item(h, "PROPS", igs.props);
  item(h, "COLOR", igs.colour);
  item(h, "STYLE", igs.style);
  item(h, "WEIGHT", igs.weight);
  item(h, "TEXT", igs.text);
  igs.fontItem = item(h, "FONT", igs.fontIt);
  for (int32_t c = 1; c <= kClassCount; ++c) {
    int32_t& row = igs.mapRow[static_cast<std::size_t>(c - 1)];
    // Stays -1 when the selection fails or finds nothing, and features of that class then get the
    // defaults.
    row = -1;
    std::string name(Field::view(igxClassName(c)));
    Chars<320> sel("FEATURE = '" + name + "'");
    std::vector<uint8_t> bits;
    int32_t nsel = 0, s2 = 0;
    TBLRES(h, sel, 1, igs.records, bits, nsel, s2);
    if (s2 != 0 || nsel < 1) continue;
    // The flags start at record 1, so flag i stands for record i + 1. With rows 2-ARC, POINT and
    // POINT, the flags for POINT are 0, 1, 1 and the row is 2: the first match wins.
    for (std::size_t i = 0; i < bits.size(); ++i)
      if (bits[i]) {
        row = static_cast<int32_t>(i) + 1;
        break;
      }
  }
  status = 0;
}

// A property-map cell as a number: a literal number, else an item of the feature's record.
int32_t mapNumber(const Record& r, const TblItem& it, int32_t cls, int32_t feature) {
  std::string cell = r.text(it);
  std::size_t b = cell.find_first_not_of(' ');
  if (b != std::string::npos) cell = cell.substr(b);
  double v = 0;
  // Stays at -1 unless a number is decoded, which sends blank cells, item names and a lone sign on
  // to the lookup below.
  int32_t st = -1;
  if (!cell.empty()) {
    // A leading number (sign, digits, point) is the value itself.
    std::size_t n = 0;
    if (n < cell.size() && (cell[n] == '-' || cell[n] == '+')) ++n;
    std::size_t digits = n;
    // Collects the longest run of digits and points after the sign. "-12.5 MM" gives "-12.5",
    // while "WIDTH" gives nothing and is looked up as an item.
    while (n < cell.size() && (std::isdigit(static_cast<unsigned char>(cell[n])) || cell[n] == '.'))
      ++n;
    if (n > digits) DECSTR(Field::of(std::string_view(cell).substr(0, n)), v, st);
  }
  if (st != 0) {
    Chars<320> t;
    IGDSPG(cls, feature, Field::of(cell), v, t, st);
    if (st != 0) v = 0;
  }
  return igxTrunc32(v);
}

// Fills the element values from one property map row. Numbers go through mapNumber; the property
// flags and the text have their own rules for telling a literal from an item name.
void fromMap(int32_t feature, int32_t cls, int32_t row) {
  Record r;
  if (!r.read(igs.table, row)) return;
  ElementState& e = igx.es;
  e.level = mapNumber(r, igs.level, cls, feature);
  e.ggroup = mapNumber(r, igs.ggno, cls, feature);
  e.eclass = mapNumber(r, igs.eclass, cls, feature);
  std::string p = r.text(igs.props);
  // A cell that begins with 0 or 1 is the flag pattern itself. Otherwise it names an item of the
  // feature's record, and if that can't be read, the default pattern is used.
  if (!p.empty() && (p[0] == '0' || p[0] == '1')) {
    setProps(p);
  } else {
    double v = 0;
    Chars<320> t;
    int32_t st = 0;
    IGDSPG(cls, feature, Field::of(p), v, t, st);
    setProps(st == 0 ? t.str() : std::string("00000100"));
  }
  e.colour = mapNumber(r, igs.colour, cls, feature);
  e.style = mapNumber(r, igs.style, cls, feature);
  e.weight = mapNumber(r, igs.weight, cls, feature);
  std::string tx = r.text(igs.text);
  {
    double v = 0;
    Chars<320> t;
    int32_t st = 0;
    // The cell is tried as an item name first, and when that fails its own text is the value. A
    // cell "12" ends up as the text "12", because IGDSPG refuses numbers.
    IGDSPG(cls, feature, Field::of(tx), v, t, st);
    igs.textItem.set(st == 0 ? t.str() : tx);
  }
  igs.font = igs.fontItem ? mapNumber(r, igs.fontIt, cls, feature) : 1;
}

// Callers decode the record right away without checking it, so a failed read is fatal here instead
// of passing on an empty buffer.
void readAcode(int32_t rec, Record& r) {
  if (!r.read(igs.table, rec)) {
    MESINT(rec);
    MESRTN(Field::of("IGDSAR"));
    FATAL(Field::of("Read from ACODE file failed on record %1% (IGDSAR)"));
  }
}

// Fills the element values from an .ACODE record. rec is the record number, while givenId is the
// id the caller passed to IGDSAR; the offset lookup and the message need the latter. The numbers
// are stored as read and limited afterwards by IGDSAR.
void fromAcode(int32_t rec, int32_t givenId, int32_t cls, int32_t srcUnit, int32_t& status) {
  Record r;
  readAcode(rec, r);
  ElementState& e = igx.es;
  e.level = r.integer(igs.level);
  e.ggroup = r.integer(igs.ggno);
  e.eclass = r.integer(igs.eclass);
  setProps(r.text(igs.props));
  e.colour = r.integer(igs.colour);
  e.style = r.integer(igs.style);
  e.weight = r.integer(igs.weight);
  igs.textItem.set(r.text(igs.text));
  igs.font = igs.fontItem ? r.integer(igs.fontIt) : 1;
  if (igs.linkOpen) {
    // There are two ways to find the linkage: by user id when offsets are in use, else through the
    // pointer item of the record. Where neither applies, the fifth property flag is cleared, so
    // that the element doesn't announce linkage words it won't have.
    if (igs.offsets) {
      // Cleared first, so that a failed lookup can't leave the pointer of the previous feature in
      // place.
      igs.linkPtr = -1;
      if (!igxLinkOffset(givenId, igs.linkPtr)) e.props.c[4] = '0';
    } else {
      igs.linkPtr = r.integer(igs.attptr);
    }
  } else {
    e.props.c[4] = '0';
  }
  // Without the item, the z already held in the element state is kept.
  if (igs.zItem) e.z = r.num(igs.zval);
  igs.cpxId = r.integer(igs.cpxid);
  igs.cpxType = static_cast<int16_t>(r.integer(igs.cpxtype));
  // A component of a complex chain or shape on level 0 (GDAL writes its components so, with
  // colour, weight and style 0) shows its header's symbology: it takes the header's instead of
  // becoming level 1, colour 0, when it is written as an element of its own.
  if (e.level == 0 && igs.cpxId > 0 && (igs.cpxType == kIgdsComplexChain || igs.cpxType == kIgdsComplexShape)) {
    // With an index the complex id is a user id and must be translated; without one it is the
    // record number itself. An unknown id gives 0, which the range test rejects, and a record that
    // names itself as its header is skipped.
    int32_t cpxRec = igs.idxChannel != 0 ? igxAcodeRecord(igs.cpxId) : igs.cpxId;
    if (cpxRec >= 1 && cpxRec <= igs.records && cpxRec != rec) {
      Record c;
      readAcode(cpxRec, c);
      e.level = c.integer(igs.level);
      e.colour = c.integer(igs.colour);
      e.style = c.integer(igs.style);
      e.weight = c.integer(igs.weight);
    }
  }
  if (igx.sourceMode) {
    igs.srcOffset = r.integer(igs.offset);
    int32_t st = -1;
    bool ok = false;
    if (igs.srcOffset > 0 && srcUnit >= 0) {
      // IGDRDE gets a copy, so the offset stored in igs stays the one from the table.
      int32_t pos = igs.srcOffset;
      IGDRDE(srcUnit, pos, st);
      // Reading an element is not enough: its type must also suit the feature class. Otherwise the
      // class's default type is used and reported.
      ok = st == 0 && igx.curType > 0 && ELMCHK(cls, igx.curType, 0) == 1;
    }
    if (ok) {
      e.type = igx.curType;
      if (e.type == kIgdsComplexChain && igx.conv[static_cast<std::size_t>(cls - 1)] == kIgdsComplexCurve)
        e.type = kIgdsComplexCurve;
    } else {
      e.type = kDefaultElementTypes[static_cast<std::size_t>(cls - 1)];
      // The item is the coverage's user id ("TAG-ID" for the coverage TAG).
      MESINT(givenId);
      MESCHR(igxKindName(ELMIDX(e.type)));
      MESCHR(Field::of(igs.idName));
      NONFTL(Field::of("Converting element corresponding to ACODE '%3%'= %1% to default %2% element"));
    }
    // Weaker than ok on purpose: an element of an unsuitable type was still read, so its linkage
    // can be used even though its type is not.
    igs.srcFound = st == 0 && igs.srcOffset > 0 && igx.curType > 0;
    if (igs.srcFound && ALKSRC() == 0) e.props.c[4] = '0';
    // A positive read status does not count as an error. A negative one is passed on, and so is
    // the initial -1 when no read was tried.
    status = st > 0 ? 0 : st;
    // The type is also stored for the class, where IGDSAR picks it up as the starting type of the
    // next feature.
    igx.conv[static_cast<std::size_t>(cls - 1)] = e.type;
  }
  // A component without a linkage of its own gets the pointer and the property flags of its
  // complex header. Its own flag stays 0; the header's flags are kept apart in cpxProps.
  if (igs.linkOpen && igs.cpxId > 0 && e.props.c[4] == '0') {
    int32_t cpxRec = igs.cpxId;
    if (igs.offsets) {
      int32_t off = -1;
      if (igxLinkOffset(igs.cpxId, off)) igs.linkPtr = off;
      cpxRec = igxAcodeRecord(igs.cpxId);
    }
    Record c;
    if (cpxRec >= 1 && cpxRec <= igs.records) {
      readAcode(cpxRec, c);
      if (!igs.offsets) igs.linkPtr = c.integer(igs.attptr);
      Chars<8> cp;
      cp.set(c.text(igs.props));
      igs.cpxProps = cp;
    }
  }
}

// The values for a feature with no record or map row. They are within the limits already, so the
// checks at the end of IGDSAR leave them as they are.
void defaults() {
  ElementState& e = igx.es;
  e.level = 1;
  e.ggroup = 0;
  e.eclass = 0;
  e.props = Chars<8>("00000100");
  e.colour = e.style = e.weight = 0;
  igs.textItem.set("");
  igs.font = 1;
  if (igx.sourceMode) igs.srcFound = false;
}
}  // namespace

// Property map mode is tested before the others, so it wins if several are set. In that mode
// without a map, no table is open and each feature gets the defaults.
void IGDSATI(CText cover, CText propmap, int32_t& status) {
  status = 0;
  if (igx.propMapMode) {
    if (igx.propMap)
      mapMode(propmap, status);
    else
      igs.table = -1;
  } else if (igx.acodeMode || igx.sourceMode) {
    acodeMode(cover, status);
  } else {
    MESRTN(Field::of("IGDSATI"));
    FATAL(Field::of("Error in options (IGDSATI)"));
  }
}

// Builds the index that igxAcodeRecord searches. Ids 3, 1, 3, 2147483647, 0 in records 1 to 5 give
// the pairs (1,2), (3,3), (2147483647,4): three entries, with the zero id left out.
void ACDIDX(int32_t& status) {
  // Sized by the rows present, not by the largest id: pairs sorted by id, later rows win. The
  // pairs of every row go to a channel first, sorted from there (memory flat at any size).
  int32_t rows = 0;
  MEMCRE(2, rows, status);
  if (status != 0) {
    igs.idxChannel = 0;
    return;
  }
  memSpillBeyond(rows);
  Record r;
  int32_t n = 0;
  for (int32_t rec = 1; rec <= igs.records; ++rec) {
    if (!r.read(igs.table, rec)) break;
    int32_t id = r.integer(igs.id);
    // Ids from 0 down can't be looked up, as igxAcodeRecord refuses them, so they take no space in
    // the index.
    if (id <= 0) continue;
    MEMPUT(rows, ++n, std::array<int32_t, 2>{id, rec});
  }
  igs.idxChannel = srtIdPairs(rows, SrtKeep::Last);
  // The unsorted pairs are released before the result is tested, so they are freed whether or not
  // the sort worked.
  MEMDEL(rows);
  if (igs.idxChannel == 0) {
    status = -1;
    return;
  }
  igs.idxEntries = MEMCNT(igs.idxChannel);
  std::array<int32_t, 2> last{};
  int32_t st = 0;
  if (igs.idxEntries > 0) MEMGET(igs.idxChannel, igs.idxEntries, last, st);
  // The pairs are sorted, so the last one holds the largest id. With an empty index, the zeroed
  // array gives 0.
  igs.idxCount = last[0];
}

// Gives 0 when there is no index, the id is not positive or it isn't present. Records count from
// 1, so 0 can't be mistaken for one.
int32_t igxAcodeRecord(int32_t userId) {
  if (igs.idxChannel == 0 || userId <= 0) return 0;
  int32_t at = srtFindId(igs.idxChannel, userId);
  if (at == 0) return 0;
  std::array<int32_t, 2> w{};
  int32_t st = 0;
  MEMGET(igs.idxChannel, at, w, st);
  return st == 0 ? w[1] : 0;
}

// Sets the header values for one feature from the .ACODE record, the map row or the defaults, then
// forces them into range. In ACODE mode userId comes back as the record number, so a caller must
// set it afresh before the next call.
void IGDSAR(int32_t feature, int32_t& userId, int32_t cls, int32_t srcUnit, int32_t& status) {
  status = 0;
  igx.es.type = igx.conv[static_cast<std::size_t>(cls - 1)];
  igs.cellName.set("");
  igs.cpxType = 0;
  igs.srcFound = false;
  int32_t givenId = userId;
  // An unknown id becomes 0 here, fails the range test below and leads to the defaults.
  if (igx.acodeMode && igs.idxChannel != 0 && userId > 0) userId = igxAcodeRecord(userId);
  int32_t rec = userId;
  bool done = false;
  if ((igx.acodeMode || igx.sourceMode) && igs.table >= 0 && rec >= 1 && rec <= igs.records) {
    fromAcode(rec, givenId, cls, srcUnit, status);
    done = true;
  } else if (igx.propMapMode && igx.propMap && igs.table >= 0) {
    int32_t row = igs.mapRow[static_cast<std::size_t>(cls - 1)];
    if (row > 0) {
      fromMap(feature, cls, row);
      done = true;
    }
  }
  if (!done) defaults();
  ElementState& e = igx.es;
  if (e.level == 0 && e.type != kIgdsCellHeader) e.level = 1;
  // The limits are the field widths: 6 bits for the level, without 0, 3 for the style and 5 for
  // the weight. A record with level 0, style -2 and weight 40 gives 1, 0 and 31.
  e.level = clampTo(e.level, 1, 63);
  e.style = clampTo(e.style, 0, 7);
  e.weight = clampTo(e.weight, 0, 31);
  // Colour, class and graphic group are limited to their fields (8, 4 and 16 bits), so that a
  // value out of range cannot reach the neighbouring bits of the header words.
  e.colour = clampTo(e.colour, 0, 255);
  e.eclass = clampTo(e.eclass, 0, 15);
  e.ggroup = clampTo(e.ggroup, 0, 65535);
  // Taken after the limit is applied, so the highest graphic group also fits its 16 bits.
  igs.highGG = std::max(igs.highGG, e.ggroup);
  for (std::size_t i = 0; i < 8; ++i) {
    char& c = e.props.c[i];
    // Characters other than 0 and 1 become 0, except the sixth, which becomes 1. "0X000Z00" turns
    // into "00000100".
    if (c != '0' && c != '1') c = i == 5 ? '1' : '0';
  }
  if (e.type == kIgdsCellHeader && igs.textItem.len() == 0) {
    if (cls == kTic) igs.textItem.set("TIC");
    if (cls == kPoint) igs.textItem.set("POINT");
  }
}

// Reads the named item from the feature's own record, with the class choosing the table. The
// results are cleared first, so the early returns below leave 0, an empty text and -1. Tics have
// no table to look in.
void IGDSPG(int32_t cls, int32_t feature, CText item, double& value, Text text, int32_t& status) {
  value = 0;
  Field::set(text, "");
  status = -1;
  int32_t h = -1, count = 0;
  switch (cls) {
    case kAnno: h = igs.annoTable, count = igs.annoCount; break;
    case kTic: return;
    case kPoint:
    case kPoly: h = igs.patTable, count = igs.patCount; break;
    case kArc2:
    case kArcN:
    case kCurve: h = igs.aatTable, count = igs.aatCount; break;
    default:
      MESRTN(Field::of("IGDSPG"));
      FATAL(Field::of("Invalid parameter FTYPE (IGDSPG)"));
  }
  // The feature number is used as a record number, so it must lie within the table, and the table
  // must be open.
  if (h < 0 || feature < 1 || feature > count) return;
  std::string name(Field::view(item.first(std::min<std::size_t>(16, item.size()))));
  if (name.empty()) return;
  double dummy = 0;
  int32_t st = 0;
  DECSTR(Field::of(name), dummy, st);
  if (st == 0) return;  // a number is never an item name
  TblItem it;
  int32_t found = 0;
  Chars<16> n(name);
  TBLEXI(h, n, it, found);
  if (!found) return;
  Record r;
  if (!r.read(h, feature)) return;
  Chars<320> t;
  TBLDEC(r.buf, kBuf, it, value, t, st);
  if (st != 0) {
    // The decoder writes straight into the caller's variable, so it is cleared again after a
    // failure.
    value = 0;
    return;
  }
  Field::set(text, t.view());
  status = 0;
}

// Closes the table and the linkage file and marks both as closed, so a second call does nothing.
// Linkage words kept in memory are left for igxLinkCleanup.
void SYMCLS() {
  if (igs.table >= 0) TBLCLS(igs.table);
  igs.table = -1;
  if (igs.linkOpen && igs.linkUnit >= 0) IGDCLS(igs.linkUnit);
  igs.linkOpen = false;
  igs.linkUnit = -1;
}
