// Status lines of dialogs: the record in registry list 5, the "StatusLine" window class and its
// painting as a sunken panel. The text is the window's own text, so a new text repaints at once.
#include "graphics/win32/widgets/statline.h"

#include <algorithm>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/internal.h"

namespace {
// Gives a dialog one text panel along its bottom edge, drawn by its own window class.
// statusLineCreate stores the record first, then makes the window, picks and measures the font and
// lays the line out, in that order because the height comes from the measured characters. The text
// lives in the window, while the font and character size live in the record, which painting finds
// by window handle. statusLineDestroy releases the font and record but leaves the window to its
// parent.
constexpr const char* kSource = "graphics/win32/widgets/statline.cpp";
constexpr int kPaintedText = 512;

Status16 findByWindow(HWND window, StatusLine*& record) {
  // Window messages can arrive when no status line list exists, so that is answered as not found.
  if (!objListFind(kStatusLineList)) return 0;
  return objFindRecord<StatusLine>(kStatusLineList, kStatusLineMarker,
                                   [&](const StatusLine& s) { return s.window == window; }, record);
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  StatusLine* r = nullptr;
  if (findByWindow(hwnd, r) != 1) {
    // BeginPaint and EndPaint are still paired when there is no record, because they validate the
    // window; without them WM_PAINT would keep coming back.
    EndPaint(hwnd, &ps);
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // Fills the whole background, as WM_ERASEBKGND does no erasing for this class.
  FillRect(dc, &rc, face);
  DeleteObject(face);
  HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ oldPen = SelectObject(dc, frame);
  MoveToEx(dc, rc.left, rc.top, nullptr);
  LineTo(dc, rc.right, rc.top);
  RECT in{rc.left + 1, rc.top + 2, rc.right - 1, rc.bottom - 1};
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  // Dark left and top edges with light right and bottom ones make the panel look sunken. LineTo
  // leaves out its end point, so the light line stops short of the shadow's lower left corner.
  SelectObject(dc, shadow);
  MoveToEx(dc, in.left, in.bottom, nullptr);
  LineTo(dc, in.left, in.top);
  LineTo(dc, in.right, in.top);
  SelectObject(dc, light);
  MoveToEx(dc, in.right, in.top + 1, nullptr);
  LineTo(dc, in.right, in.bottom);
  LineTo(dc, in.left + 1, in.bottom);
  // The pens made here must be out of the device context before they can be deleted at the end.
  SelectObject(dc, oldPen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
  HGDIOBJ oldFont{};
  if (r->font) oldFont = SelectObject(dc, r->font);
  // Centres the text line in the inner rectangle but never starts above its top. With an inner
  // height of 13 from top 2, a 13-pixel font starts at 2; a 20-pixel font would start at -1 and is
  // held at 2.
  int y = std::max<int>(in.top, in.top + (in.bottom - in.top - r->charHeight) / 2);
  char text[kPaintedText + 1] = "";
  // GetWindowText cuts the text to the buffer, so at most 512 characters are painted.
  int n = GetWindowText(hwnd, text, sizeof text);
  TextOut(dc, 4, y, text, n);
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
  DeleteObject(frame);
  DeleteObject(shadow);
  DeleteObject(light);
}

LRESULT statusLineProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      // The default answer (TRUE) is kept: SetWindowText takes 0 for a failure.
      LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
      xlInvalidateWindow(hwnd);
      xlUpdateWindow(hwnd);
      return result;
    }
    case WM_ENABLE:
      // The text colour depends on the enabled state, so a change needs a repaint.
      xlInvalidateWindow(hwnd);
      xlUpdateWindow(hwnd);
      return 0;
    case WM_DESTROY:
    // The record is not released when the window is destroyed; statusLineDestroy does that.
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_GETFONT: {
      StatusLine* r = nullptr;
      // Answers with the record's font, and with 0, the Windows answer for the system font, when
      // there is no record or no font of its own.
      return findByWindow(hwnd, r) == 1 ? static_cast<LRESULT>(r->font.id) : 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

Status16 unlinkAndFree(StatusLine* r) {
  return unlinkRecord(kStatusLineList, kStatusLineMarker, r, [](StatusLine* x) {
    // The font belongs to the record, so it has to go first, while the record can still be read.
    if (x->font) fontDelete(x->font);
    xlFree(x);
  });
}
}  // namespace

Status16 statusLineFind(int32_t dialog, StatusLine*& record) {
  return findDialogRecord(kStatusLineList, kStatusLineMarker, dialog, record);
}

Status16 statusBarRegisterClass() {
  return panelRegisterClass(kStatusLineClass, statusLineProc, kSource, static_cast<int16_t>(__LINE__));
}

Status16 statusLineCreate(int32_t dialog, int16_t control, const char* face, int16_t points, const char* text) {
  statusBarRegisterClass();
  StatusLine* existing = nullptr;
  Status16 s = statusLineFind(dialog, existing);
  // Here 0 is the status that lets creation go on: 1 means the dialog already has a line, and any
  // other status is a lookup error passed to the caller.
  if (s == 1) return 0;
  if (s != 0) return s;
  HWND parent;
  if ((s = dlgWindow(dialog, parent)) != 1) return s;
  // The window field stays null until the window is made, so a paint during creation finds no
  // record and draws nothing.
  if ((s = addRecord(kStatusLineList, 1, StatusLine{dialog, control, parent, HWND{}, HFONT{}, 0, 0, kStatusLineMarker})) != 1)
    return s;
  HWND w = xlCreateWindow(kStatusLineClass, text ? text : "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, parent,
                          HMENU(control));
  StatusLine* r = nullptr;
  if ((s = statusLineFind(dialog, r)) != 1) return s;
  if (!w) {
    // Takes the record back out, so that a later attempt for this dialog is not refused as a
    // duplicate.
    unlinkAndFree(r);
    return 0;
  }
  r->window = w;
  // A size of 0 or less is passed on as 0, which only measures the current font. The measuring is
  // needed even then, because the layout below reads charHeight.
  statusLineSetFont(dialog, face, points > 0 ? points : int16_t{0});
  return statusLineLayout(dialog);
}

Status16 statusLineSetFont(int32_t dialog, const char* face, int16_t points) {
  StatusLine* r = nullptr;
  Status16 s = statusLineFind(dialog, r);
  if (s != 1) return s;
  if (face && points != 0) {
    HFONT font = fontCreate(r->window, face, points);
    // The old font is given up only once the new one exists, so a failed creation leaves the line
    // with the font it had.
    if (font) {
      if (r->font) fontDelete(r->font);
      r->font = font;
      xlSetFont(r->window, font);
    }
  }
  fontCharSize(r->window, r->font, r->charWidth, r->charHeight);
  if (face && points != 0) return statusLineLayout(dialog);
  return 1;
}

Status16 statusLineLayout(int32_t dialog) {
  StatusLine* r = nullptr;
  Status16 s = statusLineFind(dialog, r);
  if (s == 0) return 1;
  if (s != 1) return s;
  RECT client;
  if ((s = xlGetClientRect(r->dialogWindow, client)) != 1) return s;
  // With characters 13 pixels high the line is 16 high; in a client area of 300 by 200 it covers
  // 0, 184 to 300, 200.
  int32_t height = r->charHeight + 3;
  return xlMoveWindow(r->window, RECT{0, client.bottom - height, client.right, client.bottom});
}

Status16 statusLineSetText(int32_t dialog, const char* text) {
  if (!text) return 0;
  StatusLine* r = nullptr;
  Status16 s = statusLineFind(dialog, r);
  if (s != 1) return s;
  // The window procedure answers WM_SETTEXT by invalidating and updating, so the panel is redrawn
  // before this returns.
  return xlSetWindowText(r->window, text) ? 1 : 0;
}

Status16 statusLineHeight(int32_t dialog, int16_t& height) {
  height = 0;
  StatusLine* r = nullptr;
  Status16 s = statusLineFind(dialog, r);
  if (s != 1) return s;
  RECT w;
  if ((s = xlGetWindowRect(r->window, w)) != 1) return s;
  height = static_cast<int16_t>(w.bottom - w.top);
  return 1;
}

Status16 statusLineControlId(int32_t dialog, int16_t& id) {
  return dialogRecordControlId<StatusLine>(kStatusLineList, kStatusLineMarker, dialog, id);
}

Status16 statusLineDestroy(int32_t dialog) {
  StatusLine* r = nullptr;
  Status16 s = statusLineFind(dialog, r);
  if (s != 1) return s;
  // If the window is still there afterwards, its paints find no record and draw nothing.
  return unlinkAndFree(r);
}
