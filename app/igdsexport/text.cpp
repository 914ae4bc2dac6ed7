// Text writers of igdsexport: text elements (type 17) and text node headers (type 7), and the
// plane helpers they share with the curve writer (direction and distance between points).
// The caller's point arrays are changed in place: a second point is added, point 1 converted.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/igdscore/igdscore.h"
#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/messages.h"

namespace {
constexpr double kPi = 3.1415926535898, kHalfPi = 1.5707963267949, kTwoPi = 6.2831853071796;


// Two or more points: the text along the diagonal of their box, the second point one size away.
void diagonal(std::span<double> x, std::span<double> y, int32_t n, double& size) {
  double xl = x[0], xh = x[0], yl = y[0], yh = y[0];
  for (int32_t i = 1; i < n; ++i) {
    xl = std::min(xl, x[i]), xh = std::max(xh, x[i]);
    yl = std::min(yl, y[i]), yh = std::max(yh, y[i]);
  }
  double fx = x[0] == xh ? xl : xh, fy = y[0] == yh ? yl : yh;
  double a = 0, d = 0;
  CGINV(x[0], y[0], fx, fy, a, d);
  a += kHalfPi;
  if (a > kTwoPi) a -= kTwoPi;
  if (size <= 0) size = igx.textSizeB / igx.units.upm();
  double sx = 0, sy = 0;
  CGFWD(fx, fy, a, size, sx, sy);
  x[1] = sx;
  y[1] = sy;
  igx.rng.xlow = std::min(x[0], sx), igx.rng.xhigh = std::max(x[0], sx);
  igx.rng.ylow = std::min(y[0], sy), igx.rng.yhigh = std::max(y[0], sy);
}

void onePoint(double x, double y, int32_t count, double size) {
  igx.rng.xlow = x, igx.rng.ylow = y;
  if (size == 0) {
    igx.rng.xhigh = x + count * igx.textSizeB / igx.units.upm();
    igx.rng.yhigh = y + count * igx.textSizeA / igx.units.upm();
  } else {
    igx.rng.xhigh = x + count * size;
    igx.rng.yhigh = y + count * size;
  }
}

// Converts a copy of the range (and the feature's z) and encodes it; false with -42.
bool encodeRange(int32_t& status) {
  RangeBox keep = igx.rng;
  RangeBox r = igx.rng;
  UORXY(r.xlow, r.ylow, status);
  if (status == 0) UORXY(r.xhigh, r.yhigh, status);
  double z = igx.es.z;
  if (status == 0 && igx.dim3) UORZ(z, status);
  if (status != 0) return false;
  // Whole design units outward so that the range holds the element.
  igx.rng = igxOutward(r.xlow, r.ylow, r.xhigh, r.yhigh, z);
  RNGENC();
  igx.rng = keep;
  return true;
}

void multipliers(int32_t n, double size) {
  if (size != 0) {
    // Nearest, as for coordinates: the product of a stored size and the units misses by an ulp.
    int32_t m = igxNearest32(igx.units.upm() * size / 6 * 1000);
    igxPutPair(n, m);
    igxPutPair(n + 2, m);
  } else {
    igxPutPair(n, igxTrunc32(igx.textSizeA));
    igxPutPair(n + 2, igxTrunc32(igx.textSizeB));
  }
}

// Rotation words from word n; returns the next word.
int32_t rotation(int32_t n, double angle) {
  if (!igx.dim3) {
    // Nearest 1/360000 degree: a stored angle times 360000 misses the whole value by an ulp.
    igxPutPair(n, igxNearest32(angle * 360000));
    return n + 2;
  }
  double a = angle;
  std::array<double, 4> q{};
  int32_t st = 0;
  ANGQUA(a, q, st);
  igxPutPair(n, igxTrunc32(q[3]));
  igxPutPair(n + 2, igxTrunc32(q[0]));
  igxPutPair(n + 4, igxTrunc32(q[1]));
  igxPutPair(n + 6, igxTrunc32(q[2]));
  return n + 8;
}

// The origin (a converted copy of the point, the feature's z in 3-D) from word n.
bool origin(int32_t n, double x, double y, int32_t& status) {
  UORXY(x, y, status);
  if (status != 0) return false;
  igxPutPair(n, igxNearest32(x));
  igxPutPair(n + 2, igxNearest32(y));
  if (igx.dim3) {
    double z = igx.es.z;
    UORZ(z, status);
    if (status != 0) return false;
    igxPutPair(n + 4, igxNearest32(z));
  }
  return true;
}

void finish(int32_t unit, int32_t type, int32_t length, int32_t& status) {
  INCCNT(type);
  int32_t added = 0;
  if (igx.acodeMode || igx.sourceMode) {
    int32_t st = 0;
    ALKRD(length, added, st);
  }
  IGDSW(unit, length, added, status);
}
}  // namespace

