// The ACODE and XCODE tables beside the new coverage: one row per converted arc entity and per
// label point, keyed by the feature's user id, with the DXF properties of what was converted.
// A table is erased at the end only when this run made it, never a table that was there before.
#include <algorithm>
#include <string>

#include "app/dxfimport/dxfimport.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/itemenc.h"
#include "platform/gvfeat/tablo.h"

namespace {

constexpr int32_t kBufSize = 4096;

struct ItemSpec {
  const char* name;  // nullptr: the key item, named after the prefix
  int32_t type, width, outWidth, decimals;
};

struct Table {
  bool made = false;
  std::vector<TblItem> items;
  // The items' encodings in the row buffer, resolved once for every row, and the bytes of a
  // row as far as its items reach.
  std::vector<TblEncoding> enc;
  int32_t rowLen = 0;
  bool hasText = false, hasAttrib = false, hasIid = false;
};
struct Tables {
  Table acode, xcode;
  Chars<32> acodeName, xcodeName;
};
Tables tables;

// Items that both tables begin with, in this order with these widths.
const ItemSpec kCommon[] = {
    {nullptr, kTblBin, 4, 5, -1},        {"DXF-LAYER", kTblChar, 31, 31, -1},
    {"DXF-COLOR", kTblInt, 3, 3, -1},    {"DXF-THICKNESS", kTblFloat, 4, 12, 3},
    {"DXF-TYPE", kTblChar, 10, 10, -1},  {"DXF-ELEVATION", kTblFloat, 4, 12, 3},
    {"DXF-HANDLE", kTblChar, 16, 16, -1},
};

void addItem(int32_t h, const std::string& name, int32_t type, int32_t width, int32_t outWidth,
             int32_t decimals, Table& t) {
  int32_t st = 0;
  Chars<3> alt1;
  Chars<4> alt2;
  TBLADI(h, 0, Field::of(name), alt1, alt2, type, width, outWidth, decimals, 4, 0, -1, -1, -1, -1,
         0, st);
  TblItem item;
  int32_t exists = 0;
  TBLEXI(h, Field::of(name), item, exists);
  t.items.push_back(item);
  t.enc.push_back(tblEncoding(item, kBufSize));
  t.rowLen = std::max(t.rowLen, item.start - 1 + item.width);
}

// Defines one table with its items; false when it could not be made.
bool define(CText name, CText dir, CText user, const std::string& key, int32_t& h, Table& t,
            const std::vector<ItemSpec>& extra) {
  t = Table{};
  int32_t st = 0;
  TBLDEF(name, dir, user, 0, h, st);
  if (st != 0) {
    h = -1;
    return false;
  }
  t.made = true;
  for (const ItemSpec& s : kCommon)
    addItem(h, s.name ? s.name : key, s.type, s.width, s.outWidth, s.decimals, t);
  for (const ItemSpec& s : extra) addItem(h, s.name, s.type, s.width, s.outWidth, s.decimals, t);
  return true;
}

// The encodings give TBLENC's bytes: a whole number as its double, a text with its whole
// field, blanks included.
void encode(const TblEncoding& e, double value, Chars<kBufSize>& buf) {
  int32_t st = 0;
  tblEncode(e, value, CText(), 0, buf.data(), st);
}
void encode(const TblEncoding& e, int32_t value, Chars<kBufSize>& buf) {
  int32_t st = 0;
  tblEncodeInt(e, value, buf.data(), st);
}
void encode(const TblEncoding& e, CText text, Chars<kBufSize>& buf) {
  int32_t st = 0;
  tblEncodeText(e, std::string_view(text.data(), text.size()), buf.data(), st);
}

}  // namespace

