// Region attribute tables. One static state serves the subclass being rebuilt: the source
// tables (input, overlay; -1 when absent), the output table and the four items kept up to date.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "general/regsys/regsys.h"
#include "general/regsys/regstate.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
// Carries region attribute rows from the source tables to the output table while their numbers are
// refreshed, and copies RXP files between coverages. CRERPT has to come first, since it opens the
// sources and finds the four items in rt; WRTRPT then uses both for one row per call, and CLSRPT
// closes what is open. CRERPT and CLSRPT both read the action in regionState(), so it must stay
// the same between them. RXPCPP works on its own and touches none of this state.
constexpr int32_t kRegionClass = 11;
constexpr std::size_t kRowBytes = 4096;

struct RegionTables {
  int32_t in = -1, overlay = -1, out = 0;
  std::array<TblItem, 4> items{};  // AREA, PERIMETER, <sub>#, <sub>-ID
  // Set by REG_SETID; CRERPT carries it over its reset, so it holds for later subclasses until
  // regReset.
  bool alwaysId = false;
  void reset() { *this = RegionTables{}; }
} rt;

// The joined name is cut to 16 characters: ZONE gives ZONE# and ZONE-ID.
std::string itemName(CText sub, const char* suffix) {
  std::string n = Field::str(sub) + suffix;
  return n.substr(0, 16);
}
void encode(const TblItem& item, double value, std::vector<char>& row, int32_t reclen) {
  int32_t st = 0;
  TBLENC(item, value, Field::of(" "), 1, reclen, row, st);
}
}  // namespace

RegionState& regionState() {
  static RegionState s;
  return s;
}

void regReset() {
  rt.reset();
  regionState() = RegionState{};
}
GAV_REGISTER_RESET("region tables", regReset);

void REG_SETID() { rt.alwaysId = true; }
void REG_SETCMP(CText name) { Field::set(regionState().componentName, Field::view(name)); }

void CRERPT(CText in, CText overlay, CText out, CText sub, int32_t& status) {
  status = 0;
  int32_t action = regionState().action, st = 0;
  bool alwaysId = rt.alwaysId;
  rt.reset();
  rt.alwaysId = alwaysId;
  if (action == 1) {
    TBLOAT(rt.in, in, kRegionClass, sub, 1, st);
    if (st != 0) {
      TBLCAT(rt.in, in, kRegionClass, sub, 0, st);
      if (st != 0) FATAL(Field::of("Cannot create input region PAT (CRERPT)"));
    }
  } else if (action == 2) {
    TBLOAT(rt.in, in, kRegionClass, sub, 1, st);
    if (st != 0) FATAL(Field::of("Cannot open input region PAT (CRERPT)"));
  } else {
    TBLOAT(rt.in, in, kRegionClass, sub, 1, st);
    // The later tests compare with -1, so a failed open must leave exactly that value. One absent
    // table is accepted here, two are fatal.
    if (st != 0) rt.in = -1;
    TBLOAT(rt.overlay, overlay, kRegionClass, sub, 1, st);
    if (st != 0) rt.overlay = -1;
    if (rt.in == -1 && rt.overlay == -1) FATAL(Field::of("Cannot open input region PAT (CRERPT)"));
    if (rt.in != -1 && rt.overlay != -1) {
      int32_t same = 0;
      ITMTST(in, overlay, kRegionClass, sub, same, st);
      if (st != 0) FATAL(Field::of("Cannot compare items for subclass (CRERPT)"));
      // The disagreement is reported before the output table is made, so rt.out is still 0 and
      // both sources are already closed on return.
      if (!same) {
        TBLCLS(rt.in);
        TBLCLS(rt.overlay);
        rt.in = rt.overlay = -1;
        status = -1;
        return;
      }
    }
  }
  // The input supplies the items when it is open; the overlay does so only in its absence.
  int32_t tmpl = rt.in != -1 ? rt.in : rt.overlay;
  TBLCAT(rt.out, out, kRegionClass, sub, tmpl, st);
  if (st != 0) FATAL(Field::of("Cannot create output region PAT (CRERPT)"));
  TBLHCP(tmpl, rt.out, st);
  // WRTRPT addresses these items by position, so this order must match its encode calls.
  const std::string names[4] = {"AREA", "PERIMETER", itemName(sub, "#"), itemName(sub, "-ID")};
  for (std::size_t i = 0; i < 4; ++i) {
    int32_t exists = 0;
    TBLEXI(rt.out, Field::of(names[i]), rt.items[i], exists);
    if (!exists) FATAL(Field::of("Item definition error for region PAT (CRERPT)"));
  }
}

