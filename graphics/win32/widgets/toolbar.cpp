// Toolbars of dialogs: the record in registry list 10 and the "Toolbar" window class, a panel
// in the button-face colour with a frame line along its lower edge.
#include "graphics/win32/widgets/toolbar.h"

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/internal.h"

namespace {
// Gives a dialog one plain panel of fixed height across the top of its client area. toolbarCreate
// stores the record, makes the window and has toolbarLayout fit it to the dialog's width; the
// other calls look the record up by dialog. Painting needs only the window's size, not the record.
// toolbarDestroy frees the record alone and does not destroy the window.
constexpr const char* kSource = "graphics/win32/widgets/toolbar.cpp";

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // Covers the whole client area, since the window procedure answers WM_ERASEBKGND without
  // erasing.
  FillRect(dc, &rc, face);
  DeleteObject(face);
  HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, frame);
  // The first line lies just below the client area; the second is the visible edge.
  MoveToEx(dc, rc.left, rc.bottom, nullptr);
  LineTo(dc, rc.right, rc.bottom);
  MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
  LineTo(dc, rc.right, rc.bottom - 1);
  // The pen must be deselected before DeleteObject can release it.
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
  DeleteObject(frame);
}

LRESULT toolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_DESTROY:
    case WM_ERASEBKGND:
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

Status16 unlinkAndFree(Toolbar* t) {
  // The record owns neither a font nor a text, so freeing its memory is all the clean-up it needs.
  return unlinkRecord(kToolbarList, kToolbarMarker, t, [](Toolbar* x) { xlFree(x); });
}
}  // namespace

Status16 toolbarFind(int32_t dialog, Toolbar*& record) {
  return findDialogRecord(kToolbarList, kToolbarMarker, dialog, record);
}

Status16 toolbarRegisterClass() {
  return panelRegisterClass(kToolbarClass, toolbarProc, kSource, static_cast<int16_t>(__LINE__));
}

Status16 toolbarCreate(int32_t dialog, int16_t control, int16_t height) {
  toolbarRegisterClass();
  Toolbar* existing = nullptr;
  Status16 s = toolbarFind(dialog, existing);
  // An existing toolbar makes a second creation answer 0. A lookup status of 0 means none was
  // found and creation goes on; anything else is handed back as an error.
  if (s == 1) return 0;
  if (s != 0) return s;
  HWND parent;
  if ((s = dlgWindow(dialog, parent)) != 1) return s;
  if ((s = addRecord(kToolbarList, 1, Toolbar{dialog, control, height, parent, HWND{}, kToolbarMarker})) != 1)
    return s;
  RECT client{};
  GetClientRect(parent, &client);
  HWND w = xlCreateWindow(kToolbarClass, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, client.right, height}, parent,
                          HMENU(control));
  Toolbar* t = nullptr;
  // The record went into the list with a null window, so it is looked up again to store the
  // handle, or to be removed if the window could not be made.
  if ((s = toolbarFind(dialog, t)) != 1) return s;
  if (!w) {
    unlinkAndFree(t);
    return 0;
  }
  t->window = w;
  return toolbarLayout(dialog);
}

Status16 toolbarLayout(int32_t dialog) {
  Toolbar* t = nullptr;
  Status16 s = toolbarFind(dialog, t);
  // A dialog without a toolbar counts as laid out, so callers need not check for one first.
  if (s == 0) return 1;
  if (s != 1) return s;
  RECT client;
  if ((s = xlGetClientRect(t->dialogWindow, client)) != 1) return s;
  // Only the width follows the dialog; the height stays as given at creation. A height of 30 in a
  // client area 400 wide gives 0, 0, 400, 30.
  return xlMoveWindow(t->window, RECT{0, 0, client.right, t->height});
}

Status16 toolbarExists(int32_t dialog, int32_t flag) {
  // A flag of 0 answers no without looking. Otherwise lookup errors also count as no, so the
  // result is just 1 or 0.
  if (flag == 0) return 0;
  Toolbar* t = nullptr;
  return toolbarFind(dialog, t) == 1 ? 1 : 0;
}

Status16 toolbarControlId(int32_t dialog, int16_t& id) {
  return dialogRecordControlId<Toolbar>(kToolbarList, kToolbarMarker, dialog, id);
}

Status16 toolbarWindow(int32_t dialog, HWND& window) {
  Toolbar* t = nullptr;
  Status16 s = toolbarFind(dialog, t);
  // The caller's handle is left as it was unless a toolbar is found, so the status must be checked
  // before using it.
  if (s == 1) window = t->window;
  return s;
}

Status16 toolbarDestroy(int32_t dialog) {
  Toolbar* t = nullptr;
  Status16 s = toolbarFind(dialog, t);
  if (s != 1) return s;
  return unlinkAndFree(t);
}
