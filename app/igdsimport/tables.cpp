// The attribute tables of an imported coverage: ".ACODE" with the IGDS symbology of every
// feature placed, and the linkage tables ".DMRS", ".STDDB" and ".USER". igdsexport reads these
// items back by name, so their names, types and widths are fixed.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/igdscore/acode.h"
#include "app/igdscore/igdscore.h"
#include "app/igdsimport/igdsimport.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/itemenc.h"
#include "platform/gvfeat/tablo.h"

// Builds the attribute tables of a coverage and turns the element now held by the reader into rows
// of them. The ATT functions list the items of a table and pass them to define, which creates it
// and keeps each item's resolved encoding in items. The COD functions then take a row through
// startRow, the encoders and put; CODACD drives the other three for one feature. A table must be
// defined before it is coded, because rows reach their items by position in that list. The tables
// share one row buffer, so a row has to be stored before the next is started.
IgdsTables igdstbl;
// Layer name, font and z for the next ACODE row, the values that CODACD does not take from igdsrd;
// they must be set before it is called.
IgdsRow igdsrow;

void IgdsTables::reset() { *this = IgdsTables{}; }

namespace {

// Encodings are resolved against a buffer of this size, so it must stay the size of the buffer
// that rowBuffer returns.
constexpr int32_t kBufSize = 4096;

struct ItemSpec {
  std::string name;
  int32_t type, width, outWidth, decimals;
  int32_t start = 0;  // above 0: redefined over the columns from there
};

// One table's items in definition order, their encodings resolved once for the row buffer,
// and the blank row that every row starts from.
struct TableItems {
  std::vector<TblItem> item;
  // Runs parallel to item: enc[k] encodes item[k], and the COD functions index it with fixed
  // numbers.
  std::vector<TblEncoding> enc;
  std::vector<char> blank;  // TBLIBF's blank row, made at the first row
  void clear() {
    item.clear();
    enc.clear();
    blank.clear();
  }
};

// Item handles by table.
struct Handles {
  TableItems acode, dmrs, data, user;
  std::vector<std::string> acodeNames;
  std::vector<std::size_t> acodeSlot;  // by kAcodeSlots: the item's place in acode (0 if none)
};

// The ACODE items that the rows fill by name, each found once when the table is defined.
enum AcodeSlot : std::size_t {
  // Indexes kAcodeSlots and Handles::acodeSlot, so the order here and in kAcodeSlots must be
  // changed together.
  kSlotLayer, kSlotType, kSlotLevel, kSlotGgno, kSlotClass, kSlotProps, kSlotColor, kSlotStyle,
  kSlotWeight, kSlotText, kSlotFont, kSlotZvalue, kSlotCpxid, kSlotCpxtype, kSlotOffset, kSlotAttptr,
};
constexpr const char* kAcodeSlots[] = {kAcodeLayer,  kAcodeType,   kAcodeLevel,  kAcodeGgno,
                                       kAcodeClass,  kAcodeProps,  kAcodeColor,  kAcodeStyle,
                                       kAcodeWeight, kAcodeText,   kAcodeFont,   kAcodeZvalue,
                                       kAcodeCpxid,  kAcodeCpxtype, kAcodeOffset, kAcodeAttptr};
Handles items;

// Name of the feature id item, the coverage prefix and "-ID" cut to 16 characters: a 14-character
// prefix gives 17, so the final D is lost. The prefix itself is handed back uncut.
std::string keyName(CText cover, std::string& prefix) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> p;
  TBLGAV(cover, dir, user, p);
  prefix = p.str();
  std::string key = prefix + "-ID";
  return key.substr(0, 16);
}

// Defines a table with its items: 0, or -1 after the table's message.
int32_t define(CText cover, const char* suffix, const char* kind, const std::vector<ItemSpec>& wanted,
               int32_t& handle, TableItems& out) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  std::string name = prefix.str() + suffix;
  int32_t st = 0;
  handle = -1;
  // Drops the blank row as well as the items, so that a table defined again does not start its
  // rows from the old layout.
  out.clear();
  TBLDEF(Field::of(name), dir, user, 0, handle, st);
  if (st != 0) {
    std::string text = st == -1 ? std::string(kind) + " file already exists"
                                : std::string("Unable to create ") + kind + " file";
    NONFTL(Field::of(text));
    handle = -1;
    return -1;
  }
  Chars<16> none;
  for (const ItemSpec& s : wanted) {
    TBLADI(handle, s.start > 0 ? 1 : 0, Field::of(s.name), none, none, s.type, s.width, s.outWidth,
           s.decimals, 4, 0, -1, -1, -1, -1, s.start, st);
    TblItem item;
    int32_t exists = 0;
    // The item is read back from the table because the encoding needs the place it was given
    // there, which the specification does not hold.
    TBLEXI(handle, Field::of(s.name), item, exists);
    out.item.push_back(item);
    out.enc.push_back(tblEncoding(item, kBufSize));
  }
  return 0;
}

