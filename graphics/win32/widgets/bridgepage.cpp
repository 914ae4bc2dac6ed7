// Forms bridge: the paging window's entries and the timed message.
#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/pagedlg.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/gvbase/messages.h"

namespace {
constexpr int32_t kMessageDialog = 2500;
constexpr int16_t kMessageText = 2501;
constexpr int kTextClass = 6;
constexpr UINT_PTR kMessageTimer = 1;
}  // namespace

int32_t frmPageOpen(const int32_t*) { return pageDlgOpen(); }

void frmPageLine(const int32_t*, const char* text, int32_t* status) {
  int16_t st = pageDlgAddLine(text);
  *status = st == 1 ? 0 : st;
}

int32_t frmPageWait() { return pageDlgWait(); }

void frmTimedMessage(const char* text, const int32_t* seconds, const int32_t* flag) {
  const char* t = text ? text : "";
  if (*flag == 0) {
    meschrC(t);
    informC("%1%");
    fmCmdTime(" ", *seconds);
    return;
  }
  HWND dialog{};
  const bool made = dlgCreate(kMessageDialog, "Message", nullptr, -1, 0, RECT{0, 0, 0, 0}) == 1;
  if (!made || ctlCreate(kTextClass, kMessageDialog, kMessageText, t, 0, -1, -1, -1, -1) != 1) {
    // Nothing to show and no timer to end a wait: the message ends at once, as a closed window.
    HWND w{};
    if (made && dlgWindow(kMessageDialog, w) == 1 && w) xlSendMessage(w, WM_CLOSE, 0, 0);
    return;
  }
  HWND control{};
  HFONT font{};
  int16_t cw = 0, ch = 0;
  dlgWindow(kMessageDialog, dialog);
  ctlWindow(kMessageDialog, kMessageText, control);
  dlgGetFont(kMessageDialog, font, cw, ch);
  fitTextControl(control, cw, ch, 1, 1, static_cast<int32_t>(std::strlen(t)), t);
  // The control's screen edges, measured while the dialog sits at the screen's origin, take
  // the frame and caption in.
  RECT r{};
  xlGetWindowRect(control, r);
  int16_t sw = 0, sh = 0;
  xlGetScreenSize(sw, sh);
  int x = (sw - (r.right - r.left)) / 2, y = (sh - (r.bottom - r.top)) / 2;
  xlMoveWindow(dialog, RECT{x - 2, y - 2, x - 2 + r.right + 5, y - 2 + r.bottom + 5});
  xlShowWindow(dialog, 1);
  // A negative count waits no time; a huge one is held to what the timer takes.
  int32_t s = std::clamp<int32_t>(*seconds, 0, INT_MAX / 1000);
  SetTimer(dialog, kMessageTimer, static_cast<UINT>(s) * 1000u, nullptr);
  int32_t d = 0;
  int16_t value = 0, action = 0;
  dlgWaitEvent(d, value, action);
  HWND w{};
  if (dlgWindow(kMessageDialog, w) == 1 && w) {
    KillTimer(w, kMessageTimer);
    xlSendMessage(w, WM_CLOSE, 0, 0);
  }
}
