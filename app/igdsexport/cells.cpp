// Cell placement of igdsexport: finds a cell in the cell library (or the source cell in the
// source design file), writes the placed cell header and its components moved by the
// placement. A library header that would send the read position backwards is refused.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/igdscore/igdscore.h"
#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/messages.h"

namespace {
// A 2 by 2 matrix followed by a shift, in the coordinates used outside the design file. The
// defaults leave a point where it is.
struct Placement {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tx = 0, ty = 0;
};
// Placement of the cell being written. IGDSWL sets it before the component loop, and the helpers
// below read it for each element they move, so two placements cannot overlap.
Placement cp;

void map(double& x, double& y) {
  // Both results are computed before either argument is changed, since each needs the old x and y.
  double nx = cp.m11 * x + cp.m12 * y + cp.tx, ny = cp.m21 * x + cp.m22 * y + cp.ty;
  x = nx, y = ny;
}

// The component's range moved to the placement.
void transformRange() {
  // Works on the element now in the buffer: its range is decoded into igx.rng, its four corners
  // are turned, and the box around them is encoded back.
  RNGDEC();
  RangeBox r = igx.rng;
  double xs[2] = {r.xlow, r.xhigh}, ys[2] = {r.ylow, r.yhigh};
  double xl = 1e300, xh = -1e300, yl = 1e300, yh = -1e300;
  for (double x : xs)
    for (double y : ys) {
      // All four corners are needed because a turn can swap the extremes: a box 0 to 2 by 0 to 1
      // under a quarter turn becomes -1 to 0 by 0 to 2. The shift is added afterwards.
      double nx = cp.m11 * x + cp.m12 * y, ny = cp.m21 * x + cp.m22 * y;
      xl = std::min(xl, nx), xh = std::max(xh, nx), yl = std::min(yl, ny), yh = std::max(yh, ny);
    }
  double hx = (xh - xl) / 2, hy = (yh - yl) / 2;
  double cx = (xh + xl) / 2 + cp.tx, cy = (yh + yl) / 2 + cp.ty;
  RangeBox o{cx - hx, cy - hy, cx + hx, cy + hy, r.zlow, r.zhigh};
  int32_t st = 0;
  UORXY(o.xlow, o.ylow, st);
  UORXY(o.xhigh, o.yhigh, st);
  igx.rng = igxOutward(o.xlow, o.ylow, o.xhigh, o.yhigh, 0);
  RNGENC();
}

// count vertices from word first, each mapped (or only moved when rotate is false).
bool vertices(int32_t first, int32_t count, int32_t length, bool rotate, int32_t& status) {
  // A vertex takes four words, so three vertices from word 20 end at word 31 and need a length of
  // at least 31. False with status 0 means that they do not fit, which TRANEL turns into -1.
  if (count < 0 || first + 4 * count - 1 > length) return false;
  double upm = igx.units.upm();
  for (int32_t i = 0; i < count; ++i) {
    int32_t w = first + 4 * i;
    double x = (igxGetPair(w) - igx.units.orgx) / upm;
    // Design units are taken back to outside coordinates, where the placement applies; UORXY
    // converts them forward again below.
    double y = (igxGetPair(w + 2) - igx.units.orgy) / upm;
    if (rotate) {
      map(x, y);
    } else {
      x += cp.tx, y += cp.ty;
    }
    UORXY(x, y, status);
    // Earlier vertices have already been changed in the buffer at this point, so after a failure
    // the element must not be written.
    if (status != 0) return false;
    // Nearest design unit: the moved vertex must not drift by the rounding of the transform.
    igxPutPair(w, igxNearest32(x));
    igxPutPair(w + 2, igxNearest32(y));
  }
  return true;
}

// Same conversion as in vertices, but the origin is two four-word VAX doubles, so it is not
// rounded to a whole design unit. The caller checks that eight words from w are there.
bool vaxOrigin(int32_t w, int32_t& status) {
  double x = 0, y = 0;
  VAXDBL(std::span<const uint16_t>(&igx.eb(w), 4), x);
  VAXDBL(std::span<const uint16_t>(&igx.eb(w + 4), 4), y);
  double upm = igx.units.upm();
  x = (x - igx.units.orgx) / upm, y = (y - igx.units.orgy) / upm;
  map(x, y);
  UORXY(x, y, status);
  if (status != 0) return false;
  DBLVAX(x, std::span<uint16_t, 4>(&igx.eb(w), 4));
  DBLVAX(y, std::span<uint16_t, 4>(&igx.eb(w + 4), 4));
  return true;
}

// Changes the element in the buffer in place and does not write it. A nonzero status tells IGDSWL
// that the element must not be written.
void TRANEL(double angle, int32_t length, int32_t& status) {
  status = 0;
  int32_t type = (igx.eb(1) >> 8) & 127;
  bool ok = true;
  switch (type) {
    case kIgdsCellLibraryHeader:
      MESRTN(Field::of("TRANEL"));
      FATAL(Field::of("Found library cell header type 1 element"));
    case kIgdsCellHeader:
      NONFTL(Field::of("WARNING Recursive definition of cells is not supported - ignoring this component"));
      status = -1;
      return;
    case kIgdsLine: transformRange(); ok = vertices(19, 2, length, true, status); break;
    case kIgdsLineString: case kIgdsShape: case kIgdsCurve: case kIgdsConic: case kIgdsBsplinePole:
      transformRange();
      // These types keep their vertex count in word 19 and the vertices from word 20 on; vertices
      // checks the count against the element length.
      ok = vertices(20, igx.eb(19), length, true, status);
      break;
    case kIgdsTextNode: transformRange(); ok = vertices(32, 1, length, false, status); break;
    // These headers have just a range to move here; their components follow as elements of their
    // own and pass through TRANEL one by one.
    case kIgdsComplexChain: case kIgdsComplexShape: case kIgdsBsplineCurveHeader: transformRange(); break;
    case kIgdsEllipse:
      transformRange();
      // The length test comes first because the origin takes words 29 to 36; for an arc it takes
      // words 33 to 40.
      ok = length >= 36 && vaxOrigin(29, status);
      if (ok) igxPutPair(27, igxNearest32(angle * 360000));
      break;
    case kIgdsArc: transformRange(); ok = length >= 40 && vaxOrigin(33, status); break;
    case kIgdsText: transformRange(); ok = vertices(26, 1, length, false, status); break;
    default:
      MESCHR(igs.cellName);
      MESINT(type);
      NONFTL(Field::of("WARNING Invalid cell component element type %2% in cell %1%"));
      NONFTL(Field::of("Ignoring this component"));
      status = -1;
      return;
  }
  // A failed length check leaves status 0, so it is made a failure here.
  if (!ok && status == 0) status = -1;
}

// Copies the range from words 3 to 6 and 9 to 12 into words 27 to 34, leaving out the z words 7,
// 8, 13 and 14.
void CELRDG() {
  // Range words are stored 2147483648 too high so that they compare as unsigned numbers:
  // 0x80000005 stands for 5.
  auto rel = [](int32_t n) {
    auto u = static_cast<uint32_t>(igxGetPair(n));
    return static_cast<int32_t>(static_cast<int64_t>(u) - 2147483648LL);
  };
  int32_t xl = rel(3), yl = rel(5), xh = rel(9), yh = rel(11);
  igxPutPair(27, xl), igxPutPair(29, yl), igxPutPair(31, xh), igxPutPair(33, yh);
}
}  // namespace

