// Work routines of [TRIM], [RADANG] and [DELETE]; the keywords are matched by EVLHLP, which
// passes their indexes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/directories.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/tablo.h"
#include "zml/funsys/funsys.h"

namespace {
// Trims a chosen character from text, turns an angle in radians into degrees, grads, bearings or
// azimuths, and deletes an item by its type number. FUNTRM and FUNRAN hand their text to put,
// which takes length as the room on entry and sets it to the size used; if the text does not fit,
// it sets status to -1 and changes nothing else. FUNDEL passes on the status of the routine it
// calls.
bool put(const std::string& s, Text result, int32_t& length, int32_t& status) {
  if (static_cast<int32_t>(s.size()) > length || s.size() > result.size()) {
    status = -1;
    return false;
  }
  Field::set(result, s);
  length = static_cast<int32_t>(s.size());
  status = 0;
  return true;
}
constexpr double kPi = 3.14159265358979;
constexpr double kHalfPi = kPi / 2, kThreeHalfPi = 3 * kPi / 2, kTwoPi = 2 * kPi;
constexpr double kDegrees = 57.2957795130822, kGrads = 63.6619772367581;
}  // namespace

void FUNTRM(CText text, const int32_t& textLength, const int32_t& side, CText character,
            const int32_t& charLength, Text result, int32_t& length, int32_t& status) {
  if (side < 1 || side > 3) {
    status = 2;
    return;
  }
  if (charLength != 1) {
    status = 3;
    return;
  }
  std::string t(text.data(), std::min<std::size_t>({static_cast<std::size_t>(std::max(textLength, 0)), text.size(), 1024}));
  char c = character[0];
  // Side 1 trims both ends, 2 the front and 3 the back. Trimming x with side 1 turns xxaxx into
  // axx and then a.
  if (side != 3) {
    std::size_t b = t.find_first_not_of(c);
    if (b == std::string::npos) {
      length = 0;
      status = 0;
      return;
    }
    t.erase(0, b);
  }
  if (side != 2) {
    std::size_t e = t.find_last_not_of(c);
    // Text made up only of c gets here with side 3 alone, since the front pass has already
    // returned for it; the result is empty.
    t.erase(e == std::string::npos ? 0 : e + 1);
  }
  put(t, result, length, status);
}

void FUNRAN(CText angleText, const int32_t& units, const int32_t& direction, Text result,
            int32_t& length, int32_t& status) {
  double a = 0;
  int32_t st = 0;
  DECSTR(angleText, a, st);
  // Minus infinity would never leave the loop below, so it is refused here.
  if (st != 0 || !std::isfinite(a)) {
    status = 1;
    return;
  }
  if (a >= kTwoPi) a = std::fmod(a, kTwoPi);
  while (a < 0) a += kTwoPi;
  int quadrant = 0;
  char first = ' ', second = ' ';
  bool azimuth = false;
  if (direction == 1 || direction == 2) {
    // The angle runs counterclockwise from east, and a becomes the acute angle from the
    // north-south line. 225 degrees falls in quadrant 3 and 270 - 225 = 45, read as S 45 W.
    if (a <= kHalfPi) quadrant = 1, a = kHalfPi - a;
    else if (a <= kPi) quadrant = 2, a = a - kHalfPi;
    else if (a <= kThreeHalfPi) quadrant = 3, a = kThreeHalfPi - a;
    else quadrant = 4, a = a - kThreeHalfPi;
    // Direction 2 turns a southern bearing to the opposite end of the same line, so S 45 W becomes
    // N 45 E.
    if (direction == 2 && quadrant >= 3) quadrant -= 2;
    first = quadrant <= 2 ? 'N' : 'S';
    second = quadrant == 1 || quadrant == 4 ? 'E' : 'W';
  } else if (direction == 3 || direction == 4) {
    // Azimuths run clockwise from north or south: 180 degrees with direction 3 gives 90 - 180 =
    // -90, then 270.
    a = (direction == 3 ? kHalfPi : kThreeHalfPi) - a;
    if (a < 0) a += kTwoPi;
    first = direction == 3 ? 'N' : 'S';
    azimuth = true;
  }
  if (units == 1 || units == 2) a *= kDegrees;
  else if (units == 3 || units == 4) a *= kGrads;
  else {
    MESRTN(Field::of("FUNRAN"));
    FATAL(Field::of("Invalid CODE1 (FUNRAN)"));
  }
  char num[64] = "";
  if (units == 2) {
    // Rounding to whole seconds before splitting lets a carry reach minutes and degrees, so 60
    // never appears. 45.5 degrees are 163800 seconds, printed as 045-30-00.
    auto s = static_cast<long long>(std::floor(a * 3600 + 0.5));
    if (direction != 0) std::snprintf(num, sizeof num, "%03lld-%02lld-%02lld", s / 3600, (s / 60) % 60, s % 60);
    else std::snprintf(num, sizeof num, "%lld-%02lld-%02lld", s / 3600, (s / 60) % 60, s % 60);
  } else if (units == 4) {
    auto t = static_cast<long long>(std::floor(a * 10000 + 0.5));
    std::snprintf(num, sizeof num, "%03lldg%02lldc%02lldcc", t / 10000, (t / 100) % 100, t % 100);
  } else {
    Chars<32> f;
    CHRDBL(a, f);
    std::snprintf(num, sizeof num, "%s", f.str().c_str());
  }
  std::string n = num;
  std::string out;
  if (direction == 0) out = n;
  else if (azimuth) out = std::string(1, first) + n;
  else if (units == 2) {
    // The hundreds digit of a bearing is always 0: the letter takes its place.
    out = n;
    out[0] = first;
    out += second;
  } else {
    // With units 4 the hundreds digit stays, since a right angle is 100 grads.
    out = std::string(1, first) + n + second;
  }
  put(out, result, length, status);
}

void FUNDEL(CText name, const int32_t& type, int32_t& status) {
  switch (type) {
    case 1: ADELET(name, status); return;
    case 2: DDELET(name, status); return;
    case 3: WRKDEL(name, status); return;
    case 4: {
      Chars<128> dir, user, table;
      TBLPTH(name, dir, user, table, status);
      // If the name cannot be resolved, nothing is erased and the caller gets the status of
      // TBLPTH.
      if (status != 0) return;
      int32_t mode = 0;
      TBLERS(table, dir, user, mode, status);
      return;
    }
    default:
      MESRTN(Field::of("FUNDEL"));
      FATAL(Field::of("Invalid TYPE (FUNDEL)"));
  }
}
