// The dialogs and widgets of the display: one process-wide event slot filled by the window
// procedures and returned by the modal wait, dialog windows of "DialogClass" kept in registry
// list 1, and their controls made from one class table and kept in one list per dialog.
// Rectangles of dialogs and controls are in dialog units of the dialog's font.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// ---- events and the modal wait (events.cpp) ----
// Actions of an event: control command (value = command id - 3000), Enter or Tab in an edit
// field, other commands, right click, Quit of the paging window, dialog closed.
inline constexpr int16_t kActCommand = 0, kActEnter = 1000, kActMenu = 1001, kActRightClick = 1002,
                         kActQuit = 1004, kActClosed = -99;
// Caller-chosen control numbers are at most this; automatic ids of group members lie above.
inline constexpr int16_t kMaxUserControl = 600;
// Registry lists and record markers of this module.
inline constexpr int16_t kDialogList = 1, kIdMapList = 6;
inline constexpr int16_t kDialogMarker = 85, kDialogGeometryMarker = 86, kControlMarker = 87,
                         kControlGeometryMarker = 88, kIdMapMarker = 94;
// The system-menu item of every dialog that keeps it above other windows.
inline constexpr UINT kOnTopItem = 9999;

struct EventSlot {
  int16_t waiting;
  int16_t value;
  int32_t dialog;
  int16_t action;
};

struct IdMapRecord {
  int32_t dialog;
  int16_t user;       // the caller's control number of the group
  int16_t autoId;     // 601 to 31999
  int16_t member;     // 2 to n in a radio group; 2 and 3 for a slider's labels
  int16_t marker;     // 94
};

// Fills the slot and ends the wait that runs, if any.
void dlgPostEvent(int32_t dialog, int16_t value, int16_t action);
// Runs the message loop until an event is posted or inter-application input arrives
// (then 0, 0, 0); automatic ids in the value come back as their group's number.
void dlgWaitEvent(int32_t& dialog, int16_t& value, int16_t& action);
// The one modeless dialog whose keys the wait routes: 0 when one is registered already, else 1.
Status16 dlgSetModeless(HWND dialog);
Status16 dlgClearModeless();
// Posts WM_COMMAND with the id and notification code 1 to the window; 1.
Status16 dlgPostCommand(HWND window, int16_t commandId);
// A new member of a group: its automatic id; 999 without memory, the registry's status when it
// refuses the record.
int16_t dlgIdMapAdd(int32_t dialog, int16_t user, int16_t member);
// 1 and the id; 0 when unknown; 94 for a record with another marker.
Status16 dlgIdMapFind(int32_t dialog, int16_t user, int16_t member, int16_t& autoId);
Status16 dlgIdMapUser(int32_t dialog, int16_t autoId, int16_t& user);
// First and last automatic ids of a group (the same when it has one); 0 when it has none.
Status16 dlgIdMapRange(int32_t dialog, int16_t user, int16_t& first, int16_t& last);
// 601, 602, ... 31999, then 601 again.
int16_t dlgNextAutoId();
// Removes every record of the dialog; 1 (also without a map), 0 when a removal fails.
Status16 dlgIdMapRemove(int32_t dialog);

// How the wait serves the interpreter's inter-application link: the interpreter registers the
// link's own routines at start-up (ZMLREG); null leaves the wait without a link.
struct DlgLinkCalls {
  void (*runReply)();
  bool (*isActive)();
  int32_t (*pollInput)();
};
void dlgSetLinkCalls(const DlgLinkCalls* calls);

// ---- dialog windows (dialogs.cpp, dlgproc.cpp) ----
struct DialogGeometry {
  uint32_t style;
  int16_t charWidth, charHeight;  // pixels; 0 until measured
  RECT rect;                      // the whole window in dialog units
  HWND parent;                    // always null
  HMENU menu;
  int32_t enabled;
  int32_t savedItems[100];        // 1 when the bar item was enabled before the dialog was disabled
  HWND savedFocus;
  int16_t marker;                 // 86
};

struct DialogRecord {
  int32_t id;
  HWND window;
  HFONT font;
  DialogGeometry* geometry;
  int16_t controlList;
  int16_t marker;                 // 85
};

// Creates and records a dialog; 0 for an id in use or no window, 999 without memory.
Status16 dlgCreate(int32_t id, const char* title, const char* face, int16_t points, uint32_t style,
                   const RECT& rect);
