// The projection state prjcmn: storing a side with its matrices, the units check, the save
// record and the small angle helpers. The state starts zeroed and lives for the process.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gavlib/orient/orient.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/prjcall.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "project/projectsys/projectsys.h"

namespace {
// The DM factor of side 2 is this decimal, not 1/60: stored files and peers rely on it.
constexpr double kDmSide1 = 60.0;
constexpr double kDmSide2 = 0.01666666;

bool validSide(int32_t s) { return s == 1 || s == 2; }

// Filling first means a short list leaves no old values: three given parameters leave entries 3 to
// 14 at zero. Values past the fifteenth are ignored.
void copyParams(std::span<const double> from, std::array<double, 15>& to) {
  to.fill(0.0);
  std::copy_n(from.begin(), std::min<std::size_t>(15, from.size()), to.begin());
}

// Words count from 1 and a double takes two of them, so word 25 fills rec[24] and rec[25]. The
// copy goes by bytes because an int32 array need not be aligned for a double.
void putDouble(std::span<int32_t> rec, std::size_t word, double v) {
  std::memcpy(&rec[word - 1], &v, sizeof v);
}
double getDouble(std::span<const int32_t> rec, std::size_t word) {
  double v;
  std::memcpy(&v, &rec[word - 1], sizeof v);
  return v;
}

// Words 1-24 of the save record: forward then reverse matrix, each row by row.
std::array<double*, 12> matrixCells(PrjSide& s) {
  // The pointers lead into s itself. PRJSAV reads through them and PRJRST writes through them, so
  // both follow one cell order.
  std::array<double*, 12> m{};
  int k = 0;
  for (auto* mat : {&s.forward, &s.reverse})
    for (auto& row : *mat)
      for (double& v : row) m[k++] = &v;
  return m;
}

// PRJSAV and PRJRST refuse a shorter record. The last text starts at index 106 and takes 32 words,
// which gives 138.
constexpr std::size_t kRecordUsed = 138;  // words 139-150 are not used
}  // namespace

PrjCommon& prjcmn() {
  static PrjCommon c;
  return c;
}

// Assigns into the same object, so references already taken from prjcmn() or prjSide() stay valid
// and see the fresh values.
void prjcmnReset() { prjcmn() = PrjCommon{}; }

// Any number but 2 gives side 1, so callers that must refuse a bad side check validSide first.
PrjSide& prjSide(int32_t s) { return prjcmn().side[s == 2 ? 1 : 0]; }

// Stores the arguments as given, then adjusts zone and units in the stored side and builds both
// matrices from it.
void PRJINI(const int32_t& flip, const double& xshift, const double& yshift,
            const int32_t& quadrant, const int32_t& projection, const int32_t& zone,
            const int32_t& units, const double& unitsFactor, const int32_t& zunits,
            const double& zunitsFactor, CText zunitsName, const int32_t& spheroid,
            std::span<const double> parameters, const int32_t& densifyFlag,
            const double& densifyDistance, const int32_t& generalizeFlag,
            const double& generalizeDistance, const int32_t& IOPT, const int32_t& datum,
            int32_t& status) {
  // The check stands before any write, since prjSide would take 3 for side 1.
  if (!validSide(IOPT)) {
    MESRTN("PRJINI");
    FATAL("Bad IOPT code. Must be 1 OR 2.");
  }
  status = 0;
  auto& c = prjcmn();
  c.current = IOPT;
  PrjSide& s = prjSide(IOPT);
  s.reset = 0;
  s.datum = datum;
  s.quadrant = quadrant;
  s.projection = projection;
  s.spheroid = spheroid;
  s.zone = zone;
  s.units = units;
  s.unitsFactor = unitsFactor;
  s.zunits = zunits;
  s.zunitsFactor = zunitsFactor;
  s.zunitsName.set(Field::view(zunitsName));
  s.densifyFlag = densifyFlag;
  s.densifyDistance = densifyDistance;
  s.generalizeFlag = generalizeFlag;
  s.generalizeDistance = generalizeDistance;
  copyParams(parameters, s.params);
  s.xshift = xshift;
  s.yshift = yshift;

  // Only a zone of 0 is replaced: projection 0 gets 61 on either side, projection 3 gets 61 on
  // side 1 and 62 on side 2. Projections 1 and 2 keep the 0.
  if (zone == 0 && projection != 1 && projection != 2) s.zone = projection == 0 ? 61 : 60 + IOPT;

  // Flip 1 swaps x and y; any other value leaves them in place. The shift is the third column.
  if (flip == 1)
    s.forward = {{{0, 1, xshift}, {1, 0, yshift}}};
  else
    s.forward = {{{1, 0, xshift}, {0, 1, yshift}}};
  double sx = (quadrant == 3 || quadrant == 4) ? -1.0 : 1.0;
  double sy = (quadrant == 2 || quadrant == 3) ? -1.0 : 1.0;
  double u = 1.0;
  // The factor goes into the matrix, so units 5 is kept as 3 and later readers of the side, the
  // save record included, see 3.
  if (s.units == 5) {
    u = IOPT == 1 ? kDmSide1 : kDmSide2;
    s.units = 3;
  }
  // The whole row is scaled, shift included: units 5 on side 1 with a yshift of 2 gives 120.
  // s.xshift and s.yshift keep the unscaled values.
  for (double& v : s.forward[0]) v *= sx * u;
  for (double& v : s.forward[1]) v *= sy * u;

  // Both matrices are passed flat, row by row, so fwd[4] is forward[1][1]. The reverse starts as
  // the identity.
  double fwd[6], rev[6] = {1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) fwd[i] = s.forward[i / 3][i % 3];
  DUMTRN(fwd, rev, status);
  // A failure is reported but not returned: status goes back to 0 and s.reverse keeps what it held
  // before the call.
  if (status != 0) {
    INFORM("No Reverse project");
    status = 0;
    return;
  }
  for (int i = 0; i < 6; ++i) s.reverse[i / 3][i % 3] = rev[i];
}
GAV_REGISTER_RESET("prjcmn", prjcmnReset);

