// Controls by kind: one creator for each kind of form field over the class table, placed on
// the dialog's character grid and recorded in the layout table, and the operations by which the
// forms bridge sets, reads, selects, focuses and enables them. A control's window id is its
// control number. Radio and list choices come from the base library's show list.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Length of a show-list entry as the creators read it.
inline constexpr int32_t kChoiceText = 1024;

// ---- creators: 1, or the status of the step that failed ----
// Edit field of width characters (twice that in a multibyte code page when "GV_MULTIBYTEWIDTH"
// is on), input limited to limit characters.
Status16 ctlCreateEdit(int32_t dialog, int16_t number, const char* text, int16_t limit, int32_t row, int32_t column,
                       int32_t width);
// The same with the password style (its text shows as stars) and never widened.
Status16 ctlCreatePassword(int32_t dialog, int16_t number, const char* text, int16_t limit, int32_t row,
                           int32_t column, int32_t width);
Status16 ctlCreateText(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column, int32_t length);
Status16 ctlCreateButton(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column,
                         int32_t length);
// Owner-drawn picture button showing the bitmap text file named by the text.
Status16 ctlCreateOwnerDraw(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column,
                            int32_t length, int32_t rows);
// Owner-drawn control carrying an icon choice cell of the bitmap text file named by the text.
Status16 ctlCreateIconList(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column,
                           int32_t length, int32_t rows);
Status16 ctlCreateCheckBox(int32_t dialog, int16_t number, int32_t row, int32_t column);
// List box with a horizontal scroll bar (extent 1000 pixels), high enough for the lines.
Status16 ctlCreateList(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column, int32_t length,
                       int32_t lines);
// Horizontal scroll bar between its range labels, set to the minimum.
Status16 ctlCreateSlider(int32_t dialog, int16_t number, float minimum, float maximum, float step, int32_t integer,
                         int32_t length, int32_t row, int32_t column);
// One radio button per show-list entry 1 to count, in one row, each three characters after the
// end of the previous text; the first under the number, the others under automatic ids. The
// show list is released afterwards.
Status16 ctlCreateRadioGroup(int32_t dialog, int16_t number, int32_t count, int32_t row, int32_t column);
// The dialog's status line under the number, showing the text.
Status16 ctlCreateStatusText(int32_t dialog, int16_t number, const char* text);

// ---- values: 1, or the status of the look-up that failed ----
Status16 ctlLimitText(int32_t dialog, int16_t number, int16_t limit);
Status16 ctlSetText(int32_t dialog, int16_t number, const char* text);
// The window text into the buffer (size bytes with the NUL) and the number of characters copied.
Status16 ctlGetText(int32_t dialog, int16_t number, char* buffer, int16_t size, int32_t& copied);
// Records the control as the dialog's focus control and gives it the keyboard focus.
Status16 ctlFocus(int32_t dialog, int16_t number);
Status16 ctlSetCheck(int32_t dialog, int16_t number, int32_t state);
// State 1 checked, 0 not.
Status16 ctlIsChecked(int32_t dialog, int16_t number, int32_t& state);
// Checks choice k (from 1) of the group and clears the others; 0 for a choice the group lacks,
// and then nothing is cleared.
Status16 ctlSetRadio(int32_t dialog, int16_t group, int16_t choice);
// The checked choice (from 1); 0 with the output unchanged when none is checked.
Status16 ctlGetRadio(int32_t dialog, int16_t group, int16_t& choice);
// Empties the list; for a count above 0 then adds show-list entries 1 to count, releases the
// show list and selects the first entry. A count of 0 or less keeps the show list.
Status16 ctlFillList(int32_t dialog, int16_t number, int16_t count);
Status16 ctlListAdd(int32_t dialog, int16_t number, const char* text);
Status16 ctlListReset(int32_t dialog, int16_t number);
Status16 ctlListSetExtent(int32_t dialog, int16_t number, int16_t pixels);
// Index from 0; -1 removes the selection.
Status16 ctlListSetSel(int32_t dialog, int16_t number, int16_t index);
// The selected index from 0; 0 (output 0) when nothing is selected.
Status16 ctlListGetSel(int32_t dialog, int16_t number, int16_t& index);
// Selects the first entry whose text is the text (case ignored); 0 when none has it.
Status16 ctlListSelectText(int32_t dialog, int16_t number, const char* text);
// The text of the entry at the caret (at most size - 1 characters, NUL-terminated).
Status16 ctlListGetText(int32_t dialog, int16_t number, char* buffer, int16_t size);
Status16 ctlSetSliderValue(int32_t dialog, int16_t number, float value);
Status16 ctlGetSliderText(int32_t dialog, int16_t number, char* buffer, size_t size);
// The icon cell of the control takes the file named by the text as its picture.
Status16 ctlSetIconText(int32_t dialog, int16_t number, const char* text);
Status16 ctlSetStatusText(int32_t dialog, const char* text);
// Flag 1 enables, 0 disables the control and every member of its group; 1.
Status16 ctlEnableGroup(int32_t dialog, int16_t number, int32_t flag);
// Makes the control a picture button of a .bmp file (flag 0) or a bitmap text file (flag 1).
Status16 ctlSetPictureText(int32_t dialog, int16_t number, const char* text, int32_t flag);

// ---- dialog operations of the forms bridge (dlgops.cpp): 1, or the dialog look-up's status ----
// Gives the dialog window the keyboard focus.
Status16 dlgFocus(int32_t dialog);
// Flag 1 shows the dialog window, any other flag hides it.
Status16 dlgShow(int32_t dialog, int32_t flag);
Status16 dlgSetTitle(int32_t dialog, const char* text);
// Closes the dialog: when it is the MDI frame's command target the frame's own menu is put back
// and the dialog stays; otherwise its window is sent WM_CLOSE.
Status16 dlgClose(int32_t dialog);
// Enables (flag 1) or greys the item with that value in the bar's submenus; 1.
Status16 dlgEnableMenuItem(int32_t dialog, int16_t item, int32_t flag);
// Enables (flag 1) or greys the bar header at the position (from 0) and redraws the bar.
Status16 dlgEnableMenuHeader(int32_t dialog, int16_t position, int32_t flag);
// {0, 0, width, height} of the screen in pixels; 1.
Status16 screenRect(RECT& rect);
// The same in the dialog's units.
Status16 dlgScreenRect(int32_t dialog, RECT& rect);

// Symbol lists: scrolled bitmap windows filled by the map display (which leaves them empty
// here); with a vertical scroll bar and lines rows high, or without one and one row high.
Status16 ctlCreateSymbolList(int32_t dialog, int16_t number, const char* text, int32_t flag, int32_t row,
                             int32_t column, int32_t length, int32_t lines);
Status16 ctlCreateSymbolRow(int32_t dialog, int16_t number, const char* text, int32_t flag, int32_t row,
                            int32_t column, int32_t length);
// The map-display number of the list's graphics id as decimal text ("0" here).
Status16 ctlGetSymbolText(int32_t dialog, int16_t number, char* buffer, int16_t length);
// Hands the selection and the graphics id to the map display; 1, or the lookup status.
Status16 ctlSetSymbolList(int32_t dialog, int16_t number, int16_t value);
Status16 ctlSetSymbolRow(int32_t dialog, int16_t number, int16_t value);
// The graphics id of the dialog's symbol list with that number.
Status16 ctlSymbolListId(int32_t dialog, int16_t number, int16_t& id);
