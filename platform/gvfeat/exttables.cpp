// The TIC and BND tables of a coverage (".TIC": IDTIC, XTIC, YTIC; ".BND": XMIN, YMIN, XMAX,
// YMAX), the tables through which the tic file and the boundary are seen as TABLO tables. They
// are built by EXTCOV and BLDEXS and kept in step whenever tics or the boundary are written.
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/handles.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"
#include "platform/gvfeat/tablo.h"

namespace gvfeat {

namespace {
struct Item {
  const char* name;
  int32_t type;
};
// Defines the table anew with the items and rows; false when it cannot be written.
bool rebuild(const std::string& tdir, const std::string& name, const std::vector<Item>& items,
             int32_t precision, const std::vector<std::vector<double>>& rows) {
  int32_t st = 0, h = 0;
  tabloRedefine(name, tdir, h, st);
  if (st != 0) return false;
  for (const auto& it : items) {
    bool real = it.type == kTblFloat;
    int32_t w = real ? (precision == 1 ? 4 : 8) : 4, ow = real ? (precision == 1 ? 12 : 18) : 5;
    int32_t dec = real ? (precision == 1 ? 3 : 5) : -1;
    TBLADI(h, 0, Field::of(it.name), Field::of(""), Field::of(""), it.type, w, ow, dec, 4, 0, -1, -1, -1, -1, 0, st);
  }
  std::vector<char> row(static_cast<std::size_t>(std::max(TBLINF(h, 2), 1)));
  int32_t r = 0;
  for (const auto& values : rows) {
    TBLIBF(h, row, static_cast<int32_t>(row.size()), st);
    for (std::size_t i = 0; i < items.size() && i < values.size(); ++i) {
      TblItem info;
      int32_t ex = 0;
      TBLEXI(h, Field::of(items[i].name), info, ex);
      TBLENC(info, values[i], Field::of(""), 0, static_cast<int32_t>(row.size()), row, st);
    }
    TBLPUT(h, ++r, row, st);
  }
  return tabloFinish(h);
}
}  // namespace

bool refreshTicBnd(const std::string& covdir, bool create, TicBnd which) {
  if (!isCoverage(covdir)) return false;
  std::string tdir = workspaceOf(covdir) + "/tablo", prefix = prefixOf(covdir);
  int32_t st = 0;
  TBLEXF(Field::of(prefix + ".TIC"), Field::of(tdir), Field::of("GAV"), st);
  if (!create && st != 0) return true;
  if (!tabloEnsure(tdir)) return false;
  int32_t prec = coverPrecision(covdir);
  if (which != TicBnd::Boundary) {
    std::vector<std::vector<double>> tics;
    FeatFile f;
    std::string why;
    if (loadFeatFile(ticPath(covdir, prec), "TIC ", f, why))
      for (const auto& rec : f.recs) {
        TicRecord t;
        if (decode(rec, f.precision, t)) tics.push_back({static_cast<double>(t.id), t.x, t.y});
      }
    if (!rebuild(tdir, prefix + ".TIC", {{"IDTIC", kTblBin}, {"XTIC", kTblFloat}, {"YTIC", kTblFloat}}, prec, tics))
      return false;
  }
  if (which == TicBnd::Tics) return true;
  std::vector<std::vector<double>> bnd;
  std::array<double, 4> box;
  Chars<256> cov(covdir);
  BOXGET(cov, box, st);
  if (st == 0 && box[0] <= box[2] && box[1] <= box[3]) bnd.push_back({box[0], box[1], box[2], box[3]});
  return rebuild(tdir, prefix + ".BND",
                 {{"XMIN", kTblFloat}, {"YMIN", kTblFloat}, {"XMAX", kTblFloat}, {"YMAX", kTblFloat}}, prec, bnd);
}

}  // namespace gvfeat

void BLDEXS(const int32_t&, CText path, CText, CText, CText, int32_t& status) {
  status = gvfeat::refreshTicBnd(gvfeat::covOf(path), true) ? 0 : -1;
}

void EXTABLO(CText name, int32_t& status) {
  std::string dir = gvfeat::covOf(name);
  status = gvfeat::tabloEnsure(gvfeat::workspaceOf(dir) + "/tablo") ? 0 : -1;
}
