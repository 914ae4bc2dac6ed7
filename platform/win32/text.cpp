// The font model and text. Installed faces have fixed character widths per size, scaled from a
// table at a character height of 13 pixels (fontmetrics.h); a face that is not installed gets the
// substitute "Arial". Characters are drawn from a glyph table (glyphs.h) inside their cells, so
// where text goes stays exactly what the metrics say.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32/fontmetrics.h"
#include "platform/win32/gdiint.h"
#include "platform/win32/glyphs.h"
#include "platform/win32/winhost.h"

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
// Weights from here up are drawn bold.
constexpr LONG kBoldWeight = 600;

struct TextDrawing {
  WinText mode = WinText::Glyphs;
  uint32_t marker = 0;
};
TextDrawing& drawing() {
  static TextDrawing t;
  return t;
}

}  // namespace

void resetText() { drawing() = TextDrawing{}; }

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
  f.bold = lf && lf->lfWeight >= kBoldWeight;
  // Heights are kept to what a window can show (16 bits): any larger one is drawn at the largest,
  // and INT_MIN has no positive counterpart to overflow into.
  constexpr long kTallest = 32767;
  long h = lf ? std::clamp<long>(lf->lfHeight, -kTallest, kTallest) : 0;
  if (h < 0) {
    f.em = static_cast<int>(-h);
  } else if (h > 0) {
    // A positive height is the whole cell: the largest character height that fits. The cell
    // grows with the character height, so the search steps down from just above h * 5 / 6.
    int e = static_cast<int>(std::min<long>(h, h * 5 / 6 + 2));
    while (e > 1 && e + leadingFor(e) > h) --e;
    f.em = e;
  }
  f.leading = leadingFor(f.em);
  return f;
}

int charWidth(const FontModel& f, unsigned char c) { return cellWidth(f.fixed, f.em, c); }

namespace {

FontModel modelOf(Dc& d) { return fontModel(object(d.font)); }

// Whether the glyph of c has ink at (x, y) of its cell, within the ink width: the table's glyph,
// scaled from the nearest character height of the table outside it; a character the table lacks
// shows the outline of a box.
class Glyph {
 public:
  Glyph(const FontModel& f, unsigned char c) : ink_(inkWidth(charWidth(f, c))), height_(f.height()) {
    box_ = c < kGlyphFirst || c > kGlyphLast;
    if (box_) {
      top_ = f.leading;
      bottom_ = ascentFor(f.em);
    } else {
      image_ = glyphImage(f.fixed, f.bold, std::clamp(f.em, kGlyphFirstEm, kGlyphLastEm), c);
    }
  }
  int width() const { return ink_; }
  bool at(int x, int y) const {
    if (box_) return y >= top_ && y < bottom_ && (x == 0 || x == ink_ - 1 || y == top_ || y == bottom_ - 1);
    return image_.at(x * image_.width / ink_, y * image_.height / height_);
  }

 private:
  int ink_, height_;
  bool box_ = false;
  int top_ = 0, bottom_ = 0;
  GlyphImage image_;
};

// One character at (x, y) in the way text is being drawn: its glyph's ink, a solid block over its
// ink, or its whole cell in the marker colour (the tests' map of where text may change pixels).
void drawChar(Surface& s, RECT clip, int x, int y, const FontModel& f, unsigned char ch, int advance, uint32_t fg) {
  auto fill = [&](RECT r, uint32_t colour) {
    for (int yy = std::max(r.top, clip.top); yy < std::min(r.bottom, clip.bottom); ++yy)
      for (int xx = std::max(r.left, clip.left); xx < std::min(r.right, clip.right); ++xx) s.put(xx, yy, colour);
  };
  const TextDrawing& how = drawing();
  if (how.mode == WinText::Blocks) {
    if (ch != ' ') fill(RECT{x, y + f.leading, x + inkWidth(charWidth(f, ch)), y + ascentFor(f.em)}, fg);
  } else if (how.mode == WinText::Cells) {
    fill(RECT{x, y, x + std::max(advance, inkWidth(charWidth(f, ch))), y + f.height()}, how.marker);
  } else if (ch != ' ') {
    Glyph g(f, ch);
    for (int yy = std::max(y, clip.top); yy < std::min(y + f.height(), clip.bottom); ++yy)
      for (int xx = std::max(x, clip.left); xx < std::min(x + g.width(), clip.right); ++xx)
        if (g.at(xx - x, yy - y)) s.put(xx, yy, fg);
  }
}

}  // namespace

FontModel systemUiFont(bool bold) {
  GdiObj font;
  font.kind = Kind::Font;
  font.lf.lfHeight = -11;
  font.lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  std::snprintf(font.lf.lfFaceName, sizeof font.lf.lfFaceName, "%s", "MS Sans Serif");
  return fontModel(&font);
}

void surfaceText(Surface& s, RECT clip, int x, int y, const std::string& text, const FontModel& f, uint32_t fg) {
  RECT all{0, 0, s.w, s.h};
  IntersectRect(&clip, &clip, &all);
  for (unsigned char ch : text) {
    int advance = charWidth(f, ch);
    drawChar(s, clip, x, y, f, ch, advance, fg);
    x += advance;
  }
}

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
  tm->tmAscent = ascentFor(f.em);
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
  for (UINT i = 0; i < count; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    int advance = dx ? dx[i] : charWidth(f, ch);
    if (d->bkMode == OPAQUE) fill(RECT{x, y, x + advance, y + f.height()}, bk);
    drawChar(*s, clip, x, y, f, ch, advance, fg);
    x += advance;
  }
  return TRUE;
}

void winSetTextDrawing(WinText mode, COLORREF marker) { drawing() = TextDrawing{mode, marker & kWhite}; }

BOOL TextOut(HDC h, int x, int y, const char* text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOut(h, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
