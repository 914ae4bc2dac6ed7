// The font model and text. Installed faces have fixed character widths per size, scaled from a
// table at a character height of 13 pixels (where the 52 letters of a proportional face measure
// 312 pixels); a face that is not installed gets the substitute "Arial". Characters are drawn
// as solid cells, enough for tests to see where text went.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/gdiint.h"

namespace win32 {
namespace {

struct Face {
  const char* name;
  bool fixed;
};
constexpr Face kFaces[] = {{"Arial", false},        {"MS Sans Serif", false}, {"Times New Roman", false},
                           {"System", false},       {"Courier New", true},    {"Courier", true},
                           {"Fixedsys", true},      {"Terminal", true}};
constexpr const char* kSubstitute = "Arial";

// Widths at a character height of 13: a-z then A-Z; digits 6, blank 3, others 4.
constexpr int kLower[26] = {6, 6, 5, 6, 6, 3, 6, 6, 2, 2, 5, 2, 8, 6, 6, 6, 6, 3, 5, 3, 6, 5, 8, 5, 5, 5};
constexpr int kUpper[26] = {7, 7, 7, 7, 7, 7, 8, 7, 2, 6, 7, 6, 8, 7, 8, 7, 8, 7, 7, 6, 7, 7, 10, 7, 7, 6};

int leadingFor(int em) { return (em + 2) / 5; }

}  // namespace

FontModel fontModel(const GdiObj* font) {
  FontModel f;
  const LOGFONT* lf = font ? &font->lf : nullptr;
  std::string want = lf ? lf->lfFaceName : "System";
  f.face = want.empty() ? "System" : kSubstitute;
  for (const Face& k : kFaces)
    if (!want.empty() && strcasecmp(want.c_str(), k.name) == 0) {
      f.face = k.name;
      f.fixed = k.fixed;
    }
  if (want.empty()) f.face = "System";
  int h = lf ? lf->lfHeight : 0;
  if (h < 0) {
    f.em = -h;
  } else if (h > 0) {
    // A positive height is the whole cell: the largest character height that fits.
    f.em = 1;
    for (int e = 1; e <= h; ++e)
      if (e + leadingFor(e) <= h) f.em = e;
  }
  f.leading = leadingFor(f.em);
  return f;
}

int charWidth(const FontModel& f, unsigned char c) {
  if (f.fixed) return std::max(1, (f.em * 8 + 6) / 13);
  int base = 4;
  if (c >= 'a' && c <= 'z') base = kLower[c - 'a'];
  else if (c >= 'A' && c <= 'Z') base = kUpper[c - 'A'];
  else if (c >= '0' && c <= '9') base = 6;
  else if (c == ' ') base = 3;
  return std::max(1, (base * f.em + 6) / 13);
}

namespace {
FontModel modelOf(Dc& d) { return fontModel(object(d.font)); }
}  // namespace

}  // namespace win32

using namespace win32;

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (failed("CreateFontIndirect")) return nullptr;
  if (!font) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Font;
  o->lf = *font;
  o->lf.lfFaceName[sizeof o->lf.lfFaceName - 1] = '\0';
  return HFONT(addObject(std::move(o)));
}

int GetTextFace(HDC h, int size, char* face) {
  if (failed("GetTextFace")) return 0;
  Dc* d = dc(h);
  if (!d) return 0;
  std::string f = modelOf(*d).face;
  if (!face) return static_cast<int>(f.size() + 1);
  if (size <= 0) return 0;
  size_t n = std::min(f.size(), static_cast<size_t>(size - 1));
  std::memcpy(face, f.data(), n);
  face[n] = '\0';
  return static_cast<int>(n);
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
  if (failed("GetTextMetrics")) return FALSE;
  Dc* d = dc(h);
  if (!d || !tm) return FALSE;
  FontModel f = modelOf(*d);
  GdiObj* o = object(d->font);
  *tm = TEXTMETRIC{};
  tm->tmHeight = f.height();
  tm->tmInternalLeading = f.leading;
  tm->tmAscent = f.leading + (f.em * 4 + 2) / 5;
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  tm->tmAveCharWidth = charWidth(f, 'x');
  int widest = 0;
  for (int c = 32; c < 127; ++c) widest = std::max(widest, charWidth(f, static_cast<unsigned char>(c)));
  tm->tmMaxCharWidth = widest;
  tm->tmWeight = o && o->lf.lfWeight ? o->lf.lfWeight : FW_NORMAL;
  tm->tmFirstChar = ' ';
  tm->tmLastChar = '~';
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = config().dpi;
  // The "fixed pitch" bit is set for variable-pitch fonts.
  tm->tmPitchAndFamily = f.fixed ? 0x30 : (0x20 | TMPF_FIXED_PITCH);
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC h, const char* text, int count, SIZE* size) {
  if (failed("GetTextExtentPoint32")) return FALSE;
  Dc* d = dc(h);
  if (!d || !size || count < 0 || (!text && count > 0)) return FALSE;
  FontModel f = modelOf(*d);
  int w = 0;
  for (int i = 0; i < count; ++i) w += charWidth(f, static_cast<unsigned char>(text[i]));
  size->cx = w;
  size->cy = f.height();
  return TRUE;
}

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* dx) {
  if (failed("ExtTextOut")) return FALSE;
  Dc* d = dc(h);
  Surface* s = d ? target(*d) : nullptr;
  if (!s) return FALSE;
  RECT clip = clipOf(*d, *s);
  if ((options & ETO_CLIPPED) && rect) IntersectRect(&clip, &clip, rect);
  auto fill = [&](RECT r, uint32_t colour) {
    for (int yy = std::max(r.top, clip.top); yy < std::min(r.bottom, clip.bottom); ++yy)
      for (int xx = std::max(r.left, clip.left); xx < std::min(r.right, clip.right); ++xx) s->put(xx, yy, colour);
  };
  uint32_t bk = forSurface(*s, *d, resolve(*d, d->bk));
  uint32_t fg = forSurface(*s, *d, resolve(*d, d->text));
  if ((options & ETO_OPAQUE) && rect) {
    RECT all = clipOf(*d, *s);
    RECT r;
    if (IntersectRect(&r, rect, &all)) {
      RECT keep = clip;
      clip = all;
      fill(r, bk);
      clip = keep;
    }
  }
  if (!text) return TRUE;
  FontModel f = modelOf(*d);
  int ascent = f.leading + (f.em * 4 + 2) / 5;
  for (UINT i = 0; i < count; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    int w = charWidth(f, ch);
    int advance = dx ? dx[i] : w;
    if (d->bkMode == OPAQUE) fill(RECT{x, y, x + advance, y + f.height()}, bk);
    if (ch != ' ') fill(RECT{x, y + f.leading, x + std::max(1, w - 1), y + ascent}, fg);
    x += advance;
  }
  return TRUE;
}

BOOL TextOut(HDC h, int x, int y, const char* text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOut(h, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
