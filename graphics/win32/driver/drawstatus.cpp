// Drawing status lines (see drawstatus.h): the records of list 14, the window class and the
// painting of the sunken one-line field.
#include "graphics/win32/driver/drawstatus.h"

#include "graphics/win32/driver/registry.h"

namespace {
// Keeps one record per owner window in a registry list and paints a child window from it.
// drawStatusCreate registers the class, adds the record, makes the window, then sets the font and
// places the line; the order matters because the later steps look the record up and use its window
// and charHeight. Calls from outside find the record by owner, while the window procedure finds it
// by window, so messages that arrive before the new handle is stored match no record.
constexpr const char* kClass = "DrawingStatusLine";
constexpr const char* kSource = "graphics\\win32\\driver\\drawstatus";

template <class Match>
Status16 findBy(Match match, DrawStatusRecord*& out) {
  return objFindRecord<DrawStatusRecord>(kDrawStatusList, kDrawStatusMarker, match, out);
}

// A line from the pen's list of points; a pen that could not be made leaves it out.
void penLine(HDC dc, int sysColour, const POINT* points, int count) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(sysColour));
  if (!pen) return;
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, points[0].x, points[0].y, nullptr);
  // LineTo leaves out its end point: a line from (0, 0) to (200, 0) colours pixels 0 to 199.
  for (int i = 1; i < count; ++i) LineTo(dc, points[i].x, points[i].y);
  // The pen has to be out of the DC before DeleteObject can free it.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void drawStatusPaint(HWND window) {
  DrawStatusRecord* r = nullptr;
  if (drawStatusFindByWindow(window, r) != 1) return;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT c;
  GetClientRect(window, &c);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &c, face);
  DeleteObject(face);
  const POINT top[] = {{c.left, c.top}, {c.right, c.top}};
  penLine(dc, COLOR_WINDOWFRAME, top, 2);
  // The inset takes two rows at the top and one at the bottom, which is the 3 added to charHeight
  // in drawStatusLayout. A 200 by 19 client gives (1, 2) to (199, 18), just high enough for
  // 16-pixel characters.
  RECT in{c.left + 1, c.top + 2, c.right - 1, c.bottom - 1};
  const POINT shadow[] = {{in.left, in.bottom}, {in.left, in.top}, {in.right, in.top}};
  penLine(dc, COLOR_BTNSHADOW, shadow, 3);
  const POINT light[] = {{in.right, in.top + 1}, {in.right, in.bottom}, {in.left + 1, in.bottom}};
  penLine(dc, COLOR_BTNHIGHLIGHT, light, 3);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(window) ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
  HGDIOBJ oldFont = r->font ? SelectObject(dc, r->font) : HGDIOBJ{};
  int space = in.bottom - in.top - r->charHeight;
  // Half the spare height, rounded down for negative values too: 5 gives 2 and -3 gives -2. The
  // next line raises a negative offset to in.top, so text that is too tall loses its bottom, not
  // its top.
  int y = in.top + (space >= 0 ? space / 2 : -((-space + 1) / 2));
  if (y < in.top) y = in.top;
  char text[kDrawStatusTextMax + 1];
  // The size counts the terminating null, so longer text is cut to kDrawStatusTextMax characters.
  int n = GetWindowText(window, text, sizeof text);
  TextOut(dc, 4, y, text, n);
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(window, &ps);
}

// UpdateWindow paints at once instead of waiting for the message queue to empty, so a changed text
// shows without delay. No erase is asked for because drawStatusPaint fills the whole client area.
void redraw(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}
}  // namespace

Status16 drawStatusFind(HWND owner, DrawStatusRecord*& out) {
  return findBy([owner](const DrawStatusRecord& r) { return r.owner == owner; }, out);
}

Status16 drawStatusFindByWindow(HWND window, DrawStatusRecord*& out) {
  return findBy([window](const DrawStatusRecord& r) { return r.window == window; }, out);
}

Status16 drawStatusMissing(HWND owner) {
  DrawStatusRecord* r = nullptr;
  // Any lookup status other than 1 counts as missing, a wrong marker included.
  return drawStatusFind(owner, r) == 1 ? 0 : 1;
}