Status16 dlgRegisterClass();
void dlgSetOnTopDefault(int32_t flag);
// A new font for the dialog and its controls (null face or size 0: only measures); the window
// keeps its rectangle in dialog units.
Status16 dlgSetFont(int32_t id, const char* face, int16_t points);
Status16 dlgSetRect(int32_t id, const RECT& rect);
Status16 dlgGetRect(int32_t id, RECT& rect);
Status16 dlgGetFont(int32_t id, HFONT& font, int16_t& charWidth, int16_t& charHeight);
Status16 dlgWindow(int32_t id, HWND& window);
Status16 dlgIdOfWindow(HWND window, int32_t& id);
Status16 dlgControlList(int32_t id, HWND& window, int16_t& list);
Status16 dlgControlListOfWindow(HWND window, int16_t& list);
// Sizes the window around the form's laid-out controls.
Status16 dlgFitToControls(int32_t id);
// Mode 0 a menu bar, 1 a row of buttons, other modes a bar kept but not shown.
Status16 dlgAttachMenu(int32_t id, int16_t mode);
Status16 dlgAttachNewMenu(int32_t id, int16_t mode, int16_t source);
// 1 enables, 0 disables: controls, the Close item and the bar's items (saved and restored).
Status16 dlgEnable(int32_t id, int32_t flag);
Status16 dlgEnableAll(int32_t flag);
Status16 dlgScreenSize(int32_t id, int16_t& width, int16_t& height);
Status16 dlgFrameRect(int32_t id, int16_t graphicsId, RECT& rect);
Status16 dlgPointToUnits(int32_t id, POINT point, int16_t& x, int16_t& y);
Status16 dlgFocusedControl(int32_t id, int16_t& number);
Status16 dlgSetFocusControl(int32_t id, int16_t number);
// 1 when "GV_MULTIBYTEWIDTH" begins with "on" in any case.
int32_t dlgMultiByteWidth();
Status16 dlgFind(int32_t id, DialogRecord*& record);
Status16 dlgFindByWindow(HWND window, DialogRecord*& record);
LRESULT dlgWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Turns a WM_COMMAND of the dialog window into an event.
Status16 dlgCommand(HWND window, WPARAM wParam);

// ---- controls (controls.cpp, ctlproc.cpp) ----
struct ControlClass {
  const char* name;         // null for the rows without a name
  const char* windowClass;
  uint32_t style;
  int16_t width, height;    // default size in dialog units
};
inline constexpr int kControlClasses = 13;
extern const ControlClass ctlClassTable[kControlClasses];

struct ControlGeometry {
  int32_t cls;
  uint32_t style;
  int32_t left, top, right, bottom;  // the window rectangle in dialog units
  int16_t marker;                    // 88
};

struct ControlRecord {
  int16_t number;
  HWND window;
  int32_t dialog;
  HWND parent;
  ControlGeometry* geometry;
  int16_t list;
  WNDPROC previous;
  int32_t enabled;
  int16_t marker;                    // 87
};

// Creates and records a control of a class row (negative left/top: 0; negative right/bottom:
// the row's default size); 0 for a number in use or no window, 999 without memory.
Status16 ctlCreate(int cls, int32_t dialog, int16_t number, const char* text, uint32_t style, int32_t left,
                   int32_t top, int32_t right, int32_t bottom);
Status16 ctlWindow(int32_t dialog, int16_t number, HWND& window);
Status16 ctlNumberOfWindow(int32_t dialog, HWND window, int16_t& number);
Status16 ctlGetClass(int32_t dialog, int16_t number, int32_t& cls);
Status16 ctlIsEnabled(int32_t dialog, int16_t number, int32_t& flag);
Status16 ctlEnable(int32_t dialog, int16_t number, int32_t flag);
// Flag 1 re-enables what was enabled before; any other flag disables, remembering the state.
Status16 ctlEnableAll(int32_t dialog, int32_t flag);
Status16 ctlExtent(int16_t list, RECT& rect);
Status16 ctlSetFontAll(int16_t list, HFONT font, int16_t charWidth, int16_t charHeight);
Status16 ctlDelete(int16_t list, int16_t number);
Status16 ctlDeleteAll(int16_t list);
Status16 ctlFind(int16_t list, int16_t number, ControlRecord*& record);
Status16 ctlFindByWindow(HWND window, int16_t list, ControlRecord*& record);
Status16 ctlGetRect(int32_t dialog, int16_t number, RECT& rect);
Status16 ctlScaleAll(int16_t list, double factorX, double factorY, int16_t charWidth, int16_t charHeight);
// Pushes overlapping controls to the right apart (radio buttons only along their row).
Status16 ctlRelayoutAll(int16_t list, int16_t charWidth, int16_t charHeight);
// The subclass procedure of every control: geometry upkeep and the keyboard and mouse rules.
LRESULT ctlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Every state of this module back to its start (start-up and tests); records are not freed.
void widgetsReset();
