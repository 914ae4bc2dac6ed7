// Conversions between the three spaces a canvas draws in: map coordinates (doubles), page
// coordinates (floats) and the pixels of the canvas's client area. Between page and pixels lie
// window units: 100 of them span the shorter client side, from the bottom-left corner upwards.
// The short side is read at every call, so a resized window changes the scale at once.
#pragma once
#include <array>
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Six terms row by row: X = m[0]·x + m[1]·y + m[2], Y = m[3]·x + m[4]·y + m[5]. Of an inverse
// page transform only the linear terms m[0], m[1], m[3], m[4] are read.
struct PageTransform {
  std::array<float, 6> m{};
};
struct MapTransform {
  std::array<double, 6> m{};
};

// u = S / 100 and the client height; 1, or the status of xlGetClientRect.
Status16 xfWindowUnit(HWND window, float& unit, int16_t& height);
// The short side S in pixels.
Status16 xfWindowSize(HWND window, float& side);
// trunc((m[4]·value + m[5]) · u): a vertical page length or position, not flipped.
Status16 xfPageYToPixels(HWND window, float value, const PageTransform& page, int16_t& pixels);
// Page point to pixels: x = trunc(u·X), y = H − trunc(u·Y).
Status16 xfPageToWindow(HWND window, float x, float y, const PageTransform& page, int16_t& px, int16_t& py);
// Map point through the map-to-page transform (rounded to floats), then xfPageToWindow.
Status16 xfMapToWindow(HWND window, double x, double y, const MapTransform& toPage, const PageTransform& page,
                       int16_t& px, int16_t& py);
// Pixels to page: the row flipped, divided by u, less the forward translation, through the
// linear terms of the inverse. A zero short side takes every pixel to window unit 0.
Status16 xfWindowToPage(HWND window, int16_t px, int16_t py, const PageTransform& page,
                        const PageTransform& inverse, float& x, float& y);
// xfWindowToPage, then the page-to-map transform.
Status16 xfWindowToMap(HWND window, int16_t px, int16_t py, const PageTransform& page,
                       const PageTransform& inverse, const MapTransform& toMap, double& x, double& y);
// Units 1: map coordinates; any other: page coordinates rounded to floats.
Status16 xfToWindow(HWND window, int32_t units, double x, double y, const MapTransform& toPage,
                    const PageTransform& page, int16_t& px, int16_t& py);
Status16 xfFromWindow(HWND window, int32_t units, int16_t px, int16_t py, const PageTransform& page,
                      const PageTransform& inverse, const MapTransform& toMap, double& x, double& y);
// Pixel x of (length, 0) less that of (0, 0), both through xfToWindow.
Status16 xfLengthToPixels(HWND window, int32_t units, float length, const MapTransform& toPage,
                          const PageTransform& page, int16_t& pixels);

// A real pixel value truncated towards zero into 16 bits; values beyond the range stop at its
// ends instead of wrapping round to the other side of the window.
int16_t xfTruncPixel(double value);
