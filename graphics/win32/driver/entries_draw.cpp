// The drawing entries: each adapts its call (colour words swapped to read, points repacked) and
// runs the canvas routine; while the recording channel is on, shapes go to the capture module
// instead. The tile entry builds its bitmap from the pattern table and remembers what it built.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gavlib/mapsys/mapsys.h"
#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/colortable.h"
#include "graphics/win32/driver/entries.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/palette.h"
#include "graphics/win32/driver/patterns.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
// Window coordinates beyond 16 bits lie off any window: they stop at the edge of the range
// instead of wrapping round into view.
int16_t pixel16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }
constexpr const char* kSource = "graphics\\win32\\driver\\igl_for";
void trace(const char* name, int line) { sysTrace(name, kSource, line); }

// The colour value of the caller's words: swapped to read and back.
uint32_t colourOf(ColourWords words) {
  uint32_t value = 0;
  grColourToPixel(words.data(), value);
  return value;
}
// The colour value of words read in memory order (no swap).
uint32_t colourInMemoryOrder(const int32_t words[3]) {
  int32_t w[3] = {words[0], words[1], words[2]};
  // grColourToPixel swaps before reading: swap first, so it reads the words as they stand.
  grSwapColourHalves(w);
  uint32_t value = 0;
  grColourToPixel(w, value);
  return value;
}

struct TileCache {
  bool valid = false;
  int32_t number = 0, rows = 0, columns = 0;
};
struct RecordingChannel {
  int32_t on = 0;
  int32_t pending = 0;
  int32_t scale[2] = {0, 0};
};
struct EntryState {
  TileCache tile;
  int32_t tileMode = 0;
  RecordingChannel recording;
  CaptureSink sink = nullptr;
};
EntryState& state() {
  static EntryState s;
  return s;
}

// The capture module of the map display takes the commands and keeps nothing.
int32_t mapDisplayCapture(int32_t command, std::span<const int32_t>) {
  if (command == 6) CaptureTwoPointCommand();
  else if (command == 7 || command == 10) CaptureMultiPointCommand();
  else CaptureSimpleCommand();
  return 1;
}

bool recording() { return state().recording.on != 0; }
void send(int32_t command, std::span<const int32_t> operands) {
  RecordingChannel& r = state().recording;
  if (!r.on) return;
  CaptureSink sink = state().sink ? state().sink : mapDisplayCapture;
  if (sink(command, operands) == 0) r.on = 0;
}
void sendValue(int32_t command, int32_t value) { send(command, std::span<const int32_t>(&value, 1)); }

// The pen attributes of the current canvas go ahead of a shape while they are pending.
void sendPendingAttributes(bool polygon) {
  RecordingChannel& r = state().recording;
  if (!r.on || !r.pending) return;
  int16_t id = 0;
  if (canvasGetCurrentId(id) != 1) return;
  if (polygon) {
    COLORREF fill = 0;
    canvasGetFillColour(id, fill);
    sendValue(3, static_cast<int32_t>(fill));
  } else {
    COLORREF line = 0;
    int16_t width = 0;
    int32_t cap = 0, join = 0;
    canvasGetLineColour(id, line);
    canvasGetLineWidth(id, width);
    canvasGetLineCap(id, cap);
    canvasGetLineJoin(id, join);
    sendValue(1, static_cast<int32_t>(line));
    sendValue(4, width);
    sendValue(8, cap);
    sendValue(9, join);
  }
  r.pending = 0;
}

// n and n point pairs truncated to integers, each multiplied by the factor.
void sendPoints(int32_t command, int32_t n, std::span<const float> pairs, double factor) {
  std::vector<int32_t> operands{n};
  size_t count = std::min(static_cast<size_t>(std::max(n, 0)) * 2, pairs.size());
  for (size_t i = 0; i < count; ++i) operands.push_back(static_cast<int32_t>(std::trunc(pairs[i] * factor)));
  send(command, operands);
}

// n limited to the pairs the caller gave.
int32_t pairCount(int32_t n, std::span<const float> pairs) {
  return std::min<int32_t>(n, static_cast<int32_t>(pairs.size() / 2));
}

