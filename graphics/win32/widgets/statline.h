// Status lines of dialogs: one sunken text panel of class "StatusLine" along the bottom of a
// dialog's client area, one text line high, kept in registry list 5 until the dialog goes.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

inline constexpr int16_t kStatusLineList = 5, kStatusLineMarker = 93;
inline constexpr const char* kStatusLineClass = "StatusLine";

struct StatusLine {
  int32_t dialog;
  int16_t control;
  HWND dialogWindow;
  HWND window;
  HFONT font;  // owned; null: the window's default font
  int16_t charWidth, charHeight;
  int16_t marker;  // 93
};

// Creates the dialog's status line under the control id showing the text: 1; 0 when the dialog
// has one already, is unknown or the window cannot be made; 999 without memory. A null face or
// a size of 0 or less keeps the window's default font.
Status16 statusLineCreate(int32_t dialog, int16_t control, const char* face, int16_t points, const char* text);
// Null face or size 0: only measures the current font; otherwise takes a new font of that face
// and size and lays the line out again. 0 without a status line.
Status16 statusLineSetFont(int32_t dialog, const char* face, int16_t points);
// Places the line along the bottom of the dialog's client area, character height + 3 pixels
// high; 1 also when the dialog has none (nothing to place).
Status16 statusLineLayout(int32_t dialog);
// Shows the text at once; 0 for a null text or without a status line.
Status16 statusLineSetText(int32_t dialog, const char* text);
// Height of the window in pixels (0 when there is none); 1, or 0 without a status line.
Status16 statusLineHeight(int32_t dialog, int16_t& height);
// The control id (-1 when there is none); 1, or 0 without a status line.
Status16 statusLineControlId(int32_t dialog, int16_t& id);
// Deletes the font and frees the record; the window goes with its parent. 0 without one.
Status16 statusLineDestroy(int32_t dialog);
Status16 statusBarRegisterClass();
// The record of the dialog's status line (1), 0 when none, 93 for a record with another marker.
Status16 statusLineFind(int32_t dialog, StatusLine*& record);
