// xlprobe: a windowed command whose window move fails once (injected), so that the error box
// of the xl layer is shown; it prints "continued" when the user goes on and ends normally.
#include <cstdio>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "graphics/win32/xlib/xlib.h"
#include "platform/gvbase/field.h"
#include "platform/win32/winhost.h"
#include "process/argsys/argsys.h"

namespace {
LRESULT probeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  ARGRCV();
  ARGEND();
  WNDCLASS wc;
  wc.lpfnWndProc = probeProc;
  wc.lpszClassName = "XlProbe";
  RegisterClass(&wc);
  HWND h = xlCreateWindow("XlProbe", "XlProbe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200},
                          nullptr, nullptr);
  winFailNext("MoveWindow", ERROR_NOT_ENOUGH_MEMORY);
  Status16 s = xlMoveWindow(h, RECT{10, 10, 200, 100});
  std::printf("continued %d\n", s);
  std::fflush(stdout);
  AEXNRM();
}