int32_t lowSigned(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }

// The shapes as the recording channel hands them on: a line unscaled, a polyline scaled by the
// smaller scale value in hundredths, a polygon unscaled; the pen attributes go first while
// pending.
void grCaptureLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  sendPendingAttributes(false);
  const int32_t points[4] = {x1, y1, x2, y2};
  send(6, points);
}
void grCapturePolyline(int32_t n, std::span<const float> pairs) {
  sendPendingAttributes(false);
  const RecordingChannel& r = state().recording;
  sendPoints(7, n, pairs, std::min(r.scale[0], r.scale[1]) / 100.0);
}
void grCapturePolygon(int32_t n, std::span<const float> pairs) {
  sendPendingAttributes(true);
  sendPoints(10, n, pairs, 1.0);
}
}  // namespace

void IGLTRANS(std::span<const float, 6> page, std::span<const float, 6> inverse) {
  trace("IGLTRANS", __LINE__);
  // Both lists come column by column, as the canvas stores them.
  canvasSetPageTransform(page.data(), inverse.data());
}

void MAPTRANS(std::span<const double, 12> m) {
  trace("MAPTRANS", __LINE__);
  canvasSetMapTransform(m.data(), m.data() + 6);
}

int32_t DRAWLINE(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  trace("DRAWLINE", __LINE__);
  if (recording()) {
    grCaptureLine(x1, y1, x2, y2);
    return 1;
  }
  const float points[4] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                           static_cast<float>(y2)};
  return canvasPolyline(2, points, 1);
}

int32_t DRAWLINES(int32_t& n, std::span<const float> pairs) {
  trace("DRAWLINES", __LINE__);
  if (n > kCanvasPolylinePoints) xlAssertFail(kSource, 100);
  int32_t count = pairCount(n, pairs);
  if (recording()) {
    grCapturePolyline(count, pairs);
    return 1;
  }
  return canvasPolyline(count, pairs.data(), 0);
}

int32_t FILLPOLYGON(int32_t& n, std::span<const float> pairs) {
  trace("FILLPOLYGON", __LINE__);
  if (n > kCanvasPolygonPoints) xlAssertFail(kSource, 119);
  int32_t count = pairCount(n, pairs);
  if (recording()) {
    grCapturePolygon(count, pairs);
    return 1;
  }
  return canvasFillPolygon(count, pairs.data(), 0);
}

int32_t TILEPOLYGON(int32_t& n, std::span<const float> pairs) {
  trace("TILEPOLYGON", __LINE__);
  if (n > kCanvasPolygonPoints) xlAssertFail(kSource, 140);
  return canvasFillPolygon(pairCount(n, pairs), pairs.data(), grTileMode() == 1 ? 2 : 1);
}

int32_t DRAWBOX(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  trace("DRAWBOX", __LINE__);
  return canvasDrawBox(pixel16(x1), pixel16(y1), pixel16(x2), pixel16(y2));
}

int32_t DRAWDOT(int32_t& x, int32_t& y, int32_t& size, ColourWords colour) {
  trace("DRAWDOT", __LINE__);
  canvasSetLineColour(colourOf(colour));
  return canvasDrawDot(pixel16(x), pixel16(y), pixel16(size));
}

int32_t CLEARVIEW() {
  trace("CLEARVIEW", __LINE__);
  return canvasClear();
}

int32_t rasdsp(const uint16_t* words, int32_t width, int32_t height, ColourWords colour, int32_t x, int32_t y) {
  trace("rasdsp", __LINE__);
  canvasDrawRaster(words, static_cast<int16_t>(width), static_cast<int16_t>(height), static_cast<int16_t>(x),
                   static_cast<int16_t>(y), colourInMemoryOrder(colour.data()));
  return 1;
}

int32_t SETLINECOLOR(ColourWords colour) {
  trace("SETLINECOLOR", __LINE__);
  uint32_t value = colourOf(colour);
  sendValue(1, static_cast<int32_t>(value));
  return canvasSetLineColour(value);
}

