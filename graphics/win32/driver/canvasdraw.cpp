// Drawing attributes and shapes of the canvases (see canvasdraw.h).
#include "graphics/win32/driver/canvasdraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/drawdc.h"
#include "graphics/win32/driver/drawstate.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/image.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/shapes.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
void report(const char* api, int line) { xlApiError(__FILE__, static_cast<int16_t>(line), api, GetLastError()); }

// Calls f on every canvas of list 11.
template <class F>
void eachCanvas(F f) {
  for (CanvasRecord* r : canvasAll()) f(*r);
}

// The record stays the property of the list; with no record for the current window the status is
// not 1 and r must not be used.
Status16 current(CanvasRecord*& r) {
  HWND window{};
  canvasCurrentWindow(window);
  return canvasFindByWindow(window, r);
}

// Replaces a brush: the old one stays when the new one cannot be made.
Status16 replaceBrush(HBRUSH& slot, HBRUSH made) {
  if (!made) return 0;
  if (slot) DeleteObject(slot);
  slot = made;
  return 1;
}

// Closes an open drawing state and reopens it on the current canvas afterwards.
template <class F>
Status16 withBatchReopened(F f) {
  bool open = drawIsActive() != 0;
  // The open state was given the record's pen and brush by canvasBeginBatch. It is closed first,
  // because f may delete those handles and GDI objects in use by a DC must not be deleted.
  if (open) drawEnd();
  Status16 s = f();
  if (open) canvasBeginBatch();
  return s;
}

void refreshScrolled(const CanvasRecord& r) {
  if (r.canvasKind == kCanvasScrolled) bmscrlRefresh(r.id);
}

// Shapes invert in the inverting drawing mode (DRAGMODE, setxorline), not in the drag interaction.
int32_t notMode() { return sysGetXorMode(); }
}  // namespace

// Cap and join styles exist only for geometric pens, hence ExtCreatePen. A width of 0 or less is
// drawn as 1, and if no pen can be made the old one stays in the record.
Status16 canvasRemakePen(CanvasRecord& r) {
  LOGBRUSH brush{};
  brush.lbStyle = BS_SOLID;
  brush.lbColor = r.attributes.lineColour;
  auto width = static_cast<DWORD>(r.attributes.lineWidth > 0 ? r.attributes.lineWidth : 1);
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | static_cast<DWORD>(r.attributes.lineCap) |
                              static_cast<DWORD>(r.attributes.lineJoin),
                          width, &brush, 0, nullptr);
  if (!pen) return 0;
  if (r.attributes.pen) DeleteObject(r.attributes.pen);
  r.attributes.pen = pen;
  return 1;
}

void canvasPreparePen(CanvasRecord& r) {
  if (!r.attributes.pen) canvasRemakePen(r);
}

Status16 canvasSetLineColour(COLORREF colour) {
  // Buffered lines were given under the old colour, so they are drawn before it changes. The
  // setters below flush for the same reason.
  lineFlush();
  return withBatchReopened([&] {
    Status16 s = 1;
    eachCanvas([&](CanvasRecord& r) {
      r.attributes.lineColour = colour;
      // One failure makes the result 0 but does not end the loop: the remaining canvases still get
      // the new colour.
      if (canvasRemakePen(r) != 1) s = 0;
    });
    return s;
  });
}

Status16 canvasSetFillColour(COLORREF colour) {
  lineFlush();
  return withBatchReopened([&] {
    Status16 s = 1;
    eachCanvas([&](CanvasRecord& r) {
      r.attributes.fillColour = colour;
      if (replaceBrush(r.attributes.fillBrush, CreateSolidBrush(colour)) != 1) s = 0;
    });
    return s;
  });
}

// No brush is made here: the two colours are passed along with each tiled fill, so the open
// drawing state can stay as it is.
Status16 canvasSetTileColours(COLORREF zeroColour, COLORREF oneColour) {
  lineFlush();
  eachCanvas([&](CanvasRecord& r) {
    r.attributes.tileZeroColour = zeroColour;
    r.attributes.tileOneColour = oneColour;
  });
  return 1;
}

Status16 canvasSetTilePattern(HBITMAP bitmap) {
  lineFlush();
  Status16 s = 1;
  eachCanvas([&](CanvasRecord& r) {
    // Each canvas gets a brush of its own, since replaceBrush deletes the one in the slot; a
    // shared handle would be deleted several times. drawBegin does not take this brush, so the
    // batch need not be reopened.
    if (replaceBrush(r.attributes.tileBrush, CreatePatternBrush(bitmap)) != 1) s = 0;
  });
  return s;
}

Status16 canvasSetLineWidth(int16_t width) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  // An unchanged width returns before the flush, so repeated calls do not break up the line
  // buffer.
  if (r->attributes.lineWidth == width) return 1;
  lineFlush();
  return withBatchReopened([&] {
    // Set first, because canvasRemakePen reads the width from the record.
    r->attributes.lineWidth = width;
    return canvasRemakePen(*r);
  });
}

