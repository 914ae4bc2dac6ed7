// Dialogs made from the resource library's templates: the template's rectangles are in dialog
// units of its font (4 per average character width, 8 per character height), the template's
// size is the client area; modal dialogs run a nested message loop until EndDialog.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gvres/resources.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdiint.h"

namespace win32 {
namespace {

// Builds dialog windows from templates and runs them, keeping each one's procedure, end mark,
// result and font in a table keyed by window id. makeDialog creates the window and its controls
// and then sends WM_INITDIALOG. dialogClassProc offers messages to the dialog's procedure before
// its own defaults. DialogBoxParam pumps messages through IsDialogMessage until EndDialog sets the
// mark. The entry goes with the window at WM_NCDESTROY, so the result must be read before that.
struct DialogData {
  DLGPROC proc = nullptr;
  bool ended = false;
  intptr_t result = 0;
  // Owned by this entry and shared by the dialog and its controls, so it is deleted when the
  // dialog goes.
  HFONT font;
};

std::map<int32_t, DialogData>& dialogs() {
  static std::map<int32_t, DialogData> d;
  return d;
}

// The low four bits of a button's style hold its kind, so they are compared as a number and not
// tested as flags.
bool isButtonOf(HWND h, DWORD kind) {
  Window* w = win(h);
  return w && w->cls >= 0 && st().classes[static_cast<size_t>(w->cls)].name == "button" && (w->style & 0xF) == kind;
}

// A nonzero answer from the dialog's procedure is final. For WM_INITDIALOG zero is returned as
// well, because makeDialog reads it to decide about the focus. Messages sent while the window is
// being created find no entry yet and get the defaults.
LRESULT dialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = dialogs().find(h.id);
  if (it != dialogs().end() && it->second.proc && msg != WM_NCDESTROY) {
    intptr_t r = it->second.proc(h, msg, wp, lp);
    if (r || msg == WM_INITDIALOG) return r;
  }
  switch (msg) {
    case WM_CLOSE: {
      // The dialog's default: a Cancel command.
      HWND cancel = GetDlgItem(h, IDCANCEL);
      PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel.id));
      return 0;
    }
    case WM_NCDESTROY: {
      auto d = dialogs().find(h.id);
      if (d != dialogs().end()) {
        if (d->second.font) DeleteObject(d->second.font);
        dialogs().erase(d);
      }
      return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

void ensureClass() {
  WNDCLASS wc;
  if (GetClassInfo(nullptr, "#32770", &wc)) return;
  WinClass c;
  c.name = "#32770";
  c.system = true;
  c.wc.lpfnWndProc = dialogClassProc;
  c.wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  st().classes.push_back(c);
}

// The template's font and its character cell.
HFONT templateFont(const GvDialog& t, int& cw, int& ch) {
  HDC d = GetDC(nullptr);
  LOGFONT lf;
  // 8 points at 96 dots per inch give -11; the minus sign asks for a character height.
  lf.lfHeight = -MulDiv(t.points, GetDeviceCaps(d, LOGPIXELSY), 72);
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t.face.c_str());
  HFONT f = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(d, f);
  TEXTMETRIC tm;
  GetTextMetrics(d, &tm);
  SIZE s;
  GetTextExtentPoint32(d, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &s);
  cw = (s.cx / 26 + 1) / 2;
  ch = tm.tmHeight;
  // Deselects the new font before the device context is released; the caller then owns the font.
  SelectObject(d, old);
  ReleaseDC(nullptr, d);
  return f;
}

HWND makeDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
  // Templates are found by number, so a name given as a string becomes -1.
  int id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1;
  const GvDialog* t = instance == kResourceModule ? gvresDialog(id) : nullptr;
  if (!t) {
    setError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  ensureClass();
  int cw = 0, ch = 0;
  HFONT font = templateFont(*t, cw, ch);
  auto px = [&](int v) { return MulDiv(v, cw, 4); };
  auto py = [&](int v) { return MulDiv(v, ch, 8); };
  // Kept hidden until the controls exist and WM_INITDIALOG has been handled; the template's own
  // flag is applied at the end.
  DWORD style = t->style & ~WS_VISIBLE;
  RECT r{0, 0, px(t->cx), py(t->cy)};
  // The template gives the client area, so the window is enlarged by its frame.
  AdjustWindowRect(&r, style, FALSE);
  POINT at{px(t->x), py(t->y)};
  if (owner && win(owner)) ClientToScreen(owner, &at);
  HWND h = CreateWindowEx(0, "#32770", t->caption.c_str(), style, at.x, at.y, r.right - r.left, r.bottom - r.top,
                          owner, nullptr, instance, nullptr);
  if (!h) {
    DeleteObject(font);
    return nullptr;
  }
  DialogData& d = dialogs()[h.id];
  d.proc = proc;
  d.font = font;
  HWND firstTab;
  for (const GvControl& c : t->controls) {
    bool icon = c.cls == "static" && !c.text.empty() && c.text[0] == '#';
    HWND k = CreateWindowEx(0, c.cls.c_str(), icon ? "" : c.text.c_str(), c.style | WS_CHILD, px(c.x), py(c.y),
                            px(c.cx), py(c.cy), h, HMENU(c.id), instance, nullptr);
    if (!k) continue;
    SendMessage(k, WM_SETFONT, static_cast<WPARAM>(font.id), FALSE);
    if (!firstTab && (c.style & WS_TABSTOP)) firstTab = k;
  }
  SendMessage(h, WM_SETFONT, static_cast<WPARAM>(font.id), FALSE);
  // The procedure returns zero if it has set the focus itself. It may also have destroyed windows,
  // hence the checks here and below.
  if (SendMessage(h, WM_INITDIALOG, static_cast<WPARAM>(firstTab.id), param) && win(firstTab)) SetFocus(firstTab);
  if (win(h) && (t->style & WS_VISIBLE)) ShowWindow(h, SW_SHOW);
  return win(h) ? h : HWND{};
}

// The next (or previous) control with a tab stop after the focus, cycling.
HWND nextTab(HWND dialog, bool back) {
  Window* w = win(dialog);
  if (!w) return nullptr;
  std::vector<HWND> order;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (Window* c = win(*it); c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
      order.push_back(*it);
  if (order.empty()) return nullptr;
  auto at = std::find(order.begin(), order.end(), st().focus);
  if (at == order.end()) return back ? order.back() : order.front();
  size_t i = static_cast<size_t>(at - order.begin());
  // Adding the size before subtracting avoids going below zero: with three controls, going back
  // from index 0 gives (0 + 3 - 1) % 3 = 2.
  return order[back ? (i + order.size() - 1) % order.size() : (i + 1) % order.size()];
}

}  // namespace

void resetDialogs() { dialogs().clear(); }

}  // namespace win32