int32_t SETFILLCOLOR(ColourWords colour) {
  trace("SETFILLCOLOR", __LINE__);
  uint32_t value = colourOf(colour);
  sendValue(2, static_cast<int32_t>(value));
  sysSetFillPixel(value);
  return canvasSetFillColour(value);
}

int32_t SETFILLPIXEL(uint32_t value) {
  trace("SETFILLPIXEL", __LINE__);
  return canvasSetFillColour(value);
}

int32_t RESETFILLPIXEL() {
  trace("RESETFILLPIXEL", __LINE__);
  uint32_t pixel = 0;
  sysGetFillPixel(pixel);
  return canvasSetFillColour(pixel);
}

int32_t SETFILLPAT(int32_t& n) {
  trace("SETFILLPAT", __LINE__);
  const int32_t words[3] = {n, 0, 0};
  uint32_t value = colourInMemoryOrder(words);
  sendValue(3, static_cast<int32_t>(value));
  return canvasSetFillColour(value);
}

int32_t WINDOWWAIT(int32_t flag) {
  trace("WINDOWWAIT", __LINE__);
  return canvasEnableAll(flag);
}

int32_t SETLINEWIDTH(int32_t& width) {
  trace("SETLINEWIDTH", __LINE__);
  sendValue(4, width);
  return canvasSetLineWidth(static_cast<int16_t>(width == 0 ? 1 : width));
}

int32_t SETGVLINECAP(int32_t& kind) {
  trace("SETGVLINECAP", __LINE__);
  int32_t cap = kind == 1 ? 0 : kind == 2 ? 256 : 512;
  sendValue(8, cap);
  return canvasSetLineCap(cap);
}

int32_t SETGVLINEJOIN(int32_t& kind) {
  trace("SETGVLINEJOIN", __LINE__);
  int32_t join = kind == 1 ? 0 : kind == 2 ? 4096 : 8192;
  sendValue(9, join);
  return canvasSetLineJoin(join);
}

int32_t DRAGMODE(int32_t& flag) {
  trace("DRAGMODE", __LINE__);
  return sysSetXorMode(flag);
}

int32_t GETDRAGMODE(int32_t& flag) {
  trace("GETDRAGMODE", __LINE__);
  flag = sysGetXorMode();
  return flag;
}

void PANMODE(int32_t&) { trace("PANMODE", __LINE__); }

int32_t DRAWBATCHING(int32_t& flag) {
  trace("DRAWBATCHING", __LINE__);
  return flag != 0 ? canvasBeginBatch() : canvasEndBatch();
}

void GETBWID(double& width, int32_t& status) {
  trace("GETBWID", __LINE__);
  sysSetBrushWidth(static_cast<int16_t>(std::trunc(width)));
  status = 0;
}

int32_t SETBRUSHCOLOR(ColourWords colour) {
  trace("SETBRUSHCOLOR", __LINE__);
  return sysSetBrushColour(colourOf(colour));
}

int32_t GETDYNPAN(int32_t& flag) {
  trace("GETDYNPAN", __LINE__);
  flag = sysGetDynamicPan();
  return flag;
}

int32_t SETCLIPEDGE(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) {
  trace("SETCLIPEDGE", __LINE__);
  // y1 is the top and y2 the bottom edge, both counted upwards.
  return canvasSetClipEdge(pixel16(x1), pixel16(x2), pixel16(y2), pixel16(y1));
}

int32_t RASINI(int32_t&) {
  trace("RASINI", __LINE__);
  return 1;
}

int32_t setxorline(int32_t mode, int32_t width) {
  trace("setxorline", __LINE__);
  sysSetXorMode(mode != 0 ? 1 : 0);
  if (mode == 2) return canvasSetLineWidth(static_cast<int16_t>(width == 0 ? 1 : width));
  return 1;
}

int32_t SETTILEFILLLCOLOR(ColourWords colourA, ColourWords colourB) {
  trace("SETTILEFILLLCOLOR", __LINE__);
  uint32_t one = colourOf(colourA), zero = colourOf(colourB);
  return canvasSetTileColours(zero, one);
}

