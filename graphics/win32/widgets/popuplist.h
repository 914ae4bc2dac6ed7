// The pop-up choice list (a small modeless dialog with a list, OK and Cancel, whose pick comes
// back as an event of its owner dialog) and the button list (a row or column of push buttons
// laid out in a dialog). Both are filled one text at a time and consume their texts when shown.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Registry lists and record markers of the pending texts.
inline constexpr int16_t kPopupTextList = 8, kLabelTextList = 16;
inline constexpr int16_t kPopupTextMarker = 96, kLabelTextMarker = 104;
// Template and control ids of the pop-up list.
inline constexpr int16_t kPopupTemplate = 1100, kPopupList = 1101, kPopupOK = 1102, kPopupCancel = 1103;

struct PendingText {
  char* text;  // owned; null when the text added was null
  int16_t marker;
};

// Appends a copy of the text to the pending pop-up texts: 1, 999 without memory, or the
// registry's status.
Status16 popupListAdd(const char* text);
// Opens the pop-up list for the owner dialog with the pending texts, at the screen point
// (centred unless x or y is above 0): 1; 0 when another modeless dialog is registered (the
// pending texts are dropped then, so the next list shows only its own).
Status16 popupDlgOpen(int32_t owner, const char* title, POINT at);
// Ends the pop-up list after the caller's wait: the Cancel steps on the remembered window.
Status16 popupDlgRun();
// The open pop-up list's window; null when none is open.
HWND popupDlgWindow();
// Drops every pending pop-up text.
void popupListFree();

Status16 labelListAdd(const char* text);
// Drops every pending button-list text (a matrix window that could not be made).
void labelListFree();
// Longest and total length of the pending button-list texts.
Status16 labelListExtent(int16_t& longest, int16_t& total);
// Lays the pending texts out as push buttons 1, 2, ... of the dialog, one per row (flag 1) or
// in one row, under the title when it is not empty: 1; 0 for a record with another marker.
Status16 labelListLayout(int32_t dialog, int32_t layout, const char* title);
