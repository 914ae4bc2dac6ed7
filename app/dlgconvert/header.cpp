// The DLG header: projection values, the header information file, the coverage box and the
// output transform that every writer applies. Records follow the optional (80-column) format.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/dlgconvert/dlgconvert.h"
#include "app/dlgconvert/internal.h"
#include "base/afile/afile.h"
#include "platform/gvbase/dates.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/justify.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"

namespace {
// Builds the DLG header records and, on the way, the shifts, box, transform and category that the
// caller gets back. DLGHDR takes defaults from the projection file, lets the header information
// file replace them, then derives the box and from it the transform. The dlgFits checks come
// before the first write, so a value they refuse leaves the unit untouched. Status is 0 when
// written, -1 without a usable box, -2 for a failing input file and -3 for a value too wide.
constexpr const char* kBanner = "QUOR    DLG DATA - CHARACTER FORMAT - 05-08-92 VERSION";

std::string_view first(CText t, std::size_t n) {
  return std::string_view(t.data(), std::min(n, t.size()));
}

bool blank(CText t) { return Field::len(t) == 0; }

// Header record 3: the free text and the four intervals, in the shortest layout that holds them.
void writeTextRecord(int32_t unit, DlgHeaderInfo& h) {
  CHRJST(h.largestContour);
  CHRJST(h.largestBathy);
  CHRJST(h.smallestContour);
  CHRJST(h.smallestBathy);
  bool largestBlank = blank(h.largestContour) && blank(h.largestBathy);
  bool smallestBlank = blank(h.smallestContour) && blank(h.smallestBathy);
  // The comma stands between the two largest values when at least one is given; with both blank, a
  // space keeps the smallest values in their columns.
  const char* sep = largestBlank ? " " : ",";
  if (largestBlank && smallestBlank) {
    gvFormatWrite(unit, "(A50)", {CText(h.text)});
  } else if (smallestBlank) {
    gvFormatWrite(unit, "(A40,1X,A4,A1,A4)",
                  {first(h.text, 40), CText(h.largestContour), sep, CText(h.largestBathy)});
  } else {
    gvFormatWrite(unit, "(A40,1X,A4,A1,A4,1X,A4,A1,A4)",
                  {first(h.text, 40), CText(h.largestContour), sep, CText(h.largestBathy),
                   CText(h.smallestContour), ",", CText(h.smallestBathy)});
  }
}
}  // namespace

// Turns DDDMMSS.ss into DDDMMMSSS.ss: 453015.5 splits into 45, 30 and 15.5 and gives 45030015.5.
// The sign is set aside so that truncation works on a positive number, then put back on the
// result. `in` is left holding its absolute value, so a caller that needs the sign must read
// `out`.
void DMSPAK(double& in, double& out) {
  bool negative = in < 0;
  double a = std::fabs(in);
  in = a;
  double d = std::trunc(a / 10000);
  double m = std::trunc((a - 10000 * d) / 100);
  double s = std::fabs(a - 10000 * d - 100 * m);
  out = 1000000 * d + 1000 * m + s;
  if (negative) out = -out;
}

// The flag stays 1 only when every value of all four points is zero, which DLGHDR takes to mean
// that no control points were given.
void CTLZER(const DlgControlPoints& cp, int32_t& flag) {
  flag = 1;
  for (const auto& p : cp)
    for (double v : p)
      if (v != 0) flag = 0;
}

