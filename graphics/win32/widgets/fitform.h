// Form fitting: controls of a form laid out on a character grid (rows and columns counted from
// 1) become pixel rectangles in the dialog's client area, recorded in the layout table; when
// the form is shown, the table's controls are lined up, compacted, pushed apart and measured.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Layout kinds of the layout table.
enum : int32_t {
  kFitEdit = 0, kFitText = 1, kFitPush = 2, kFitSliderBar = 3, kFitSliderMin = 4, kFitSliderMax = 5,
  kFitRadio = 6, kFitOwnerDraw = 7, kFitList = 8, kFitIconList = 9, kFitCheck = 10, kFitBitmapList = 12,
  kFitBitmapListPlain = 13
};
inline constexpr int16_t kLayoutList = 19, kLayoutMarker = 107;
// A layout reaching this grid row (or beyond this column) cannot be compacted.
inline constexpr int32_t kFitGridLimit = 200;

// The grid metrics of a character cell of cw x ch pixels: cell height C, gap G above each row,
// half width H, edit height (C) and radio height B.
struct FitMetrics {
  int16_t cell, gap, half, edit, radio;
};
// 1, or 0 after the assertion line for a zero character size.
Status16 fitMetrics(int16_t charWidth, int16_t charHeight, FitMetrics& metrics);
// The pixel rectangle of the grid cell (row, column, rows high, length characters wide); 1 or 0.
Status16 fitCellRect(int16_t charWidth, int16_t charHeight, int32_t row, int32_t column, int32_t rows, int32_t length,
                     RECT& rect);
// The cell that covers a rectangle, and the rectangle of the cell a window covers; 1 or 0.
Status16 fitRectCell(int16_t charWidth, int16_t charHeight, const RECT& rect, int32_t& row, int32_t& column,
                     int32_t& length, int32_t& rows);
Status16 fitWindowCell(HWND window, int16_t charWidth, int16_t charHeight, int32_t& row, int32_t& column,
                       int32_t& length, int32_t& rows);

// Placing a control in its cell: each moves the window and returns 1, or 0 after the
// assertion line (zero character size) or the error box (a failed text measurement or move).
Status16 fitTextControl(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, const char* text);
Status16 fitEditControl(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length);
Status16 fitPushButton(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, const char* text);
Status16 fitRadioButton(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, const char* text);
Status16 fitCheckBox(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column);
Status16 fitSliderBar(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length);
Status16 fitListBox(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, int32_t lines);
Status16 fitOwnerDraw(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, int32_t rows);
Status16 fitBitmapList(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, int32_t lines);
Status16 fitBitmapListPlain(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length);

// Appends a placed control to the layout table (a head when first equals last; the entries
// whose last number is a head's number are its group); 1, 999 without memory.
Status16 ctlTableAdd(HWND window, int32_t kind, int16_t first, int16_t last);
// Fits the table's controls (compact 1: empty grid rows removed too) and empties the table; the
// bounding box of the controls in screen pixels. 1, or the failing step's status.
Status16 formFit(int16_t charWidth, int16_t charHeight, int16_t compact, RECT& extent);
// Group arrangement and overlap resolution only, then the table emptied.
Status16 formFitNoCompact(int16_t charWidth, int16_t charHeight);
// The button-list grid cell of a dialog, in the dialog's units; 1, or the font look-up's status.
Status16 gridRect(int32_t dialog, int32_t column, int32_t row, int32_t length, int32_t rows, RECT& rect);
