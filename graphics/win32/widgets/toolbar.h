// Toolbars of dialogs: one plain panel of class "Toolbar" of a given height across the top of
// a dialog's client area, with a frame line along its lower edge, kept in registry list 10.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

inline constexpr int16_t kToolbarList = 10, kToolbarMarker = 98;
inline constexpr const char* kToolbarClass = "Toolbar";

struct Toolbar {
  int32_t dialog;
  int16_t control;
  int16_t height;  // pixels
  HWND dialogWindow;
  HWND window;
  int16_t marker;  // 98
};

// Creates the dialog's toolbar under the control id: 1; 0 when the dialog has one already, is
// unknown or the window cannot be made; 999 without memory.
Status16 toolbarCreate(int32_t dialog, int16_t control, int16_t height);
// Places the toolbar across the top of the client area; 1 also when the dialog has none.
Status16 toolbarLayout(int32_t dialog);
// Flag not 0: 1 when the dialog has a toolbar, else 0; flag 0: 0.
Status16 toolbarExists(int32_t dialog, int32_t flag);
// The control id (-1 when there is none); 1, or 0 without a toolbar.
Status16 toolbarControlId(int32_t dialog, int16_t& id);
Status16 toolbarWindow(int32_t dialog, HWND& window);
// Frees the record; the window goes with its parent. 0 without one.
Status16 toolbarDestroy(int32_t dialog);
Status16 toolbarRegisterClass();
// The record of the dialog's toolbar (1), 0 when none, 98 for a record with another marker.
Status16 toolbarFind(int32_t dialog, Toolbar*& record);
