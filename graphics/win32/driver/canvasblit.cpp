// Fills and window copies of the canvases (see canvasblit.h).
#include "graphics/win32/driver/canvasblit.h"

namespace {
// GetLastError is read while the arguments are built, so report must directly follow the failing
// call, before another API call can overwrite the code.
void report(const char* api, int line) { xlApiError(__FILE__, static_cast<int16_t>(line), api, GetLastError()); }

// A memory DC holding the bitmap, given back as it was by the destructor.
class BitmapDC {
 public:
  BitmapDC(HDC dc, HBITMAP bitmap) : dc_(CreateCompatibleDC(dc)) {
    if (!dc_) {
      report("CreateCompatibleDC", __LINE__);
      return;
    }
    previous_ = SelectObject(dc_, bitmap);
    // A bitmap already selected into another DC is refused here; previous_ then stays null and
    // ok() turns false.
    if (!previous_) report("SelectObject", __LINE__);
  }
  ~BitmapDC() {
    if (!dc_) return;
    // The bitmap must leave the DC first: GDI does not delete a bitmap that is still selected, and
    // its owner may want to do so next.
    if (previous_) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  BitmapDC(const BitmapDC&) = delete;
  BitmapDC& operator=(const BitmapDC&) = delete;
  HDC dc() const { return dc_; }
  bool ok() const { return dc_ && previous_; }

 private:
  HDC dc_;
  HGDIOBJ previous_{};
};

int32_t width(const RECT& r) { return r.right - r.left; }
int32_t height(const RECT& r) { return r.bottom - r.top; }
}  // namespace

Status16 canvasFillRect(HDC dc, const RECT& rect, int32_t black) {
  // A reversed rectangle counts as empty too: left 10 and right 4 give width -6 and status 1, so 0
  // means that PatBlt failed.
  if (width(rect) <= 0 || height(rect) <= 0) return 1;
  if (!PatBlt(dc, rect.left, rect.top, width(rect), height(rect), black ? BLACKNESS : WHITENESS)) {
    report("PatBlt", __LINE__);
    return 0;
  }
  return 1;
}

Status16 canvasFillBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, int32_t black) {
  BitmapDC m(dc, bitmap);
  if (!m.ok()) return 0;
  return canvasFillRect(m.dc(), rect, black);
}

Status16 canvasCopyWindowArea(HDC dc, POINT from, HBITMAP bitmap, const RECT& rect) {
  BitmapDC m(dc, bitmap);
  if (!m.ok()) return 0;
  if (!BitBlt(m.dc(), rect.left, rect.top, width(rect), height(rect), dc, from.x, from.y, SRCCOPY)) {
    report("BitBlt", __LINE__);
    return 0;
  }
  return 1;
}
