// Stand-ins for the parts of the display that the dialogs call but that are not built yet: the
// MDI frame and graphics frames, sliders, picture buttons, icon cells, status lines, toolbars
// and scrolled bitmap canvases. Each answers as its module does when it holds nothing for the
// dialog.
// Replace an entry here by the real module's routine when that module lands.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// MDI frame: no client window (dialogs are top-level windows).
HWND mdiClientWindow();
// Graphics frames: none is active, none exists (status 0).
HWND grActiveFrame();
Status16 grFrameHandle(int16_t graphicsId, HWND& window);
// Graphics windows: none is current (-1).
int16_t grCurrentWindow();
// Sliders and picture buttons: no records; scrolling and drawing do nothing.
Status16 sliderScroll(HWND bar, int16_t code, int16_t position);
Status16 sliderFreeDialog(int32_t dialog);
Status16 picBtnDraw(HWND button, HDC dc, int32_t enabled, int32_t focused, int32_t toggle);
Status16 picBtnDrawFocus(HWND button, HDC dc);
Status16 picBtnFreeDialog(int32_t dialog);
// Icon cells: none exists.
Status16 iconCellExists(int32_t dialog, int16_t number, int32_t& flag);
Status16 iconCellPaintAll(HWND dialogWindow);
Status16 iconCellFollowControl(int32_t dialog, int16_t number);
Status16 iconCellFreeDialog(int32_t dialog);
// Status line and toolbar: none; layout succeeds.
Status16 statusLineLayout(int32_t dialog);
Status16 statusLineDestroy(int32_t dialog);
Status16 toolbarLayout(int32_t dialog);
Status16 toolbarDestroy(int32_t dialog);
// Scrolled bitmap canvases: a plain child window of "BITMAPSCROLLCLASS" stands for one.
HWND bmscrlCreate(HWND parent, int16_t number, const RECT& rect, int32_t scrolling);
Status16 bmscrlDestroyAll(HWND parent);
