// Output records of a polygon build: centroid records, PAL records through ARCPAL and the
// polygon reference file (name code 12) that the attribute step turns into the PAT.
// The state lives from RECINI to RECCLS; polygons come in ascending number.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "general/polrtn/polrtn.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
// RECLAB cuts a polygon's label list at this length.
constexpr int32_t kMaxLabels = 100;
constexpr int32_t kNoUserId = 99999;  // written as 0

// Shared by the REC* routines between RECINI and RECCLS. A zero in cnt, pal, prf or entries means
// that nothing is open there, which RECCLS and recReset test before they release it.
struct RecState {
  int32_t labelMode = 0, xrefMode = 2, statMode = 1, labnumMode = 1;
  int32_t precision = 0;  // 0 single, 2 double
  int32_t cnt = 0, pal = 0, prf = 0, prfLength = 20;
  int32_t entries = 0;    // the PAL-entry channel
  void reset() { *this = RecState{}; }
};
// A function-local static is built on first use, so the state exists even if a reset runs during
// static initialisation.
RecState& rs() {
  static RecState s;
  return s;
}
}  // namespace

void recReset() {
  // The channel has to be deleted before the reset, which overwrites its number with 0.
  if (rs().entries) MEMDEL(rs().entries);
  rs().reset();
}
GAV_REGISTER_RESET("polygon records", recReset);

void RECINI(CText, CText, CText outcov, const int32_t& labelMode, const int32_t& xrefMode,
            const int32_t& statMode, const int32_t& labnumMode) {
  // Deletes an entry channel left by a build that did not reach RECCLS; its number would otherwise
  // be overwritten below.
  recReset();
  RecState& s = rs();
  s.labelMode = labelMode;
  s.xrefMode = xrefMode;
  s.statMode = statMode;
  s.labnumMode = labnumMode;
  int32_t type = 0, st = 0;
  CTYPE(outcov, type);
  s.precision = type == 1 ? 0 : 2;
  CNTCRE(s.cnt, outcov, 1, 1, st);
  if (st != 0) FATAL(Field::of("CANNOT CREATE CENTROID FILE (RECINI)"));
  // Two measures and three 4-byte integers: 8 + 12 = 20 bytes in single precision, 16 + 12 = 28 in
  // double.
  s.prfLength = 4 * s.precision + 20;
  Chars<128> path;
  ANAME(outcov, path, 12);
  ICREAT(s.prf, path, 128, s.prfLength, st);
  if (st != 0) FATAL(Field::of("CANNOT CREATE PRF FILE (RECINI)"));
  PALCRE(s.pal, outcov, 1, 1, st);
  if (st != 0) FATAL(Field::of("CANNOT CREATE PAL FILE (RECINI)"));
  // Three words wide, to match the PalWord3 entries ARCPAL writes.
  MEMCRE(3, s.entries, st);
  if (st != 0) FATAL(Field::of("CANNOT CREATE PAL FILE (RECINI)"));
}

// Searches the two keys independently, so userId and secondId can come from different entries.
// Zero keys are skipped, and with no usable key the result is 0.
void RECSTA(const int32_t&, std::span<const StatEntry> entries, const int32_t& count, int32_t& userId,
            int32_t& secondId) {
  userId = secondId = 0;
  // Starting below zero lets an entry of value 0 win. The >= tests make the later of equal values
  // win: {5, 0, 1.0} then {9, 7, 1.0} gives 9 and 7.
  double best1 = -1.0, best2 = -1.0;
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
  std::size_t n = std::min<std::size_t>(entries.size(), count > 0 ? std::size_t(count) : 0);
  for (std::size_t i = 0; i < n; ++i) {
    const StatEntry& e = entries[i];
    if (e.value >= best1 && e.key1 != 0) {
      best1 = e.value;
      userId = e.key1;
    }
    if (e.value >= best2 && e.key2 != 0) {
      best2 = e.value;
      secondId = e.key2;
    }
  }
}

