// winprobe: a windowed command for the end-to-end tests. It opens one window titled "Probe",
// prints every command and click that reaches it, and runs the message loop until the window
// input ends; a close of the window ends the command normally.
#include <cstdio>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "platform/gvbase/field.h"
#include "platform/win32/win32.h"
#include "process/argsys/argsys.h"

namespace {
bool closed = false;

LRESULT probeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: std::printf("command %d\n", LOWORD(wp)); break;
    case WM_LBUTTONDOWN: std::printf("click %d %d\n", GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); break;
    case WM_TIMER: std::printf("timer %u at %u\n", static_cast<unsigned>(wp), 0u); break;
    case WM_DESTROY: closed = true; break;
    default: return DefWindowProc(h, msg, wp, lp);
  }
  std::fflush(stdout);
  return 0;
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  ARGRCV();
  Chars<64> title;
  ARGRCH(title);
  ARGEND();
  WNDCLASS wc;
  wc.lpfnWndProc = probeProc;
  wc.lpszClassName = "ProbeClass";
  RegisterClass(&wc);
  CreateWindowEx(0, "ProbeClass", title.str().c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                 GetModuleHandle(nullptr), nullptr);
  MSG m;
  while (!closed && GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  AEXNRM();
}