void DXFATT(CText cover, const int32_t& textWidth, const int32_t& attribWidth, int32_t& status) {
  status = 0;
  MESRTN("DXFATT");
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  std::string p = prefix.str();
  tables.acodeName.set(p + ".ACODE");
  tables.xcodeName.set(p + ".XCODE");
  Chars<16> key(p + "-ID");
  DxfConversion& c = DXFCNV;

  if (!define(tables.acodeName, dir, user, key.str(), c.acode, tables.acode,
              {{"DXF-CURVE", kTblInt, 1, 1, -1}})) {
    NONFTL("Unable to Create ACODE file!");
    status = -1;
  }
  std::vector<ItemSpec> extra = {{"DXF-ANGLE", kTblFloat, 4, 12, 3}, {"DXF-SIZE", kTblFloat, 4, 12, 3}};
  const DxfLayers& l = DXFLYT;
  bool text = (l.textPointsUsed || l.atPointsUsed) && textWidth != 0;
  bool attrib = (l.atPointsUsed || l.insertsUsed) && attribWidth != 0;
  bool iid = l.atPointsUsed || l.insertsUsed;
  if (text) extra.push_back({"DXF-TEXT", kTblChar, textWidth, textWidth, -1});
  if (attrib) extra.push_back({"DXF-ATTRIB", kTblChar, attribWidth, attribWidth, -1});
  if (iid) extra.push_back({"DXF-IID", kTblBin, 4, 5, -1});
  if (!define(tables.xcodeName, dir, user, key.str(), c.xcode, tables.xcode, extra)) {
    NONFTL("Unable to Create XCODE file!");
    status = -1;
  } else {
    tables.xcode.hasText = text;
    tables.xcode.hasAttrib = attrib;
    tables.xcode.hasIid = iid;
  }
  c.acodeRows = c.xcodeRows = 0;
}

void DXFREC(const int32_t& id, const int32_t& kind, int32_t& status) {
  status = 0;
  DxfConversion& c = DXFCNV;
  int32_t h = kind == 1 ? c.xcode : c.acode;
  if (h <= 0) return;
  Table& t = kind == 1 ? tables.xcode : tables.acode;
  DxfEntity& e = DXFENT;
  int32_t layer = -1;
  DXFLYF(e.layer, layer);
  if (layer > 0) {
    std::size_t i = static_cast<std::size_t>(layer);
    if (e.color == 0) e.color = DXFLYT.color[i];
    if (kind == 2 && e.ltype.len() == 0) e.ltype = DXFLYT.ltype[i];
  }
  // One row buffer for every row, blanked by TBLIBF as far as the row reaches (the bytes
  // beyond it are never stored).
  static Chars<kBufSize> buf;
  TBLIBF(h, buf, t.rowLen, status);
  if (status != 0) TBLIBF(h, buf, kBufSize, status);
  const std::vector<TblEncoding>& it = t.enc;
  std::size_t k = 0;
  encode(it[k++], id, buf);
  encode(it[k++], CText(e.layer), buf);
  encode(it[k++], e.color, buf);
  encode(it[k++], e.thick, buf);
  encode(it[k++], kind == 1 ? CText(e.style) : CText(e.ltype), buf);
  encode(it[k++], c.elevation, buf);
  encode(it[k++], CText(e.handle), buf);
  if (kind == 2) {
    encode(it[k++], c.curve, buf);
  } else {
    encode(it[k++], e.a50, buf);
    encode(it[k++], e.v40, buf);
    if (t.hasText) encode(it[k++], CText(e.text), buf);
    if (t.hasAttrib) encode(it[k++], CText(e.name), buf);
    if (t.hasIid) encode(it[k++], c.insertNumber, buf);
  }
  int32_t& rows = kind == 1 ? c.xcodeRows : c.acodeRows;
  ++rows;
  TBLPUT(h, rows, buf, status);
}

void dxfTablesClose(CText cover, bool killAcode, bool killXcode) {
  DxfConversion& c = DXFCNV;
  if (c.acode > 0) TBLCLS(c.acode);
  if (c.xcode > 0) TBLCLS(c.xcode);
  c.acode = c.xcode = -1;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  int32_t st = 0;
  if (killAcode && tables.acode.made) TBLERS(tables.acodeName, dir, user, 1, st);
  if (killXcode && tables.xcode.made) TBLERS(tables.xcodeName, dir, user, 1, st);
  tables.acode.made = tables.xcode.made = false;
}