// The one row buffer of every table. A row starts as the table's blank row (TBLIBF's, as far
// as the table's row reaches; the bytes beyond it are never stored), made once.
Chars<kBufSize>& rowBuffer() {
  static Chars<kBufSize> buf;
  return buf;
}
// Returns the shared buffer filled with the table's blank row, ready for encoding. On failure the
// blank stays empty, so the next call tries to make it again.
char* startRow(int32_t h, TableItems& t, int32_t& status) {
  Chars<kBufSize>& buf = rowBuffer();
  status = 0;
  if (t.blank.empty()) {
    int32_t len = 0;
    // The row reaches as far as its furthest item, not the sum of the widths, since redefined
    // items overlap others. In the USER table the block at 11 is 24 wide and ends at 34, and WORD4
    // at 29, 6 wide, ends there too.
    for (const TblItem& i : t.item) len = std::max(len, i.start - 1 + i.width);
    TBLIBF(h, buf, len, status);
    if (status != 0) {
      // If the length worked out from the items is refused, the blank row is asked for again over
      // the whole buffer.
      len = kBufSize;
      TBLIBF(h, buf, len, status);
    }
    if (status != 0) return buf.c.data();
    t.blank.assign(buf.c.begin(), buf.c.begin() + len);
  }
  // Wipes the values of the row before, so an item that a caller leaves unset is blank and not a
  // leftover.
  std::memcpy(buf.c.data(), t.blank.data(), t.blank.size());
  return buf.c.data();
}

void encode(const TblEncoding& e, int32_t value, char* row) {
  int32_t st = 0;
  tblEncodeInt(e, value, row, st);
}
void encodeText(const TblEncoding& e, std::string_view text, char* row) {
  int32_t st = 0;
  tblEncodeText(e, text, row, st);
}

// The layer name of the row without its trailing blanks, measured again only when it changes.
std::string_view layerText() {
  static Chars<16> last;
  static std::size_t length = 0;
  static bool known = false;
  // The known flag forces a measurement on the first call; without it a layer equal to the initial
  // content of last would be given length 0. The view returned points into igdsrow.layer and holds
  // only until that changes.
  if (!known || last.c != igdsrow.layer.c) {
    last = igdsrow.layer;
    length = igdsrow.layer.view().size();
    known = true;
  }
  return std::string_view(igdsrow.layer.c.data(), length);
}

// Stores a row at the table's next record number.
void put(int32_t h, int32_t& rows, int32_t& status) {
  // Counted before storing, so records number from 1 after the ATT function has set the count to
  // 0.
  ++rows;
  TBLPUT(h, rows, rowBuffer(), status);
}

}  // namespace

void ATTACD(CText cover, int32_t& status) {
  IgdsTables& t = igdstbl;
  std::string prefix;
  std::string key = keyName(cover, prefix);
  // The optional items are settled once for the whole table, while options vary by layer. One
  // entry with SAVEZ or FILE is therefore enough to add the column for all rows; z is also present
  // whenever the input is not flagged two-dimensional.
  t.hasText = igdsarg.textWidth > 0;
  t.hasZ = !igdsarg.dim2 || (igdslay.unionOptions & kOptSaveZ) != 0;
  t.hasPtr = (igdslay.unionOptions & kOptFile) != 0;
  std::vector<ItemSpec> wanted = {
      {key, kTblBin, 4, 5, -1},          {kAcodeLayer, kTblChar, 16, 16, -1},
      {kAcodeType, kTblInt, 3, 3, -1},  {kAcodeLevel, kTblInt, 2, 2, -1},
      // The class has 4 bits: two characters hold classes 10 to 15.
      {kAcodeGgno, kTblInt, 5, 5, -1},  {kAcodeClass, kTblInt, 2, 2, -1},
      {kAcodeProps, kTblChar, 8, 8, -1}, {kAcodeColor, kTblInt, 3, 3, -1},
      {kAcodeStyle, kTblInt, 1, 1, -1}, {kAcodeWeight, kTblInt, 2, 2, -1},
  };
  if (t.hasText) {
    wanted.push_back({kAcodeText, kTblChar, igdsarg.textWidth, igdsarg.textWidth, -1});
    wanted.push_back({kAcodeFont, kTblInt, 5, 5, -1});
  }
  if (t.hasZ) wanted.push_back({kAcodeZvalue, kTblFloat, 8, 10, 3});
  wanted.push_back({kAcodeCpxid, kTblBin, 4, 5, -1});
  wanted.push_back({kAcodeCpxtype, kTblInt, 3, 3, -1});
  wanted.push_back({kAcodeOffset, kTblBin, 4, 7, -1});
  if (t.hasPtr) wanted.push_back({kAcodeAttptr, kTblBin, 4, 11, -1});
  items.acodeNames.clear();
  for (const ItemSpec& s : wanted) items.acodeNames.push_back(s.name);
  // Place 0 is the key item, so a slot whose item was not defined points at the key. CODACD must
  // test hasText, hasZ and hasPtr before using those slots, or it would overwrite the feature id.
  items.acodeSlot.assign(std::size(kAcodeSlots), 0);
  for (std::size_t slot = 0; slot < std::size(kAcodeSlots); ++slot)
    for (std::size_t k = 0; k < items.acodeNames.size(); ++k)
      if (items.acodeNames[k] == kAcodeSlots[slot]) {
        items.acodeSlot[slot] = k;
        break;
      }
  status = define(cover, ".ACODE", "ACODE", wanted, t.acode, items.acode);
  t.acodeRows = 0;
}

