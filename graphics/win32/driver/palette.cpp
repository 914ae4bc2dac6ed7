// The driver palette. Without a palette device colours are plain RGB; with one the colour
// table gives the layout (fixed 0 to 7, user entries, 8 greys, a cube) and entries 0 and 1 hold
// the canvas background and its opposite.
#include "graphics/win32/driver/palette.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/win32/driver/colortable.h"
#include "graphics/win32/driver/settings.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
// Keeps one process-wide palette record and converts colour indexes, CMYK values and image colours
// into Windows colour values. palInit reads the window's display and fills the record. On a
// palette device it has palCreate copy the colour table into a logical palette, which the select,
// realize and animate routines then use. The conversions branch on that same record, so palInit
// has to run first and again after a display change. Without a palette device the select and
// restore routines succeed without touching the DC.
constexpr const char* kSource = "graphics/win32/driver/palette.cpp";

// Owns the GDI palette handle: palRelease deletes it, so overwriting the record before releasing
// loses the handle.
struct DriverPalette {
  int32_t trueColour = 0, paletteDevice = 0;
  HPALETTE palette;
  std::vector<unsigned char> paletteMemory;  // the logical palette description
  int32_t depth = 0, size = 0, cubeCount = 0, cubeRest = 0, last = 0;
  bool setUp = false;
  int32_t userEnd = 0;  // end of the animatable range
};
DriverPalette P;

// The colour-table slot nearest the colour, a newly allocated one when none matches; -1 when none.
int32_t nearestOrNewSlot(int32_t r, int32_t g, int32_t b) {
  int32_t slot = -1;
  colorMatch(r, g, b, slot);
  return slot < 0 ? colorAllocate(r, g, b) : slot;
}

// Reads GetLastError itself, so it must directly follow the failing call, before another API call
// can replace the code.
void report(const char* api, int line) { xlApiError(kSource, static_cast<int16_t>(line), api, GetLastError()); }

LOGPALETTE* logical() { return reinterpret_cast<LOGPALETTE*>(P.paletteMemory.data()); }
PALETTEENTRY* entries() {
  return reinterpret_cast<PALETTEENTRY*>(P.paletteMemory.data() + offsetof(LOGPALETTE, palPalEntry));
}
}  // namespace

// The release comes first because the fresh record would otherwise drop a live handle.
void palReset() {
  palRelease();
  P = DriverPalette{};
}

HPALETTE palHandle() { return P.palette; }

// The larger of the two counts decides: 1 bit on 3 planes gives 3 and so 4, while 16 bits gives
// 24. Values 4, 8 and anything below 1 pass through unchanged.
int16_t palDepthFromCaps(int bits, int planes) {
  int b = bits > planes ? bits : planes;
  if (b >= 1 && b <= 3) return 4;
  if (b >= 5 && b <= 7) return 8;
  if (b > 8) return 24;
  return static_cast<int16_t>(b);
}

Status16 palDisplayDepth(HDC dc, int16_t& depth) {
  depth = palDepthFromCaps(GetDeviceCaps(dc, BITSPIXEL), GetDeviceCaps(dc, PLANES));
  return 1;
}

// setUp stays true, but the handle is nulled, so a second call deletes nothing twice.
void palRelease() {
  if (!P.setUp) return;
  if (P.palette) DeleteObject(P.palette);
  P.palette = HPALETTE{};
  P.paletteMemory.clear();
}

Status16 palCreate() {
  // The side stops at 20 because 20 cubed is 8000.
  int32_t side = P.size > 8000 ? 20 : cubeRoot(P.size);
  P.cubeCount = side * side * side;
  P.cubeRest = P.size - P.cubeCount;
  if (P.size < 256) return 0;
  // LOGPALETTE declares just one entry, so the block is sized as the header up to palPalEntry plus
  // P.size entries.
  P.paletteMemory.assign(offsetof(LOGPALETTE, palPalEntry) + sizeof(PALETTEENTRY) * static_cast<size_t>(P.size), 0);
  logical()->palVersion = 0x300;
  logical()->palNumEntries = static_cast<WORD>(P.size);
  // Eight fixed entries and eight greys are set aside, which leaves 240 of 256 for the rest.
  int32_t greys = 8, cube = P.size - 16, total = P.size;
  if (colorTableInit(8, greys, cube, total, 0, 1 << std::min<int32_t>(P.depth, 13)) != 1) return 0;
  // Entries 0 and 1 are set before the copy loop below, so the logical palette picks up the canvas
  // colours too.
  int32_t bg = grEnvCanvasColor() ? 0 : 255;
  colorSet(0, bg, bg, bg);
  colorSet(1, 255 - bg, 255 - bg, 255 - bg);
  P.userEnd = 8 + colorUserCount();
  const int32_t *r, *g, *b;
  colorTableArrays(r, g, b);
  for (int32_t i = 0; i < P.size && i < total; ++i) {
    PALETTEENTRY& e = entries()[i];
    e.peRed = static_cast<BYTE>(r[i]);
    e.peGreen = static_cast<BYTE>(g[i]);
    e.peBlue = static_cast<BYTE>(b[i]);
    // AnimatePalette changes only entries created with PC_RESERVED, so the user range must be
    // marked here. With 24 user colours that is entries 8 to 31.
    e.peFlags = i >= 8 && i < P.userEnd ? PC_RESERVED : 0;
  }
  P.palette = CreatePalette(logical());
  if (!P.palette) report("CreatePalette", __LINE__);
  return 1;
}

