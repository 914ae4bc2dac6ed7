// Default processing of window messages: text, closing, system commands, painting, erasing,
// activation and cursors; and the defaults of an MDI frame and of its children.
#include <algorithm>
#include <cstring>

#include "platform/win32/internal.h"

using namespace win32;

// Gives messages that a window procedure does not handle their standard effect on the window's
// title, state, focus and cursor. The frame and MDI child variants treat a few messages themselves
// and pass the rest to DefWindowProc. A close command is sent back to the window as WM_CLOSE, so
// its own procedure can refuse before the default destroys it.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT:
      w->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      char* out = reinterpret_cast<char*>(lParam);
      // The size in wParam counts the terminating zero: for "Popup" and a size of 4, three
      // characters are copied and 3 is returned.
      size_t n = std::min(w->title.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(out, w->title.data(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->title.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command, so 0xF063 still means SC_CLOSE (0xF060).
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the window as painted; otherwise WM_PAINT would keep
      // coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return eraseBackground(hwnd, HDC(static_cast<int32_t>(wParam))) ? 1 : 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && w->sizeState != static_cast<int>(SIZE_MINIMIZED))
        SetFocus(hwnd);
      return 0;
    case WM_SETCURSOR: {
      // The parent is asked first, and a nonzero answer stops the child from setting its class
      // cursor.
      if ((w->style & WS_CHILD) && win(w->parent) &&
          SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
      if (LOWORD(static_cast<uint64_t>(lParam)) == HTCLIENT && w->cls >= 0) {
        HCURSOR c = st().classes[static_cast<size_t>(w->cls)].wc.hCursor;
        if (c) {
          SetCursor(c);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    default: return 0;
  }
}

LRESULT DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (win(client))
        MoveWindow(client, 0, 0, LOWORD(static_cast<uint64_t>(lParam)), HIWORD(static_cast<uint64_t>(lParam)), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (win(client)) SetFocus(client);
      return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      // The MDI client is asked to destroy the child; the child does not destroy itself.
      if (win(w->parent)) SendMessage(w->parent, WM_MDIDESTROY, static_cast<WPARAM>(hwnd.id), 0);
      return 0;
    case WM_SETFOCUS:
      if (Window* c = win(w->parent); c && c->mdiActive != hwnd) c->mdiActive = hwnd;
      return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}