void PRJCUR(int32_t& side) { side = prjcmn().current; }

namespace {
PrjCmsRoutine& cmsRoutine() {
  static PrjCmsRoutine r = nullptr;
  return r;
}
}  // namespace

void prjSetCmsRoutine(PrjCmsRoutine routine) { cmsRoutine() = routine; }

// With a routine set, the value goes to it alone and centralMeridian is not changed here.
void PRJCMS(const double& value) {
  if (cmsRoutine()) {
    cmsRoutine()(value);
    return;
  }
  prjcmn().centralMeridian = value;
}

// Fills side 1 whatever currentSide says, with no zone rule and no units change. The matrices,
// datum and reset word keep their earlier values.
void PRJIN1(const int32_t& currentSide, const double& xshift, const double& yshift,
            const int32_t& quadrant, const int32_t& projection, const int32_t& zone,
            const int32_t& units, const double& unitsFactor, const int32_t& zunits,
            const double& zunitsFactor, CText zunitsName, const int32_t& spheroid,
            std::span<const double> parameters, CText formatText, const int32_t& densifyFlag,
            const double& densifyDistance, const int32_t& generalizeFlag,
            const double& generalizeDistance, int32_t& status) {
  prjcmn().current = currentSide;
  PrjSide& s = prjSide(1);
  s.xshift = xshift;
  s.yshift = yshift;
  s.quadrant = quadrant;
  s.projection = projection;
  s.zone = zone;
  s.units = units;
  s.unitsFactor = unitsFactor;
  s.zunits = zunits;
  s.zunitsFactor = zunitsFactor;
  s.zunitsName.set(Field::view(zunitsName));
  s.spheroid = spheroid;
  copyParams(parameters, s.params);
  s.format.set(Field::view(formatText));
  s.densifyFlag = densifyFlag;
  s.densifyDistance = densifyDistance;
  s.generalizeFlag = generalizeFlag;
  s.generalizeDistance = generalizeDistance;
  status = 0;
}

void PRJGET(const int32_t& projection, const int32_t& units, const int32_t&, int32_t& status) {
  status = 0;
  // An unknown projection passes with any units, even out of range, so this test comes before the
  // range check.
  if (projection == kPrjUnknown) return;
  if (units < 0 || units > 7) {
    // Set before the fatal message, so the caller's status holds -2 even if control does not
    // return here.
    status = -2;
    MESRTN("PRJGET");
    FATAL("Invalid units option (PRJGET)");
  }
  bool angular = units == 0 || (units >= 3 && units <= 6);
  // Projection 0 needs angular units and the others need linear ones: 0 with 2 fails, 3 with 4
  // fails, 3 with 7 passes.
  if ((projection == 0) != angular) {
    NONFTL("Invalid UNITS-PROJECTION combination");
    status = -1;
  }
}

