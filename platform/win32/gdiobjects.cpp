// The GDI object table, stock objects, device contexts and what they select, colours and
// palettes, clip regions and device capabilities. A deleted object that a DC still holds is
// freed when the DC lets it go, so the live count returns to zero once everything is released.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "platform/win32/gdiint.h"

namespace win32 {

namespace {
// Hands out integer handles for drawing objects and device contexts, and resolves those handles
// for the calls below. All state lives in one Gdi instance reached through g(). Stock objects are
// built on first need, before a caller's first object or DC. Creation calls add an object to the
// table, selection calls store its handle in a DC and raise its selection count, and release()
// lowers that count. Drawing code asks target(), clipOf() and resolve() for a DC's surface, limits
// and colours.
constexpr int32_t kFirstObject = 0x100;  // above the system colour brushes (index + 1)

struct Gdi {
  // Slots are never removed or reused: freeing an object leaves a null pointer behind, so the
  // positions of later objects, and thus their handles, stay fixed.
  std::vector<std::unique_ptr<GdiObj>> objs;
  // A slot whose live flag is false is free, and newDc() takes the first such slot before growing
  // the vector.
  std::vector<Dc> dcs;
  // Client surfaces keyed by window id. References into a std::map survive the insertion of other
  // entries, so one window's surface stays put while another's is made.
  std::map<int32_t, Surface> surfaces;
  Surface screen;
  std::vector<PALETTEENTRY> systemPalette;  // what the last foreground realization put on the device
  std::array<HGDIOBJ, 16> stock{};
  HBITMAP stockBitmap;
  bool made = false;
};

Gdi& g() {
  static Gdi s;
  return s;
}

void makeStock();

// The handle is the slot's index plus kFirstObject. makeStock() fills twelve slots, 0x100 to
// 0x10B, so the first object a caller creates gets 0x10C.
HGDIOBJ add(std::unique_ptr<GdiObj> o) {
  auto& v = g().objs;
  v.push_back(std::move(o));
  return HGDIOBJ(static_cast<int32_t>(kFirstObject + v.size() - 1));
}

void freeObject(HGDIOBJ h) { g().objs[static_cast<size_t>(h.id - kFirstObject)].reset(); }

// Finds an object even when it is doomed, which release(), target() and resolve() need while a DC
// still holds it. The subtraction is done in 64 bits so that an extreme id cannot overflow. Null
// handles and freed slots both give null.
GdiObj* raw(HGDIOBJ h) {
  int64_t i = static_cast<int64_t>(h.id) - kFirstObject;
  if (i < 0 || i >= static_cast<int64_t>(g().objs.size())) return nullptr;
  return g().objs[static_cast<size_t>(i)].get();
}

std::unique_ptr<GdiObj> solid(Kind k, COLORREF c) {
  auto o = std::make_unique<GdiObj>();
  o->kind = k;
  o->colour = c;
  o->stock = true;
  return o;
}

void makeStock() {
  Gdi& s = g();
  if (s.made) return;
  s.made = true;
  const COLORREF brushes[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                              RGB(64, 64, 64), RGB(0, 0, 0)};
  // The loop index doubles as the stock number, so the colours must stay in the order of the stock
  // constants, from WHITE_BRUSH at 0 to BLACK_BRUSH at 4.
  for (int i = 0; i < 5; ++i) s.stock[static_cast<size_t>(i)] = add(solid(Kind::Brush, brushes[i]));
  auto nb = solid(Kind::Brush, 0);
  nb->brushStyle = BS_NULL;
  s.stock[NULL_BRUSH] = add(std::move(nb));
  s.stock[WHITE_PEN] = add(solid(Kind::Pen, RGB(255, 255, 255)));
  s.stock[BLACK_PEN] = add(solid(Kind::Pen, 0));
  auto np = solid(Kind::Pen, 0);
  np->penStyle = PS_NULL;
  s.stock[NULL_PEN] = add(std::move(np));
  auto font = solid(Kind::Font, 0);
  std::strcpy(font->lf.lfFaceName, "System");
  font->lf.lfWeight = FW_BOLD;
  s.stock[SYSTEM_FONT] = add(std::move(font));
  auto pal = solid(Kind::Palette, 0);
  const BYTE vga[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                           {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                           {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                           {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                           {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (const auto& c : vga) pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
  s.stock[DEFAULT_PALETTE] = add(std::move(pal));
  // The one-pixel bitmap that a new memory DC starts with. It is kept outside the stock array, so
  // GetStockObject() cannot return it.
  auto bm = solid(Kind::Bitmap, 0);
  bm->surface = std::make_shared<Surface>();
  bm->surface->mono = true;
  bm->surface->resize(1, 1, 0);
  s.stockBitmap = HBITMAP(add(std::move(bm)));
}

// Fills in the default selections and counts them, so that closeDc() can undo exactly those
// counts. A window or screen DC has no bitmap, and raw() skips the null handle. Handles are the
// slot index plus 1, which keeps 0 free for null. Appending may move the whole vector, so a Dc
// pointer obtained earlier must not be used after this call.
HDC newDc(bool memory, HWND window) {
  makeStock();
  Gdi& s = g();
  Dc d;
  d.live = true;
  d.memory = memory;
  d.window = window;
  d.pen = HPEN(s.stock[BLACK_PEN]);
  d.brush = HBRUSH(s.stock[WHITE_BRUSH]);
  d.font = HFONT(s.stock[SYSTEM_FONT]);
  d.palette = HPALETTE(s.stock[DEFAULT_PALETTE]);
  if (memory) d.bitmap = s.stockBitmap;
  for (HGDIOBJ h : {HGDIOBJ(d.pen), HGDIOBJ(d.brush), HGDIOBJ(d.font), HGDIOBJ(d.palette), HGDIOBJ(d.bitmap)})
    if (GdiObj* o = raw(h)) ++o->selections;
  for (size_t i = 0; i < s.dcs.size(); ++i)
    if (!s.dcs[i].live) {
      s.dcs[i] = d;
      return HDC(static_cast<int32_t>(i + 1));
    }
  s.dcs.push_back(d);
  return HDC(static_cast<int32_t>(s.dcs.size()));
}

// One selection less; a doomed object goes with its last selection.
void release(HGDIOBJ h) {
  GdiObj* o = raw(h);
  if (!o) return;
  if (o->selections > 0) --o->selections;
  // Stock objects never get here with doomed set, because DeleteObject() returns before marking
  // them.
  if (o->doomed && o->selections == 0) freeObject(h);
}

void closeDc(HDC h) {
  Dc* d = dc(h);
  if (!d) return;
  // The handles are copied and the slot is marked free before anything is released, so the
  // releases do not depend on the slot any more.
  Dc copy = *d;
  d->live = false;
  for (HGDIOBJ o : {HGDIOBJ(copy.pen), HGDIOBJ(copy.brush), HGDIOBJ(copy.font), HGDIOBJ(copy.palette), HGDIOBJ(copy.bitmap)})
    release(o);
}

// Picks the entry with the smallest squared distance in red, green and blue. The strict comparison
// lets the lowest index win a tie. An empty palette gives the colour back unchanged and index 0.
uint32_t nearest(const std::vector<PALETTEENTRY>& e, uint32_t rgb, size_t* index = nullptr) {
  long best = -1;
  size_t at = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    long dr = e[i].peRed - static_cast<long>(GetRValue(rgb)), dg = e[i].peGreen - static_cast<long>(GetGValue(rgb)),
         db = e[i].peBlue - static_cast<long>(GetBValue(rgb));
    long dist = dr * dr + dg * dg + db * db;
    if (best < 0 || dist < best) {
      best = dist;
      at = i;
    }
  }
  if (index) *index = at;
  return e.empty() ? rgb : RGB(e[at].peRed, e[at].peGreen, e[at].peBlue);
}
}  // namespace

// Keeps the overlapping top left part and gives new pixels the fill value. Growing from 2x2 to 3x3
// keeps four pixels and fills five. The old w, h and px must stay untouched until the copy is
// done, because get() computes its offsets from them. Negative sizes count as 0.
void Surface::resize(int width, int height, uint32_t fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<uint32_t> n(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  for (int y = 0; y < std::min(h, height); ++y)
    for (int x = 0; x < std::min(w, width); ++x)
      n[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = get(x, y);
  w = width;
  h = height;
  px = std::move(n);
}

HGDIOBJ addObject(std::unique_ptr<GdiObj> o) {
  // Needed before the add, so that the stock objects take the first slots.
  makeStock();
  return add(std::move(o));
}

// The lookup for handles passed in by callers. A doomed object is reported as missing, so it can
// be neither selected again nor deleted twice, although DCs that hold it keep working through
// raw().
GdiObj* object(HGDIOBJ h) {
  makeStock();
  GdiObj* o = raw(h);
  return o && !o->doomed ? o : nullptr;
}

// The pointer refers into the DC vector and holds only until another DC is created.
Dc* dc(HDC h) {
  auto& v = g().dcs;
  if (h.id < 1 || static_cast<size_t>(h.id) > v.size()) return nullptr;
  Dc* d = &v[static_cast<size_t>(h.id - 1)];
  return d->live ? d : nullptr;
}

// Creates the surface on first use and adjusts it whenever the client size has changed, with new
// area in white. An id without a window gives an empty surface.
Surface& windowSurface(HWND h) {
  Surface& s = g().surfaces[h.id];
  RECT c{};
  if (Window* w = win(h)) {
    RECT ci = clientInWindow(*w);
    c = RECT{0, 0, ci.right - ci.left, ci.bottom - ci.top};
    // Cuts rows, not columns, to stay within the pixel limit. A client area of 4096 by 2048 keeps
    // 4194304 / 4096 = 1024 rows. The product is taken in 64 bits, and the test on the width
    // prevents a division by zero.
    if (c.right > 0 && int64_t{c.right} * c.bottom > kMaxPixels) c.bottom = static_cast<LONG>(kMaxPixels / c.right);
  }
  if (s.w != c.right || s.h != c.bottom) s.resize(c.right, c.bottom, kWhite);
  return s;
}

void dropWindowSurface(HWND h) { g().surfaces.erase(h.id); }

Surface* target(Dc& d) {
  if (d.memory) {
    // Uses raw() so that a bitmap deleted while selected can still be drawn into until the DC lets
    // it go.
    GdiObj* b = raw(d.bitmap);
    return b && b->surface ? b->surface.get() : nullptr;
  }
  if (!d.window) {
    Surface& s = g().screen;
    if (s.w != config().screenW || s.h != config().screenH) s.resize(config().screenW, config().screenH, 0);
    return &s;
  }
  // The window may have been destroyed while its DC is still open. Without this test
  // windowSurface() would create a new map entry for the dead id.
  if (!win(d.window)) return nullptr;
  return &windowSurface(d.window);
}

bool paletteDevice() { return config().palette; }

// The top byte chooses the reading. With 1 the low 16 bits are a palette index, so 0x01000003
// means entry 3, and an index past the end falls back to entry 0. With 2 the colour is matched to
// the nearest entry, but only on a palette device. Other values keep just the low 24 bits.
uint32_t resolve(const Dc& d, COLORREF c) {
  GdiObj* pal = raw(d.palette);
  const std::vector<PALETTEENTRY>* e = pal ? &pal->entries : nullptr;
  switch (c >> 24) {
    case 1: {
      if (!e || e->empty()) return 0;
      size_t i = c & 0xFFFF;
      const PALETTEENTRY& p = i < e->size() ? (*e)[i] : (*e)[0];
      return RGB(p.peRed, p.peGreen, p.peBlue);
    }
    case 2: return paletteDevice() && e ? nearest(*e, c & kWhite) : (c & kWhite);
    default: return c & kWhite;
  }
}

uint32_t forSurface(const Surface& s, const Dc&, uint32_t rgb) {
  if (!s.mono) return rgb & kWhite;
  // Weighted brightness in percent, with white from 128 upwards. Pure green gives 255 * 59 / 100 =
  // 150 and becomes white, while pure red gives 76 and becomes black.
  int lum = (GetRValue(rgb) * 30 + GetGValue(rgb) * 59 + GetBValue(rgb) * 11) / 100;
  return lum >= 128 ? kWhite : 0;
}

RECT clipOf(Dc& d, const Surface& s) {
  RECT all{0, 0, s.w, s.h};
  if (!d.clip) return all;
  RECT r;
  // No overlap yields an all-zero rectangle, so an empty clip region excludes every pixel.
  if (!IntersectRect(&r, &all, &d.clipRect)) return RECT{};
  return r;
}

HDC windowDc(HWND h) { return newDc(false, h); }
void releaseWindowDc(HDC h) { closeDc(h); }

// Returns true only when the background was filled. A missing window, a negative class index,
// which must not reach the array access, or a class without a background brush gives false.
bool eraseBackground(HWND h, HDC d) {
  Window* w = win(h);
  if (!w || w->cls < 0) return false;
  HBRUSH b = st().classes[static_cast<size_t>(w->cls)].wc.hbrBackground;
  if (!b) return false;
  RECT c;
  GetClientRect(h, &c);
  FillRect(d, &c, b);
  return true;
}

// Replacing the state clears the made flag as well, so the next use builds the stock objects
// again. Handles given out earlier must not be used afterwards.
void resetGdi() {
  g() = Gdi{};
  resetIcons();
  resetText();
}

}  // namespace win32

using namespace win32;

// Counts live DCs and the objects that are not stock. A doomed object still counts until its last
// DC releases it.
int winGdiObjectCount() {
  int n = 0;
  for (const auto& o : g().objs)
    if (o && !o->stock) ++n;
  for (const auto& d : g().dcs)
    if (d.live) ++n;
  return n;
}

// A null window asks for a DC on the screen surface. The caller ends the DC with ReleaseDC() or
// DeleteDC(), and until then it holds its selections and its place in the live count.
HDC GetDC(HWND hwnd) {
  if (failed("GetDC")) return nullptr;
  if (hwnd && !win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return newDc(false, hwnd);
}

int ReleaseDC(HWND, HDC h) {
  // Memory DCs are refused here and have to be closed with DeleteDC().
  if (failed("ReleaseDC") || !dc(h) || dc(h)->memory) return 0;
  closeDc(h);
  return 1;
}

// The argument is only checked for validity; nothing is copied from it. The new DC starts with the
// one-pixel, one-bit bitmap, so a bitmap of the wanted size must be selected before drawing.
HDC CreateCompatibleDC(HDC h) {
  if (failed("CreateCompatibleDC")) return nullptr;
  if (h && !dc(h)) {
    setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return newDc(true, nullptr);
}

BOOL DeleteDC(HDC h) {
  if (failed("DeleteDC")) return FALSE;
  if (!dc(h)) {
    setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  closeDc(h);
  return TRUE;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  if (failed("SelectObject")) return nullptr;
  Dc* d = dc(h);
  GdiObj* o = object(obj);
  if (!d || !o) {
    setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ* slot = nullptr;
  switch (o->kind) {
    case Kind::Pen: slot = &d->pen; break;
    case Kind::Brush: slot = &d->brush; break;
    case Kind::Font: slot = &d->font; break;
    // Selecting the bitmap this DC already holds is allowed. The stock bitmap is exempt from the
    // limit because several memory DCs may hold it at once.
    case Kind::Bitmap:
      // A bitmap goes into one memory DC at a time.
      if (!d->memory || (o->selections > 0 && d->bitmap != obj && !o->stock)) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      slot = &d->bitmap;
      break;
    // A region is copied into the DC's clip rectangle and is not counted as selected. The value
    // returned is the region's complexity, not a previous handle.
    case Kind::Region: {
      int r = SelectClipRgn(h, HRGN(obj));
      return HGDIOBJ(r);
    }
    case Kind::Palette: setError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  HGDIOBJ old = *slot;
  // Leaves before the counts are touched, so selecting the same object again does not change them.
  if (old == obj) return old;
  *slot = obj;
  ++o->selections;
  // This may free the old object if it was deleted while selected. The handle returned below then
  // no longer resolves, and selecting it again fails.
  release(old);
  return old;
}

BOOL DeleteObject(HGDIOBJ h) {
  if (failed("DeleteObject")) return FALSE;
  GdiObj* o = object(h);
  if (!o) {
    setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleting a stock object reports success and changes nothing, since other DCs and later
  // GetStockObject() calls rely on it.
  if (o->stock) return TRUE;
  if (o->selections > 0)
    o->doomed = true;
  else
    freeObject(h);
  return TRUE;
}

HGDIOBJ GetStockObject(int which) {
  makeStock();
  // Numbers within the range that makeStock() did not fill hold a null handle and are rejected as
  // well.
  if (which < 0 || which >= 16 || !g().stock[static_cast<size_t>(which)]) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return g().stock[static_cast<size_t>(which)];
}

// With a null buffer the bitmap, font, brush and palette cases return the size they need. Leaving
// the switch means failure: that happens for a bitmap, font or brush buffer that is too small, and
// for pens and regions.
int GetObject(HGDIOBJ h, int size, void* out) {
  GdiObj* o = object(h);
  if (!o) {
    setError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::Bitmap: {
      if (!out) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) break;
      BITMAP b;
      b.bmWidth = o->surface->w;
      b.bmHeight = o->surface->h;
      b.bmPlanes = 1;
      b.bmBitsPixel = o->surface->mono ? 1 : 32;
      // One-bit rows are rounded up to whole 16-bit words: a width of 17 gives (17 + 15) / 16 * 2
      // = 4 bytes. Other bitmaps take 4 bytes per pixel.
      b.bmWidthBytes = o->surface->mono ? (b.bmWidth + 15) / 16 * 2 : b.bmWidth * 4;
      std::memcpy(out, &b, sizeof b);
      return sizeof(BITMAP);
    }
    case Kind::Font:
      if (!out) return sizeof(LOGFONT);
      if (size < static_cast<int>(sizeof(LOGFONT))) break;
      std::memcpy(out, &o->lf, sizeof(LOGFONT));
      return sizeof(LOGFONT);
    case Kind::Brush: {
      if (!out) return sizeof(LOGBRUSH);
      if (size < static_cast<int>(sizeof(LOGBRUSH))) break;
      LOGBRUSH lb;
      lb.lbStyle = o->brushStyle;
      lb.lbColor = o->colour;
      std::memcpy(out, &lb, sizeof lb);
      return sizeof(LOGBRUSH);
    }
    case Kind::Palette:
      if (!out || size < 2) return out ? 0 : 2;
      *static_cast<WORD*>(out) = static_cast<WORD>(o->entries.size());
      return 2;
    default: break;
  }
  setError(ERROR_INVALID_PARAMETER);
  return 0;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (failed("CreatePen")) return nullptr;
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Pen;
  // Only the low four bits, the line style, are kept, so flags such as PS_GEOMETRIC cannot come in
  // through this call. A width of 0 or less becomes 1.
  o->penStyle = static_cast<DWORD>(style) & 0xF;
  o->width = std::max(width, 1);
  o->colour = colour;
  return HPEN(addObject(std::move(o)));
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
  if (failed("ExtCreatePen")) return nullptr;
  // A pen without PS_GEOMETRIC is cosmetic and must have a width of exactly 1.
  if (!brush || ((style & PS_GEOMETRIC) == 0 && width != 1)) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Pen;
  o->penStyle = style;
  o->width = std::max<int>(static_cast<int>(width), 1);
  o->colour = brush->lbColor;
  // A null brush makes the pen invisible: the line style is replaced by PS_NULL, and the other
  // style flags stay as given.
  if (brush->lbStyle == BS_NULL) o->penStyle = (style & ~0xFu) | PS_NULL;
  return HPEN(addObject(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  if (failed("CreateSolidBrush")) return nullptr;
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Brush;
  o->colour = colour;
  return HBRUSH(addObject(std::move(o)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  if (failed("CreatePatternBrush")) return nullptr;
  GdiObj* b = object(bitmap);
  if (!b || b->kind != Kind::Bitmap) {
    setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Brush;
  o->brushStyle = BS_PATTERN;
  o->pattern = std::make_shared<Surface>(*b->surface);  // the brush keeps its own copy
  return HBRUSH(addObject(std::move(o)));
}

// Returns the previous mode. Since the valid modes start at 1, a result of 0 is unambiguous as
// failure.
int SetROP2(HDC h, int mode) {
  if (failed("SetROP2")) return 0;
  Dc* d = dc(h);
  if (!d || mode < R2_BLACK || mode > R2_WHITE) {
    setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = d->rop2;
  d->rop2 = mode;
  return old;
}

COLORREF SetTextColor(HDC h, COLORREF colour) {
  if (failed("SetTextColor")) return CLR_INVALID;
  Dc* d = dc(h);
  if (!d) return CLR_INVALID;
  COLORREF old = d->text;
  // The reference is stored as given, not resolved, so a palette index keeps its meaning as an
  // index.
  d->text = colour;
  return old;
}

COLORREF SetBkColor(HDC h, COLORREF colour) {
  if (failed("SetBkColor")) return CLR_INVALID;
  Dc* d = dc(h);
  if (!d) return CLR_INVALID;
  COLORREF old = d->bk;
  d->bk = colour;
  return old;
}

int SetBkMode(HDC h, int mode) {
  Dc* d = dc(h);
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = d->bkMode;
  d->bkMode = mode;
  return old;
}

int SetStretchBltMode(HDC h, int mode) {
  Dc* d = dc(h);
  if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = d->stretch;
  d->stretch = mode;
  return old;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (failed("CreateRectRgnIndirect")) return nullptr;
  if (!rect) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Region;
  o->rect = *rect;
  // Edges given in reverse are swapped, so left 10 and right 5 are stored as 5 and 10.
  // SelectClipRgn() can then test for emptiness by comparing edges.
  if (o->rect.right < o->rect.left) std::swap(o->rect.left, o->rect.right);
  if (o->rect.bottom < o->rect.top) std::swap(o->rect.top, o->rect.bottom);
  return HRGN(addObject(std::move(o)));
}

int SelectClipRgn(HDC h, HRGN region) {
  if (failed("SelectClipRgn")) return 0;
  Dc* d = dc(h);
  if (!d) return 0;
  // A null region removes the clip, and the whole surface can be drawn on again.
  if (!region) {
    d->clip = false;
    return SIMPLEREGION;
  }
  GdiObj* o = object(region);
  if (!o || o->kind != Kind::Region) return 0;
  d->clip = true;  // the DC keeps a copy; the region may be deleted at once
  d->clipRect = o->rect;
  // An empty region is still installed and blocks all drawing through clipOf(); NULLREGION tells
  // the caller so.
  return o->rect.right > o->rect.left && o->rect.bottom > o->rect.top ? SIMPLEREGION : NULLREGION;
}

DWORD GdiSetBatchLimit(DWORD) { return 1; }
BOOL GdiFlush() { return TRUE; }

// The answers come from the configuration, not from the DC, whose handle only has to be live. With
// a palette device the depth is 8 bits with 256 palette entries, otherwise 32 bits with none.
int GetDeviceCaps(HDC h, int index) {
  if (!dc(h)) return 0;
  bool pal = paletteDevice();
  switch (index) {
    case HORZRES: return config().screenW;
    case VERTRES: return config().screenH;
    case BITSPIXEL: return pal ? 8 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return pal ? 20 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | (pal ? RC_PALETTE : 0);
    case LOGPIXELSX: case LOGPIXELSY: return config().dpi;
    case SIZEPALETTE: return pal ? 256 : 0;
    default: return 0;
  }
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (failed("CreatePalette")) return nullptr;
  if (!palette || palette->palNumEntries == 0) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Palette;
  // The caller must provide palNumEntries entries behind palPalEntry, as that many are read. A
  // count of 0 was refused above, so a created palette is never empty.
  o->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return HPALETTE(addObject(std::move(o)));
}

HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL background) {
  if (failed("SelectPalette")) return nullptr;
  Dc* d = dc(h);
  GdiObj* o = object(palette);
  if (!d || !o || o->kind != Kind::Palette) {
    setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HPALETTE old = d->palette;
  // Set before the test for the same palette, so selecting it again can still switch between
  // foreground and background.
  d->paletteBackground = background != FALSE;
  if (old == palette) return old;
  d->palette = palette;
  ++o->selections;
  release(old);
  return old;
}

UINT RealizePalette(HDC h) {
  if (failed("RealizePalette")) return static_cast<UINT>(-1);
  Dc* d = dc(h);
  if (!d) return static_cast<UINT>(-1);
  GdiObj* o = object(d->palette);
  if (!paletteDevice() || !o) return 0;
  // A foreground realization that changes the device's colours tells every top-level window.
  auto same = [](const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const PALETTEENTRY& x, const PALETTEENTRY& y) {
             return x.peRed == y.peRed && x.peGreen == y.peGreen && x.peBlue == y.peBlue;
           });
  };
  // Taken before any message is sent, because a window procedure may delete the palette and leave
  // o dangling.
  UINT n = static_cast<UINT>(o->entries.size());
  if (!d->paletteBackground && d->window && !same(g().systemPalette, o->entries)) {
    // Stored before the messages go out, so a window that realizes the same colours in response
    // finds no change and does not start another round.
    g().systemPalette = o->entries;
    HWND from = rootOf(d->window);
    // A copy, since handlers may create or destroy windows during the loop. For the same reason
    // each handle is checked again just before its message.
    std::vector<HWND> tops = desktop().children;
    for (HWND t : tops)
      if (win(t)) SendMessage(t, WM_PALETTECHANGED, static_cast<WPARAM>(from.id), 0);
  }
  return n;
}

// A null buffer asks for the total number of entries. Otherwise the copy stops at the palette's
// end: with 20 entries, a start of 18 and a count of 5 yield 2.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  if (failed("GetPaletteEntries")) return 0;
  GdiObj* o = object(palette);
  if (!o || o->kind != Kind::Palette) return 0;
  if (!entries) return static_cast<UINT>(o->entries.size());
  UINT n = 0;
  for (; n < count && start + n < o->entries.size(); ++n) entries[n] = o->entries[start + n];
  return n;
}

// Changes the palette object only and keeps each entry's flags. The record of the device's colours
// is left alone, so a later foreground RealizePalette() can detect the difference and notify the
// windows. Success is returned even when no entry was eligible.
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  if (failed("AnimatePalette")) return FALSE;
  GdiObj* o = object(palette);
  if (!o || o->kind != Kind::Palette || !entries) return FALSE;
  // Only entries made with PC_RESERVED can be animated.
  for (UINT i = 0; i < count && start + i < o->entries.size(); ++i) {
    PALETTEENTRY& e = o->entries[start + i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = entries[i].peRed;
    e.peGreen = entries[i].peGreen;
    e.peBlue = entries[i].peBlue;
  }
  return TRUE;
}

// Works without a palette device, as it searches only the given palette. Between equally close
// entries the lower index is returned.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  GdiObj* o = object(palette);
  if (!o || o->kind != Kind::Palette) return CLR_INVALID;
  size_t at = 0;
  nearest(o->entries, colour & kWhite, &at);
  return static_cast<UINT>(at);
}