void ATTDMR(CText cover, int32_t& status) {
  std::string prefix;
  std::string key = keyName(cover, prefix);
  // CODDMR encodes by position, 0 to 3 in this order; an item added or moved here needs the same
  // change there.
  status = define(cover, ".DMRS", "DMRS",
                  {{key, kTblBin, 4, 5, -1}, {kLinkHeader, kTblChar, 4, 4, -1},
                   {kLinkEntity, kTblBin, 2, 6, -1}, {kLinkOccur, kTblBin, 4, 11, -1}},
                  igdstbl.dmrs, items.dmrs);
  igdstbl.dmrsRows = 0;
}

void ATTSTD(CText cover, int32_t& status) {
  std::string prefix;
  std::string key = keyName(cover, prefix);
  // The order is the one CODSTD uses for its positions 0 to 5.
  status = define(cover, ".STDDB", "STDDB",
                  {{key, kTblBin, 4, 5, -1}, {kLinkHeader, kTblChar, 4, 4, -1},
                   {kLinkPrimaryId, kTblBin, 2, 6, -1}, {kLinkSecondaryId, kTblBin, 2, 6, -1},
                   {kLinkEntity, kTblBin, 2, 6, -1}, {kLinkMslink, kTblBin, 4, 11, -1}},
                  igdstbl.data, items.data);
  igdstbl.dataRows = 0;
}

void ATTUSR(CText cover, int32_t& status) {
  std::string prefix;
  std::string key = keyName(cover, prefix);
  // The key, link id and header take 4 + 2 + 4 = 10 columns, so the block starts at 11. WORD1 to
  // WORD4 lie over its four 6-column numbers at 11, 17, 23 and 29, and get their values through
  // the block text without being encoded themselves.
  status = define(cover, ".USER", "USER",
                  {{key, kTblBin, 4, 5, -1}, {kLinkLinkId, kTblBin, 2, 5, -1},
                   {kLinkHeader, kTblChar, 4, 4, -1}, {kLinkFourWordBlock, kTblChar, 24, 24, -1},
                   {"WORD1", kTblInt, 6, 6, -1, 11}, {"WORD2", kTblInt, 6, 6, -1, 17},
                   {"WORD3", kTblInt, 6, 6, -1, 23}, {"WORD4", kTblInt, 6, 6, -1, 29}},
                  igdstbl.user, items.user);
  igdstbl.userRows = 0;
}

void CODDMR(int32_t id, int32_t& status) {
  status = 0;
  IgdsLinks& l = igdslnk;
  const auto& e = items.dmrs.enc;
  for (int32_t i = 0; i < l.ndmrs; ++i) {
    const DmrsLink& d = l.dmrs[static_cast<std::size_t>(i)];
    char* row = startRow(igdstbl.dmrs, items.dmrs, status);
    encode(e[0], id, row);
    encodeText(e[1], d.header.view(), row);
    encode(e[2], d.entity, row);
    encode(e[3], d.occur, row);
    put(igdstbl.dmrs, igdstbl.dmrsRows, status);
  }
  // Emptied once stored, so that a later call does not write the same linkages again under another
  // feature id.
  l.ndmrs = 0;
}

void CODSTD(int32_t id, int32_t& status) {
  status = 0;
  IgdsLinks& l = igdslnk;
  const auto& e = items.data.enc;
  for (int32_t i = 0; i < l.ndata; ++i) {
    const DataLink& d = l.data[static_cast<std::size_t>(i)];
    char* row = startRow(igdstbl.data, items.data, status);
    encode(e[0], id, row);
    encodeText(e[1], d.header.view(), row);
    encode(e[2], d.primary, row);
    encode(e[3], d.secondary, row);
    encode(e[4], d.entity, row);
    encode(e[5], d.mslink, row);
    put(igdstbl.data, igdstbl.dataRows, status);
  }
  l.ndata = 0;
}

