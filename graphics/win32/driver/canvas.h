// Canvases: the drawing surfaces of the graphics windows. A canvas is a child window that the
// driver subclasses plus its CanvasRecord (attributes, backing bitmap, transform, overlays,
// hooks), kept in list 11 of the object registry from creation until its window goes.
// Every operation answers a Status16: 1 success, 0 failure, 999 out of memory, 99 a record
// whose marker is wrong.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/win32/driver/clip.h"
#include "graphics/win32/driver/rubber.h"
#include "graphics/win32/driver/transform.h"
#include "graphics/win32/xlib/xlib.h"

inline constexpr int16_t kCanvasList = 11;
inline constexpr int16_t kCanvasMarker = 99;
inline constexpr int16_t kCanvasSegments = 511;
// Canvas kinds: a frame's client window, the hidden surface of a scrolled bitmap window, and a
// hidden canvas of CREATEPIXMAP.
inline constexpr int32_t kCanvasOrdinary = 0, kCanvasScrolled = 1, kCanvasHidden = 9;
// The external id of the current graphics window.
inline constexpr int32_t kCurrentGraphicsWindow = 9999;

// A window point is a Win32 point: the drawing routines take the stored shapes as they are.
using WindowPoint = POINT;
struct MapPoint {
  double x, y;
};

// The seven feedback overlays; a shape on show has zero points when nothing is drawn.
struct CrosshairOverlay {
  int32_t on;
  RubberLine vertical, horizontal;
};
struct RubberCircleOverlay {
  int32_t on;
  MapPoint anchor;
  WindowPoint anchorWindow;
  RECT shown;
};
struct FixedCircleOverlay {
  int32_t on;
  int16_t radius;
  RECT shown;
};
struct BoxOverlay {
  int32_t on;
  int32_t ratioForm;
  double ratio;  // height / width
  MapPoint anchor;
  WindowPoint anchorWindow;
  WindowPoint corners[4];
};
struct ParallelOverlay {
  int32_t on;
  MapPoint first, second;
  WindowPoint firstWindow, secondWindow;
  WindowPoint outline[5];
  int32_t firstSet;
};
struct RubberLineOverlay {
  int32_t on;
  MapPoint anchor;
  WindowPoint anchorWindow;
  WindowPoint line[2];
};
struct RubberPolygonOverlay {
  int32_t on;
  int32_t firstSet;
  MapPoint first, last;
  WindowPoint firstWindow, lastWindow;
  WindowPoint edges[3];
};
struct CanvasOverlays {
  CrosshairOverlay crosshair;
  RubberCircleOverlay rubberCircle;
  FixedCircleOverlay fixedCircle;
  BoxOverlay box;
  ParallelOverlay parallel;
  RubberLineOverlay rubberLine;
  RubberPolygonOverlay rubberPolygon;
};

struct CanvasAttributes {
  HPEN pen;
  HBRUSH fillBrush;
  HBRUSH tileBrush;
  COLORREF lineColour;
  COLORREF fillColour;
  COLORREF tileZeroColour;  // text colour while tiling
  COLORREF tileOneColour;   // background colour while tiling
  int32_t lineCap;          // 0 round, 256 square, 512 flat
  int32_t lineJoin;         // 0 round, 4096 bevel, 8192 mitre
  int16_t lineWidth;
};

struct CanvasTransform {
  int32_t units;  // 0 page units, 1 map units
  float windowUnit;
  int32_t clientHeight;
  PageTransform pageMatrix;
  PageTransform pageInverse;
  MapTransform mapMatrix;
  MapTransform mapInverse;
};

using CanvasMotionHook = void (*)(HWND window, float x, float y, int32_t shape);
using CanvasPositionHook = void (*)(float x, float y);
using CanvasCursorHook = int32_t (*)(HWND window);  // 1 when it set the cursor itself
using CanvasResizeHook = void (*)(int32_t& externalId);

struct CanvasSymbolBox {
  int16_t x1, y1, x2, y2;
  int32_t shown;
};

struct CanvasRecord {
  HWND window;
  int16_t id;
  int32_t canvasKind;
  int32_t backingStore;
  HBITMAP bitmap;
  CanvasAttributes attributes;
  CanvasTransform transform;
  CanvasOverlays overlays;
  WNDPROC previousProc;
  CanvasMotionHook motionHook;
  CanvasPositionHook positionHook;
  CanvasCursorHook cursorHook;
  CanvasResizeHook resizeHook;
  int16_t segmentCount;
  int16_t segments[kCanvasSegments];
  CanvasSymbolBox symbolBox;
  int16_t marker;
};

