// Device contexts of the drawing modules: the window's DC and a memory DC on the backing
// bitmap, each with the driver palette selected, given back by their destructors; and the
// dynamic-pan offset of the bitmap (the client size when dynamic pan is on, else 0).
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/win32/xlib/xlib.h"

class WindowDC {
 public:
  explicit WindowDC(HWND window);
  ~WindowDC();
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_{};
  HPALETTE palette_{};
};

class MemoryDC {
 public:
  MemoryDC(HDC dc, HBITMAP bitmap);
  ~MemoryDC();
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_{};
  HPALETTE palette_{};
  HGDIOBJ previous_{};
};

// The offset of window points in the backing bitmap.
POINT panOffset(HWND window);
// A copy of the points moved by the offset.
std::vector<POINT> pointsMoved(const POINT* points, int32_t count, POINT by);
// Selects pen and brush (null leaves the DC's) and the raster mode (0 leaves it), and gives all
// three back on destruction.
class DCObjects {
 public:
  DCObjects(HDC dc, HPEN pen, HBRUSH brush, int rop);
  ~DCObjects();
  DCObjects(const DCObjects&) = delete;
  DCObjects& operator=(const DCObjects&) = delete;

 private:
  HDC dc_;
  HPEN pen_{};
  HBRUSH brush_{};
  int rop_ = 0;
};
// The raster mode of feedback overlays for this DC (sysSetFeedbackRop), without changing it.
int feedbackRop(HDC dc);
