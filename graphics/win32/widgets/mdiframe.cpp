// The MDI application frame.
#include "graphics/win32/widgets/mdiframe.h"

#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/gvbase/resets.h"

namespace {
constexpr const char* kSource = "graphics/win32/widgets/mdiframe.cpp";
constexpr const char* kFrameClass = "GVMDIClass";
constexpr const char* kFrameTitle = "GAV/TABLO";
constexpr int kFrameWidth = 1000, kFrameHeight = 700;
// Counted from 0, so this is the fourth entry of the bar.
constexpr int kWindowMenuPosition = 3;
constexpr int16_t kMenuBase = 25000;

// mdiFrameOpen fills frame and client together once both windows exist. A target of 0 means that
// no dialog takes the menu commands and the frame acts on them itself.
struct FrameState {
  HWND frame{};
  HWND client{};
  int32_t target = 0;
  HMENU own{};
};
FrameState& fs() {
  static FrameState s;
  return s;
}
// Only forgets the handles; it destroys neither the windows nor the menu.
void frameReset() { fs() = FrameState(); }
GAV_REGISTER_RESET("MDI frame", frameReset);
}  // namespace

HWND mdiFrameWindow() { return fs().frame; }
HWND mdiClientWindow() { return fs().client; }
int32_t mdiCommandTarget() { return fs().target; }
void mdiSetFrameWindow(HWND window) { fs().frame = window; }
void mdiSetClientWindow(HWND window) { fs().client = window; }
void mdiSetCommandTarget(int32_t dialog) { fs().target = dialog; }

Status16 mdiFrameRegisterClass() {
  HINSTANCE self = GetModuleHandle(nullptr);
  WNDCLASS wc;
  // A class name can be registered only once per module, so a class that is found counts as
  // success.
  if (GetClassInfo(self, kFrameClass, &wc)) return 1;
  wc = WNDCLASS{};
  wc.lpfnWndProc = mdiFrameProc;
  wc.hInstance = self;
  wc.hIcon = LoadIcon(HINSTANCE{}, IDI_APPLICATION);
  wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
  // Windows takes a system colour as a class background only as its index plus 1.
  wc.hbrBackground = HBRUSH(COLOR_SCROLLBAR + 1);
  wc.lpszMenuName = "MainMenu";
  wc.lpszClassName = kFrameClass;
  if (!RegisterClass(&wc)) {
    xlApiError(kSource, static_cast<int16_t>(__LINE__), "RegisterClass", GetLastError());
    return 0;
  }
  return 1;
}

Status16 mdiFrameOpen() {
  FrameState& s = fs();
  if (sysGetMdiApp() == 0 || s.frame) return 1;
  s.own = LoadMenu(GetModuleHandle("gvres"), MAKEINTRESOURCE(kMdiMenu));
  Status16 st = mdiFrameRegisterClass();
  if (st != 1) return st;
  HWND frame = xlCreateWindow(kFrameClass, kFrameTitle, WS_OVERLAPPEDWINDOW, RECT{0, 0, kFrameWidth, kFrameHeight},
                              HWND{}, s.own);
  if (!frame) return 0;
  RECT area{};
  GetClientRect(frame, &area);
  // The MDI client lists its child windows in this submenu and numbers them from 1 up.
  CLIENTCREATESTRUCT ccs{GetSubMenu(s.own, kWindowMenuPosition), 1};
  HWND client = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                               area.right - area.left, area.bottom - area.top, frame, HMENU{},
                               GetModuleHandle(nullptr), &ccs);
  if (!client) {
    DestroyWindow(frame);
    return 0;
  }
  // Stored before the frame is shown, so that a WM_SIZE sent while showing it finds the client to
  // fit.
  s.frame = frame;
  s.client = client;
  ShowWindow(frame, SW_SHOWDEFAULT);
  return 1;
}

Status16 mdiFrameClose() {
  FrameState& s = fs();
  // Destroying the window runs the WM_DESTROY branch of mdiFrameProc, which clears the state, so
  // the handle is copied first. The state is cleared and the event posted even when the destroy
  // fails.
  HWND frame = s.frame;
  Status16 st = 1;
  if (frame && IsWindow(frame) && !xlDestroyWindow(frame)) st = 0;
  s.frame = s.client = HWND{};
  s.target = 0;
  dlgPostEvent(0, 0, kActCommand);
  return st;
}

Status16 mdiFrameSetMenu(int32_t dialog, HMENU menu) {
  if (!xlSetMenu(fs().frame, menu)) return 0;
  fs().target = dialog;
  return 1;
}

Status16 mdiFrameRestoreMenu() { return mdiFrameSetMenu(0, fs().own); }

Status16 mdiPostCommand(WPARAM command) {
  auto v = static_cast<int16_t>(LOWORD(command));
  // 25001 becomes -1 and 32767 becomes -7767. An id such as 40013 is already negative as a signed
  // 16-bit number (-25523), fails the test and goes out as it is.
  if (v > kMenuBase) v = static_cast<int16_t>(kMenuBase - v);
  dlgPostEvent(fs().target, v, kActMenu);
  return 1;
}

LRESULT mdiFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  FrameState& s = fs();
  switch (msg) {
    case WM_DESTROY: {
      // Copied before the state is cleared, because DefFrameProc still needs the client. A window
      // that is not the recorded frame leaves the state alone.
      HWND client = s.client;
      if (s.frame == hwnd) {
        s.frame = s.client = HWND{};
        s.target = 0;
      }
      return DefFrameProc(hwnd, client, msg, wParam, lParam);
    }
    case WM_SIZE:
      // While the frame is being created there is no client yet and nothing to fit. Afterwards the
      // client fills the whole client area and goes to the bottom of the Z order, beneath any
      // sibling.
      if (s.client) {
        RECT area{};
        GetClientRect(hwnd, &area);
        MoveWindow(s.client, 0, 0, area.right - area.left, area.bottom - area.top, TRUE);
        SetWindowPos(s.client, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return 1;
    case WM_CLOSE:
      mdiFrameClose();
      return 0;
    case WM_COMMAND: {
      HWND client = s.client;
      // With a target, even Quit and Cascade go to the dialog as events and the built-in actions
      // are skipped.
      if (s.target != 0) {
        mdiPostCommand(wParam);
      } else {
        switch (LOWORD(wParam)) {
          case kMdiCascade: SendMessage(client, WM_MDICASCADE, 0, 0); break;
          case kMdiTile: SendMessage(client, WM_MDITILE, 0, 0); break;
          case kMdiHelpContents: WinHelp(hwnd, "", HELP_CONTENTS, 0); break;
          case kMdiAbout: xlDialogBox(hwnd, kAboutTemplate, aboutDlgProc); break;
          case kMdiQuit: mdiFrameClose(); break;
          default: break;
        }
      }
      // Quit has destroyed the frame: nothing is left to process the command.
      if (!IsWindow(hwnd)) return 0;
      // DefFrameProc must see the command too: it activates the child window picked from the
      // window list.
      return DefFrameProc(hwnd, client, msg, wParam, lParam);
    }
    default:
      // Messages that arrive before mdiFrameOpen has stored the frame are handled as for a frame
      // without a client.
      return DefFrameProc(hwnd, s.frame == hwnd ? s.client : HWND{}, msg, wParam, lParam);
  }
}

intptr_t aboutDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      centerWindow(hwnd);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        xlEndDialog(hwnd, 1);
        return 1;
      }
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063 still
      // compares equal to SC_CLOSE (0xF060).
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        xlEndDialog(hwnd, 1);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}
