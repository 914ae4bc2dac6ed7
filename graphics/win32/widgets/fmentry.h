// Entries of the forms bridge for the menu layer: text comes as blank-padded fields with a
// length argument and becomes NUL-terminated text of at most 2047 characters; every number is
// passed on by reference unchanged.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

inline constexpr int32_t kFixedToCLimit = 2047;
// The first count characters of the field (count raised to 0, cut to the field and to 2047)
// into the 2048-byte buffer, NUL-terminated; the number of characters copied.
int32_t strFixedToC(CText field, int32_t count, char* buffer);

void fmCreateDialog(const int32_t& rows, const int32_t& columns, const int32_t& dialog, CText title,
                    const int32_t& titleLength, const int32_t* placement, const int32_t* size, int32_t& status,
                    const int32_t& menuFlag);
void fmDestroy(const int32_t& dialog);
void fmDestroyPulldown(const int32_t& dialog);
void fmDestroyMatrix(const int32_t& dialog);
void fmShow();
void fmWaitPick(int32_t& value, int32_t& dialog, int32_t& action);
void fmWaitAction(int32_t& action, int32_t& dialog);
void fmDisableAll();
void fmEnableList(const int32_t& count, const int32_t* dialogs);
void fmGetRect(const int32_t& dialog, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
void fmWindowRect(const int32_t& dialog, int32_t& x, int32_t& y, int32_t& height, int32_t& width, int32_t& status);
void fmSyncNoop(const int32_t& word);
void fmFocusedField(const int32_t& dialog, int32_t& control);
void fmEnableControl(const int32_t& dialog, const int32_t& control, const int32_t& flag);
void fmEnableMenuItem(const int32_t& dialog, const int32_t& item, const int32_t& flag);
void fmEnableMenuHeader(const int32_t& dialog, const int32_t& position, const int32_t& flag);
// The field's value into value (in/out; length in: the count, out: the value's length); only
// the value's characters (at most 1024) are written back, the rest of the field is left alone.
void fmGetFieldValue(Text value, int32_t& length, const int32_t& control, const int32_t& dialog, int32_t& status);
void fmPopupAdd(CText text, const int32_t& index, const int32_t& length);
void fmPopupOpen(const int32_t& x, const int32_t& y, const int32_t& dialog, int32_t& status);
void fmPopupRun(const int32_t& dialog);
// Whether new dialogs start always on top.
void fmDialogOption(const int32_t& flag);
// Paging window, timed message and the base library's timed prompt.
void fmPageOpen(const int32_t& word);
void fmPageLine(const int32_t& length, CText line, int32_t& status);
void fmPageWait();
// The whole message field, trailing blanks included, goes to the timed message.
void fmTimedMessage(CText text, const int32_t& seconds, const int32_t& mode);
// The prompt with its string length and the seconds to the base library's CMDTIM.
void fmCmdTime(const char* prompt, int32_t seconds);


// ---- field entries ----
void fmCreateField(const int32_t& dialog, CText text, const int32_t& textLength, CText text2,
                   const int32_t& text2Length, const int32_t& limit, const int32_t& length, const float& a,
                   const float& b, const float& c, const int32_t& column, const int32_t& row, const int32_t& kind,
                   const int32_t& flag, const int32_t& control, int32_t& status);
void fmSetFieldValue(CText value, const int32_t& length, const int32_t& control, const int32_t& dialog,
                     int32_t& status);
void fmFillList(const int32_t& dialog, const int32_t& control, CText text, const int32_t& length,
                const int32_t& count, int32_t& status);
void fmFillBitmapList(const int32_t& dialog, CText text, const int32_t& length, const int32_t& a, const int32_t& b,
                      const int32_t& kind, const int32_t& control, int32_t& status);
void fmGetListSelection(int32_t& position, const int32_t& control, const int32_t& dialog, int32_t& status);
void fmSetListSelection(int32_t& position, const int32_t& control, const int32_t& dialog, int32_t& status);
void fmFocusField(const int32_t& control, const int32_t& dialog, const int32_t& mode);
void fmFieldAnchor(const int32_t& control, const int32_t& dialog, int32_t& x, int32_t& y);
// Releases the base library's show list once the dialog layer has read its choices.
void fmShowFree();
// The map display's symbol-list calls (they do nothing here).
void fmMapDummy1(int32_t* a, int32_t* b, int32_t* c);
void fmMapDummy2(int32_t* a, int32_t* b, int32_t* c);
// Menu windows: headers and items of the next bar or button column, the pulldown, sidebar and
// block-format windows, and the matrix buttons and window (its position words may be rewritten).
void fmAddMenuHeader(CText text, const int32_t& position, const int32_t& length, const int32_t& count,
                     const int32_t& first);
void fmAddMenuItem(CText text, const int32_t& position, const int32_t& length);
void fmCreatePulldown(const int32_t& type, const int32_t& menuid, CText title, const int32_t& titleLength,
                      const int32_t* position, const int32_t* size, int32_t& status);
void fmCreateNewPulldown(const int32_t& type, const int32_t& menuid, CText title, const int32_t& titleLength,
                         const int32_t* position, const int32_t* size, int32_t& status);
void fmButtonAdd(CText text, const int32_t& index, const int32_t& length);
void fmButtonMenu(const int32_t& layout, const int32_t& menuid, CText title, const int32_t& titleLength,
                  const int32_t* layoutWords, int32_t* position, const int32_t* size, int32_t& status);
