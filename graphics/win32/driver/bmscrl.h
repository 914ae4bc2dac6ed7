// Scrolled bitmap canvases: a canvas placed as a control inside a dialog or form. The user sees
// a "BITMAPSCROLLCLASS" child (with a vertical scroll bar when scrolling) showing part of a
// bitmap; the drawing goes to a hidden "SCROLLCANVASCLASS" canvas with its own graphics id whose
// backing bitmap is the bitmap shown. Records live in list 15 of the registry (marker 103).
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

inline constexpr int16_t kScrollCanvasList = 15;
inline constexpr int16_t kScrollCanvasMarker = 103;
// A line scrolls 5 pixels, a page 50; a scrolling control's hidden canvas is 1000 pixels tall.
inline constexpr int16_t kScrollLine = 5, kScrollPage = 50, kScrollCanvasHeight = 1000;
// The hidden canvas's child id is the control number plus this.
inline constexpr int32_t kScrollCanvasChildBase = 20000;
// bmscrlFitParent leaves this much of the visible width for the scroll bar.
inline constexpr int32_t kScrollBarAllowance = 17;
// The dialog action a click in a scrolling control posts.
inline constexpr int16_t kScrollClickAction = 1000;

struct ScrollCanvasRecord {
  int16_t number;
  HWND parent;
  HWND visible;
  HWND canvas;
  HBITMAP bitmap;
  int16_t xOffset;
  int16_t yOffset;
  RECT rect;
  int32_t scrolling;
  int16_t id;
  int16_t maximum;
  int16_t width;
  int16_t height;
  int16_t marker;
};

// The visible window, or null when either window cannot be made (what was made is destroyed).
HWND bmscrlCreate(HWND parent, int16_t number, const RECT& rect, int32_t scrolling);
// Shows another bitmap: offsets reset, range recomputed, repainted; a control without scroll
// bar first takes the bitmap's size (a third of it with dynamic pan).
Status16 bmscrlSetBitmap(int16_t id, HBITMAP bitmap);
// Invalidates the visible window of the canvas with that id (after each drawing operation).
Status16 bmscrlInvalidate(int16_t id);
inline Status16 bmscrlRefresh(int16_t id) { return bmscrlInvalidate(id); }
Status16 bmscrlDestroy(HWND parent, int16_t number);
// 1 when bmscrlDestroy gave 1, else 0.
Status16 bmscrlDestroyIfPresent(HWND parent, int16_t number);
Status16 bmscrlDestroyAll(HWND parent);
Status16 bmscrlGetId(HWND parent, int16_t number, int16_t& id);
// {0, 0, largest right, largest bottom} over the parent's controls; 1.
Status16 bmscrlExtent(HWND parent, RECT& rect);
// 1 when the control exists, else the find status.
Status16 bmscrlExists(HWND parent, int16_t number);
// The map-display number of the control's graphics id as decimal text, at most length
// characters and always terminated.
Status16 bmscrlGetIdText(HWND parent, int16_t number, char* buffer, int16_t length);
// Gives the hidden canvas the visible window's size less the scroll bar allowance.
Status16 bmscrlFitParent(HWND visible);
// Lookups: 1 and the record, 0 not found, 103 a wrong marker.
Status16 bmscrlFind(HWND parent, int16_t number, ScrollCanvasRecord*& out);
Status16 bmscrlFindByWindow(HWND visible, ScrollCanvasRecord*& out);
Status16 bmscrlFindById(int16_t id, ScrollCanvasRecord*& out);
// The procedure of both window classes.
LRESULT bmscrlWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