void CGINV(double x1, double y1, double x2, double y2, double& direction, double& distance) {
  double dx = x2 - x1, dy = y2 - y1;
  direction = std::fabs(dx) > 1e-8 || std::fabs(dy) > 1e-8 ? std::atan2(dy, dx) : 0;
  while (direction >= kTwoPi) direction -= kTwoPi;
  while (direction < 0) direction += kTwoPi;
  distance = std::sqrt(dx * dx + dy * dy);
}

void CGFWD(double x0, double y0, double direction, double distance, double& x, double& y) {
  x = x0 + distance * std::cos(direction);
  y = y0 + distance * std::sin(direction);
}

void ENCTXT(int32_t unit, std::span<double> x, std::span<double> y, int32_t n, CText text,
            int32_t count, double angle, double& size, int32_t compute, int32_t& status) {
  status = 0;
  // The character count is one byte in the file and the element holds at most 768 words.
  count = std::clamp(count, 0, std::min<int32_t>(255, static_cast<int32_t>(text.size())));
  if (compute) {
    if (n >= 2) {
      if (n > 2)
        WARN(Field::of("Dont know how to deal with splined text - am laying it along diagonal of minmax box"));
      diagonal(x, y, n, size);
    } else {
      onePoint(x[0], y[0], count, size);
    }
  }
  if (!encodeRange(status)) return;
  if (igx.sourceMode && igs.srcFound && igx.curType == kIgdsText) {
    // keeps the source element's font and justification in word 19
  } else {
    igx.eb(19) = static_cast<uint16_t>(igs.font & 0xFF);
  }
  multipliers(20, size);
  int32_t w = rotation(24, angle);
  if (!origin(w, x[0], y[0], status)) return;
  int32_t cw = igx.dim3 ? 38 : 30;
  igx.eb(cw) = static_cast<uint16_t>(count);
  for (int32_t i = 0; i < count; i += 2) {
    auto lo = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    unsigned char hi = i + 1 < count ? static_cast<unsigned char>(text[static_cast<std::size_t>(i + 1)]) : 0;
    igx.eb(cw + 1 + i / 2) = static_cast<uint16_t>(lo | (hi << 8));
  }
  finish(unit, 17, cw + (count + 1) / 2, status);
}

void ENCNOD(int32_t unit, int32_t cls, std::span<double> x, std::span<double> y, int32_t n,
            double angle, double& size, int32_t& status) {
  status = 0;
  if (cls == kAnno) {
    diagonal(x, y, std::max(n, 1), size);
  } else if (cls == kTic || cls == kPoint) {
    std::string num = std::to_string(igs.cpxId);
    onePoint(x[0], y[0], static_cast<int32_t>(num.size()), size);
  }
  if (!encodeRange(status)) return;
  igx.eb(1) = static_cast<uint16_t>((7 << 8) | (igx.es.level & 0x3F));
  igx.eb(19) = static_cast<uint16_t>(igx.cpxWords);
  igx.eb(20) = static_cast<uint16_t>(igx.cpxCount);
  igx.eb(21) = static_cast<uint16_t>(igs.cpxId);
  igx.eb(22) = 0;
  igx.eb(23) = 1;
  igx.eb(24) = igx.eb(25) = 0;
  multipliers(26, size);
  int32_t w = rotation(30, angle);
  if (!origin(w, x[0], y[0], status)) return;
  finish(unit, 7, igx.dim3 ? 43 : 35, status);
}
