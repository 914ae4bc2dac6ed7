// Drawing status lines: a one-line "DrawingStatusLine" child along the bottom edge of a
// graphics frame, in which the frame shows the cursor's position and the size of the shape
// being drawn. One record per owner window in list 14 of the registry. Every routine answers
// a Status16: 1 success, 0 failure, 999 out of memory, 102 a record whose marker is wrong.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

inline constexpr int16_t kDrawStatusList = 14;
inline constexpr int16_t kDrawStatusMarker = 102;
// The longest text a status line draws.
inline constexpr int kDrawStatusTextMax = 511;

struct DrawStatusRecord {
  int16_t childId;
  HWND owner;
  HWND window;
  HFONT font;
  int16_t charWidth;
  int16_t charHeight;
  int16_t marker;
};

// Registers the class, adds the record, makes the window with the font and lays it out; 0 when
// the owner has one already (that one stays as it is).
Status16 drawStatusCreate(HWND owner, int16_t childId, const char* face, int16_t points, const char* text);
// A null face or a size of 0 only measures the current font again.
Status16 drawStatusSetFont(HWND owner, const char* face, int16_t points);
Status16 drawStatusLayout(HWND owner);
inline Status16 drawStatusPlace(HWND owner) { return drawStatusLayout(owner); }
Status16 drawStatusSetText(HWND owner, const char* text);
// Character height + 3; height 0 (and the failing status) when the owner has no line.
Status16 drawStatusHeight(HWND owner, int16_t& height);
Status16 drawStatusRemove(HWND owner);
Status16 drawStatusDestroy(HWND owner);
Status16 drawStatusFind(HWND owner, DrawStatusRecord*& out);
Status16 drawStatusFindByWindow(HWND window, DrawStatusRecord*& out);
Status16 drawStatusRegisterClass();
LRESULT drawStatusWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
Status16 drawStatusAdd(HWND owner, int16_t childId);
Status16 drawStatusUnlink(HWND owner);
// 1 when the owner has no status line, else 0.
Status16 drawStatusMissing(HWND owner);
HFONT drawStatusFont(HWND window);