// Looks through the library from word 1, ignoring case in names. On success the buffer holds the
// library header again, igx.rng holds the range of its components, and words is the header's word
// 19.
void CELFND(int32_t cellUnit, int32_t& position, int32_t& words, int32_t& status) {
  status = -1;
  std::string wanted = igs.cellName.str();
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  int32_t pos = 1;
  for (;;) {
    int32_t start = pos, st = 0;
    IGDRDE(cellUnit, pos, st);
    if (st != 0 || igx.curType == kIgdsEndOfDesign) return;
    // IGDRDE may pass deleted elements: the header starts two words plus its length before pos.
    start = pos - (igx.eb(2) + 2);
    if (igx.curType != kIgdsCellLibraryHeader) continue;
    Chars<6> name;
    std::array<uint16_t, 2> r50{igx.eb(17), igx.eb(18)};
    R50DEC(2, r50, name, 6);
    std::string got = name.str();
    std::transform(got.begin(), got.end(), got.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    if (got == wanted) {
      words = igx.eb(19);
      position = start;
      // The box starts inside out so that the first component sets all four sides. If none
      // follows, xlow stays above xhigh and a default range replaces it below.
      RangeBox box{1e300, 1e300, -1e300, -1e300, 0, 0};
      int32_t p = pos;
      for (;;) {
        int32_t s2 = 0;
        IGDRDE(cellUnit, p, s2);
        if (s2 != 0 || igx.curType == kIgdsEndOfDesign || igx.curType == kIgdsCellLibraryHeader) break;
        RNGDEC();
        box.xlow = std::min(box.xlow, igx.rng.xlow), box.ylow = std::min(box.ylow, igx.rng.ylow);
        box.xhigh = std::max(box.xhigh, igx.rng.xhigh), box.yhigh = std::max(box.yhigh, igx.rng.yhigh);
      }
      // Scanning the components overwrote the buffer, so the header is read again for IGDSWL. A
      // copy of the position is used because IGDRDE advances its argument.
      int32_t again = position;
      IGDRDE(cellUnit, again, st);
      if (st != 0) return;
      igx.rng = box;
      if (box.xlow > box.xhigh) igx.rng = RangeBox{};
      status = 0;
      return;
    }
    int32_t w19 = static_cast<int16_t>(igx.eb(19));
    if (w19 > 0) {
      // Equals the header's start + word 19 + 19. A header at word 1 with 44 words to follow
      // leaves pos at 47; a count of 100 then gives 47 + 100 - 44 + 17 = 120.
      int32_t next = pos + w19 - igx.eb(2) + 17;
      // A header whose count would move the read position back onto words already read
      // would loop for ever: the library is refused.
      if (next < pos) {
        MESINT(start);
        NONFTL(Field::of("Cell library header at word %1% is damaged"));
        return;
      }
      pos = next;
    }
  }
}

void IGDSWL(int32_t unit, int32_t cellUnit, int32_t cls, std::span<double> x, std::span<double> y,
            double angle, double scale, int32_t& status) {
  (void)cls;
  status = 0;
  igs.cellName.set(igs.textItem.view().substr(0, 6));
  // These words of the prepared header are saved now because CELFND and the component loop read
  // other elements into the same buffer.
  std::array<uint16_t, 4> kept{igx.eb(1), igx.eb(15), igx.eb(17), igx.eb(18)};
  int32_t level = kept[0] & 0x3F;
  int32_t hdrPos = 0, words = 0;
  // In source mode, with a matched source cell header in the buffer, the cell is copied from the
  // source design; otherwise it is looked up by name.
  bool library = !(igx.sourceMode && igs.srcFound && igx.curType == kIgdsCellHeader);
  if (library) {
    CELFND(cellUnit, hdrPos, words, status);
    if (status != 0) return;
    igx.eb(1) = static_cast<uint16_t>(2 << 8);
    // A library header has its name in words 17 and 18, a placed cell header in words 20 and 21,
    // so the two pairs change places.
    std::swap(igx.eb(17), igx.eb(20));
    std::swap(igx.eb(18), igx.eb(21));
    cp = Placement{};
    cp.tx = x[0], cp.ty = y[0];
    igx.eb(22) = 1;
    igx.eb(15) = kept[1];
    igx.eb(18) = kept[3];
  } else {
    hdrPos = igs.srcOffset;
    words = igx.eb(19);
    RNGDEC();
    double upm = igx.units.upm();
    double ox = (igxGetPair(43) - igx.units.orgx) / upm;
    double oy = (igxGetPair(45) - igx.units.orgy) / upm;
    cp = Placement{};
    cp.tx = x[0] - ox, cp.ty = y[0] - oy;
  }
  double px = x[0], py = y[0];
  UORXY(px, py, status);
  if (status != 0) return;
  igxPutPair(43, igxNearest32(px));
  igxPutPair(45, igxNearest32(py));
  for (int32_t n = 23; n <= 26; ++n) igx.eb(n) = 0;
  // Sets one bit of words 23 to 26: level 20 gives lv 19, so bit 3 of word 24. Level 0 is placed
  // as level 1.
  int32_t lv = std::clamp(level, 1, 63) - 1;
  igx.eb(23 + lv / 16) = static_cast<uint16_t>(igx.eb(23 + lv / 16) | (1u << (lv % 16)));
  RangeBox r = igx.rng;
  if (library) {
    double t = angle * 0.017453292519943334;
    double c = std::cos(t) * scale, s = std::sin(t) * scale;
    cp.m11 = c, cp.m12 = -s, cp.m21 = s, cp.m22 = c;
    // Matrix terms are stored as integers, 1.0 becoming 214748 after truncation.
    igxPutPair(35, igxTrunc32(c * 214748.3648));
    igxPutPair(37, igxTrunc32(-s * 214748.3648));
    igxPutPair(39, igxTrunc32(s * 214748.3648));
    igxPutPair(41, igxTrunc32(c * 214748.3648));
    // The placed range: the library cell's range turned and scaled, centred on the origin.
    double xs[2] = {r.xlow, r.xhigh}, ys[2] = {r.ylow, r.yhigh};
    double xl = 1e300, xh = -1e300, yl = 1e300, yh = -1e300;
    for (double a : xs)
      for (double b : ys) {
        double nx = c * a - s * b, ny = s * a + c * b;
        xl = std::min(xl, nx), xh = std::max(xh, nx), yl = std::min(yl, ny), yh = std::max(yh, ny);
      }
    r = {xl + cp.tx, yl + cp.ty, xh + cp.tx, yh + cp.ty, 0, 0};
  } else {
    double hx = (r.xhigh - r.xlow) / 2, hy = (r.yhigh - r.ylow) / 2;
    r = {x[0] - hx, y[0] - hy, x[0] + hx, y[0] + hy, 0, 0};
  }
  UORXY(r.xlow, r.ylow, status);
  if (status == 0) UORXY(r.xhigh, r.yhigh, status);
  if (status != 0) return;
  igx.rng = igxOutward(r.xlow, r.ylow, r.xhigh, r.yhigh, 0);
  RNGENC();
  // Must follow RNGENC, because it copies the range words that RNGENC has just stored.
  if (library) CELRDG();
  // Taken before IGDSW overwrites word 2 with the new header's length; it is needed below to find
  // the first component.
  int32_t libFollow = igx.eb(2);
  int32_t length = 46, added = 0;
  INCCNT(2);
  if (igx.acodeMode || igx.sourceMode) {
    int32_t st = 0;
    ALKRD(length, added, st);
  }
  // The count leaves out the first 19 words. With 44 words to follow and a count of 100, the
  // components take 73 words; a new header of 46 words without linkage gives 46 + 73 - 19 = 100
  // again.
  if (library) igx.eb(19) = static_cast<uint16_t>(27 + added + (words - libFollow + 17));
  igx.eb(17) = kept[2];
  IGDSW(unit, length, added, status);
  if (status != 0) return;
  // pos is the first word after the header, and end the first word after the cell.
  int32_t pos = hdrPos + libFollow + 2, end = hdrPos + words + 19;
  for (;;) {
    int32_t st = 0;
    IGDRDE(cellUnit, pos, st);
    if (st != 0) {
      MESRTN(Field::of("IGDSWL"));
      FATAL(Field::of("Read error when transferring cell elements (IGDSWL)"));
    }
    // pos is already past the element just read, so an element that runs beyond the cell is not
    // copied.
    if (igx.curType == kIgdsEndOfDesign || pos > end) return;
    int32_t len = igx.eb(2) + 2;
    // Replaces the level in the low six bits and keeps the type and the other bits of word 1.
    igx.eb(1) = static_cast<uint16_t>((igx.eb(1) & 0xFFC0) | level);
    igx.eb(15) = kept[1];
    igx.eb(17) = kept[2];
    igx.eb(18) = kept[3];
    if (library) {
      TRANEL(angle, len, status);
      if (status != 0) {
        MESINT((igx.eb(1) >> 8) & 127);
        NONFTL(Field::of("Error transform element type %1% (IGDSWL)."));
        return;
      }
    }
    // Undoes the formula IGDSW uses for word 16: a length of 50 with 30 in word 16 means 4 linkage
    // words. The clamp covers a word 16 that points past the element.
    int32_t lk = len - 16 - igx.eb(16);
    IGDSW(unit, len, std::max(0, lk), status);
    if (status != 0) return;
  }
}
