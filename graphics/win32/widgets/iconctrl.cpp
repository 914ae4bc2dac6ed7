// Icon cells: a picture (an icon file's first icon, a .bmp file or a bitmap text file) shown in a
// control's place. The picture is painted on the dialog window, not in the control, so it is
// repainted with the dialog, follows the control when it moves and is erased in the button-face
// colour when the source changes. A bitmap cell sizes its control to the picture. The control
// lies over that place, so it paints the picture on its own surface too.
#include <cstring>

#include "graphics/win32/driver/palette.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/xlib/report.h"

namespace {
constexpr const char* kSource = "graphics/win32/widgets/iconctrl.cpp";

bool hasSource(const IconCell& c) { return c.source && c.source[0]; }
bool loaded(const IconCell& c) { return c.kind == kCellIcon ? bool(c.icon) : bool(c.bitmap); }

// Keeps a copy of the name (null or empty: none), freeing the old one; 1, 999 without memory.
Status16 iconCellSetName(IconCell& c, const char* name) {
  if (c.source) xlFree(c.source);
  c.source = nullptr;
  if (!name || !name[0]) return 1;
  size_t n = std::strlen(name) + 1;
  if (xlAllocT(&c.source, n) != 1) return kObjNoMemory;
  std::memcpy(c.source, name, n);
  return 1;
}

// The control's rectangle in the dialog's client pixels; 0 when it has no window.
Status16 controlRect(const IconCell& c, RECT& rect) {
  HWND control;
  Status16 s = ctlWindow(c.dialog, c.number, control);
  if (s != 1) return s;
  return xlGetChildRect(control, rect);
}

// The loaded picture at the cell's rectangle, on a DC of the dialog window.
void drawPicture(const IconCell& c) {
  HDC dc{};
  xlGetDC(c.dialogWindow, dc);
  if (!dc) return;
  COLORREF old;
  xlSetBkColor(dc, GetSysColor(COLOR_BTNFACE), old);
  if (c.kind == kCellIcon) DrawIcon(dc, c.rect.left, c.rect.top, c.icon);
  else xlBlitBitmap(dc, c.bitmap, c.rect);
  xlRestoreBkColor(dc, old);
  xlReleaseDC(c.dialogWindow, dc);
}

void dropPicture(IconCell& c) {
  if (c.bitmap) DeleteObject(c.bitmap);
  c.bitmap = HBITMAP{};
  c.icon = HICON{};
}

// Frees a cell that is no longer in the list, with its picture and name.
void iconCellFree(IconCell* c) {
  dropPicture(*c);
  iconCellSetName(*c, nullptr);
  xlFree(c);
}

Status16 iconCellRemove(IconCell* c) {
  IconCell* again = nullptr;
  Status16 s = objFindRecord<IconCell>(kIconCellList, kIconCellMarker, [&](const IconCell& r) { return &r == c; }, again);
  if (s == 1 && (s = objListDeleteCurrent(kIconCellList)) == 1) iconCellFree(c);
  return s;
}

// Loads and draws the picture and puts the control in its place; a picture that does not load
// removes the cell (0).
Status16 iconCellShow(IconCell* c) {
  if (!hasSource(*c)) return 1;
  if (c->bitmap) DeleteObject(c->bitmap);
  c->bitmap = HBITMAP{};
  RECT rect = c->rect;
  controlRect(*c, rect);
  Status16 s = 0;
  int32_t w = 0, h = 0;
  if (c->kind == kCellIcon) {
    s = iconExtract(c->dialogWindow, c->source, c->icon);
  } else if (c->kind == kCellBitmap || c->kind == kCellBitmapText) {
    HDC dc{};
    xlGetDC(c->dialogWindow, dc);
    s = c->kind == kCellBitmap ? xlLoadBitmapFile(dc, c->source, c->bitmap, w, h)
                               : bitmapTextRead(c->source, c->bitmap, w, h);
    xlReleaseDC(c->dialogWindow, dc);
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
  }
  if (s != 1 || !loaded(*c)) {
    iconCellRemove(c);
    return 0;
  }
  c->rect = rect;
  drawPicture(*c);
  HWND control;
  if (ctlWindow(c->dialog, c->number, control) == 1) xlMoveWindow(control, rect);
  return 1;
}

Status16 create(int32_t kind, int32_t dialog, int16_t number, const char* path, int32_t left, int32_t top,
                int32_t right, int32_t bottom) {
  if (!objListFind(kIconCellList)) {
    Status16 s = objListCreate(kIconCellList);
    if (s != 1) return s;
  }
  IconCell* c = nullptr;
  if (iconCellFind(dialog, number, c) == 1) return 0;
  HWND window;
  Status16 s = dlgWindow(dialog, window);
  if (s != 1) return s;
  if (xlAllocT(&c, sizeof *c) != 1) return kObjNoMemory;
  auto clamp = [](int32_t v) { return v < 0 ? 0 : v; };
  *c = IconCell{kind, number, dialog, HICON{}, HBITMAP{}, window, nullptr,
                RECT{clamp(left), clamp(top), clamp(right), clamp(bottom)}, kIconCellMarker};
  if (iconCellSetName(*c, path) != 1) {
    xlFree(c);
    return kObjNoMemory;
  }
  if ((s = objListAdd(kIconCellList, 1, c)) != 1) {
    iconCellSetName(*c, nullptr);
    xlFree(c);
    return s;
  }
  return iconCellShow(c);
}
}  // namespace