// ---- records and windows (canvas.cpp) ----
// Makes the record of the window, subclasses it and gives it a backing bitmap.
Status16 canvasCreate(HWND window, int16_t id, int32_t canvasKind, int32_t units);
// canvasCreate for the frames and scrolled windows: 1 when it gave 1, else 0.
Status16 canvasAttach(HWND window, int16_t id, int32_t canvasKind, int32_t units);
// Gives the window its own procedure back and frees the record, pen, brushes and bitmap.
Status16 canvasDestroy(HWND window);
Status16 canvasDetach(HWND window);
// Lookups: 1 and the record (list 11's current node left on it), 0 when not found (the out
// argument untouched), 99 for a wrong marker.
Status16 canvasFind(int16_t id, CanvasRecord*& out);
Status16 canvasFindByWindow(HWND window, CanvasRecord*& out);
// The canvas whose frame title is the text; the newest canvas first.
Status16 canvasFindByTitle(const char* text, int16_t& id);
// Every canvas record of list 11, head first: a copy, so that callers may search the list.
std::vector<CanvasRecord*> canvasAll();
// Makes the canvas the current drawing surface and tells the base library its size.
Status16 canvasSelect(int16_t id);
// The current drawing window (null when none, or when its canvas went).
Status16 canvasCurrentWindow(HWND& window);
// A bitmap of the client size (three times it with dynamic pan) in the canvas colour.
Status16 canvasMakeBitmap(HWND window, HBITMAP& bitmap);
// The canvas's subclass procedure.
LRESULT canvasWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
Status16 canvasResize(HWND window);
Status16 canvasPaint(HWND window);
Status16 canvasActivate(HWND window);
Status16 canvasDeactivate();

// ---- hooks and queries ----
Status16 canvasSetMotionHook(HWND window, CanvasMotionHook hook);
Status16 canvasSetPositionHook(HWND window, CanvasPositionHook hook);
Status16 canvasSetCursorHook(HWND window, CanvasCursorHook hook);
Status16 canvasSetResizeHook(int16_t id, CanvasResizeHook hook);
CanvasResizeHook canvasGetResizeHook(int16_t id);
// The window is left untouched for an unknown id; the other queries set their value to 0.
Status16 canvasGetWindow(int16_t id, HWND& window);
Status16 canvasGetLineColour(int16_t id, COLORREF& colour);
Status16 canvasGetFillColour(int16_t id, COLORREF& colour);
Status16 canvasGetLineWidth(int16_t id, int16_t& width);
Status16 canvasGetLineCap(int16_t id, int32_t& cap);
Status16 canvasGetLineJoin(int16_t id, int32_t& join);
Status16 canvasGetBitmap(HWND window, HBITMAP& bitmap);
Status16 canvasGetCurrentBitmap(HBITMAP& bitmap);
// Enables (nonzero) or disables every canvas window.
Status16 canvasEnableAll(int32_t flag);

// ---- graphics window ids (canvas.cpp) ----
// The current graphics window, -1 when none.
void grSetCurrentWindow(int16_t id);
int16_t grCurrentWindow();
// Outgoing: the current graphics window becomes 9999. Incoming: 9999 is the current one.
int32_t grExternalId(int16_t id);
int16_t grInternalId(int32_t id);

// ---- view and coordinates (canvasview.cpp) ----
// The canvas's client area widened for its pen, as the clipping box of its drawing (clip.h).
ClipBox canvasClipBox(const CanvasRecord& r);
Status16 canvasSetPageTransform(const float forward[6], const float inverse[6]);
Status16 canvasSetMapTransform(const double forward[6], const double inverse[6]);
Status16 canvasGetWindowUnit(float& unit);
Status16 canvasGetCurrentId(int16_t& id);
Status16 canvasSetUnits(int32_t units, int32_t canvasKind);
Status16 canvasHeightInPixels(int16_t id, float height, int16_t& pixels);
Status16 canvasSetWindowHeight(int16_t id, int16_t pixels);
Status16 canvasClear();
Status16 canvasClearRect(int16_t left, int16_t top, int16_t right, int16_t bottom);
Status16 canvasToWorld(HWND window, int16_t x, int16_t y, double& wx, double& wy);
// The same conversion as the scrolled bitmap windows call it.
inline Status16 canvasFromWindow(HWND window, int16_t x, int16_t y, double& wx, double& wy) {
  return canvasToWorld(window, x, y, wx, wy);
}
Status16 canvasWorldToWindow(int16_t id, double x, double y, int16_t& px, int16_t& py);
Status16 canvasFirstPolygonPoint(float& x, float& y);
Status16 canvasLengthInPixels(float length, int16_t& pixels);
// Panning by dragging: the window shows the bitmap moved by the drag; at the release the
// backing bitmap itself is shifted (leave 0), or the pan mode ends (leave 1).
Status16 canvasPanMove(HWND window, int16_t x, int16_t y);
Status16 canvasPanEnd(HWND window, int32_t leave);
// One saved screen area, in page units.
Status16 canvasSaveArea(double x1, double y1, double x2, double y2, int16_t& width, int16_t& height);
Status16 canvasCaptureRect(const CanvasRecord& record, const RECT& rect, HBITMAP& bitmap);
Status16 canvasRestoreArea(double x, double y);
Status16 canvasPagePoint(double x, double y, int16_t& px, int16_t& py, int16_t& right, int16_t& bottom);
// The saved area's bitmap (null when none).
HBITMAP canvasSavedArea();

// The canvas state back to its start (tests): the current window, the saved area, the guard.
void canvasResetState();
// The saved area deleted (canvasResetState calls it).
void canvasViewReset();