Status16 palInit(HWND window) {
  // A repeated call deletes the earlier palette before its handle is overwritten below.
  if (P.setUp) palRelease();
  HDC dc = GetDC(window);
  int16_t depth;
  palDisplayDepth(dc, depth);
  P.depth = depth;
  sysSetDepth(depth);
  P.paletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? 1 : 0;
  if (P.paletteDevice) {
    P.size = GetDeviceCaps(dc, SIZEPALETTE);
    palCreate();
    P.trueColour = 0;
  } else {
    // The cap at 24 keeps the shift within an int32_t.
    P.size = 1 << std::min<int32_t>(depth, 24);
    P.palette = HPALETTE{};
    P.trueColour = depth == 24 ? 1 : 0;
  }
  ReleaseDC(window, dc);
  P.setUp = true;
  // Forces a full repaint, since what is on screen was drawn for the previous setup.
  InvalidateRect(window, nullptr, TRUE);
  return 1;
}

// Tests the device, not the handle: a palette device whose palette was not created counts as
// neither true colour nor active.
int32_t palIsTrueColour() { return P.paletteDevice ? 0 : 1; }
int32_t palNotActive() { return P.paletteDevice && P.palette ? 0 : 1; }

Status16 palSelectDC(HDC dc, HPALETTE& previous) {
  if (!dc) return 0;
  // Here previous is left unset; palRestoreDC makes the same test and then does not use it, so the
  // pair must run under the same palette state.
  if (palNotActive()) return 1;
  previous = SelectPalette(dc, P.palette, FALSE);
  if (!previous) report("SelectPalette", __LINE__);
  if (RealizePalette(dc) == static_cast<UINT>(-1)) report("RealizePalette", __LINE__);
  return 1;
}

Status16 palRestoreDC(HDC dc, HPALETTE previous) {
  if (!dc) return 0;
  if (!palNotActive() && !SelectPalette(dc, previous, FALSE)) report("SelectPalette", __LINE__);
  return 1;
}

int32_t palRealizeWindow(HWND window, int background) {
  if (palNotActive()) return 1;
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, P.palette, background ? TRUE : FALSE);
  if (!old) report("SelectPalette", __LINE__);
  UINT n = RealizePalette(dc);
  if (n == static_cast<UINT>(-1)) report("RealizePalette", __LINE__);
  InvalidateRect(window, nullptr, TRUE);
  // The old palette goes back before the DC is released, so the driver palette does not stay
  // selected in it.
  SelectPalette(dc, old, TRUE);
  ReleaseDC(window, dc);
  return n == static_cast<UINT>(-1) ? 0 : static_cast<int32_t>(n);
}

Status16 palSetEntry(int32_t index, int32_t red, int32_t green, int32_t blue) {
  if (palNotActive()) return 0;
  if (index < 0 || index > P.userEnd) return 0;
  // Entries of the cube and the ramp are not animatable: only the fixed and user entries change.
  if (colorSet(index, red, green, blue) != 1) return 0;
  PALETTEENTRY e;
  if (!GetPaletteEntries(P.palette, static_cast<UINT>(index), 1, &e)) report("GetPaletteEntries", __LINE__);
  e = PALETTEENTRY{static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue), PC_RESERVED};
  AnimatePalette(P.palette, static_cast<UINT>(index), 1, &e);
  return 1;
}

// When the result is 0 the three pointers are left untouched, so check the result before reading
// them.
Status16 palTables(int32_t& count, const int32_t*& r, const int32_t*& g, const int32_t*& b) {
  if (!P.paletteDevice || !colorTableActive()) {
    count = 0;
    return 0;
  }
  count = 256;
  colorTableArrays(r, g, b);
  return 1;
}

