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

// ---- fields and their values (bridgefields.cpp) ----
// List statuses: not a list, no selection, no such control.
inline constexpr int32_t kFrmNotList = -1, kFrmNoSelection = -2, kFrmNoControl = -3;
// Makes the field's control by its kind (1 input, 2 and 3 display, 4 button, 5 input without
// echo, 6 slider, 7 radio choice, 8 owner-draw button, 9 none, 10 list, 12 icon list, 13 check
// box, 15 message line). Status 10 for a kind not handled or a control that could not be made;
// otherwise the status is left as the caller set it. The text lengths and the second text are
// not used.
void frmCreateField(const int32_t* dialog, const char* text, const int32_t* textLength, const char* text2,
                    const int32_t* text2Length, const int32_t* limit, const int32_t* length, const float* a,
                    const float* b, const float* c, const int32_t* column, const int32_t* row, const int32_t* kind,
                    const int32_t* flag, const int32_t* control, int32_t* status);
// The class by which a field's value is set and read: the control's class-table row (2 check
// box, 3 radio, 5 owner-draw, 6 text, 7 edit, 8 list, 10 slider, 20 symbol list), or 11 for
// the dialog's status line; false when the dialog has no such field.
bool frmFieldClass(int32_t dialog, int32_t control, int32_t& cls);
// Sets the value by class; the number is the text's length, or the value of a check box (not 0:
// checked) or radio group (the choice). Status 10 for an unknown field or class; a list without
// the text gives -1 and keeps its selection, with it 0; the others leave the status.
void frmSetFieldValue(const char* text, const int32_t* number, const int32_t* control, const int32_t* dialog,
                      int32_t* status);
// Reads the value by class: a check box's state or a radio group's choice into the number (the
// buffer untouched), else the text into the buffer (at most capacity characters, which the
// buffer holds with the NUL) and its length into the number. Status 0, or 10.
void frmGetFieldValue(char* buffer, int32_t* length, const int32_t* control, const int32_t* dialog, int32_t* status,
                      const int32_t* capacity);
// Refills a list from the first count show-list entries (0 or less: empties it); status 0, -1
// for a field that is not a list, 10 for an unknown field. The text is not used.
void frmFillList(const int32_t* dialog, const int32_t* control, const char* text, const int32_t* textLength,
                 const int32_t* count, int32_t* status);
// Symbol lists (kind 20 or 30) are filled by the map display, which shows nothing here; another
// kind gives status 10.
void frmFillBitmapList(const int32_t* dialog, const char* text, const int32_t* textLength, const int32_t* a,
                       const int32_t* b, const int32_t* kind, const int32_t* control, int32_t* status);
// The selected entry of a list from 0; status 0, -1, -2 (position unchanged) or -3.
void frmGetListSelection(int32_t* position, const int32_t* control, const int32_t* dialog, int32_t* status);
// Selects the entry at the position counted from 1, which is lowered by one to count from 0;
// status 0, or -1, -2 (no entry there: nothing selected) or -3 as frmGetListSelection.
void frmSetListSelection(int32_t* position, const int32_t* control, const int32_t* dialog, int32_t* status);
// Modes above 0 and -2 move the focus to a list or edit field (only recorded for when the
// dialog is activated, while it is not the active window); other modes do nothing.
void frmFocusField(const int32_t* control, const int32_t* dialog, const int32_t* mode);
// Screen x of the left and y of the bottom edge of the field's window; 0, 0 (after the error
// box) for a field that does not exist.
void frmFieldAnchor(const int32_t* control, const int32_t* dialog, int32_t* x, int32_t* y);
// ---- menu windows (menuwin.cpp) ----
// A header of the next menu bar or button column: it covers the items first to first + count
// - 1 (counted from 1); without items it is a command of its own. The second argument and the
// text length are not used.
void frmAddMenuHeader(const char* text, const int32_t* ignored, const int32_t* length, const int32_t* count,
                      const int32_t* first);
// An item numbered index + 1 under the header whose range holds the index (from 0).
void frmAddMenuItem(const char* text, const int32_t* index, const int32_t* length);
// The window of a pulldown (kind 1: a menu bar) or sidebar (other kinds: a button column) menu
// from the headers and items added, placed by the seven placement and three size words and,
// without a size, fitted to its bar. Status 0, or 10 when the window or its menu cannot be made.
void frmCreatePulldown(const int32_t* kind, const int32_t* dialog, const char* title, const int32_t* titleLength,
                       const int32_t* placement, const int32_t* size, int32_t* status);
// The same for a block-format menu (kind 8 a bar, others a button column) from the pulldown
// working copy.
void frmCreateNewPulldown(const int32_t* kind, const int32_t* dialog, const char* title,
                          const int32_t* titleLength, const int32_t* placement, const int32_t* size,
                          int32_t* status);
// Index below 0: the text becomes the kept title; otherwise a button of the next matrix menu.
void frmButtonAdd(const char* text, const int32_t* index, const int32_t* length);
// The matrix menu window: the kept title (then emptied) over the buttons added, one per row
// (layout 1) or side by side. Position 0 puts it at the top centre of the screen, 1 at the
// top-right corner (written into the placement); other positions keep the placement. Button n
// is picked as (dialog, n, 1001). The status is not written.
void frmButtonMenu(const int32_t* layout, const int32_t* dialog, const char* title, const int32_t* titleLength,
                   const int32_t* position, int32_t* placement, const int32_t* size, int32_t* status);
// The kept title shared by pop-up lists and matrix menus (bridge.cpp): set (at most 1023
// characters) and taken (it is emptied).
void frmKeepTitle(const char* text);
std::string frmTakeTitle();
