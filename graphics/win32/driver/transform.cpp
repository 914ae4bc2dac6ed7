// Page, map and window-pixel conversions of the canvases. Every call reads the client rectangle
// afresh; results in pixels truncate towards zero (-0.5 pixel is 0, not -1).
#include "graphics/win32/driver/transform.h"

#include <algorithm>
#include <cmath>

namespace {
// The client width and height; the wrapper has reported a failure.
Status16 clientSize(HWND window, int32_t& width, int32_t& height) {
  RECT r;
  Status16 s = xlGetClientRect(window, r);
  // On failure the outputs stay unwritten, and the callers below pass the same status on without
  // setting their own results.
  if (s != 1) return s;
  width = static_cast<int32_t>(r.right - r.left);
  height = static_cast<int32_t>(r.bottom - r.top);
  return 1;
}

float shortSide(int32_t width, int32_t height) { return static_cast<float>(std::min(width, height)); }
}  // namespace

// The value is clamped before the cast, since converting an out-of-range double to int16_t is
// undefined: 70000.5 gives 32767. NaN passes through clamp unchanged, so it is caught first and
// becomes 0.
int16_t xfTruncPixel(double value) {
  if (std::isnan(value)) return 0;
  double t = std::trunc(value);
  return static_cast<int16_t>(std::clamp(t, -32768.0, 32767.0));
}

Status16 xfWindowSize(HWND window, float& side) {
  int32_t w = 0, h = 0;
  Status16 s = clientSize(window, w, h);
  if (s != 1) return s;
  side = shortSide(w, h);
  return 1;
}

Status16 xfWindowUnit(HWND window, float& unit, int16_t& height) {
  int32_t w = 0, h = 0;
  Status16 s = clientSize(window, w, h);
  if (s != 1) return s;
  // One unit is a hundredth of the shorter side, so a client area of 800 by 600 has units of 6
  // pixels and the scale is the same in both directions.
  unit = shortSide(w, h) / 100.0f;
  height = static_cast<int16_t>(h);
  return 1;
}

Status16 xfPageYToPixels(HWND window, float value, const PageTransform& page, int16_t& pixels) {
  float u = 0;
  int16_t h = 0;
  Status16 s = xfWindowUnit(window, u, h);
  if (s != 1) return s;
  // This takes the y row with x as 0, and the result is not turned over to count from the top as
  // xfPageToWindow does.
  pixels = xfTruncPixel((page.m[4] * value + page.m[5]) * u);
  return 1;
}

Status16 xfPageToWindow(HWND window, float x, float y, const PageTransform& page, int16_t& px, int16_t& py) {
  float u = 0;
  int16_t h = 0;
  Status16 s = xfWindowUnit(window, u, h);
  if (s != 1) return s;
  const auto& a = page.m;
  float wx = a[0] * x + a[1] * y + a[2];
  float wy = a[3] * x + a[4] * y + a[5];
  px = xfTruncPixel(u * wx);
  // Page y grows upwards and window y downwards. With a page transform that changes nothing, (50,
  // 25) in an 800 by 600 window gives px 300, p 150 and py 450. The truncation comes before the
  // subtraction: 150.7 becomes 150 and so 450, where truncating 449.3 would give 449.
  int16_t p = xfTruncPixel(u * wy);
  py = static_cast<int16_t>(h - p);
  return 1;
}

Status16 xfMapToWindow(HWND window, double x, double y, const MapTransform& toPage, const PageTransform& page,
                       int16_t& px, int16_t& py) {
  const auto& d = toPage.m;
  // The sum is formed in double and narrowed afterwards, so large map coordinates keep their
  // digits until the shift has been applied.
  auto a = static_cast<float>(d[0] * x + d[1] * y + d[2]);
  auto b = static_cast<float>(d[3] * x + d[4] * y + d[5]);
  return xfPageToWindow(window, a, b, page, px, py);
}

Status16 xfWindowToPage(HWND window, int16_t px, int16_t py, const PageTransform& page,
                        const PageTransform& inverse, float& x, float& y) {
  float u = 0;
  int16_t h = 0;
  Status16 s = xfWindowUnit(window, u, h);
  if (s != 1) return s;
  // This undoes the turn of the y axis: py 450 in a height of 600 gives 150 again.
  auto q = static_cast<int16_t>(h - py);
  // Without a short side every pixel lies on window unit 0: no division.
  float ux = u > 0 ? static_cast<float>(px) / u : 0.0f;
  float uy = u > 0 ? static_cast<float>(q) / u : 0.0f;
  // The page shift is removed here, ahead of the matrix, so only the four scale and rotation
  // entries of inverse are used; its entries 2 and 5 are not read.
  float dx = ux - page.m[2], dy = uy - page.m[5];
  const auto& b = inverse.m;
  x = b[0] * dx + b[1] * dy;
  y = b[3] * dx + b[4] * dy;
  return 1;
}

Status16 xfWindowToMap(HWND window, int16_t px, int16_t py, const PageTransform& page,
                       const PageTransform& inverse, const MapTransform& toMap, double& x, double& y) {
  float a = 0, b = 0;
  Status16 s = xfWindowToPage(window, px, py, page, inverse, a, b);
  if (s != 1) return s;
  const auto& d = toMap.m;
  x = d[0] * a + d[1] * b + d[2];
  y = d[3] * a + d[4] * b + d[5];
  return 1;
}

Status16 xfToWindow(HWND window, int32_t units, double x, double y, const MapTransform& toPage,
                    const PageTransform& page, int16_t& px, int16_t& py) {
  // Units of 1 mean map coordinates, which go through toPage first; any other value is taken as
  // page coordinates.
  if (units == 1) return xfMapToWindow(window, x, y, toPage, page, px, py);
  return xfPageToWindow(window, static_cast<float>(x), static_cast<float>(y), page, px, py);
}

Status16 xfFromWindow(HWND window, int32_t units, int16_t px, int16_t py, const PageTransform& page,
                      const PageTransform& inverse, const MapTransform& toMap, double& x, double& y) {
  if (units == 1) return xfWindowToMap(window, px, py, page, inverse, toMap, x, y);
  float a = 0, b = 0;
  Status16 s = xfWindowToPage(window, px, py, page, inverse, a, b);
  if (s != 1) return s;
  x = a;
  y = b;
  return 1;
}

Status16 xfLengthToPixels(HWND window, int32_t units, float length, const MapTransform& toPage,
                          const PageTransform& page, int16_t& pixels) {
  // The length is measured as the x distance between the images of (length, 0) and (0, 0), so
  // shifts in the transforms cancel out. With units of 6 pixels and an unchanged page, 10 gives 60
  // - 0 = 60. Each end is truncated by itself, and the result is negative when the transform
  // mirrors x.
  int16_t x1 = 0, y1 = 0, x0 = 0, y0 = 0;
  Status16 s = xfToWindow(window, units, length, 0.0, toPage, page, x1, y1);
  if (s != 1) return s;
  s = xfToWindow(window, units, 0.0, 0.0, toPage, page, x0, y0);
  if (s != 1) return s;
  pixels = static_cast<int16_t>(x1 - x0);
  return 1;
}
