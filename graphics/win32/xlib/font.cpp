// Fonts of dialogs and status lines, the character cell they are laid out by, and the dialog
// units of that cell: 4 units are one average character width, 8 units one character height.
#include <cstring>

#include "graphics/win32/xlib/report.h"

namespace {
// The letters whose mean width is a proportional font's character width.
constexpr const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
}  // namespace

HFONT fontCreate(HWND window, const char* face, int16_t points, BYTE charSet) {
  HDC dc = GetDC(window);
  LOGFONT lf;
  lf.lfHeight = static_cast<int16_t>(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72));
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = charSet;
  // A face longer than the description holds is cut; the face check below then refuses it.
  std::strncpy(lf.lfFaceName, face ? face : "", sizeof lf.lfFaceName - 1);
  HFONT font = CreateFontIndirect(&lf);
  if (!font) {
    ReleaseDC(window, dc);
    return HFONT{};
  }
  HGDIOBJ previous = SelectObject(dc, font);
  if (!previous) {
    DeleteObject(font);
    ReleaseDC(window, dc);
    return HFONT{};
  }
  char got[33] = {};
  GetTextFace(dc, 32, got);
  SelectObject(dc, previous);
  // The system replaces a face it lacks by another: that font is not the one asked for.
  if (!face || std::strcmp(got, face) != 0) {
    DeleteObject(font);
    font = HFONT{};
  }
  ReleaseDC(window, dc);
  return font;
}

BOOL fontDelete(HFONT& font) { return DeleteObject(font); }

Status16 xlSetFont(HWND window, HFONT font) {
  SendMessage(window, WM_SETFONT, static_cast<WPARAM>(font.id), FALSE);
  return 1;
}

Status16 fontCharSize(HWND window, HFONT font, int16_t& width, int16_t& height) {
  HDC dc = GetDC(window);
  HGDIOBJ previous{};
  if (font) previous = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  height = static_cast<int16_t>(tm.tmHeight);
  if (!(tm.tmPitchAndFamily & TMPF_FIXED_PITCH)) {
    width = static_cast<int16_t>(tm.tmAveCharWidth);
  } else {
    SIZE size;
    GetTextExtentPoint32(dc, kLetters, 52, &size);
    width = static_cast<int16_t>((size.cx / 26 + 1) / 2);
  }
  if (previous) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return 1;
}

void unitsToPixels(int16_t charWidth, int16_t charHeight, const RECT& in, RECT& out) {
  out = RECT{MulDiv(in.left, charWidth, 4), MulDiv(in.top, charHeight, 8), MulDiv(in.right, charWidth, 4),
             MulDiv(in.bottom, charHeight, 8)};
}

void pixelsToUnits(int16_t charWidth, int16_t charHeight, const RECT& in, RECT& out) {
  out = RECT{MulDiv(in.left, 4, charWidth), MulDiv(in.top, 8, charHeight), MulDiv(in.right, 4, charWidth),
             MulDiv(in.bottom, 8, charHeight)};
}