using namespace win32;

HWND CreateDialogParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
  if (failed("CreateDialogParam")) return nullptr;
  return makeDialog(instance, name, owner, proc, param);
}

intptr_t DialogBoxParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
  if (failed("DialogBoxParam")) return -1;
  HWND h = makeDialog(instance, name, owner, proc, param);
  if (!h) return -1;
  // An owner that was already disabled is left so afterwards.
  bool ownerWasEnabled = owner && win(owner) && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  // The procedure may have called EndDialog during WM_INITDIALOG; the dialog is then not shown and
  // the loop does not run.
  if (!dialogs()[h.id].ended) ShowWindow(h, SW_SHOW);
  MSG m;
  while (win(h) && !dialogs()[h.id].ended) {
    // Takes messages for all windows, which keeps the rest of the program running meanwhile.
    GetMessage(&m, nullptr, 0, 0);
    if (!IsDialogMessage(h, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  intptr_t result = win(h) ? dialogs()[h.id].result : -1;
  // Enabled before the dialog is destroyed, so that the owner can take the activation back.
  if (ownerWasEnabled && win(owner)) EnableWindow(owner, TRUE);
  if (win(h)) DestroyWindow(h);
  return result;
}

BOOL EndDialog(HWND dialog, intptr_t result) {
  auto it = dialogs().find(dialog.id);
  if (!win(dialog) || it == dialogs().end()) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  it->second.ended = true;
  it->second.result = result;
  return TRUE;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !win(dialog) || !msg->hwnd || !isInside(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    // A control that wants all keys gets Tab, Enter and Escape as ordinary messages below.
    if (!(code & DLGC_WANTALLKEYS)) {
      if (msg->wParam == VK_TAB) {
        if (HWND n = nextTab(dialog, msg->lPrivate & MK_SHIFT)) SetFocus(n);
        return TRUE;
      }
      int id = IDCANCEL;
      HWND button = GetDlgItem(dialog, IDCANCEL);
      // Enter means IDOK unless a child has the default button style, whose id then replaces it.
      // Escape keeps IDCANCEL.
      if (msg->wParam == VK_RETURN) {
        id = IDOK;
        button = GetDlgItem(dialog, IDOK);
        if (Window* w = win(dialog))
          for (HWND k : w->children)
            if (isButtonOf(k, BS_DEFPUSHBUTTON)) {
              button = k;
              id = win(k)->id;
            }
      }
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), static_cast<LPARAM>(button.id));
      return TRUE;
    }
  }
  // The message is fully handled here, so a caller that gets TRUE must not dispatch it again.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND k = GetDlgItem(dialog, id);
  return k ? SetWindowText(k, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  HWND k = GetDlgItem(dialog, id);
  if (!k) {
    // Leaves an empty string for a missing control, so the caller does not read stale text.
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowText(k, buffer, size));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND k = GetDlgItem(dialog, id);
  // A missing control gives 0, which looks the same as a control that answered 0.
  return k ? SendMessage(k, msg, wParam, lParam) : 0;
}