Status16 drawStatusRegisterClass() {
  HINSTANCE self = GetModuleHandle(nullptr);
  WNDCLASS wc;
  // A class that is already registered counts as success, so drawStatusCreate can call this for
  // each new line.
  if (GetClassInfo(self, kClass, &wc)) return 1;
  wc = WNDCLASS{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = drawStatusWndProc;
  wc.hInstance = self;
  wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
  // Windows expects a system colour used as a class brush to be given as its index plus one.
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  if (!RegisterClass(&wc)) {
    xlApiError(kSource, __LINE__, "RegisterClass", GetLastError());
    return 0;
  }
  return 1;
}

Status16 drawStatusAdd(HWND owner, int16_t childId) {
  // The list is made when the first line is added.
  if (objListFirst(kDrawStatusList) != 1) {
    Status16 s = objListCreate(kDrawStatusList);
    if (s != 1) return s;
  }
  if (drawStatusMissing(owner) == 0) return 0;
  DrawStatusRecord* r = nullptr;
  if (xlAllocT(&r, sizeof *r) != 1 || !r) return kObjNoMemory;
  *r = DrawStatusRecord{childId, owner, HWND{}, HFONT{}, 0, 0, kDrawStatusMarker};
  Status16 s = objListAdd(kDrawStatusList, 1, r);
  if (s != 1) {
    // The record did not get into the list, so no later lookup could reach it to free it.
    xlFree(r);
    return s;
  }
  return 1;
}

Status16 drawStatusCreate(HWND owner, int16_t childId, const char* face, int16_t points, const char* text) {
  Status16 s = drawStatusRegisterClass();
  if (s != 1) return s;
  s = drawStatusAdd(owner, childId);
  if (s != 1) return s;
  DrawStatusRecord* r = nullptr;
  s = drawStatusFind(owner, r);
  if (s != 1) return s;
  // The window starts with an empty rectangle; drawStatusLayout gives it its place once the
  // character height is known.
  HWND w = xlCreateWindow(kClass, text ? text : "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, owner,
                          HMENU(childId));
  if (!w) {
    // With window and font still null, this only unlinks and frees the record, so a later attempt
    // for the same owner is not refused.
    drawStatusDestroy(owner);
    return 0;
  }
  r->window = w;
  drawStatusSetFont(owner, face, points);
  // Needed when drawStatusSetFont only measured the current font, since that path returns without
  // placing the line.
  drawStatusLayout(owner);
  return 1;
}

Status16 drawStatusSetFont(HWND owner, const char* face, int16_t points) {
  DrawStatusRecord* r = nullptr;
  Status16 s = drawStatusFind(owner, r);
  if (s != 1) return s;
  if (!face || points == 0) return fontCharSize(r->window, r->font, r->charWidth, r->charHeight);
  if (r->font && !fontDelete(r->font)) return 0;
  // Cleared before fontCreate so that a failure there does not leave a deleted font in the record.
  r->font = HFONT{};
  HFONT f = fontCreate(r->window, face, points);
  if (!f) return 0;
  r->font = f;
  xlSetFont(r->window, f);
  s = fontCharSize(r->window, f, r->charWidth, r->charHeight);
  if (s != 1) return s;
  // A new character height changes the height of the line, so it is placed again.
  return drawStatusLayout(owner);
}

Status16 drawStatusLayout(HWND owner) {
  DrawStatusRecord* r = nullptr;
  Status16 s = drawStatusFind(owner, r);
  if (s != 1) return s;
  RECT c;
  s = xlGetClientRect(owner, c);
  if (s != 1) return s;
  // With a character height of 16 the line is 19 high, and in a client area 300 high it runs from
  // 281 to 300. The place comes from the owner's present size, so this must run again when the
  // owner is resized.
  LONG h = r->charHeight + 3;
  return xlMoveWindow(r->window, RECT{0, c.bottom - h, c.right - c.left, c.bottom});
}

Status16 drawStatusSetText(HWND owner, const char* text) {
  if (!text) return 0;
  DrawStatusRecord* r = nullptr;
  Status16 s = drawStatusFind(owner, r);
  if (s != 1) return s;
  xlSetWindowText(r->window, text);
  return 1;
}

Status16 drawStatusHeight(HWND owner, int16_t& height) {
  DrawStatusRecord* r = nullptr;
  Status16 s = drawStatusFind(owner, r);
  if (s != 1) {
    height = 0;
    return s;
  }
  height = static_cast<int16_t>(r->charHeight + 3);
  return 1;
}

Status16 drawStatusUnlink(HWND owner) {
  DrawStatusRecord* r = nullptr;
  Status16 s = drawStatusFind(owner, r);
  if (s != 1) return s;
  // The delete call names no record; it acts on the one that the lookup just made current, so
  // nothing may move the list in between.
  return objListDeleteCurrent(kDrawStatusList);
}

Status16 drawStatusDestroy(HWND owner) {
  DrawStatusRecord* r = nullptr;
  Status16 s = drawStatusFind(owner, r);
  if (s != 1) return s;
  if (r->font) {
    // A font that cannot be deleted stops the removal here, with the record still listed and the
    // window still open.
    if (!fontDelete(r->font)) return 0;
    r->font = HFONT{};
  }
  if (r->window) xlDestroyWindow(r->window);
  r->window = HWND{};
  s = drawStatusUnlink(owner);
  if (s != 1) return s;
  // Unlinking only takes the record off the list; the memory allocated in drawStatusAdd is given
  // back here.
  xlFree(r);
  return 1;
}

Status16 drawStatusRemove(HWND owner) { return drawStatusDestroy(owner); }

HFONT drawStatusFont(HWND window) {
  DrawStatusRecord* r = nullptr;
  return drawStatusFindByWindow(window, r) == 1 ? r->font : HFONT{};
}

LRESULT drawStatusWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      // The default result goes back: SetWindowText reports a failure on any other.
      LRESULT stored = DefWindowProc(window, msg, wParam, lParam);
      redraw(window);
      return stored;
    }
    case WM_ENABLE: redraw(window); return 0;
    case WM_PAINT: drawStatusPaint(window); return 0;
    // Erasing is left to drawStatusPaint, and WM_DESTROY needs no work because drawStatusDestroy
    // releases the font and the record.
    case WM_ERASEBKGND:
    case WM_DESTROY: return 0;
    case WM_GETFONT: return drawStatusFont(window).id;
    default: return DefWindowProc(window, msg, wParam, lParam);
  }
}
