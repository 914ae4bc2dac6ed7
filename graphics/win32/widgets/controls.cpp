// Controls of the dialog windows: one class table, one record per control in its dialog's
// control list (creation order), geometry kept in dialog units, enabling and re-fonting.
// Rows 11 and 12 are scrolled bitmap windows, never list boxes.
#include <cstring>
#include <vector>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/xlib/xlib.h"

const ControlClass ctlClassTable[kControlClasses] = {
    {"PUSHBUTTON", "button", 0x50010000, 80, 16},
    {"DEFPUSHBUTTON", "button", 0x50030001, 80, 16},
    {"Check", "button", 0x50010003, 40, 14},
    {"RADIOBUTTON", "button", 0x50000009, 39, 14},
    {"GROUPBOX", "button", 0x50020007, 48, 40},
    {"OWNERDRAW", "button", 0x5001000B, 40, 14},
    {"TEXT", "static", 0x50020000, 40, 14},
    {nullptr, "edit", 0x50810080, 40, 16},
    {nullptr, "listbox", 0x50A10001, 48, 40},
    {nullptr, "scrollbar", 0x50000001, 0, 40},
    {nullptr, "scrollbar", 0x50000000, 48, 0},
    {nullptr, "listbox", 0x50A10000, 0, 0},
    {nullptr, "listbox", 0x50810000, 0, 0},
};

namespace {
constexpr int kRadioClass = 3, kTextClass = 6, kBitmapListClass = 11, kPlainBitmapListClass = 12;

bool wrongMarkers(const ControlRecord& r) {
  return r.marker != kControlMarker || !r.geometry || r.geometry->marker != kControlGeometryMarker;
}

Status16 markerStatus(const ControlRecord& r) {
  return r.marker != kControlMarker ? kControlMarker : kControlGeometryMarker;
}

// The record of a control of a dialog, through the dialog's list.
Status16 findOfDialog(int32_t dialog, int16_t number, ControlRecord*& r) {
  HWND w;
  int16_t list = 0;
  Status16 s = dlgControlList(dialog, w, list);
  if (s != 1) return s;
  return ctlFind(list, number, r);
}

// The rectangle in pixels of the dialog's character size and back.
void toPixels(int32_t dialog, const ControlGeometry& g, RECT& px) {
  HFONT f;
  int16_t cw = 0, ch = 0;
  dlgGetFont(dialog, f, cw, ch);
  unitsToPixels(cw, ch, RECT{g.left, g.top, g.right, g.bottom}, px);
}
void toUnits(int32_t dialog, const RECT& px, ControlGeometry& g) {
  HFONT f;
  int16_t cw = 0, ch = 0;
  dlgGetFont(dialog, f, cw, ch);
  RECT u;
  pixelsToUnits(cw, ch, px, u);
  g.left = u.left;
  g.top = u.top;
  g.right = u.right;
  g.bottom = u.bottom;
}

// Steps 1 and 2 of the creation: the records, with the rectangle completed from the row.
Status16 recordControl(int cls, int32_t dialog, int16_t number, uint32_t style, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, HWND parent, int16_t list, ControlRecord*& out) {
  ControlRecord* existing = nullptr;
  if (ctlFind(list, number, existing) == 1) return 0;
  const ControlClass& row = ctlClassTable[cls];
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right < 0) right = left + row.width;
  if (bottom < 0) bottom = top + row.height;
  return addWithGeometry(list, 1, ControlRecord{number, HWND{}, dialog, parent, nullptr, list, nullptr, 1, kControlMarker},
                         ControlGeometry{cls, row.style | style, left, top, right, bottom, kControlGeometryMarker}, out);
}

// Widens a captioned window to its text (plus 2 pixels) when it is narrower; the caption is
// measured in the dialog's font, in which it is shown, or the window's default font.
void fitCaption(int32_t dialog, HWND window, const char* text, RECT& px) {
  HFONT font;
  int16_t cw = 0, ch = 0;
  dlgGetFont(dialog, font, cw, ch);
  HDC dc = GetDC(window);
  HGDIOBJ previous{};
  if (font) previous = SelectObject(dc, font);
  SIZE size;
  GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
  if (previous) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  if (px.right - px.left < size.cx) {
    px.right = px.left + size.cx + 2;
    xlMoveWindow(window, px);
  }
}
}  // namespace

namespace {
// A control of the list by a key, both markers checked.
template <class Match>
Status16 findControl(int16_t list, Match match, ControlRecord*& record) {
  ControlRecord* r = nullptr;
  Status16 s = objFindRecord<ControlRecord>(list, kControlMarker, match, r);
  if (s != 1) return s;
  if (wrongMarkers(*r)) return markerStatus(*r);
  record = r;
  return 1;
}
}  // namespace

Status16 ctlFind(int16_t list, int16_t number, ControlRecord*& record) {
  return findControl(list, [&](const ControlRecord& c) { return c.number == number; }, record);
}