// Writes one row for each four-word block. The rows of one linkage share its link id, which counts
// from 1 within the element.
void CODUSR(int32_t id, int32_t& status) {
  status = 0;
  IgdsLinks& l = igdslnk;
  const auto& e = items.user.enc;
  int32_t block = 0;
  for (int32_t i = 0; i < l.nuser; ++i) {
    const UserLink& u = l.user[static_cast<std::size_t>(i)];
    // A linkage has follow + 1 words: follow 11 gives 11 / 4 + 1 = 3 blocks. The block index runs
    // on across linkages because their blocks are stored end to end, and the nblock test stops it
    // when decoding ended before all blocks were made.
    for (int32_t b = 0; b < u.follow / 4 + 1 && block < l.nblock; ++b, ++block) {
      char* row = startRow(igdstbl.user, items.user, status);
      encode(e[0], id, row);
      encode(e[1], i + 1, row);
      encodeText(e[2], u.header.view(), row);
      // The full array is passed, blanks included, since a number's column tells which word it is.
      const auto& text = l.block[static_cast<std::size_t>(block)].c;
      encodeText(e[3], std::string_view(text.data(), text.size()), row);
      put(igdstbl.user, igdstbl.userRows, status);
    }
  }
  l.nuser = l.nblock = 0;
}

void CODACD(int32_t id, int32_t& status) {
  status = 0;
  IgdsTables& t = igdstbl;
  // Without an ACODE table nothing is stored, linkage rows included.
  if (t.acode < 0) return;
  if (igdsopt.item) {
    int32_t st = 0;
    if (t.dmrs >= 0 && igdslnk.ndmrs > 0) CODDMR(id, st);
    if (t.data >= 0 && igdslnk.ndata > 0) CODSTD(id, st);
    if (t.user >= 0 && igdslnk.nuser > 0) CODUSR(id, st);
  }
  // Also discards linkages that had no table to go to, which would otherwise be stored with the
  // next feature.
  igdslnk.clearLists();
  // Started only after the linkage rows are stored, because those use the same buffer.
  char* row = startRow(t.acode, items.acode, status);
  const auto& e = items.acode.enc;
  const std::size_t* slots = items.acodeSlot.data();
  auto at = [&](AcodeSlot slot) -> const TblEncoding& { return e[slots[slot]]; };
  const IgdsReader& r = igdsrd;
  encode(e[0], id, row);
  encode(at(kSlotType), r.type, row);
  encode(at(kSlotLevel), r.level, row);
  encode(at(kSlotGgno), r.ggroup, row);
  encode(at(kSlotClass), r.eclass, row);
  encodeText(at(kSlotProps), std::string_view(r.props.c.data(), 8), row);
  encode(at(kSlotColor), r.colour, row);
  encode(at(kSlotStyle), r.style, row);
  encode(at(kSlotWeight), r.weight, row);
  if (t.hasText) {
    // Takes as many characters as the item is wide, at most 255: with a width of 40, longer texts
    // are cut at 40.
    std::size_t w = std::min<std::size_t>(static_cast<std::size_t>(igdsarg.textWidth), 255);
    encodeText(at(kSlotText), std::string_view(r.text.c.data(), w), row);
    encode(at(kSlotFont), igdsrow.font, row);
  }
  if (t.hasZ) {
    int32_t st = 0;
    // The column may exist because of another layer's SAVEZ or a three-dimensional input; an
    // element whose own options lack SAVEZ gets 0.
    tblEncode(at(kSlotZvalue), igdsopt.savez ? igdsrow.z : 0.0, CText(), 0, row, st);
  }
  encode(at(kSlotCpxid), r.cpxFid, row);
  encode(at(kSlotCpxtype), r.cpxType, row);
  encodeText(at(kSlotLayer), layerText(), row);
  encode(at(kSlotOffset), r.start, row);
  // An element taken without FILE has no record in the linkage word file, which -1 marks.
  if (t.hasPtr) encode(at(kSlotAttptr), igdsopt.file ? r.attptr : -1, row);
  put(t.acode, t.acodeRows, status);
}

void igdsTablesClose(CText cover, bool eraseAcode) {
  IgdsTables& t = igdstbl;
  for (int32_t* h : {&t.acode, &t.dmrs, &t.data, &t.user}) {
    if (*h >= 0) TBLCLS(*h);
  }
  // Noted before the handles are cleared. An ACODE table that define could not create, such as one
  // that already existed, leaves a negative handle and so is not erased here.
  bool made = t.acode >= 0;
  // Makes a second call close nothing and a later CODACD return at once.
  t.acode = t.dmrs = t.data = t.user = -1;
  if (!eraseAcode || !made) return;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  int32_t st = 0;
  TBLERS(Field::of(prefix.str() + ".ACODE"), dir, user, 1, st);
}
