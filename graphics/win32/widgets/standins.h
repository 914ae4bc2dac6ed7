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
// Status line and toolbar: none; layout succeeds.
Status16 statusLineLayout(int32_t dialog);
Status16 statusLineDestroy(int32_t dialog);
Status16 toolbarLayout(int32_t dialog);
Status16 toolbarDestroy(int32_t dialog);
// Form fitting's placing of slider parts: the text or bar moved into its grid cell (no widening
// to the text), and a layout table that records nothing; 1, or 0 for a zero character size.
Status16 fitTextControl(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, const char* text);
Status16 fitSliderBar(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length);
Status16 ctlTableAdd(HWND window, int32_t kind, int16_t first, int16_t last);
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
