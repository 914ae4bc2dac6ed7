// Rotations of three-dimensional elements: the quaternion that the element stores, w first,
// to the angle about the view axis and back. Terms are 32-bit integers scaled by 2147483647.
#include <cmath>

#include "app/igdscore/igdscore.h"

void QUAANG(std::span<const uint16_t> words, double& scale, double& angle, int32_t& mirror) {
  double q[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < 4 && 2 * i + 1 < words.size(); ++i)
    q[i] = igdsPair(words[2 * i], words[2 * i + 1]) / 2147483647.0;
  double r11 = q[0] * q[0] + q[1] * q[1] - q[2] * q[2] - q[3] * q[3];
  double r12 = 2 * (q[1] * q[2] - q[0] * q[3]);
  double r21 = 2 * (q[1] * q[2] + q[0] * q[3]);
  double r22 = q[0] * q[0] - q[1] * q[1] + q[2] * q[2] - q[3] * q[3];
  double a = std::atan2(r12, r11);
  // R11 / cos(angle) is the length of (R11, R12); taken as such it stays exact near a quarter
  // turn, where both R11 and the cosine vanish.
  scale = std::hypot(r11, r12);
  constexpr double kTurn = 6.2831853071796;
  while (a < 0) a += kTurn;
  while (a >= kTurn) a -= kTurn;
  angle = a * 57.295779513082195;
  if (r11 >= 0 && r21 >= 0)
    mirror = r12 >= 0 ? (r22 < 0 ? 1 : 0) : 0;
  else if (r11 >= 0)
    mirror = r12 < 0 ? 1 : 0;
  else if (r21 >= 0 && (r12 != 0 || r21 != 0))
    mirror = r12 >= 0 ? 1 : 0;
  else if (r21 >= 0)
    mirror = r22 >= 0 ? 1 : 0;  // a half turn keeps R22 = R11; only a reflection flips it
  else
    mirror = r12 >= 0 ? 0 : (r22 >= 0 ? 1 : 0);
}

void ANGQUA(double& angle, std::span<double, 4> quat, int32_t& status) {
  angle = angle * 3.1415926535898 / 180.0;
  double c = std::cos(angle), s = std::sin(angle);
  double r11 = c, r22 = c, r12 = s, r21 = -s, r33 = 1;
  double r13 = 0, r31 = 0, r23 = 0, r32 = 0;
  auto sign = [](double x) { return x >= 0 ? 1.0 : -1.0; };
  double w = std::sqrt(r11 + r22 + r33 + 1) / 2;
  double w2 = w * w;
  double a = sign(r32 - r23) * std::sqrt(std::fabs(w2 - (r22 + r33) / 2));
  double b = sign(r13 - r31) * std::sqrt(std::fabs(w2 - (r11 + r33) / 2));
  // Rounding can take the radicand just below 0 for a zero rotation.
  double cz = sign(r21 - r12) * std::sqrt(std::fmax(0.0, w2 - (r11 + r22) / 2));
  double norm = std::sqrt(w2 + a * a + b * b + cz * cz);
  quat[0] = a / norm * 2147483647.0;
  quat[1] = b / norm * 2147483647.0;
  quat[2] = cz / norm * 2147483647.0;
  quat[3] = w / norm * 2147483647.0;
  status = 0;
}