Status16 ctlFindByWindow(HWND window, int16_t list, ControlRecord*& record) {
  return findControl(list, [&](const ControlRecord& c) { return c.window == window; }, record);
}

Status16 ctlCreate(int cls, int32_t dialog, int16_t number, const char* text, uint32_t style, int32_t left,
                   int32_t top, int32_t right, int32_t bottom) {
  if (cls < 0 || cls >= kControlClasses) return 0;
  HWND parent;
  int16_t list = 0;
  Status16 s = dlgControlList(dialog, parent, list);
  if (s != 1) return s;
  ControlRecord* r = nullptr;
  s = recordControl(cls, dialog, number, style, left, top, right, bottom, parent, list, r);
  if (s != 1) return s;
  ControlGeometry& g = *r->geometry;
  RECT px;
  toPixels(dialog, g, px);
  xlAdjustWindowRect(px, g.style);
  toUnits(dialog, px, g);
  HWND w;
  if (cls == kBitmapListClass || cls == kPlainBitmapListClass)
    w = bmscrlCreate(parent, number, px, cls == kBitmapListClass ? 1 : 0);
  else
    w = xlCreateWindow(ctlClassTable[cls].windowClass, text ? text : "", g.style, px, parent, HMENU(number));
  if (!w) {
    ctlDelete(list, number);
    return 0;
  }
  if (text && *text) {
    fitCaption(dialog, w, text, px);
    toUnits(dialog, px, g);
  }
  // Looked up again: creating the window may have run procedures that walk the list.
  if (ctlFind(list, number, r) != 1) return 0;
  r->window = w;
  r->previous = xlSetWindowProc(w, ctlWndProc);
  if (!r->previous) return 0;
  HFONT font;
  int16_t cw = 0, ch = 0;
  dlgGetFont(dialog, font, cw, ch);
  return xlSetFont(w, font);
}

Status16 ctlWindow(int32_t dialog, int16_t number, HWND& window) {
  ControlRecord* r = nullptr;
  Status16 s = findOfDialog(dialog, number, r);
  if (s == 1) window = r->window;
  return s;
}

Status16 ctlNumberOfWindow(int32_t dialog, HWND window, int16_t& number) {
  HWND w;
  int16_t list = 0;
  Status16 s = dlgControlList(dialog, w, list);
  if (s != 1) return s;
  ControlRecord* r = nullptr;
  s = ctlFindByWindow(window, list, r);
  if (s == 1) number = r->number;
  return s;
}

Status16 ctlGetClass(int32_t dialog, int16_t number, int32_t& cls) {
  ControlRecord* r = nullptr;
  Status16 s = findOfDialog(dialog, number, r);
  cls = s == 1 ? r->geometry->cls : -1;
  return s;
}

Status16 ctlIsEnabled(int32_t dialog, int16_t number, int32_t& flag) {
  ControlRecord* r = nullptr;
  Status16 s = findOfDialog(dialog, number, r);
  if (s == 1) flag = r->enabled;
  return s;
}

Status16 ctlEnable(int32_t dialog, int16_t number, int32_t flag) {
  ControlRecord* r = nullptr;
  Status16 s = findOfDialog(dialog, number, r);
  if (s != 1) return s;
  xlEnableWindow(r->window, flag != 0 ? TRUE : FALSE);
  r->enabled = flag;
  return 1;
}

Status16 ctlEnableAll(int32_t dialog, int32_t flag) {
  HWND w;
  int16_t list = 0;
  Status16 s = dlgControlList(dialog, w, list);
  if (s != 1) return s;
  xlEnableSysClose(w, flag == 1 ? 1 : 0);
  for (ObjNode* n = objListHead(list); n; n = n->next) {
    auto* r = static_cast<ControlRecord*>(n->record);
    if (wrongMarkers(*r)) return markerStatus(*r);
    // Texts and plain bitmap lists never look greyed.
    if (r->geometry->cls == kTextClass || r->geometry->cls == kPlainBitmapListClass) continue;
    if (flag != 1) {
      r->enabled = IsWindowEnabled(r->window) ? 1 : 0;
      xlEnableWindow(r->window, FALSE);
    } else if (r->enabled == 1) {
      xlEnableWindow(r->window, TRUE);
    }
  }
  return 1;
}

Status16 ctlExtent(int16_t list, RECT& rect) {
  rect = RECT{0, 0, 0, 0};
  for (ObjNode* n = objListHead(list); n; n = n->next) {
    auto* r = static_cast<ControlRecord*>(n->record);
    if (wrongMarkers(*r)) return markerStatus(*r);
    if (r->geometry->right > rect.right) rect.right = r->geometry->right;
    if (r->geometry->bottom > rect.bottom) rect.bottom = r->geometry->bottom;
  }
  return 1;
}