// A bad side or a short record returns with nothing written and no message. Any change to the
// layout must be made in PRJRST too.
void PRJSAV(const int32_t& side, std::span<int32_t> record) {
  if (!validSide(side) || record.size() < kRecordUsed) return;
  PrjSide& s = prjSide(side);
  auto cells = matrixCells(s);
  for (std::size_t i = 0; i < cells.size(); ++i) putDouble(record, 1 + 2 * i, *cells[i]);
  for (std::size_t i = 0; i < 15; ++i) putDouble(record, 25 + 2 * i, s.params[i]);
  putDouble(record, 55, s.densifyDistance);
  putDouble(record, 57, s.generalizeDistance);
  putDouble(record, 59, s.unitsFactor);
  putDouble(record, 61, s.zunitsFactor);
  putDouble(record, 63, s.xshift);
  putDouble(record, 65, s.yshift);
  // Words 67-76 (indexes 66-75).
  record[66] = s.projection;
  record[67] = s.zone;
  record[68] = s.units;
  record[69] = s.spheroid;
  record[70] = s.densifyFlag;
  record[71] = s.generalizeFlag;
  record[72] = s.reset;
  record[73] = s.datum;
  record[74] = s.zunits;
  record[75] = s.quadrant;
  // Text takes four characters a word: 80 fill 20 words from index 76, 40 fill 10 from index 96
  // and 128 fill 32 from index 106.
  CHRSTR(s.format, 80, record.subspan(76, 20));
  CHRSTR(s.zunitsName, 40, record.subspan(96, 10));
  CHRSTR(s.reserved, 128, record.subspan(106, 32));
}

// The record does not name its side, so one saved from side 1 can be restored into side 2. The
// current side is not changed.
void PRJRST(const int32_t& side, std::span<const int32_t> record) {
  if (!validSide(side) || record.size() < kRecordUsed) return;
  PrjSide& s = prjSide(side);
  auto cells = matrixCells(s);
  for (std::size_t i = 0; i < cells.size(); ++i) *cells[i] = getDouble(record, 1 + 2 * i);
  for (std::size_t i = 0; i < 15; ++i) s.params[i] = getDouble(record, 25 + 2 * i);
  s.densifyDistance = getDouble(record, 55);
  s.generalizeDistance = getDouble(record, 57);
  s.unitsFactor = getDouble(record, 59);
  s.zunitsFactor = getDouble(record, 61);
  s.xshift = getDouble(record, 63);
  s.yshift = getDouble(record, 65);
  s.projection = record[66];
  s.zone = record[67];
  s.units = record[68];
  s.spheroid = record[69];
  s.densifyFlag = record[70];
  s.generalizeFlag = record[71];
  s.reset = record[72];
  s.datum = record[73];
  s.zunits = record[74];
  s.quadrant = record[75];
  STRCH(record.subspan(76, 20), 80, s.format);
  STRCH(record.subspan(96, 10), 40, s.zunitsName);
  STRCH(record.subspan(106, 32), 128, s.reserved);
  // Must follow the load of word 73, or the saved reset value would stay in force.
  PRJSFG(side, 0);
}

void PRJSFG(const int32_t& side, const int32_t& value) {
  if (validSide(side)) prjSide(side).reset = value;
}

void PRJGDS(int32_t& selector) { selector = PRJ_GET_CMD1(); }
void PRJSDS(const int32_t& selector) { PRJ_SET_CMD1(selector); }

void PRJR2D(double& angle) { angle *= 57.29577951308232; }
void PRJD2R(double& angle) { angle *= 0.017453292519943295; }

// The tolerance is relative, one part in 2^52 of the larger value. Zero therefore equals only
// zero, and values of opposite sign never match, however small.
int32_t PRJREQ(const double& x, const double& y) {
  if (x == y) return 1;
  bool sameSign = (x > 0 && y > 0) || (x < 0 && y < 0);
  if (sameSign && std::fabs(x - y) <= 2.220446049250313e-16 * std::max(std::fabs(x), std::fabs(y)))
    return 1;
  return 0;
}
