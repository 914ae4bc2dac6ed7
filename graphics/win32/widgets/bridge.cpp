// Forms bridge: form dialogs, their kept placement, the pick wait, enabling around modal
// forms, geometry queries, the message pump and the pop-up list entries.
#include "graphics/win32/widgets/bridge.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/widgets/ctlkinds.h"
#include "graphics/win32/widgets/formplace.h"
#include "graphics/win32/widgets/grstart.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/popuplist.h"
#include "graphics/win32/xlib/xlib.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"

namespace {
// What one bridge call leaves for a later one. There is a single slot of each, so a second
// frmCreateDialog before frmShow replaces the first form's placement, and a pop-up list and a
// matrix menu share the same title.
struct BridgeState {
  FrmKeptPlacement kept;
  std::string title;  // at most 1023 characters
};
// Built at the first call, so code that runs during static initialisation never meets it
// unconstructed.
BridgeState& state() {
  static BridgeState s;
  return s;
}
void bridgeReset() { state() = BridgeState(); }
GAV_REGISTER_RESET("forms bridge", bridgeReset);

// Any status but 1 gives a null handle, so callers can test the result directly in an if.
HWND windowOf(int32_t dialog) {
  HWND w{};
  return dlgWindow(dialog, w) == 1 ? w : HWND{};
}

// The dialog's window rectangle in pixels; false (after the error box) when it has no window.
bool windowRect(int32_t dialog, RECT& rect) { return xlGetWindowRect(windowOf(dialog), rect) == 1; }
}  // namespace

const FrmKeptPlacement& frmKeptPlacement() { return state().kept; }
const std::string& frmKeptTitle() { return state().title; }

void fontEnvGet(std::string& face, int32_t& size) {
  face = QUOR_getenv("GAVTABLOFONTNAME").value_or("");
  if (face.size() > 199) face.resize(199);
  std::string s = QUOR_getenv("GAVTABLOFONTSIZE").value_or("");
  size = 0;
  for (char c : s) {
    // "12pt" gives 12 and "abc" gives 0; a sign or blank in front also gives 0. The cast is needed
    // because isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // Tested before the multiplication: size is at most 100000 here, so the next value is at most
    // 1000009 and cannot overflow 32 bits.
    if (size > 100000) break;  // a long run of digits gives no sensible size
    size = size * 10 + (c - '0');
  }
}

void fontEnvSet(const char* face, int32_t size) {
  // Without a face neither variable changes, so the size is not stored either.
  if (!face || !*face) return;
  setenv("GAVTABLOFONTNAME", face, 1);
  setenv("GAVTABLOFONTSIZE", std::to_string(size).c_str(), 1);
}

void frmCreateDialog(const int32_t*, const int32_t*, const int32_t* dialog, const char* title, const int32_t*,
                     const int32_t* placement, const int32_t* size, const int32_t* menuFlag, int32_t* status) {
  std::string face;
  int32_t points = 0;
  fontEnvGet(face, points);
  // Clamped before narrowing: 70000 becomes 1000, where a bare cast to 16 bits would give 4464.
  auto pts = static_cast<int16_t>(std::clamp<int32_t>(points, 0, 1000));
  // The 40 by 40 rectangle is provisional, as frmShow sets the final one. On failure the kept
  // placement is left alone, so a form created earlier can still be shown.
  if (dlgCreate(*dialog, title, face.empty() ? nullptr : face.c_str(), pts, 0, RECT{0, 0, 40, 40}) != 1) {
    *status = kFrmFailed;
    return;
  }
  FrmKeptPlacement& k = state().kept;
  k.dialog = *dialog;
  k.anchor = WindowAnchor{placement[0], placement[1], placement[2], placement[3], placement[4], placement[5], placement[6]};
  k.size = WindowSize{size[0], size[1], size[2]};
  if (*menuFlag == 1) dlgAttachNewMenu(*dialog, 0, 1);
  *status = kFrmDone;
}

void frmDestroy(const int32_t* dialog) { dlgClose(*dialog); }
void frmDestroyPulldown(const int32_t* dialog) { dlgClose(*dialog); }
void frmDestroyMatrix(const int32_t* dialog) { dlgClose(*dialog); }

void frmShow() {
  // Taken and cleared before anything else runs, so a message handler reached from the pump below
  // already finds the slot empty, and a second frmShow works on dialog 0.
  FrmKeptPlacement k = state().kept;
  state().kept = FrmKeptPlacement();
  // The fit runs before the placement, whose rectangle is applied last and therefore decides the
  // final position and size.
  dlgFitToControls(k.dialog);
  RECT rect{};
  frmPlacement(k.dialog, k.anchor, k.size, rect);
  dlgSetRect(k.dialog, rect);
  if (HWND w = windowOf(k.dialog)) {
    xlShowWindow(w, 1);
    xlSetFocus(w);
  }
  // Handles the messages that showing and focusing left pending, painting included, before the
  // caller goes on.
  frmPumpMessages();
}