Status16 ctlSetFontAll(int16_t list, HFONT font, int16_t charWidth, int16_t charHeight) {
  // Moving a control updates its geometry, which the walk does not depend on.
  for (ObjNode* n = objListHead(list); n; n = n->next) {
    auto* r = static_cast<ControlRecord*>(n->record);
    if (wrongMarkers(*r)) return markerStatus(*r);
    xlSetFont(r->window, font);
    const ControlGeometry& g = *r->geometry;
    RECT px;
    unitsToPixels(charWidth, charHeight, RECT{g.left, g.top, g.right, g.bottom}, px);
    xlMoveWindow(r->window, px);
  }
  return 1;
}

Status16 ctlScaleAll(int16_t list, double factorX, double factorY, int16_t charWidth, int16_t charHeight) {
  for (ObjNode* n = objListHead(list); n; n = n->next) {
    auto* r = static_cast<ControlRecord*>(n->record);
    if (wrongMarkers(*r)) return markerStatus(*r);
    ControlGeometry& g = *r->geometry;
    RECT scaled{static_cast<LONG>(g.left * factorX), static_cast<LONG>(g.top * factorY),
                static_cast<LONG>(g.right * factorX), static_cast<LONG>(g.bottom * factorY)};
    g.left = scaled.left;
    g.top = scaled.top;
    g.right = scaled.right;
    g.bottom = scaled.bottom;
    RECT px;
    unitsToPixels(charWidth, charHeight, scaled, px);
    xlMoveWindow(r->window, px);
  }
  return 1;
}

// Pushes apart controls whose rectangles overlap, in pixels of the given character size: of
// each overlapping pair the control further right (the later one on a tie) and every control
// whose left edge is at or right of it move right by the overlap's width plus 0.3 of a
// character; radio buttons move only when they lie on the overlap's row. Passes repeat until
// nothing overlaps, at most once per control, so a layout that cannot be freed still ends.
Status16 ctlRelayoutAll(int16_t list, int16_t charWidth, int16_t charHeight) {
  struct Placed {
    ControlRecord* record;
    RECT px;
    bool moved;
  };
  std::vector<Placed> all;
  for (ObjNode* n = objListHead(list); n; n = n->next) {
    auto* r = static_cast<ControlRecord*>(n->record);
    if (wrongMarkers(*r)) return markerStatus(*r);
    const ControlGeometry& g = *r->geometry;
    RECT px;
    unitsToPixels(charWidth, charHeight, RECT{g.left, g.top, g.right, g.bottom}, px);
    all.push_back(Placed{r, px, false});
  }
  const LONG gap = static_cast<LONG>(charWidth * 0.3);
  bool overlapped = true;
  for (size_t pass = 0; overlapped && pass <= all.size(); ++pass) {
    overlapped = false;
    for (size_t i = 0; i < all.size(); ++i) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        RECT in;
        if (!IntersectRect(&in, &all[i].px, &all[j].px)) continue;
        overlapped = true;
        size_t keep = all[j].px.left >= all[i].px.left ? i : j;
        size_t mover = keep == i ? j : i;
        LONG from = all[mover].px.left, dx = in.right - in.left + gap;
        for (size_t k = 0; k < all.size(); ++k) {
          RECT& c = all[k].px;
          if (k == keep || c.left < from) continue;
          bool onRow = c.top < in.bottom && in.top < c.bottom;
          if (all[k].record->geometry->cls == kRadioClass && !onRow) continue;
          c.left += dx;
          c.right += dx;
          all[k].moved = true;
        }
      }
    }
  }
  for (Placed& p : all) {
    if (!p.moved) continue;
    RECT u;
    pixelsToUnits(charWidth, charHeight, p.px, u);
    xlMoveWindow(p.record->window, p.px);
    // Stored after the move, whose own upkeep converts with the dialog's font.
    ControlGeometry& g = *p.record->geometry;
    g.left = u.left;
    g.top = u.top;
    g.right = u.right;
    g.bottom = u.bottom;
  }
  return 1;
}

Status16 ctlGetRect(int32_t dialog, int16_t number, RECT& rect) {
  ControlRecord* r = nullptr;
  Status16 s = findOfDialog(dialog, number, r);
  if (s == 1) rect = RECT{r->geometry->left, r->geometry->top, r->geometry->right, r->geometry->bottom};
  return s;
}

Status16 ctlDelete(int16_t list, int16_t number) {
  ControlRecord* r = nullptr;
  Status16 s = ctlFind(list, number, r);
  if (s != 1) return s;
  // A window that is gone has no procedure to give back.
  if (r->previous && IsWindow(r->window) && !xlSetWindowProc(r->window, r->previous)) return 0;
  // The find left the list's cursor on the record.
  s = objListDeleteCurrent(list);
  if (s != 1) return s;
  xlFree(r->geometry);
  xlFree(r);
  return 1;
}

Status16 ctlDeleteAll(int16_t list) {
  while (ObjNode* n = objListHead(list)) {
    auto* r = static_cast<ControlRecord*>(n->record);
    Status16 s = ctlDelete(list, r->number);
    if (s != 1) return s;
  }
  return 1;
}
