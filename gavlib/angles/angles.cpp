// The packed-angle conversions: degrees, minutes and seconds run together as DDDMMSS.ss.
#include "gavlib/angles/angles.h"

#include <cmath>

namespace {
constexpr double kDegToRad = 0.017453292519943;
constexpr double kRadToDeg = 57.29577951308;
}  // namespace

void PRJDMR(double& angle) {
  double d = std::trunc(angle / 10000.0);
  double r = angle - d * 10000.0;
  double m = std::trunc(r / 100.0);
  double s = r - m * 100.0;
  angle = (s / 3600.0 + m / 60.0 + d) * kDegToRad;
}

void PRJRDM(double& angle) {
  double D = angle * kRadToDeg;
  double T = D * 3600.0;
  double d = std::trunc(D);
  double r = T - d * 3600.0;
  double m = std::trunc(r / 60.0);
  double s = r - m * 60.0;
  // Seconds a hair below 60 come from rounding: they are the next whole minute.
  if (s < 60.0 && s > 59.999999) {
    s = 0.0;
    m += 1.0;
    if (m == 60.0) {
      m = 0.0;
      d += 1.0;
    }
  }
  // The same for a negative angle, whose parts are all zero or negative: without it -117.25
  // degrees from radians packs as -1171459.99999 and shows 60 seconds.
  if (s > -60.0 && s < -59.999999) {
    s = 0.0;
    m -= 1.0;
    if (m == -60.0) {
      m = 0.0;
      d -= 1.0;
    }
  }
  angle = m * 100.0 + d * 10000.0 + s;
}
