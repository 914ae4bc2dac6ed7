// L records: one per arc, then one degenerate line (two equal vertices) per point of the point
// coverage. Pairs come from the feature attribute table, else from a code table keyed by user id.
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/dlgconvert/dlgconvert.h"
#include "app/dlgconvert/internal.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
// An attribute source of one feature class: the table, its pair items and, for a code table,
// the record of each key value.
struct AttrSource {
  int32_t h = 0;
  DlgPairItems items;
  bool codeTable = false;
  std::unordered_map<int32_t, int32_t> recordOfKey;
  ~AttrSource() {
    if (h) TBLCLS(h);
  }
  int32_t record(int32_t featureNumber, int32_t userId) const {
    if (!codeTable) return featureNumber;
    auto it = recordOfKey.find(userId);
    return it == recordOfKey.end() ? 0 : it->second;
  }
};

// Opens a table with pairs, warning as the writer does when it is missing or has none.
bool openWithPairs(const std::string& name, CText dir, CText user, const char* word,
                   const char* role, AttrSource& a) {
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of(name), dir, user, 1, h, count, reclen, st);
  if (st != 0) {
    MESCHR(Field::of(word));
    MESCHR(Field::of(role));
    WARN(Field::of("%1% file for %2% does not exist or cannot be opened."));
    return false;
  }
  if (dlgPairItems(h, a.items) == 0) {
    MESCHR(Field::of(word));
    MESCHR(Field::of(role));
    WARN(Field::of("%1% file for %2% lacks proper MAJOR/MINOR pairs."));
    TBLCLS(h);
    return false;
  }
  a.h = h;
  return true;
}

// The key values of a code table, read once (the record numbers of each user id).
void readKeys(const std::string& prefix, AttrSource& a) {
  TblItem key{};
  int32_t exists = 0;
  std::string item = prefix + "-ID";
  TBLEXI(a.h, Field::of(item), key, exists);
  if (!exists) {
    MESRTN(Field::of("ATTSCR"));
    MESCHR(Field::of(item));
    NONFTL(Field::of("%1% item not found in attribute file"));
    MESRTN(Field::of("ATTLUP"));
    FATAL(Field::of("Cannot create scratch file for attribute access"));
  }
  int32_t count = 0;
  TBLREC(a.h, count);
  int32_t reclen = TBLINF(a.h, 2);
  std::string buf(static_cast<std::size_t>(std::max(reclen, 1)), ' ');
  for (int32_t r = 1; r <= count; ++r) {
    int32_t st = 0;
    TBLGET(a.h, r, Text(buf.data(), buf.size()), st);
    if (st != 0) continue;
    double v = 0;
    Chars<32> txt;
    TBLDEC(CText(buf.data(), buf.size()), reclen, key, v, txt, st);
    if (st != 0) continue;
    a.recordOfKey.emplace(static_cast<int32_t>(std::trunc(v)), r);
  }
}

// ATTOPN: the first table of the class with pairs, else the code table.
void openAttributes(CText cover, int32_t cls, const char* tableWord, const char* role,
                    const char* codeSuffix, const char* classWord, AttrSource& a) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  Chars<64> name;
  TBLNAM(prefix, cls == 2 ? 2 : 1, name);
  if (openWithPairs(name.str(), dir, user, tableWord, role, a)) return;
  if (openWithPairs(prefix.str() + codeSuffix, dir, user, codeSuffix + 1, role, a)) {
    a.codeTable = true;
    readKeys(prefix.str(), a);
    return;
  }
  MESCHR(Field::of(classWord));
  WARN(Field::of("%1% attributes cannot be written."));
}

void writeLine(int32_t unit, int32_t number, int32_t from, int32_t to, int32_t left,
               int32_t right, const std::vector<double>& xy, const std::vector<int32_t>& pairs) {
  gvFormatWrite(unit, "(A1,I5,4I6,12X,3I6)",
                {"L", number, from, to, left, right, static_cast<int32_t>(xy.size() / 2),
                 static_cast<int32_t>(pairs.size() / 2), 0});
  if (!xy.empty()) gvFormatWrite(unit, "(3(2F12.2))", {std::span<const double>(xy)});
  if (!pairs.empty()) gvFormatWrite(unit, "(6(2I6))", {std::span<const int32_t>(pairs)});
}
}  // namespace

void DLGLIN(CText cover, CText pointCover, int32_t unit, const DlgOutputTransform& xf,
            double xshift, double yshift, int32_t& status) {
  status = 0;
  int32_t h = 0, st = 0, arcs = 0;
  ARCOPN(h, cover, 1, 0, st);
  if (st == 0) {
    ARCREC(h, arcs);
    AttrSource attr;
    openAttributes(cover, 2, "AAT", "in_cover", ".ACODE", "Arc", attr);
    for (;;) {
      int32_t recno = 0;
      ArcRecord a;
      ARCRD(h, recno, a, st);
      if (st != 0) break;
      std::vector<double> xy(a.xy.size());
      for (std::size_t i = 0; i + 1 < a.xy.size(); i += 2) {
        xy[i] = xf.scale * (a.xy[i] + xshift) + xf.xoff;
        xy[i + 1] = xf.scale * (a.xy[i + 1] + yshift) + xf.yoff;
      }
      std::vector<int32_t> pairs = dlgRecordPairs(attr.h, attr.record(recno, a.id), attr.items);
      writeLine(unit, recno, a.from, a.to, a.left, a.right, xy, pairs);
    }
    ARCCLS(h);
  }
  if (Field::len(pointCover) == 0) return;
  int32_t lh = 0, n = 0;
  LABOPN(lh, pointCover, 1, 0, st);
  if (st != 0) return;
  LABREC(lh, n);
  AttrSource attr;
  openAttributes(pointCover, 3, "PAT", "point_cover", ".XCODE", "Point", attr);
  std::vector<int32_t> order = dlgPointOrder();
  if (order.empty())
    for (int32_t r = 1; r <= n; ++r) order.push_back(r);
  int32_t highest = NATVAL(2);
  for (int32_t r = 1; r <= n && r <= static_cast<int32_t>(order.size()); ++r) {
    LabelRecord l;
    LABRDR(lh, order[static_cast<std::size_t>(r - 1)], l, st);
    if (st != 0) break;
    double x = xf.scale * (l.x + xshift) + xf.xoff;
    double y = xf.scale * (l.y + yshift) + xf.yoff;
    int32_t node = highest + r - n;
    std::vector<int32_t> pairs =
        dlgRecordPairs(attr.h, attr.record(order[static_cast<std::size_t>(r - 1)], l.id), attr.items);
    writeLine(unit, arcs + r, node, node, 0, 0, {x, y, x, y}, pairs);
  }
  LABCLS(lh);
}
