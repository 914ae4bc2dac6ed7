// The menu layer's entries of the forms bridge.
#include "graphics/win32/widgets/fmentry.h"

#include <algorithm>
#include <cstring>

#include "gavlib/mapsys/mapsys.h"
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/gvbase/screenmodes.h"
#include "platform/gvbase/showlist.h"

namespace {
// Forwards menu-layer calls to the frm entries, and a few to the dialog layer and the base
// library. Numbers mostly go on as addresses of the caller's own variables, so whatever the callee
// writes lands there with no copy back. Text fields first pass through this stack buffer, filled
// by strFixedToC, which dies when the wrapper returns, so the pointer handed on is good only
// during that call. Reading a field value is the one path where text also travels back, from the
// buffer into the caller's field.
struct CBuffer {
  // The extra byte holds the terminator when a text fills the whole limit: 2047 characters plus
  // the NUL at index 2047.
  char c[kFixedToCLimit + 1];
  // The copied count is dropped here, so wrappers pass on the caller's length even when the text
  // was cut: a length of 80 on a 12-character field copies 12 characters but still reports 80.
  CBuffer(CText field, int32_t count) { strFixedToC(field, count, c); }
};
}  // namespace

// Trailing blanks inside the count are kept, because nothing is trimmed. The buffer must have room
// for 2048 bytes, since its size is not passed in.
int32_t strFixedToC(CText field, int32_t count, char* buffer) {
  // A negative count becomes 0 and yields an empty string; without this the cast to size_t below
  // would turn it into a huge copy.
  int32_t n = std::max(count, 0);
  // The field size is cut to 2047 while still a size_t, so the narrowing to int32_t cannot
  // overflow.
  n = std::min<int32_t>(n, static_cast<int32_t>(std::min<std::size_t>(field.size(), kFixedToCLimit)));
  std::memcpy(buffer, field.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

void fmCreateDialog(const int32_t& rows, const int32_t& columns, const int32_t& dialog, CText title,
                    const int32_t& titleLength, const int32_t* placement, const int32_t* size, int32_t& status,
                    const int32_t& menuFlag) {
  CBuffer t(title, titleLength);
  // The bridge takes the menu flag before the status, the reverse of this wrapper's order.
  frmCreateDialog(&rows, &columns, &dialog, t.c, &titleLength, placement, size, &menuFlag, &status);
}
void fmDestroy(const int32_t& dialog) { frmDestroy(&dialog); }
void fmDestroyPulldown(const int32_t& dialog) { frmDestroyPulldown(&dialog); }
void fmDestroyMatrix(const int32_t& dialog) { frmDestroyMatrix(&dialog); }
void fmShow() { frmShow(); }
void fmWaitPick(int32_t& value, int32_t& dialog, int32_t& action) { frmWaitPick(&value, &dialog, &action); }
void fmWaitAction(int32_t& action, int32_t& dialog) { frmWaitAction(&action, &dialog); }
void fmDisableAll() { frmDisableAll(); }
void fmEnableList(const int32_t& count, const int32_t* dialogs) { frmEnableList(&count, dialogs); }
void fmGetRect(const int32_t& dialog, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  frmGetRect(&dialog, &x, &y, &width, &height);
}
// Height comes before width here, while fmGetRect has width first. All are int32_t references, so
// a swapped pair would compile without complaint.
void fmWindowRect(const int32_t& dialog, int32_t& x, int32_t& y, int32_t& height, int32_t& width, int32_t& status) {
  frmGetPlacement(&dialog, &x, &y, &height, &width, &status);
}
void fmSyncNoop(const int32_t& word) { frmSyncNoop(&word); }
void fmFocusedField(const int32_t& dialog, int32_t& control) { frmFocusedField(&dialog, &control); }
void fmEnableControl(const int32_t& dialog, const int32_t& control, const int32_t& flag) {
  frmEnableControl(&dialog, &control, &flag);
}
void fmEnableMenuItem(const int32_t& dialog, const int32_t& item, const int32_t& flag) {
  frmEnableMenuItem(&dialog, &item, &flag);
}
void fmEnableMenuHeader(const int32_t& dialog, const int32_t& position, const int32_t& flag) {
  frmEnableMenuHeader(&dialog, &position, &flag);
}

void fmGetFieldValue(Text value, int32_t& length, const int32_t& control, const int32_t& dialog, int32_t& status) {
  // The buffer must be built before the call, because length is the input count now and is
  // overwritten with the value's length afterwards. It starts out with the field's present text,
  // so if the bridge leaves it untouched the same characters are written back.
  CBuffer b(value, length);
  auto capacity = static_cast<int32_t>(value.size());
  frmGetFieldValue(b.c, &length, &control, &dialog, &status, &capacity);
  // The count comes from the terminator, not from the returned length, and is cut to the field: a
  // 60-character value in a 40-character field gives 40. No NUL or blank padding is written to the
  // field.
  std::size_t n = std::min<std::size_t>({std::strlen(b.c), 1024, value.size()});
  if (n > 0) std::memcpy(value.data(), b.c, n);
}

void fmPopupAdd(CText text, const int32_t& index, const int32_t& length) {
  CBuffer t(text, length);
  frmPopupAdd(t.c, &index, &length);
}
void fmPopupOpen(const int32_t& x, const int32_t& y, const int32_t& dialog, int32_t& status) {
  frmPopupOpen(&x, &y, &dialog, &status);
}
void fmPopupRun(const int32_t& dialog) { frmPopupRun(&dialog); }
// The flag goes by value straight to the dialog layer, not through a frm entry.
void fmDialogOption(const int32_t& flag) { dlgSetOnTopDefault(flag); }

void fmPageOpen(const int32_t& word) { frmPageOpen(&word); }
void fmPageLine(const int32_t& length, CText line, int32_t& status) {
  CBuffer t(line, length);
  frmPageLine(&length, t.c, &status);
}
void fmPageWait() { frmPageWait(); }
void fmTimedMessage(CText text, const int32_t& seconds, const int32_t& mode) {
  // With no length argument, the field's own size serves as the count, cut to the limit before it
  // is narrowed to int32_t.
  CBuffer t(text, static_cast<int32_t>(std::min<std::size_t>(text.size(), kFixedToCLimit)));
  frmTimedMessage(t.c, &seconds, &mode);
}
void fmCmdTime(const char* prompt, int32_t seconds) {
  // A null prompt becomes an empty string, so strlen and Field::of get a valid pointer and the
  // length passed is 0.
  const char* p = prompt ? prompt : "";
  CMDTIM(Field::of(p), static_cast<int32_t>(std::strlen(p)), seconds);
}
void fmCreateField(const int32_t& dialog, CText text, const int32_t& textLength, CText text2,
                   const int32_t& text2Length, const int32_t& limit, const int32_t& length, const float& a,
                   const float& b, const float& c, const int32_t& column, const int32_t& row, const int32_t& kind,
                   const int32_t& flag, const int32_t& control, int32_t& status) {
  // Each text has its own buffer and length, so both stay valid side by side during the one call.
  CBuffer t(text, textLength), t2(text2, text2Length);
  frmCreateField(&dialog, t.c, &textLength, t2.c, &text2Length, &limit, &length, &a, &b, &c, &column, &row, &kind,
                 &flag, &control, &status);
}
void fmSetFieldValue(CText value, const int32_t& length, const int32_t& control, const int32_t& dialog,
                     int32_t& status) {
  CBuffer v(value, length);
  frmSetFieldValue(v.c, &length, &control, &dialog, &status);
}
void fmFillList(const int32_t& dialog, const int32_t& control, CText text, const int32_t& length,
                const int32_t& count, int32_t& status) {
  // The text is copied once as a single block, so the 2047-character limit applies to the whole of
  // it, whatever count says.
  CBuffer t(text, length);
  frmFillList(&dialog, &control, t.c, &length, &count, &status);
}
void fmFillBitmapList(const int32_t& dialog, CText text, const int32_t& length, const int32_t& a, const int32_t& b,
                      const int32_t& kind, const int32_t& control, int32_t& status) {
  CBuffer t(text, length);
  frmFillBitmapList(&dialog, t.c, &length, &a, &b, &kind, &control, &status);
}
void fmGetListSelection(int32_t& position, const int32_t& control, const int32_t& dialog, int32_t& status) {
  frmGetListSelection(&position, &control, &dialog, &status);
}
// The position is a writable reference although this call sets the selection, so callers need a
// variable, not a constant.
void fmSetListSelection(int32_t& position, const int32_t& control, const int32_t& dialog, int32_t& status) {
  frmSetListSelection(&position, &control, &dialog, &status);
}
void fmFocusField(const int32_t& control, const int32_t& dialog, const int32_t& mode) {
  frmFocusField(&control, &dialog, &mode);
}
// Control comes before dialog here, as in fmFocusField but unlike fmFocusedField; both are plain
// integers, so the compiler cannot catch a mix-up.
void fmFieldAnchor(const int32_t& control, const int32_t& dialog, int32_t& x, int32_t& y) {
  frmFieldAnchor(&control, &dialog, &x, &y);
}
void fmShowFree() { SHWFRE(); }
// The pointers are dereferenced to pass references, so all three must be non-null even if the
// callee does nothing with them.
void fmMapDummy1(int32_t* a, int32_t* b, int32_t* c) { DUMMPO(*a, *b, *c); }
void fmMapDummy2(int32_t* a, int32_t* b, int32_t* c) { DUMMPQ(*a, *b, *c); }
void fmAddMenuHeader(CText text, const int32_t& position, const int32_t& length, const int32_t& count,
                     const int32_t& first) {
  CBuffer t(text, length);
  frmAddMenuHeader(t.c, &position, &length, &count, &first);
}
void fmAddMenuItem(CText text, const int32_t& position, const int32_t& length) {
  CBuffer t(text, length);
  frmAddMenuItem(t.c, &position, &length);
}
void fmCreatePulldown(const int32_t& type, const int32_t& menuid, CText title, const int32_t& titleLength,
                      const int32_t* position, const int32_t* size, int32_t& status) {
  CBuffer t(title, titleLength);
  frmCreatePulldown(&type, &menuid, t.c, &titleLength, position, size, &status);
}
// Takes the same arguments as fmCreatePulldown and differs only in the bridge entry it reaches.
void fmCreateNewPulldown(const int32_t& type, const int32_t& menuid, CText title, const int32_t& titleLength,
                         const int32_t* position, const int32_t* size, int32_t& status) {
  CBuffer t(title, titleLength);
  frmCreateNewPulldown(&type, &menuid, t.c, &titleLength, position, size, &status);
}
void fmButtonAdd(CText text, const int32_t& index, const int32_t& length) {
  CBuffer t(text, length);
  frmButtonAdd(t.c, &index, &length);
}
void fmButtonMenu(const int32_t& layout, const int32_t& menuid, CText title, const int32_t& titleLength,
                  const int32_t* layoutWords, int32_t* position, const int32_t* size, int32_t& status) {
  CBuffer t(title, titleLength);
  // The three arrays are handed on as the caller's own storage, with no copy and no size check.
  // Only position is writable.
  frmButtonMenu(&layout, &menuid, t.c, &titleLength, layoutWords, position, size, &status);
}