void DefaultColour(int32_t index, int32_t& r, int32_t& g, int32_t& b) {
  int32_t count;
  const int32_t *tr, *tg, *tb;
  if (palTables(count, tr, tg, tb) == 1 && count > 0 && index >= 0 && index < count) {
    r = tr[index];
    g = tg[index];
    b = tb[index];
    return;
  }
  // Rows 0 and 1 are placeholders: the branches below answer those indexes from the canvas colour.
  static constexpr int32_t kFixed[16][3] = {
      {0, 0, 0},     {0, 0, 0},       {255, 0, 0},   {0, 255, 0},    {0, 0, 255},    {0, 255, 255},
      {255, 0, 255}, {255, 255, 0},   {255, 165, 0}, {152, 251, 152}, {127, 255, 0}, {0, 0, 128},
      {160, 32, 240}, {255, 20, 147}, {192, 192, 192}, {105, 105, 105}};
  int32_t bg = sysGetCanvasBlack() ? 0 : 255;
  if (index < 0) {
    r = g = b = 0;
  } else if (index == 0) {
    r = g = b = bg;
  } else if (index == 1 || index > 248) {
    r = g = b = 255 - bg;
  } else if (index < 16) {
    r = kFixed[index][0];
    g = kFixed[index][1];
    b = kFixed[index][2];
  } else if (index < 32) {
    r = g = b = (index - 16) * 17;  // 16 greys from black to white
  } else {
    // Index 68 gives c = 36 and so (51, 0, 0). Index 248 would give 216, which wraps to black, so
    // it is held at 215, white.
    int32_t c = std::min(index - 32, 215);  // a 6 x 6 x 6 cube, blue fastest, steps of 51; 248 white
    r = (c / 36) % 6 * 51;
    g = (c / 6) % 6 * 51;
    b = c % 6 * 51;
  }
}

// The swap is its own inverse, which lets grColourToPixel restore the caller's words with a second
// call. Unsigned shifts keep a negative word's sign from spreading.
void grSwapColourHalves(int32_t w[3]) {
  for (int i = 0; i < 3; ++i) {
    uint32_t u = static_cast<uint32_t>(w[i]);
    w[i] = static_cast<int32_t>((u << 16) | (u >> 16));
  }
}

Status16 grColourToPixel(int32_t words[3], uint32_t& value) {
  grSwapColourHalves(words);
  // After the swap the six values stand in memory order: index, C, M, Y, K, spare.
  int16_t v[6];
  std::memcpy(v, words, sizeof v);
  grSwapColourHalves(words);
  int32_t r, g, b;
  // An index of 0 or more wins over the ink values. Word 0x00020000 swaps to 0x00000002, so v[0]
  // is 2, red, and the value is 0x020000FF.
  if (v[0] >= 0) {
    DefaultColour(v[0], r, g, b);
    value = 0x02000000u | static_cast<uint32_t>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
    return 1;
  }
  colorCmykToRgb(v[1], v[2], v[3], v[4], r, g, b);
  if (palIsTrueColour()) {
    // Red sits in the low byte, as in a COLORREF: cyan (0, 255, 255) becomes 0xFFFF00.
    value = static_cast<uint32_t>(r + g * 256 + b * 65536);
    return 1;
  }
  int32_t slot = nearestOrNewSlot(r, g, b);
  value = (static_cast<uint32_t>(slot) & 0xFFFF) + 0x01000000u;
  return 1;
}

uint32_t grColourValue(const ColorSpec& spec) {
  sysTrace("DRAWDOT", "graphics\\win32\\driver\\igl_for", __LINE__);
  // Works on a copy because the conversion swaps its words in place and the spec is const.
  int32_t w[3] = {spec.w[0], spec.w[1], spec.w[2]};
  uint32_t value = 0;
  grColourToPixel(w, value);
  return value;
}

// ---- image colours ----

int32_t palNearestIndex(COLORREF colour) {
  if (!P.paletteDevice || !P.palette) return 0;
  UINT i = GetNearestPaletteIndex(P.palette, colour);
  // A failed lookup also answers 0, so callers cannot tell it from a match on entry 0.
  return i == CLR_INVALID ? 0 : static_cast<int32_t>(i);
}

void palIndexColours(int32_t count, int32_t* values) {
  if (!P.paletteDevice || !values) return;
  for (int32_t i = 0; i < count; ++i)
    values[i] = values[i] >= 1 && values[i] <= 255 ? values[i] + 0x01000000 : -1;
}

void palMaskColours(int32_t count, int32_t* values) {
  if (!values) return;
  for (int32_t i = 0; i < count; ++i) values[i] &= 0x00FFFFFF;
}

void allocate_9999_image_colors(int32_t count, int32_t* colours, const uint8_t* red, const uint8_t* green,
                                const uint8_t* blue) {
  if (!colours || !red || !green || !blue) return;
  for (int32_t i = 0; i < count; ++i) {
    if (!P.paletteDevice) {
      colours[i] = red[i] | green[i] << 8 | blue[i] << 16;
      continue;
    }
    int32_t index = nearestOrNewSlot(red[i], green[i], blue[i]);
    // The added 0x01000000 marks a palette index, so slot 10 becomes 0x0100000A.
    colours[i] = index < 0 ? -1 : index + 0x01000000;
  }
}

void colDisplayFormat(int32_t& trueColour, int32_t& greys, int32_t& cube, int32_t& user) {
  // Takes the depth from the system state instead of P, so it does not read the palette record.
  colorCapacity(sysGetDisplayDepth(), trueColour, greys, cube, user);
}
