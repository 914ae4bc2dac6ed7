// Stand-ins for the parts of the display that the dialogs call but that are not built yet: the
// MDI frame and graphics frames, form fitting, sliders, picture buttons, icon cells, status
// lines, toolbars, menus built from menu descriptions, scrolled bitmap canvases and the
// "System Error" box. Each answers as its module does when it holds nothing for the dialog.
// Replace an entry here by the real module's routine when that module lands.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// MDI frame: no client window (dialogs are top-level windows).
HWND mdiClientWindow();
// Graphics frames: none is active, none exists (status 0).
HWND grActiveFrame();
Status16 grFrameHandle(int16_t graphicsId, HWND& window);
// Form fitting: the layout table is empty, so the extent is {0, 0, 0, 0}; 1.
Status16 formFit(int16_t charWidth, int16_t charHeight, int16_t compact, RECT& extent);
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
// Menus from menu descriptions: no description exists, so nothing is built (0).
Status16 menuBarCreate(int16_t popup, HMENU& menu);
Status16 pdMenuCreate(int16_t popup, HMENU& menu, int16_t source);
Status16 menuDescMakeButtons(int32_t dialog);
Status16 menuDescMakeButtonsNew(int32_t dialog);
// Greys (flag other than 1) or enables the top-level entry at the position; 0 beyond the last.
Status16 pdMenuEnableHeader(HMENU menu, int16_t position, int32_t flag);
// Pop-up menus of controls: none.
Status16 menuTrackPopup(HWND button);
Status16 popupMenuFreeDialog(int32_t dialog);
// Scrolled bitmap canvases: a plain child window of "BITMAPSCROLLCLASS" stands for one.
HWND bmscrlCreate(HWND parent, int16_t number, const RECT& rect, int32_t scrolling);
Status16 bmscrlDestroyAll(HWND parent);
// The "System Error" box with "Error: TEXT\nIn file: SOURCE on line: LINE"; 0.
Status16 sysErrorAt(const char* text, const char* source, int32_t line);
