// Where a form or menu window goes: its rectangle in its dialog's units from the placement and
// size records of the menu layer, kept inside the screen.
#pragma once
#include "graphics/win32/driver/placement.h"
#include "graphics/win32/xlib/xlib.h"

// The window rectangle of the dialog in its own units; a size record without both width and
// height is filled with 0 and the dialog's present size. Always 1.
Status16 frmPlacement(int32_t dialog, const WindowAnchor& anchor, WindowSize& size, RECT& rect);
// Moves the rectangle (screen pixels) inside the screen and the window to it; the move's status.
Status16 frmKeepOnScreen(HWND window, RECT& rect);
// The stagger counter back to 50 (tests).
void frmPlacementReset();