void frmWaitPick(int32_t* value, int32_t* dialog, int32_t* action) {
  int32_t d = 0;
  int16_t v = 0, a = 0;
  dlgWaitEvent(d, v, a);
  *value = v;
  *dialog = d;
  *action = a;
}

// The same wait with the value dropped. The action comes first here, while frmWaitPick gives the
// dialog first.
void frmWaitAction(int32_t* action, int32_t* dialog) {
  int32_t value = 0;
  frmWaitPick(&value, dialog, action);
}

void frmDisableAll() { dlgEnableAll(0); }

// A count of 0 or less never reads the list, which may then be null. The result is the count as
// given, not the number of dialogs actually enabled.
int32_t frmEnableList(const int32_t* count, const int32_t* dialogs) {
  for (int32_t k = 0; k < *count; ++k) dlgEnable(dialogs[k], 1);
  return *count;
}

void frmGetRect(const int32_t* dialog, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  if (*dialog < 0) {
    *x = *y = 0;
    SCRSIZ(*width, *height);
    return;
  }
  RECT r{};
  // Only x and y receive the mark; width and height keep the caller's values, so x or y must be
  // tested before they are used.
  if (!windowRect(*dialog, r)) {
    *x = *y = kFrmUnread;
    return;
  }
  *x = r.left;
  *y = r.top;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

void frmGetPlacement(const int32_t* dialog, int32_t* x, int32_t* y, int32_t* height, int32_t* width,
                     int32_t* status) {
  RECT r{};
  if (!windowRect(*dialog, r)) {
    *status = -1;
    return;
  }
  *x = r.left;
  *y = r.top;
  *height = r.bottom - r.top;
  *width = r.right - r.left;
  *status = 0;
}

void frmSyncNoop(const int32_t*) {}

void frmFocusedField(const int32_t* dialog, int32_t* control) {
  int16_t n = 0;
  // Set again on failure, so that control 0 is reported whatever the call left in n.
  if (dlgFocusedControl(*dialog, n) != 1) n = 0;
  *control = n;
}

// Only a flag of exactly 1 enables; every other value disables. The two menu functions below
// follow the same rule.
void frmEnableControl(const int32_t* dialog, const int32_t* control, const int32_t* flag) {
  ctlEnableGroup(*dialog, static_cast<int16_t>(*control), *flag == 1 ? 1 : 0);
}

void frmEnableMenuItem(const int32_t* dialog, const int32_t* item, const int32_t* flag) {
  // The item is its choice index in the bar, as the bar was built.
  if (*item < 1 || *item > INT16_MAX) return;
  dlgEnableMenuItem(*dialog, static_cast<int16_t>(*item), *flag == 1 ? 1 : 0);
}

void frmEnableMenuHeader(const int32_t* dialog, const int32_t* position, const int32_t* flag) {
  // Positions start at 0, while menu items start at 1. The range is tested before the cast, since
  // 65536 would otherwise turn into header 0.
  if (*position < 0 || *position > INT16_MAX) return;
  dlgEnableMenuHeader(*dialog, static_cast<int16_t>(*position), *flag == 1 ? 1 : 0);
}

void frmPumpMessages() {
  MSG m;
  while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

void frmPopupAdd(const char* text, const int32_t* index, const int32_t*) {
  if (*index < 0) {
    state().title = text ? text : "";
    if (state().title.size() > 1023) state().title.resize(1023);
    return;
  }
  // The index is not passed on: entries are added in the order of the calls, whatever numbers they
  // carry.
  popupListAdd(text);
}

void frmPopupOpen(const int32_t* x, const int32_t* y, const int32_t* dialog, int32_t* status) {
  // Taken before the opening is tried, so a list that fails to open uses up the title too and the
  // next one does not inherit it.
  std::string title = state().title;
  state().title.clear();
  // No kept title is passed as null rather than as an empty string.
  Status16 s = popupDlgOpen(*dialog, title.empty() ? nullptr : title.c_str(), POINT{*x, *y});
  *status = s == 1 ? 0 : -1;
  if (HWND w = windowOf(*dialog)) xlSetFocus(w);
}

int32_t frmPopupRun(const int32_t*) { return popupDlgRun(); }

void frmKeepTitle(const char* text) {
  state().title = text ? text : "";
  if (state().title.size() > 1023) state().title.resize(1023);
}
std::string frmTakeTitle() {
  std::string title = state().title;
  state().title.clear();
  return title;
}
