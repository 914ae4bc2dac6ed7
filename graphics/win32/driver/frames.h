// Graphics frames: every graphics window is a "CanvasDialogClass" frame with the Pan/Zoom menu,
// an optional drawing status line along its bottom and one "CanvasClass" child that is its
// canvas. One FrameRecord per frame in list 13 of the registry; ids 0 to 98. Routines answer a
// Status16: 1 success, 0 failure, 999 out of memory, 101 a record whose marker is wrong.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

inline constexpr int16_t kFrameList = 13;
inline constexpr int16_t kFrameMarker = 101;
inline constexpr int16_t kFrameMaxId = 98;
// The system-menu item that keeps a frame above the others.
inline constexpr UINT kFrameOnTopItem = 9999;
// The Pan/Zoom commands.
inline constexpr int16_t kFrameCmdCreate = 1001, kFrameCmdPan = 1002, kFrameCmdZoomIn = 1003,
                         kFrameCmdZoomOut = 1004, kFrameCmdZoomInCenter = 1005, kFrameCmdZoomOutCenter = 1006,
                         kFrameCmdExtent = 1007, kFrameCmdGetExtent = 1008, kFrameCmdFullview = 1009,
                         kFrameCmdScale = 1010, kFrameCmdRedisplay = 1011, kFrameCmdQuit = 1012;

struct FrameRecord {
  HWND frame;
  HWND canvas;
  int32_t kind;
  int16_t id;
  int16_t marker;
};

// ---- frames (canvasdlg.cpp) ----
// Makes a frame with its canvas and gives its id; 0 when the window or the record cannot be made.
Status16 frameCreate(const char* title, const RECT& rect, int32_t kind, int32_t units, int32_t menuFlag,
                     int16_t& id);
Status16 frameDestroy(HWND frame);
// Destroys every frame it can; a frame that cannot be destroyed stays and the walk goes on.
Status16 frameDestroyAll();
Status16 frameFind(int16_t id, FrameRecord*& out);
Status16 frameFindByWindow(HWND frame, FrameRecord*& out);
// The frame that owns the canvas window.
Status16 frameFindByCanvas(HWND canvas, FrameRecord*& out);
Status16 grFrameHandle(int16_t id, HWND& frame);
HWND grActiveFrame();
Status16 frameShow(int16_t id, int32_t flag);
Status16 frameActivate(int16_t id);
Status16 frameNoClose(int16_t id);
Status16 frameSetHeight(int16_t id, int16_t height);
// The next free id after the last one given; -1 when all 99 are in use.
int16_t frameNextId();
void frameResetIds();
// The canvas ids of scrolled bitmap windows come from the same counter.
inline int16_t frameNextFreeId() { return frameNextId(); }
void grSetNextOnTop(const int32_t& flag);
void frameSetNextOnTop(int32_t flag);
Status16 frameMenuEnable(HWND frame, int32_t flag);
Status16 frameMenuEnableByKind(int32_t kind, int32_t flag);
Status16 framePopupEnableByKind(int32_t kind, int32_t flag);
Status16 frameBuildMenu(HWND frame);
Status16 frameRegisterClass();
Status16 canvasRegisterClass();
Status16 frameCreateWindow(HWND parent, const RECT& rect, HWND& frame, HWND& canvas);
Status16 frameTableAdd(HWND frame, HWND canvas, int32_t kind, int16_t& id);
Status16 frameTableRemove(HWND frame);
Status16 frameRecordFree(FrameRecord* record);
Status16 frameLayout(HWND frame);
Status16 frameActivated(HWND frame);
Status16 frameDeactivated(HWND frame);
LRESULT frameWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// The frame window of a canvas: the frame whose canvas it is, else its parent.
HWND canvasFrameWindow(HWND canvas);
// The module state back to its start (tests).
void frameResetState();

// ---- frame commands, cursor shapes and the readout (framecmd.cpp) ----
// 1 for the commands 1001 to 1012, whatever their own result; else 0.
Status16 frameCommand(HWND frame, int16_t command);
Status16 framePick(int32_t& id, int16_t& code, double& x, double& y);
Status16 frameInteractionBegin(const FrameRecord& record);
Status16 frameInteractionEnd(const FrameRecord& record);
void frameReadout(HWND canvas, float x, float y, int32_t shape);
void framePositionHook(float x, float y);
int32_t frameCursorHook(HWND window);
Status16 grSetCursorMode(int32_t mode);
int32_t frameCursorMode();
inline int32_t grCursorMode() { return frameCursorMode(); }
// The cursor resource of a cursor mode; 0 for none.
int16_t frameCursorResource(int32_t mode);
Status16 readoutRecording(int32_t flag);
int32_t readoutIsRecording();
Status16 readoutAddPoint(float x, float y);
Status16 readoutPolygonArea(float x, float y, float& area);
Status16 frameLastPoint(float& x, float& y);
// The number of points in the area tables; they hold at most kReadoutMaxPoints.
int16_t readoutPointCount();
inline constexpr int16_t kReadoutMaxPoints = 600;
// Calls made of the map display by the commands so far (tests).
int32_t frameMapDisplayCalls();
void frameCommandsReset();

// Menu items and cursors of the frames, by the names the frame code uses for the window wrappers.
inline BOOL menuDeleteItem(HWND window, UINT id) { return xlDeleteMenuItem(window, id); }
inline void menuEnableItem(HWND window, UINT id, int flag) { xlEnableMenuItem(window, id, flag); }
inline void menuEnablePopup(HWND window, UINT position, int flag) { xlEnableMenuPos(window, position, flag); }
inline Status16 cursorLoad(int16_t id, HCURSOR& cursor) { return xlLoadCursor(id, cursor); }
inline Status16 cursorSet(HCURSOR cursor) { return xlSetCursor(cursor); }