Status16 iconCellFind(int32_t dialog, int16_t number, IconCell*& cell) {
  return objFindRecord<IconCell>(kIconCellList, kIconCellMarker,
                                 [&](const IconCell& c) { return c.dialog == dialog && c.number == number; }, cell);
}

Status16 iconCellCreateIcon(int32_t dialog, int16_t number, const char* path, int32_t left, int32_t top,
                            int32_t right, int32_t bottom) {
  return create(kCellIcon, dialog, number, path, left, top, right, bottom);
}

Status16 iconCellCreateBitmap(int32_t dialog, int16_t number, const char* path, int32_t left, int32_t top,
                              int32_t right, int32_t bottom) {
  return create(kCellBitmap, dialog, number, path, left, top, right, bottom);
}

Status16 iconCellCreateBitmapText(int32_t dialog, int16_t number, const char* path, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom) {
  return create(kCellBitmapText, dialog, number, path, left, top, right, bottom);
}

Status16 iconCellSetSource(int32_t dialog, int16_t number, const char* path) {
  IconCell* c = nullptr;
  Status16 s = iconCellFind(dialog, number, c);
  if (s != 1) return s;
  iconCellErase(*c, 1);
  dropPicture(*c);
  if ((s = iconCellSetName(*c, path)) != 1) return s;
  if ((s = iconCellShow(c)) != 1) return s;
  // The control paints the picture on its own surface too: without a repaint it would go on
  // showing the old one over the new.
  HWND control;
  if (ctlWindow(dialog, number, control) == 1) xlInvalidateWindow(control);
  return 1;
}

Status16 iconCellErase(IconCell& cell, int32_t choice) {
  if (!hasSource(cell)) return 1;
  RECT rect = cell.rect;
  if (choice == 1) controlRect(cell, rect);
  HDC dc{};
  xlGetDC(cell.dialogWindow, dc);
  if (!dc) return 0;
  HPALETTE palette{};
  palSelectDC(dc, palette);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  HPEN pen = CreatePen(PS_SOLID, 1, face);
  if (!pen) XL_REPORT("CreatePen");
  HBRUSH brush = CreateSolidBrush(face);
  if (!brush) XL_REPORT("CreateSolidBrush");
  HPEN oldPen{};
  HBRUSH oldBrush{};
  xlSelectPen(dc, pen, oldPen);
  xlSelectBrush(dc, brush, oldBrush);
  if (!Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom)) XL_REPORT("Rectangle");
  xlRestorePen(dc, oldPen);
  xlRestoreBrush(dc, oldBrush);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
  if (palette) palRestoreDC(dc, palette);
  xlReleaseDC(cell.dialogWindow, dc);
  return 1;
}

Status16 iconCellPaintAll(HWND dialogWindow) {
  if (objListFirst(kIconCellList) != 1) return 1;
  for (;;) {
    auto* c = static_cast<IconCell*>(objListCurrent(kIconCellList));
    if (!c) return 1;
    if (c->marker != kIconCellMarker) return kIconCellMarker;
    if (c->dialogWindow == dialogWindow && hasSource(*c) && loaded(*c)) drawPicture(*c);
    if (objListStep(kIconCellList, 0) != 1) return 1;
  }
}

Status16 iconCellPaintControl(int32_t dialog, int16_t number, HDC controlDc) {
  IconCell* c = nullptr;
  if (iconCellFind(dialog, number, c) != 1 || !controlDc) return 0;
  if (!hasSource(*c) || !loaded(*c)) {
    // A cell without a picture (its value names no file) shows the bare face, not the last one.
    RECT r{};
    if (controlRect(*c, r) != 1) return 0;
    const RECT inControl{0, 0, r.right - r.left, r.bottom - r.top};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    if (!face) return 0;
    FillRect(controlDc, &inControl, face);
    DeleteObject(face);
    return 1;
  }
  COLORREF old;
  xlSetBkColor(controlDc, GetSysColor(COLOR_BTNFACE), old);
  if (c->kind == kCellIcon) {
    DrawIcon(controlDc, 0, 0, c->icon);
  } else {
    const RECT inControl{0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top};
    xlBlitBitmap(controlDc, c->bitmap, inControl);
  }
  xlRestoreBkColor(controlDc, old);
  return 1;
}

Status16 iconCellFollowControl(int32_t dialog, int16_t number) {
  IconCell* c = nullptr;
  Status16 s = iconCellFind(dialog, number, c);
  if (s != 1) return s;
  RECT now;
  if ((s = controlRect(*c, now)) != 1) return s;
  if (now.left == c->rect.left && now.top == c->rect.top && now.right == c->rect.right && now.bottom == c->rect.bottom)
    return 1;
  iconCellErase(*c, 0);
  if (loaded(*c)) {
    c->rect = now;
    drawPicture(*c);
  }
  return 1;
}

Status16 iconCellExists(int32_t dialog, int16_t number, int32_t& flag) {
  IconCell* c = nullptr;
  flag = iconCellFind(dialog, number, c) == 1 ? 1 : 0;
  return 1;
}

Status16 iconCellFreeDialog(int32_t dialog) {
  return freeDialogRecords<IconCell>(kIconCellList, kIconCellMarker, dialog, iconCellFree);
}