void RECLAB(const int32_t& poly, const double& cx, const double& cy, std::span<const int32_t> labels,
            const int32_t& nlab, const int32_t&, const int32_t&, int32_t& labId, int32_t& secondLabId,
            std::span<const double, 4>) {
  // Polygon 1 is the universe and has no label of its own, so it is not reported.
  if (poly > 1 && TBLINF(0, 16) == 1 && nlab == 0) {
    MESDBL(cx, 7);
    MESDBL(cy, 7);
    ERROR(Field::of("Unlabeled inside polygon with a centroid at %1%,%2% found."));
  }
  labId = secondLabId = 0;
  CntRecord rec;
  rec.x = cx;
  rec.y = cy;
  // Bounded by the span as well as the limit: nlab 150 stores 100 labels, a negative nlab none.
  std::size_t n = std::min<std::size_t>({labels.size(), std::size_t(std::clamp(nlab, 0, kMaxLabels))});
  rec.labels.assign(labels.begin(), labels.begin() + std::ptrdiff_t(n));
  int32_t recno = 0;
  // The polygon number is not passed on, so record n belongs to polygon n as long as RECLAB is
  // called once per polygon in ascending order.
  CNTWT(rs().cnt, recno, rec);
}

void RECLABX(const int32_t&, const int32_t&, const int32_t&, const int32_t&, std::span<const double, 4>) {
  if (rs().labelMode == 0) return;
}

void RECPAL(const int32_t& poly, std::span<const double, 4> box, const int32_t& arcChannel,
            const int32_t& nslots) {
  int32_t count = 0;
  std::vector<PalEntry> list;
  // ARCPAL ends fatally on a count of 0, so a polygon without arcs skips it and still gets its PAL
  // record, with no entries.
  if (nslots > 0) {
    ARCPAL(1, poly, nslots, arcChannel, count, rs().entries);
    list.resize(std::size_t(count));
    // The channel is reused from polygon to polygon; records 1 to count are the ones that belong
    // to this call.
    for (int32_t i = 1; i <= count; ++i) {
      int32_t st = 0;
      MEMGET(rs().entries, i, list[std::size_t(i - 1)], st);
    }
  }
  PALWTX(rs().pal, 1, poly, box, count, list);
}

void RECREP(const int32_t& poly, const int32_t& userId, const int32_t&, const double& area,
            const double& perimeter, const int32_t&, const int32_t&) {
  RecState& s = rs();
  int32_t ids[3] = {poly, poly - 1, userId == kNoUserId ? 0 : userId};
  // Sized for the double layout of seven words; single precision fills five, and prfLength decides
  // how many bytes are written.
  std::array<int32_t, 7> rec{};
  int32_t at = 0;
  if (s.precision == 0) {
    float f[2] = {static_cast<float>(area), static_cast<float>(perimeter)};
    // Has to come before the memcpy, since a later change to f would not reach rec. The same holds
    // for d and ids below.
    SWR4FN(f, 2, 2, s.prf);
    std::memcpy(rec.data(), f, sizeof f);
    at = 2;
  } else {
    double d[2] = {area, perimeter};
    SWD8FN(d, 2, 2, s.prf);
    std::memcpy(rec.data(), d, sizeof d);
    at = 4;
  }
  SWI4FN(ids, 3, 2, s.prf);
  std::copy(ids, ids + 3, rec.begin() + at);
  int32_t st = 0;
  // The polygon number is the record number, so polygon 2 lands in record 2.
  IWRITE(s.prf, rec, s.prfLength, poly, st);
  if (st != 0) FATAL(Field::of("Cannot write TABLO file (RECREP)"));
}

void RECCLS() {
  RecState& s = rs();
  if (s.cnt) CNTCLS(s.cnt);
  if (s.prf) ICLOSE(s.prf);
  if (s.pal) PALCLS(s.pal);
  // Zeroing the handles makes a second RECCLS do nothing, and clearing entries keeps recReset from
  // deleting the channel again.
  s.cnt = s.prf = s.pal = 0;
  if (s.entries) MEMDEL(s.entries);
  s.entries = 0;
}