void DLGHDR(CText cover, CText pointCover, CText prjFile, CText hifFile, int32_t scaleFlag,
            int32_t categories, double& xshift, double& yshift, int32_t unit,
            DlgOutputTransform& xf, std::array<double, 4>& box, Text category, int32_t& status) {
  DlgHeaderInfo h;
  Chars<20> day;
  CHRDAY(day);
  // Characters 7 to 10 of the day text are the default source date; a source date entry in the
  // header information file replaces it.
  h.sourceDate.set(day.view().substr(6, 4));
  int32_t refsys = 0, zone = 0, units = 0, hdatum = 0, st = 0;
  std::array<double, 15> P{};
  double dx = 0, dy = 0;

  // A projection file that was named but cannot be opened would give a header without its
  // projection that reads as complete: the DLG is not written. A blank name means none.
  if (!blank(prjFile)) {
    int32_t prjUnit = 0, ost = 0;
    AOPEN(prjUnit, prjFile, ost);
    if (ost != 0) {
      MESCHR(prjFile);
      NONFTL(Field::of("Unable to open %1% for reading."));
      status = -2;
      return;
    }
    ACLOSE(prjUnit);
  }
  PRJVAL(prjFile, refsys, zone, units, P, dx, dy, hdatum, st);
  if (st == 0) {
    // A shift of zero from the caller means take the projection file's; the caller sees the
    // result, as both shifts are references.
    if (xshift == 0) xshift = dx;
    if (yshift == 0) yshift = dy;
    // A positive datum code is lowered by one for the header, so 2 becomes 1, while 0 stays 0.
    if (hdatum > 0) --hdatum;
    h.hdatum = hdatum;
  } else {
    refsys = zone = units = 0;
    P.fill(0);
  }
  // Read after the projection file, so that a horizontal datum entry here wins over the one just
  // derived.
  if (!blank(hifFile)) {
    RDHIF(hifFile, h, st);
    if (st != 0) {
      // The caller removes the DLG file it created before the command ends.
      MESCHR(hifFile);
      WARN(Field::of("Error in reading Header Information File %1%"));
      status = -2;
      return;
    }
  }
  if (zone == 0 && refsys != 1 && refsys != 2) zone = 9999;
  double packed = 0;
  // For reference system 1 the two angles in P[2] and P[3] move to the first two places, and a
  // centre from the header information file is then ignored.
  if (refsys == 1 && P[2] != 0 && P[3] != 0) {
    DMSPAK(P[2], P[0]);
    DMSPAK(P[3], P[1]);
    P[2] = P[3] = 0;
  } else if (h.centerLat != 0 || h.centerLon != 0) {
    DMSPAK(h.centerLat, P[0]);
    DMSPAK(h.centerLon, P[1]);
  }
  if (refsys == 3 || refsys == 4) {
    for (int i = 2; i <= 5; ++i) {
      DMSPAK(P[i], packed);
      P[i] = packed;
    }
  }

  BOXGET(cover, box, st);
  if (st != 0) {
    status = -1;
    return;
  }
  if (!blank(pointCover)) {
    std::array<double, 4> pbox{};
    BOXGET(pointCover, pbox, st);
    if (st != 0) {
      status = -1;
      return;
    }
    BOXMAX(pbox, box);
  }
  // A minimum beyond the maximum marks an empty box.
  if (box[0] > box[2]) {
    status = -1;
    return;
  }
  box[0] += xshift;
  box[2] += xshift;
  box[1] += yshift;
  box[3] += yshift;
  int32_t zero = 0;
  CTLZER(h.control, zero);
  // Control points are shifted like the coverage box and widen it, so they too fall inside the
  // scaled range.
  if (!zero) {
    std::array<double, 4> xs{}, ys{}, cbox{};
    for (int i = 0; i < 4; ++i) {
      xs[i] = h.control[i][2] + xshift;
      ys[i] = h.control[i][3] + yshift;
    }
    BOXFND(xs, ys, 4, cbox);
    BOXMAX(cbox, box);
  }

  double width = box[2] - box[0], height = box[3] - box[1];
  std::array<double, 4> A = {1, 0, 0, 0};
  xf = DlgOutputTransform{};
  // The smaller factor makes the longer side span 1000000 units: a 2000 by 5000 box gets min(500,
  // 200) = 200. A holds the inverse for the file's reader: with box[0] = 300, xoff is -60000 and A
  // becomes 0.005 with an x offset of 300. A zero width or height skips this, as it would divide
  // by zero.
  if (width != 0 && height != 0 && scaleFlag == 1) {
    xf.scale = std::min(1000000.0 / width, 1000000.0 / height);
    xf.xoff = -box[0] * xf.scale;
    xf.yoff = -box[1] * xf.scale;
    A = {1 / xf.scale, 0, -xf.xoff / xf.scale, -xf.yoff / xf.scale};
  }

  // Nothing is written when a value of the header does not fit its field.
  bool fits = dlgFits("scale", "I8", h.scale);
  // This must compute x and y just as the writing loop below does, or the check would pass values
  // other than those written.
  for (int i = 0; i < 4 && fits; ++i) {
    double x = h.control[i][2], y = h.control[i][3];
    if (!zero) {
      x = xf.scale * (x + xshift) + xf.xoff;
      y = xf.scale * (y + yshift) + xf.yoff;
    }
    fits = dlgFits("control point latitude", "F12.6", h.control[i][0]) &&
           dlgFits("control point longitude", "F12.6", h.control[i][1]) &&
           dlgFits("control point x", "F12.2", x) && dlgFits("control point y", "F12.2", y);
  }
  if (!fits) {
    status = -3;
    return;
  }
  gvFormatWrite(unit, "(A)", {kBanner});
  gvFormatWrite(unit, "(A40,1X,A10,A1,I8,3X,A3)",
                {CText(h.mapName), CText(h.sourceDate), CText(h.qualifier), h.scale,
                 CText(h.section)});
  writeTextRecord(unit, h);
  gvFormatWrite(unit, "(4I6,D18.11,4I6,2I3)",
                {3, refsys, zone, units, h.resolution, 4, 0, 4, categories, h.hdatum, h.vdatum});
  gvFormatWrite(unit, "(3D24.15)", {std::span<const double>(P)});
  gvFormatWrite(unit, "(4D18.11)", {std::span<const double>(A)});
  // The order matches the indices that controlPoint in hif.cpp gives the corners.
  static const char* const kNames[4] = {"SW", "NW", "NE", "SE"};
  for (int i = 0; i < 4; ++i) {
    double x = h.control[i][2], y = h.control[i][3];
    if (!zero) {
      x = xf.scale * (x + xshift) + xf.xoff;
      y = xf.scale * (y + yshift) + xf.yoff;
    }
    gvFormatWrite(unit, "(A2,4X,2F12.6,6X,2F12.2)",
                  {kNames[i], h.control[i][0], h.control[i][1], x, y});
  }
  Field::set(category, h.category.view());
  status = 0;
}
