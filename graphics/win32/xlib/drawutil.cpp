// Device-context wrappers: they answer 1 whatever happened and hand the call's result out, so
// a caller goes on drawing with a null handle or mode 0 after the box; only the select and
// restore wrappers answer 0, without a call, for a null object.
#include "graphics/win32/xlib/report.h"

namespace {
// Makes device-context calls and sends a failure to xlApiError, after which control goes back to
// the caller. The helpers test each call's own failure value and return the old object, mode or
// colour; the wrappers pass them __LINE__, so a report points at the wrapper. A caller keeps the
// previous value it is handed and gives it back through the matching restore wrapper.
constexpr const char* kSource = "graphics/win32/xlib/drawutil.cpp";

// The line is a parameter because XL_REPORT here would report the same line for every wrapper.
// Null is SelectObject's failure answer for pens, brushes and bitmaps.
HGDIOBJ selectReported(HDC dc, HGDIOBJ object, int line) {
  HGDIOBJ old = SelectObject(dc, object);
  if (!old) xlApiError(kSource, static_cast<int16_t>(line), "SelectObject", GetLastError());
  return old;
}

HGDIOBJ stockReported(int which, int line) {
  HGDIOBJ o = GetStockObject(which);
  if (!o) xlApiError(kSource, static_cast<int16_t>(line), "GetStockObject", GetLastError());
  return o;
}

// SetROP2 answers the old mode, 1 to 16, or 0 on failure, so the narrowing loses nothing.
int16_t setRop(HDC dc, int mode, int line) {
  int old = SetROP2(dc, mode);
  if (!old) xlApiError(kSource, static_cast<int16_t>(line), "SetROP2", GetLastError());
  return static_cast<int16_t>(old);
}

COLORREF setColour(COLORREF (*set)(HDC, COLORREF), const char* name, HDC dc, COLORREF c, int line) {
  COLORREF old = set(dc, c);
  // Zero cannot mark failure here: it is black, a valid old colour.
  if (old == CLR_INVALID) xlApiError(kSource, static_cast<int16_t>(line), name, GetLastError());
  return old;
}
}  // namespace

Status16 xlGetDC(HWND hwnd, HDC& dc) {
  dc = GetDC(hwnd);
  if (!dc) XL_REPORT("GetDC");
  return 1;
}

Status16 xlReleaseDC(HWND hwnd, HDC dc) {
  if ((ReleaseDC(hwnd, dc) & 0xFFFF) == 0) XL_REPORT("ReleaseDC");
  return 1;
}

Status16 xlSetNotMode(HDC dc, int16_t& previous) {
  previous = setRop(dc, R2_NOT, __LINE__);
  return 1;
}

// Drawing the same shape twice in this mode brings back what was beneath: 0x5A ^ 0x0F is 0x55, and
// 0x55 ^ 0x0F is 0x5A.
Status16 xlSetXorMode(HDC dc, int16_t& previous) {
  previous = setRop(dc, R2_XORPEN, __LINE__);
  return 1;
}

Status16 xlSetRop2(HDC dc, int mode) {
  setRop(dc, mode, __LINE__);
  return 1;
}

Status16 xlSelectNullBrush(HDC dc, HBRUSH& previous) {
  HGDIOBJ stock = stockReported(NULL_BRUSH, __LINE__);
  previous = HBRUSH(selectReported(dc, stock, __LINE__));
  return 1;
}

Status16 xlSelectNullPen(HDC dc, HPEN& previous) {
  HGDIOBJ stock = stockReported(NULL_PEN, __LINE__);
  previous = HPEN(selectReported(dc, stock, __LINE__));
  return 1;
}

Status16 xlSelectBrush(HDC dc, HBRUSH brush, HBRUSH& previous) {
  // On this path previous is left unset, so a caller must check the answer before using it.
  if (!brush) return 0;
  previous = HBRUSH(selectReported(dc, brush, __LINE__));
  return 1;
}

Status16 xlRestoreBrush(HDC dc, HBRUSH brush) {
  if (!brush) return 0;
  selectReported(dc, brush, __LINE__);
  return 1;
}

Status16 xlSelectPen(HDC dc, HPEN pen, HPEN& previous) {
  if (!pen) return 0;
  previous = HPEN(selectReported(dc, pen, __LINE__));
  return 1;
}

Status16 xlRestorePen(HDC dc, HPEN pen) {
  if (!pen) return 0;
  selectReported(dc, pen, __LINE__);
  return 1;
}

Status16 xlSelectBitmap(HDC memoryDc, HBITMAP bitmap) {
  if (!bitmap) return 0;
  selectReported(memoryDc, bitmap, __LINE__);
  return 1;
}

// A new memory context holds a 1 x 1 monochrome bitmap, so xlSelectBitmap must come before useful
// drawing.
Status16 xlCreateMemoryDC(HDC dc, HDC& memoryDc) {
  memoryDc = CreateCompatibleDC(dc);
  if (!memoryDc) XL_REPORT("CreateCompatibleDC");
  return 1;
}

// Unlike xlReleaseDC, this is for contexts made by xlCreateMemoryDC, and its answer follows the
// call's result.
Status16 xlDeleteDC(HDC dc) {
  if (DeleteDC(dc)) return 1;
  XL_REPORT("DeleteDC");
  return 0;
}

Status16 xlSetTextColor(HDC dc, COLORREF colour, COLORREF& previous) {
  previous = setColour(SetTextColor, "SetTextColor", dc, colour, __LINE__);
  return 1;
}

Status16 xlRestoreTextColor(HDC dc, COLORREF colour) {
  setColour(SetTextColor, "SetTextColor", dc, colour, __LINE__);
  return 1;
}

Status16 xlSetBkColor(HDC dc, COLORREF colour, COLORREF& previous) {
  previous = setColour(SetBkColor, "SetBkColor", dc, colour, __LINE__);
  return 1;
}

Status16 xlRestoreBkColor(HDC dc, COLORREF colour) {
  setColour(SetBkColor, "SetBkColor", dc, colour, __LINE__);
  return 1;
}