namespace {
// The member pointer selects lineCap or lineJoin, so both setters share one path. When sysGetPen
// gives 0 the call reports success without storing the style.
Status16 setPenStyle(int32_t CanvasAttributes::*field, int32_t style) {
  if (!sysGetPen()) return 1;
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  if (r->attributes.*field == style) return 1;
  lineFlush();
  r->attributes.*field = style;
  return canvasRemakePen(*r);
}
}  // namespace

Status16 canvasSetLineCap(int32_t style) { return setPenStyle(&CanvasAttributes::lineCap, style); }
Status16 canvasSetLineJoin(int32_t style) { return setPenStyle(&CanvasAttributes::lineJoin, style); }

Status16 canvasBeginBatch() {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  // Pen and brush are made on first use; both have to exist before drawBegin receives their
  // handles.
  canvasPreparePen(*r);
  if (!r->attributes.fillBrush) replaceBrush(r->attributes.fillBrush, CreateSolidBrush(r->attributes.fillColour));
  return drawBegin(r->window, r->attributes.pen, r->backingStore, r->bitmap, r->attributes.fillBrush);
}

Status16 canvasEndBatch() {
  // The flush comes first so that the buffered lines are drawn while the drawing state is still
  // open.
  lineFlush();
  return drawEnd();
}

Status16 canvasFillPolygon(int32_t count, const float* values, int32_t mode) {
  // Larger polygons are drawn whole from a buffer of their own size.
  if (count > kCanvasPolygonPoints) xlAssertFail(__FILE__, static_cast<int16_t>(__LINE__));
  lineFlush();
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  // The upper limit leaves room for the closing point: 32766 + 1 = 32767, the largest count that
  // fits the int16_t used below.
  if (count <= 0 || count > 32766) return 0;
  // Clipped before truncation (y still counted upwards): a polygon inside the window's box keeps
  // its points, and the part of a huge one that the window can show is drawn in bounded time.
  std::vector<ClipPoint> given;
  given.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) given.push_back(ClipPoint{values[2 * i], values[2 * i + 1]});
  std::vector<ClipPoint> shown = clipPolygon(canvasClipBox(*r), given);
  // A polygon wholly outside the clip box is a success with nothing to draw, not an error.
  if (shown.empty()) {
    refreshScrolled(*r);
    return 1;
  }
  std::vector<POINT> p;
  p.reserve(shown.size() + 1);
  // Fractions are cut off before y is turned to count downwards: with a client height of 400, y
  // 30.7 becomes 400 - 30 = 370.
  for (const ClipPoint& c : shown)
    p.push_back(POINT{static_cast<LONG>(std::trunc(c.x)), r->transform.clientHeight - static_cast<LONG>(std::trunc(c.y))});
  // The ring is closed only if its ends differ after truncation, so a polygon given closed does
  // not get its first point twice.
  if (p.back().x != p.front().x || p.back().y != p.front().y) p.push_back(p.front());
  // Clipping adds at most four corners to a ring; what the shape routines take in one call.
  if (p.size() > 32767) p.resize(32767);
  auto n = static_cast<int16_t>(p.size());
  CanvasAttributes& a = r->attributes;
  HPEN none = HPEN(GetStockObject(NULL_PEN));
  // Mode 0 fills with the solid brush, mode 1 with the tile brush in both tile colours, and any
  // other value draws the tile pattern with the colour for ones alone.
  if (mode == 0) {
    if (!a.fillBrush) replaceBrush(a.fillBrush, CreateSolidBrush(a.fillColour));
    s = polygonFill(r->window, p.data(), n, none, a.fillBrush, notMode(), r->backingStore, r->bitmap, 0, 0, 0);
  } else if (mode == 1) {
    s = polygonFill(r->window, p.data(), n, none, a.tileBrush, notMode(), r->backingStore, r->bitmap, 1,
                    a.tileZeroColour, a.tileOneColour);
  } else {
    s = polygonPatternFill(r->window, p.data(), n, none, a.tileBrush, notMode(), r->backingStore, r->bitmap,
                           a.tileOneColour);
  }
  refreshScrolled(*r);
  return s;
}

Status16 canvasDrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  lineFlush();
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  canvasPreparePen(*r);
  // y counts upwards in the arguments and downwards in the window, so the larger y becomes the
  // top: with h 400, y values 50 and 120 give top 280 and bottom 350.
  int32_t h = r->transform.clientHeight;
  // Either corner may come first.
  RECT rect{std::min(x1, x2), h - std::max(y1, y2), std::max(x1, x2), h - std::min(y1, y2)};
  s = boxDraw(r->window, rect, r->attributes.pen, notMode(), r->backingStore, r->bitmap);
  refreshScrolled(*r);
  return s;
}