void WRTRPT(const int32_t& source, const double& area, const double& perimeter, const int32_t& row) {
  // The sign of source picks the table: -7 reads row 7 of the overlay, 7 reads row 7 of the input,
  // or of the overlay when no input is open.
  int32_t table = rt.in != -1 ? rt.in : rt.overlay;
  int32_t number = source;
  if (number < 0) {
    table = rt.overlay;
    number = -number;
  }
  // Source and output share their item layout (the output is made from the source's items), so
  // a row moves byte for byte.
  int32_t reclen = std::clamp(TBLINF(rt.out, 2), 0, static_cast<int32_t>(kRowBytes));
  std::vector<char> buf(kRowBytes, ' ');
  // Starting at -1 makes a row without a source table count as fresh, just like a failed read.
  int32_t st = -1;
  if (table > 0) {
    int32_t srclen = std::clamp(TBLINF(table, 2), 0, static_cast<int32_t>(kRowBytes));
    TBLGET(table, number, std::span<char>(buf).first(static_cast<std::size_t>(srclen)), st);
  }
  bool fresh = st != 0;
  if (fresh) TBLIBF(rt.out, buf, reclen, st);
  // A copied row keeps its old area and perimeter when TBLINF(0, 16) returns 1; a fresh row has
  // none to keep and takes the computed ones.
  if (fresh || TBLINF(0, 16) != 1) {
    encode(rt.items[0], area, buf, reclen);
    encode(rt.items[1], perimeter, buf, reclen);
  }
  // The # item must equal the output row, while -ID survives the copy: input region 5 with ID 105
  // written to row 1 gets # 1 and ID 105.
  encode(rt.items[2], row, buf, reclen);
  if (fresh || rt.alwaysId) encode(rt.items[3], row, buf, reclen);
  TBLPUT(rt.out, row, std::span<const char>(buf).first(static_cast<std::size_t>(reclen)), st);
  if (st != 0) FATAL(Field::of("Cannot write record to output region PAT (WRTRPT)"));
}

void CLSRPT(CText out, CText sub) {
  if (rt.in > 0) TBLCLS(rt.in);
  if (rt.overlay > 0) TBLCLS(rt.overlay);
  if (rt.out > 0) TBLCLS(rt.out);
  // Clearing the handles keeps a second call from closing them again.
  rt.in = rt.overlay = -1;
  rt.out = 0;
  // The items are dropped by coverage and subclass name, after the output handle has been closed.
  if (regionState().action == 1) {
    int32_t st = 0;
    TBLDAT(out, kRegionClass, sub, 0, st);
    if (st != 0) FATAL(Field::of("Cannot delete non-externals of output region PAT (CLSRPT)"));
  }
}

void RXPCPP(CText in, CText out, int32_t& status) {
  int32_t list = 0, st = 0;
  COPEN(list, in, kRegionClass, st);
  if (st != 0) {
    NONFTL(Field::of("Coverage not found (RXPCPP)"));
    return status = -1, void();
  }
  status = 0;
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<128> name;
    CENTRY(list, kind, name, 128, exist);
    if (kind != kRegionClass) break;
    int32_t has = 0;
    RXPEXI(in, name, has);
    // A subclass without an RXP file is passed over and does not count as a failure.
    if (!has) continue;
    RXPCPY(in, name, out, name, st);
    if (st != 0) {
      NONFTL(Field::of("Cannot copy subclass RXP file"));
      status = -1;
      // Leaves the loop instead of returning, so that the list is still closed; subclasses copied
      // before the failure stay in the output.
      break;
    }
  }
  CCLOSE(list);
}