int32_t RESETCMAP(int32_t& index, ColourWords colour) {
  trace("RESETCMAP", __LINE__);
  if (palIsTrueColour()) return 1;
  int32_t w[3] = {colour[0], colour[1], colour[2]};
  grSwapColourHalves(w);
  int16_t v[6];
  static_assert(sizeof v == sizeof w);
  std::memcpy(v, w, sizeof v);
  // An index colour names an entry already: nothing to assign.
  if (v[0] >= 0) return 1;
  int32_t r = 0, g = 0, b = 0;
  cmykToRgb(v[1], v[2], v[3], v[4], r, g, b);
  colorSet(index, r, g, b);
  palSetEntry(index, r, g, b);
  return 1;
}

int32_t SETTILEPAT(int32_t& number, int32_t& rows, int32_t& columns) {
  trace("SETTILEPAT", __LINE__);
  TileCache& cache = state().tile;
  if (cache.valid && cache.number == number && cache.rows == rows && cache.columns == columns) return 0;
  int32_t height = std::min(lowSigned(rows), kPatternMaxSide);
  int32_t width = std::min(lowSigned(columns), kPatternMaxSide);
  int32_t pattern = std::abs(lowSigned(number));
  if (pattern > 10000) pattern -= 10000;
  std::vector<uint8_t> bits(kPatternBytes, 0);
  int32_t s = patGetBits(pattern, 0, width, height, bits);
  if (s != 0) return s;
  // The table gives rows filled to 4 bytes; the bitmap takes rows filled to 2.
  const size_t b = static_cast<size_t>((width + 7) / 8);
  if (b % 4 != 0) {
    const size_t out = (b + 1) / 2 * 2, in = (b + 3) / 4 * 4;
    std::vector<uint8_t> packed(out * static_cast<size_t>(height), 0);
    for (size_t r = 0; r < static_cast<size_t>(height); ++r)
      std::copy_n(bits.begin() + static_cast<long>(r * in), out, packed.begin() + static_cast<long>(r * out));
    std::copy(packed.begin(), packed.end(), bits.begin());
  }
  HBITMAP bitmap = CreateBitmap(width, height, 1, 1, bits.data());
  if (!bitmap) return 4;
  canvasSetTilePattern(bitmap);
  DeleteObject(bitmap);
  state().tileMode = number < 0 ? 1 : 0;
  // Remembered only once built: a failed call tried again gives its answer again.
  cache = TileCache{true, number, rows, columns};
  return 0;
}

void GRACONTEXTRESET() {
  trace("GRACONTEXTRESET", __LINE__);
  state().tile = TileCache{};
}

int32_t grTileMode() { return state().tileMode; }
void grSetTileMode(int32_t mode) { state().tileMode = mode; }

int32_t grSaveArea(double x1, double y1, double x2, double y2, int16_t& width, int16_t& height) {
  canvasSaveArea(x1, y1, x2, y2, width, height);
  return 1;
}

int32_t grRestoreArea(double x, double y) {
  canvasRestoreArea(x, y);
  return 1;
}

int32_t grAreaPosition(double x, double y, int16_t& px, int16_t& py, int16_t& right, int16_t& bottom) {
  canvasPagePoint(x, y, px, py, right, bottom);
  return 1;
}

int32_t grBackgroundColour() {
  return sysGetCanvasBlack() ? 0 : 0xFFFFFF;
}

int32_t GetXKeyStroke(char* key, int32_t* second) {
  trace("GetXKeyStroke", __LINE__);
  int16_t code = 0;
  canvasTakeButtonCode(code);
  if (code == 0) return 0;
  if (key) *key = static_cast<char>(code + 48);
  if (second) *second = 0;
  return 1;
}

void grCaptureEnable(int32_t on) { state().recording.on = on; }
void grCaptureAttributesPending() { state().recording.pending = 1; }
void grCaptureSetScale(int32_t first, int32_t second) {
  state().recording.scale[0] = first;
  state().recording.scale[1] = second;
}
void grCaptureSetSink(CaptureSink sink) { state().sink = sink; }

void grEntriesReset() { state() = EntryState{}; }
