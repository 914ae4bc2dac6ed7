// Encoders of the element layer: header words, master to design units with the 32-bit limit,
// range words and VAX D-floating values. Nothing here touches a file.
// A range value is stored with the bias 2147483648, which is the same as flipping the sign bit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/messages.h"

ExportBlock igx;

void ExportBlock::reset() { *this = ExportBlock{}; }

namespace {
constexpr double kMin32 = -2147483648.0;
constexpr double kMax32 = 2147483647.0;

bool fits(double v) { return std::isfinite(v) && v >= kMin32 && v <= kMax32; }

uint32_t getPair(int32_t n) { return static_cast<uint32_t>(igxGetPair(n)); }
}  // namespace

void igxPutPair(int32_t n, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  igx.eb(n) = static_cast<uint16_t>(u >> 16);
  igx.eb(n + 1) = static_cast<uint16_t>(u & 0xFFFF);
}
int32_t igxGetPair(int32_t n) {
  return static_cast<int32_t>((static_cast<uint32_t>(igx.eb(n)) << 16) | igx.eb(n + 1));
}
int32_t igxTrunc32(double v) {
  if (!std::isfinite(v)) return 0;
  // The conversion truncates toward zero; the clamp keeps it in range.
  return static_cast<int32_t>(std::clamp(v, kMin32, kMax32));
}

int32_t igxNearest32(double v) { return igxTrunc32(std::round(v)); }

namespace {
// Products of master values and the units per master unit are off a whole unit by a few ulps.
double snapWhole(double v) {
  double r = std::round(v);
  return std::fabs(v - r) <= 1e-6 * std::max(1.0, std::fabs(v) / 1e6) ? r : v;
}
}  // namespace

RangeBox igxOutward(double xl, double yl, double xh, double yh, double z) {
  return {std::floor(snapWhole(xl)), std::floor(snapWhole(yl)), std::ceil(snapWhole(xh)),
          std::ceil(snapWhole(yh)), z, z};
}

void ENCHDR(int32_t complex) {
  ElementState& s = igx.es;
  int32_t type = s.type == kIgdsComplexCurve ? kIgdsComplexChain : s.type;
  int32_t level = s.level;
  if (level == 0 && type != kIgdsCellHeader) level = 1;
  // Each field is kept inside its own bits so that a bad value cannot set a neighbour's.
  uint32_t w1 = ((((static_cast<uint32_t>(type) & 0x7F) << 1) | (complex ? 1u : 0u)) << 7) |
                (static_cast<uint32_t>(level) & 0x3F);
  igx.eb(1) = static_cast<uint16_t>(w1);
  igx.eb(kIgdsGroupWord) = static_cast<uint16_t>(s.ggroup);
  uint32_t p = 0;
  for (char c : s.props.c) {
    if (c == '1') p |= 1;
    p <<= 1;
  }
  igx.eb(kIgdsPropertiesWord) = static_cast<uint16_t>((p << 7) | (static_cast<uint32_t>(s.eclass) & 0x0F));
  uint32_t w18 = ((((static_cast<uint32_t>(s.colour) & 0xFF) << 5) |
                   (static_cast<uint32_t>(s.weight) & 0x1F))
                  << 3) |
                 (static_cast<uint32_t>(s.style) & 0x07);
  igx.eb(kIgdsSymbologyWord) = static_cast<uint16_t>(w18);
}

void UORXY(double& x, double& y, int32_t& status) {
  status = 0;
  if (!igx.convOn) return;
  double upm = igx.units.upm();
  x = upm * x + igx.units.orgx;
  y = upm * y + igx.units.orgy;
  if (!fits(x) || !fits(y)) {
    x = 0;
    y = 0;
    status = kOutOfRange;
  }
}

void UORZ(double& z, int32_t& status) {
  status = 0;
  if (!igx.convOn) return;
  z = igx.units.upm() * z + igx.units.orgz;
  if (!fits(z)) {
    z = 0;
    status = kOutOfRange;
  }
}

int32_t RNGWRD(double value) {
  // Callers pass values that fit 32 bits; anything else is pinned to the edge of the range.
  if (!(value >= kMin32)) value = kMin32;
  if (value > kMax32) value = kMax32;
  value = std::round(value);
  double flipped = value >= 0 ? value - 2147483648.0 : value + 2147483648.0;
  return static_cast<int32_t>(flipped);
}

void RNGENC() {
  const RangeBox& r = igx.rng;
  igxPutPair(3, RNGWRD(r.xlow));
  igxPutPair(5, RNGWRD(r.ylow));
  igxPutPair(9, RNGWRD(r.xhigh));
  igxPutPair(11, RNGWRD(r.yhigh));
  // Every writer sets zlow equal to zhigh; a 2-D element carries the range value 0 there.
  double z = igx.dim3 ? r.zlow : 0.0;
  igxPutPair(7, RNGWRD(z));
  igxPutPair(13, RNGWRD(z));
}

void RNGDEC() {
  const UnitState& u = igx.units;
  double upm = u.upm();
  auto val = [](int32_t n) { return static_cast<double>(getPair(n)) - 2147483648.0; };
  RangeBox& r = igx.rng;
  r.xlow = (val(3) - u.orgx) / upm;
  r.ylow = (val(5) - u.orgy) / upm;
  r.xhigh = (val(9) - u.orgx) / upm;
  r.yhigh = (val(11) - u.orgy) / upm;
  if (igx.dim3) {
    r.zlow = (val(7) - u.orgz) / upm;
    r.zhigh = (val(13) - u.orgz) / upm;
  }
}

void DBLVAX(double value, std::span<uint16_t, 4> words) {
  auto bits = std::bit_cast<uint64_t>(value);
  uint32_t sign = static_cast<uint32_t>(bits >> 63);
  int32_t exp = static_cast<int32_t>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
  words[0] = words[1] = words[2] = words[3] = 0;
  if (exp == 0) return;
  int32_t vexp = exp - 1023 + 129;
  // The VAX exponent has 8 bits: a value too small for it is 0, one too large (or not a
  // number) is the largest VAX value, instead of a wrapped exponent that lands in the sign.
  if (vexp < 1) return;
  if (vexp > 255 || exp == 0x7FF) {
    vexp = 255;
    frac = (uint64_t{1} << 52) - 1;
  }
  words[0] = static_cast<uint16_t>((sign << 15) | (static_cast<uint32_t>(vexp) << 7) |
                                   static_cast<uint32_t>(frac >> 45));
  words[1] = static_cast<uint16_t>((frac >> 29) & 0xFFFF);
  words[2] = static_cast<uint16_t>((frac >> 13) & 0xFFFF);
  words[3] = static_cast<uint16_t>(((frac >> 1) & 0x0FFF) << 4);
}

void INCCNT(int32_t type) {
  if (type == kIgdsComplexCurve) type = kIgdsComplexChain;
  int32_t k = ELMIDX(type);
  if (k < 1) {
    MESRTN(Field::of("INCCNT"));
    MESINT(type);
    FATAL(Field::of("Invalid ETYPE %1% parameter (INCCNT)"));
  }
  ++igx.counters[static_cast<std::size_t>(k - 1)];
}
