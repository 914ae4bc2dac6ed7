// The forms bridge: the C interface through which the menu layer makes its forms and pop-up
// lists into windows and reads the user's picks back. Every number is a 32-bit integer passed
// by address; results are written through the addresses. Status 0 done, 10 failed.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/win32/driver/placement.h"

inline constexpr int32_t kFrmDone = 0, kFrmFailed = 10, kFrmUnread = -99999;

// ---- dialogs and the pick wait (bridge.cpp) ----
// Creates the form's dialog with the form font at the top-left corner and keeps its placement
// for frmShow; menu flag 1 gives it the current form's embedded bar. Rows, columns and the
// title length are not used.
void frmCreateDialog(const int32_t* rows, const int32_t* columns, const int32_t* dialog, const char* title,
                     const int32_t* titleLength, const int32_t* placement, const int32_t* size,
                     const int32_t* menuFlag, int32_t* status);
void frmDestroy(const int32_t* dialog);
void frmDestroyPulldown(const int32_t* dialog);
void frmDestroyMatrix(const int32_t* dialog);
// Fits, places, shows and focuses the dialog of the kept placement, which is then cleared.
void frmShow();
// The next event: value, dialog and action widened with their sign.
void frmWaitPick(int32_t* value, int32_t* dialog, int32_t* action);
void frmWaitAction(int32_t* action, int32_t* dialog);
void frmDisableAll();
// Enables the first count dialogs of the list; returns count.
int32_t frmEnableList(const int32_t* count, const int32_t* dialogs);
// Screen rectangle in pixels; a negative id is the screen; an unknown dialog gives x and y -99999.
void frmGetRect(const int32_t* dialog, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// The same with height before width; status 0, or -1 (outputs unchanged) for an unknown dialog.
void frmGetPlacement(const int32_t* dialog, int32_t* x, int32_t* y, int32_t* height, int32_t* width,
                     int32_t* status);
void frmSyncNoop(const int32_t* ignored);
void frmFocusedField(const int32_t* dialog, int32_t* control);
void frmEnableControl(const int32_t* dialog, const int32_t* control, const int32_t* flag);
void frmEnableMenuItem(const int32_t* dialog, const int32_t* item, const int32_t* flag);
void frmEnableMenuHeader(const int32_t* dialog, const int32_t* position, const int32_t* flag);
// The form font from "GAVTABLOFONTNAME" (at most 199 characters) and "GAVTABLOFONTSIZE" (its
// leading digits; 0 without any).
void fontEnvGet(std::string& face, int32_t& size);
void fontEnvSet(const char* face, int32_t size);
// Dispatches every pending message of the thread; never waits.
void frmPumpMessages();

// The kept placement (tests): the dialog id that the next frmShow shows, and its records.
struct FrmKeptPlacement {
  int32_t dialog = 0;
  WindowAnchor anchor{};
  WindowSize size{};
};
const FrmKeptPlacement& frmKeptPlacement();

// The text of a field's control into the buffer (at most capacity characters, NUL-terminated)
// and its length; status 0, or 10 when the dialog has no such control. Only the text fields
// are read here; the other field kinds come with the field operations.
void frmGetFieldValue(char* buffer, int32_t* length, const int32_t* control, const int32_t* dialog, int32_t* status,
                      const int32_t* capacity);

// ---- pop-up lists (bridge.cpp) ----
// Index below 0: the text becomes the kept title; otherwise a pending pop-up entry.
void frmPopupAdd(const char* text, const int32_t* index, const int32_t* length);
// Opens the pop-up list for the owner dialog with the kept title (then emptied) at (x, y);
// status 0, or -1 when it was not opened; the owner gets the focus either way.
void frmPopupOpen(const int32_t* x, const int32_t* y, const int32_t* dialog, int32_t* status);
int32_t frmPopupRun(const int32_t* ignored);
// The kept title (tests).
const std::string& frmKeptTitle();

// ---- paging window and timed messages (bridgepage.cpp) ----
// Opens the paging window; its status (1 opened).
int32_t frmPageOpen(const int32_t* ignored);
// Appends the line; status 0 when taken, else the window's code (-2 the user quit).
void frmPageLine(const int32_t* length, const char* text, int32_t* status);
// The end-of-listing wait: -2 for Quit, 1 otherwise (0 without a window).
int32_t frmPageWait();
// Shows the text for the seconds: flag 0 as an information line and the base library's timed
// prompt; any other flag in the window "Message" (dialog 2500), which ends at the timer or at
// the first input.
void frmTimedMessage(const char* text, const int32_t* seconds, const int32_t* flag);

// ---- menu windows in MDI mode (bridgemdi.cpp) ----
// The dialog's window made exactly as tall as its menu bar: widened 2 dialog units at a time
// until its client area has a height (or it is wider than 3000 units), then lowered 1 unit at
// a time until the client height is 0 again. 1, or the failing status of a lookup.
Status16 frmFitToMenuBar(int32_t dialog);
// The rectangle (dialog units) that a window with the menu needs at the placement, measured on
// the hidden top-level dialog 56 "Dummy" while the MDI client is set aside: 1, or 0 when that
// dialog cannot be made. The menu stays the caller's.
Status16 frmMeasureMenuWindow(HMENU menu, const WindowAnchor& anchor, const WindowSize& size, RECT& rect);