// x and y are handed on as they are, without the turn of y that canvasDrawBox and canvasDrawDot
// make.
Status16 canvasDrawImage(HBITMAP image, int16_t x, int16_t y, int16_t width, int16_t height, int16_t sx, int16_t sy,
                         DWORD rop) {
  lineFlush();
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  s = imageBlit(r->window, image, x, y, width, height, sx, sy, rop, r->backingStore, r->bitmap);
  refreshScrolled(*r);
  return s;
}

Status16 canvasDrawDot(int16_t x, int16_t y, int16_t size) {
  lineFlush();
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  canvasPreparePen(*r);
  POINT centre{x, r->transform.clientHeight - y};
  // Right and bottom are reckoned from the left and top edge, so odd sizes keep their full extent:
  // size 5 at x 100 gives 98 to 103.
  RECT rect{centre.x - size / 2, centre.y - size / 2, centre.x - size / 2 + size, centre.y - size / 2 + size};
  s = circleDraw(r->window, rect, centre, size < 2 ? int16_t{1} : size, r->attributes.lineColour,
                 r->attributes.pen, notMode(), r->backingStore, r->bitmap);
  refreshScrolled(*r);
  return s;
}

void canvasSwapWords(uint16_t* words, size_t count) {
  // 0x1234 becomes 0x3412. A bitmap row is read byte by byte from the left, while a little-endian
  // word stores its low byte first.
  for (size_t i = 0; i < count; ++i) words[i] = static_cast<uint16_t>((words[i] >> 8) | (words[i] << 8));
}

Status16 canvasDrawRaster(const uint16_t* words, int16_t width, int16_t height, int16_t x, int16_t y,
                          COLORREF colour) {
  lineFlush();
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  if (width <= 0 || height <= 0) return 0;
  // Works on a copy, so the caller's words keep their byte order. words must hold width * height
  // entries, where width counts words of 16 pixels: width 2 is 32 pixels.
  std::vector<uint16_t> copy(words, words + static_cast<size_t>(width) * static_cast<size_t>(height));
  canvasSwapWords(copy.data(), copy.size());
  HBITMAP bits = CreateBitmap(width * 16, height, 1, 1, copy.data());
  if (!bits) {
    report("CreateBitmap", __LINE__);
    return 0;
  }
  auto paint = [&](HDC dc, POINT at, HDC source) {
    // In a copy from a monochrome bitmap, 1 bits take the background colour and 0 bits the text
    // colour. The first pass ANDs black where bits are set and white elsewhere, clearing just the
    // set pixels; the second ORs the colour into them and black, which changes nothing, elsewhere.
    // The result is a raster with a transparent ground.
    COLORREF oldText = 0, oldBack = 0;
    xlSetBkColor(dc, 0x02000000, oldBack);
    xlSetTextColor(dc, 0x02FFFFFF, oldText);
    if (!BitBlt(dc, at.x, at.y, width * 16, height, source, 0, 0, SRCAND)) report("BitBlt", __LINE__);
    SetBkColor(dc, colour);
    SetTextColor(dc, 0x02000000);
    if (!BitBlt(dc, at.x, at.y, width * 16, height, source, 0, 0, SRCPAINT)) report("BitBlt", __LINE__);
    xlRestoreTextColor(dc, oldText);
    xlRestoreBkColor(dc, oldBack);
  };
  {
    // The inner block ends before DeleteObject(bits), as a bitmap still selected in a DC cannot be
    // deleted.
    WindowDC w(r->window);
    MemoryDC source(w.dc(), bits);
    paint(w.dc(), POINT{x, y}, source.dc());
    if (r->backingStore == 1) {
      MemoryDC b(w.dc(), r->bitmap);
      // The backing bitmap is shifted against the window by the pan offset: with an offset of 30,
      // 10 the window point 5, 7 lies at 35, 17.
      POINT by = panOffset(r->window);
      if (b.dc()) paint(b.dc(), POINT{x + by.x, y + by.y}, source.dc());
    }
  }
  DeleteObject(bits);
  refreshScrolled(*r);
  return 1;
}

Status16 canvasSetClipEdge(int16_t left, int16_t right, int16_t bottom, int16_t top) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  int32_t h = r->transform.clientHeight;
  // Top and bottom are turned like the other y values: with h 400, bottom 50 and top 300 give a
  // rectangle from 100 to 350.
  RECT rect{left, h - top, right, h - bottom};
  HRGN region = CreateRectRgnIndirect(&rect);
  if (!region) {
    report("CreateRectRgnIndirect", __LINE__);
    return 0;
  }
  {
    WindowDC w(r->window);
    // SelectClipRgn works with a copy of the region, so one region serves both DCs and is deleted
    // here afterwards.
    SelectClipRgn(w.dc(), region);
    if (r->backingStore == 1) {
      MemoryDC m(w.dc(), r->bitmap);
      SelectClipRgn(m.dc(), region);
    }
  }
  DeleteObject(region);
  return 1;
}
