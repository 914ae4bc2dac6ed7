// Picture buttons: owner-drawn push buttons whose face is a bitmap, drawn raised or pressed (the
// image one pixel smaller each side), embossed when disabled, with a focus rectangle drawn by
// inversion. The record owns the bitmap, which goes with it when the dialog is removed.
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/xlib/report.h"

namespace {
// Keeps one record per picture button, holding its bitmap, its rectangles and whether it is
// pressed. Creation loads the picture, fits picture and button to each other, and hands the bitmap
// to a record in the registry list. Drawing and focus calls find that record by window handle and
// paint through a DC they fetch themselves, while removal finds it by dialog and control number. A
// record leaves either singly or with its whole dialog, and its bitmap is deleted with it.
constexpr const char* kSource = "graphics/win32/widgets/picbtn.cpp";
// The margin between face and picture on each side, so a sized button is 6 larger than its image
// in both directions.
constexpr int kInset = 3;

RECT inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The picture of the button: a .bmp file stretched to the image rectangle, or a bitmap text file
// at its own size; the loader's status.
Status16 loadPicture(HWND dialogWindow, const char* path, int16_t source, const RECT& face, HBITMAP& bitmap,
                     int32_t& width, int32_t& height) {
  if (source != 0) return bitmapTextRead(path, bitmap, width, height);
  HDC dc{};
  xlGetDC(dialogWindow, dc);
  Status16 s = xlLoadBitmapFile(dc, path, bitmap, width, height);
  if (s == 1 && bitmap) {
    HBITMAP stretched;
    RECT to = inset(face, kInset);
    // A face of 6 pixels or less in either direction leaves no room inside the margin. Then, or
    // when stretching fails, the bitmap is kept at its own size and the load still succeeds.
    if (to.right > to.left && to.bottom > to.top && xlStretchBitmap(dc, width, height, to, bitmap, stretched) == 1) {
      DeleteObject(bitmap);
      bitmap = stretched;
    } else if (stretched) {
      DeleteObject(stretched);
    }
  }
  xlReleaseDC(dialogWindow, dc);
  return s;
}

// Also passed as the release callback when a dialog's records go, so whatever a record comes to
// own has to be released here.
void freeButton(PictureButton* b) {
  if (b->bitmap) DeleteObject(b->bitmap);
  xlFree(b);
}
}  // namespace

Status16 picBtnFind(int32_t dialog, int16_t number, PictureButton*& record) {
  return objFindRecord<PictureButton>(
      kPictureButtonList, kPictureButtonMarker,
      [&](const PictureButton& b) { return b.dialog == dialog && b.number == number; }, record);
}

Status16 picBtnFindByWindow(HWND button, PictureButton*& record) {
  return objFindRecord<PictureButton>(kPictureButtonList, kPictureButtonMarker,
                                      [&](const PictureButton& b) { return b.button == button; }, record);
}

// The button's record and a DC of its window (which the caller releases); 1, or 0 without a DC.
static Status16 buttonAndDc(HWND button, PictureButton*& b, HDC& dc) {
  Status16 s = picBtnFindByWindow(button, b);
  if (s != 1) return s;
  xlGetDC(button, dc);
  return dc ? 1 : 0;
}

Status16 picBtnCreate(int32_t dialog, int16_t number, const char* path, int16_t source) {
  // The list is made on first use, so a process without picture buttons has none.
  if (!objListFind(kPictureButtonList)) {
    Status16 s = objListCreate(kPictureButtonList);
    if (s != 1) return s;
  }
  HWND dialogWindow, button;
  Status16 s = dlgWindow(dialog, dialogWindow);
  if (s != 1) return s;
  if ((s = ctlWindow(dialog, number, button)) != 1) return s;
  RECT face;
  xlGetClientRect(button, face);
  HBITMAP bitmap;
  int32_t width = 0, height = 0;
  if ((s = loadPicture(dialogWindow, path, source, face, bitmap, width, height)) != 1) return s;
  RECT image{face.left + kInset, face.top + kInset, face.left + kInset + width, face.top + kInset + height};
  if (source == 0) image = inset(face, kInset);
  if (source == 1) {
    RECT r;
    xlGetChildRect(button, r);
    // The top left corner stays put. A 16 x 8 image gives a button of 22 x 14, with the image from
    // (3, 3) up to but not including (19, 11).
    xlMoveWindow(button, RECT{r.left, r.top, r.left + width + 2 * kInset, r.top + height + 2 * kInset});
    // The face read earlier is out of date after the move, and both it and the image rectangle go
    // into the record.
    xlGetClientRect(button, face);
    image = inset(face, kInset);
  }
  PictureButton* b = nullptr;
  if (xlAllocT(&b, sizeof *b) != 1) {
    // No record owns the bitmap yet, so it must be deleted here; once the record is filled,
    // freeButton takes care of both.
    DeleteObject(bitmap);
    return kObjNoMemory;
  }
  *b = PictureButton{number, dialog, bitmap, dialogWindow, button, face, image, 0, kPictureButtonMarker};
  if ((s = objListAdd(kPictureButtonList, 1, b)) != 1) {
    freeButton(b);
    return s;
  }
  return 1;
}

Status16 picBtnDraw(HWND button, HDC, int32_t enabled, int32_t focused, int32_t toggle) {
  PictureButton* b = nullptr;
  HDC dc{};
  Status16 s = buttonAndDc(button, b, dc);
  if (s != 1) return s;
  // The state lives in the record, so later paints with another toggle value keep the button
  // raised or pressed as it was.
  if (toggle == 1) b->pressed = b->pressed ? 0 : 1;
  xlDraw3dFrame(dc, b->face, b->pressed ? 1 : 0);
  RECT image = b->pressed ? inset(b->image, 1) : b->image;
  if (enabled) {
    COLORREF old;
    // GDI uses the DC's background colour when it copies a monochrome bitmap to a colour surface,
    // so such a picture blends with the button face.
    xlSetBkColor(dc, GetSysColor(COLOR_BTNFACE), old);
    xlBlitBitmap(dc, b->bitmap, image);
    xlRestoreBkColor(dc, old);
  } else {
    xlDrawDisabledBitmap(dc, b->bitmap, image);
  }
  // Focus comes last because it inverts what is already on the surface.
  if (focused == 1) picBtnDrawFocus(button, dc);
  xlReleaseDC(button, dc);
  return 1;
}

Status16 picBtnDrawFocus(HWND button, HDC) {
  PictureButton* b = nullptr;
  HDC dc{};
  Status16 s = buttonAndDc(button, b, dc);
  if (s != 1) return s;
  RECT r = b->face;
  // When pressed, the rectangle keeps its size and moves one pixel right and down. Erasing by a
  // second call therefore works only while the pressed state is unchanged.
  if (b->pressed) r = RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
  if (!xlDrawFocusRect(dc, r)) XL_REPORT("DrawFocusRect");
  xlReleaseDC(button, dc);
  return 1;
}

Status16 picBtnRemove(int32_t dialog, int16_t number) {
  PictureButton* b = nullptr;
  Status16 s = picBtnFind(dialog, number, b);
  if (s != 1) return s;
  // The delete names no record: it acts on the list's current entry, which the find above has just
  // set. No other lookup in this list may come between them.
  if ((s = objListDeleteCurrent(kPictureButtonList)) != 1) return s;
  freeButton(b);
  return 1;
}

Status16 picBtnFreeDialog(int32_t dialog) {
  return freeDialogRecords<PictureButton>(kPictureButtonList, kPictureButtonMarker, dialog, freeButton);
}
