// Fuzz harness of the window system's readers of outside input. The first byte picks the
// reader: 0 an icon file (ExtractIcon, DrawIcon), 1 an event script run against a small dialog
// and menu bar, 2 a screen configuration; the rest is the input.
#include <stdexcept>

#include "platform/win32/controls.h"
#include "platform/win32/winhost.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {
// Resets the simulated window system for each input and hands the bytes to an icon, script or
// configuration reader. A script has no return path of its own: the end hook throws this type,
// which unwinds the message loop to the entry point, where ProcessEnd is caught too. The hook
// therefore has to be set again after every reset and before any window call.
struct Ended {};

LRESULT frameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }
intptr_t dialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void setUp() {
  winReset();
  winSetEndHook([](const std::string&) { throw Ended{}; });
  winSetConfigText("");
}

void runScript(const std::string& text) {
  WNDCLASS wc;
  wc.lpfnWndProc = frameProc;
  wc.lpszClassName = "Frame";
  RegisterClass(&wc);
  HMENU menu = LoadMenu(GetModuleHandle("gvres"), MAKEINTRESOURCE(115));
  HWND frame = CreateWindowEx(0, "Frame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              menu, nullptr, nullptr);
  HWND dialog = CreateDialogParam(GetModuleHandle("gvres"), MAKEINTRESOURCE(1100), frame, dialogProc, 0);
  // Gives the list box an item 0, which the seed script selects with a double click.
  SendDlgItemMessage(dialog, 1101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  ShowWindow(dialog, SW_SHOW);
  winSetScriptText(text);
  MSG m;
  // Bounds the loop for a script that does not reach the end hook.
  for (int i = 0; i < 100000; ++i) {
    GetMessage(&m, nullptr, 0, 0);
    if (!IsDialogMessage(dialog, &m)) DispatchMessage(&m);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once, on the first call, even if that input is empty.
  static bool started = [] {
    fuzz::start();
    fuzz::seed("script", std::string("\x01", 1) + "click left Popup#1102\nselect Popup#1101 0 double\nmenu Frame Window Cascade\n");
    fuzz::seed("config", std::string("\x02", 1) + "screen 800 600\nSM_CYCAPTION 20\n");
    return true;
  }();
  (void)started;
  if (size == 0) return 0;
  setUp();
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0: {
        fuzz::writeFile("in.ico", data + 1, size - 1);
        HICON icon = ExtractIcon(nullptr, "in.ico", 0);
        HDC dc = GetDC(nullptr);
        // ExtractIcon answers 0 when the file holds no icon and 1 when it is not an icon source,
        // so only larger values are handles that can be drawn.
        if (icon.id > 1) DrawIcon(dc, 3, 3, icon);
        ReleaseDC(nullptr, dc);
        break;
      }
      case 1: runScript(rest); break;
      default:
        winSetConfigText(rest);
        GetSystemMetrics(SM_CXSCREEN);
        break;
    }
  } catch (const Ended&) {
  } catch (const ProcessEnd&) {
  }
  return 0;
}
