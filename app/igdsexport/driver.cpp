// The conversion driver of igdsexport: opens the coverage's feature files, walks annotation,
// tics, label points, polygons and arcs, writes each feature's elements and finishes the file.
// A complex element, text node or cell whose components fail midway is marked deleted whole.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/failpath.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/wordfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabcodes.h"

namespace {
constexpr double kPi = 3.1415926535898, kTwoPi = 6.2831853071796;

// Handles of the coverage's feature files; -1 means not open, and CVFCLS relies on that to close
// just the open ones.
struct Files {
  int32_t ann = -1, annList = -1, tic = -1, cnt = -1, lab = -1, arc = -1, pal = -1;
  std::string cover;
  bool damaged = false;  // a feature file exists but was refused as damaged
};
Files fz;

// Classes count from 1. The value is the element type a class is converted to, or -1 when the
// class is off or finished. The reference lets callers switch it.
int32_t& conv(int32_t cls) { return igx.conv[static_cast<std::size_t>(cls - 1)]; }

// Marks the elements written from pos on as deleted and takes back their counts, so that no
// header is left announcing components that were never written.
void voidFrom(int32_t unit, int32_t pos, const std::array<int32_t, kKindCount>& counters) {
  // Walks from element to element by the length in word 2, up to the output position. That
  // position is not moved back: the elements stay in the file with the top bit of word 1 set,
  // which makes IGDRDE pass over them.
  while (pos < igx.outPos) {
    std::array<uint16_t, 2> w{};
    int32_t st = 0;
    MXFER(unit, pos, 2, std::span<uint16_t>(w), 2, st);
    if (st != 0) break;
    SWI2LN(w[0]);
    SWI2LN(w[1]);
    w[0] = static_cast<uint16_t>(w[0] | 0x8000);
    int32_t len = w[1] + 2;
    SWI2NL(w[0]);
    MXFER(unit, pos, 1, std::span<uint16_t>(w), 1, st);
    pos += len;
  }
  // The caller must have copied the counters before its first write, or the summary would count
  // the deleted elements.
  igx.counters = counters;
}

// Works out how many elements and words the vertex writers will make, because a complex header
// announces both before its components are written. It must split vertices just as those writers
// do.
int32_t pieces(int32_t type, int32_t n, int32_t L, int32_t& count) {
  int32_t pw = igx.dim3 ? 6 : 4, words = 0;
  count = 0;
  if (type == kIgdsLine) {
    count = std::max(0, n - 1);
    return count * (18 + 2 * pw + L);
  }
  if (type == kIgdsLineString) {
    // Pieces hold up to 100 vertices and share their end vertex. In two dimensions 150 vertices
    // make pieces of 100 and 51, so 2 elements and 642 words plus twice L.
    int32_t s = 0, e = std::min(n, 100) - 1;
    for (;;) {
      ++count;
      words += 19 + pw * (e - s + 1) + L;
      if (e >= n - 1) break;
      s = e, e = std::min(n - 1, s + 99);
    }
    return words;
  }
  // curves
  int32_t s = 1, e = std::min(n, 96);
  // Pieces hold up to 96 vertices, and each is counted with four more than it covers. A last piece
  // of under three vertices starts earlier: with 97 vertices it would run from 96 to 97, so it
  // starts at 95. Callers pass curves of more than two vertices.
  for (;;) {
    if (e - s + 1 < 3) s = e - 2;
    ++count;
    words += 19 + pw * (e - s + 1 + 4) + L;
    if (e >= n) break;
    s = e, e = std::min(n, s + 95);
  }
  return words;
}

// Fills the shared list that the vertex writers read, cut at kMaxVertices. A reversed list counts
// back from the arc's true last vertex, so a cut drops vertices at the arc's start.
void vertexList(const ArcRecord& a, bool reverse) {
  int32_t n = std::min(a.npts(), kMaxVertices);
  igx.vl.n = n;
  for (int32_t i = 0; i < n; ++i) {
    int32_t k = reverse ? a.npts() - 1 - i : i;
    igx.vl.x[i] = a.xy[static_cast<std::size_t>(2 * k)];
    igx.vl.y[i] = a.xy[static_cast<std::size_t>(2 * k + 1)];
  }
}

// A negative number asks for the arc in reverse, as polygon lists do. The vertices land in igx.vl,
// replacing the arc read before, and userId is left alone on failure.
void GETARC(int32_t n, int32_t& userId, int32_t& status) {
  ArcRecord a;
  status = fz.arc < 0 ? -1 : 0;
  if (status == 0) ARCRDR(fz.arc, std::abs(n), a, status);
  if (status != 0) return;
  userId = a.id;
  vertexList(a, n <= 0);
}

void writeVertices(int32_t type, int32_t unit, int32_t& status) {
  if (type == kIgdsLine) ENCLIN(unit, status);
  else if (type == kIgdsLineString) ENCLST(unit, status);
  else if (type == kIgdsCurve) ENCCRV(unit, status);
}

void badcnv(int32_t cls) {
  MESCHR(Field::of(Field::view(igxClassName(cls))));
  MESINT(conv(cls));
  MESRTN(Field::of("BADCNV"));
  FATAL(Field::of("Invalid %1% conversion to element type %2%"));
}

// Reports a finished class and clears the counters, so each class must be summarised before the
// next one writes.
void SUMARY(int32_t cls, int32_t count) {
  if (count <= 0) return;
  if (cls > 7) FATAL(Field::of("Invalid FTYPE parameter (SUMARY)"));
  // %1% is the class, %2% the count: "From 2 POINT features: ".
  MESCHR(cls >= 5 ? Field::of("ARC") : Field::of(Field::view(igxClassName(cls))));
  MESINT(count);
  INFORM(Field::of("From %2% %1% features: "));
  auto line = [](int32_t kind, int32_t counter) {
    MESCHR(igxKindName(kind));
    MESINT(counter);
    INFORM(Field::of("   %2,-10% %1% IGDS elements placed"));
    if (kind == 2) igx.textNode = counter;
  };
  // One arc or source feature can give elements of several kinds, so every nonzero counter is
  // listed; otherwise the class's own element type picks a single counter.
  if (igx.sourceMode || cls >= 5) {
    for (int32_t k = 1; k <= kKindCount; ++k)
      if (igx.counters[static_cast<std::size_t>(k - 1)] > 0) line(k, igx.counters[static_cast<std::size_t>(k - 1)]);
  } else {
    int32_t t = conv(cls);
    int32_t k = ELMIDX(t);
    if (k >= 1) {
      // Complex curves are reported from the complex chain's counter.
      int32_t c = t == kIgdsComplexCurve ? igx.counters[static_cast<std::size_t>(ELMIDX(kIgdsComplexChain) - 1)] : igx.counters[static_cast<std::size_t>(k - 1)];
      line(k, c);
    }
  }
  igx.counters.fill(0);
  INFORM(Field::of(" "));
}

// Opens the files that the wanted classes need. A file that cannot be opened turns off the classes
// depending on it; status -2 also sets damaged, on which openCoverage gives up.
void CVFOPN(CText cover) {
  fz = Files{};
  fz.cover = Field::str(cover);
  int32_t st = 0;
  if (conv(kAnno) != -1) {
    COPEN(fz.annList, cover, 6, st);
    bool ok = st == 0;
    if (ok) {
      // The first annotation subclass is opened here; GETANN goes on through the same list, so
      // annList has to stay open.
      int32_t kind = 0, exist = 0;
      Chars<128> sub;
      CENTRY(fz.annList, kind, sub, 128, exist);
      ok = kind == 6;
      if (ok) {
        TBLOAT(igs.annoTable, cover, 6, sub, 1, st);
        if (st == 0) TBLREC(igs.annoTable, igs.annoCount);
        else igs.annoTable = -1;
        ANNOPN(fz.ann, cover, sub, 1, 0, st);
        if (st == -2) fz.damaged = true;
        ok = st == 0;
        if (!ok) fz.ann = -1;
      }
    }
    if (!ok) conv(kAnno) = -1;
  }
  if (conv(kTic) != -1) {
    TICOPN(fz.tic, cover, 1, 0, st);
    if (st == -2) fz.damaged = true;
    if (st != 0) fz.tic = -1, conv(kTic) = -1;
  }
  if (conv(kPoint) != -1 || conv(kPoly) != -1) {
    // Points can do without this file, so its absence turns nothing off here; polygon tests the
    // handle itself.
    CNTOPN(fz.cnt, cover, 1, 0, st);
    if (st == -2) fz.damaged = true;
    if (st != 0) fz.cnt = -1;
    LABOPN(fz.lab, cover, 1, 0, st);
    if (st == -2) fz.damaged = true;
    if (st != 0) fz.lab = -1, conv(kPoint) = -1, conv(kPoly) = -1;
  }
  // Polygons are built from arcs, so the arc file is opened for them even when no arc class is
  // wanted, and its loss turns them off too.
  if (conv(kArc2) != -1 || conv(kArcN) != -1 || conv(kCurve) != -1 || conv(kPoly) != -1) {
    ARCOPN(fz.arc, cover, 1, 0, st);
    if (st == -2) fz.damaged = true;
    if (st != 0) fz.arc = -1, conv(kPoly) = conv(kArc2) = conv(kArcN) = conv(kCurve) = -1;
  }
  if (conv(kPoly) != -1) {
    PALOPN(fz.pal, cover, 1, 0, st);
    if (st == -2) fz.damaged = true;
    if (st != 0) fz.pal = -1, conv(kPoly) = -1;
  }
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  // The attribute tables are optional: a missing one leaves handle -1 and count 0, and turns off
  // no class.
  for (int32_t kind : {kTabPoints, kTabArcs}) {
    Chars<64> name;
    TBLNAM(prefix, kind, name);
    int32_t h = -1, count = 0, reclen = 0;
    TBLOPN(name, dir, user, 1, h, count, reclen, st);
    if (st != 0) h = -1, count = 0;
    (kind == kTabPoints ? igs.patTable : igs.aatTable) = h;
    (kind == kTabPoints ? igs.patCount : igs.aatCount) = count;
  }
}

// Every handle is back at -1 afterwards, so a second call closes nothing twice.
void CVFCLS() {
  if (fz.ann >= 0) ANNCLS(fz.ann);
  if (fz.annList >= 0) CCLOSE(fz.annList);
  if (fz.tic >= 0) TICCLS(fz.tic);
  if (fz.cnt >= 0) CNTCLS(fz.cnt);
  if (fz.lab >= 0) LABCLS(fz.lab);
  if (fz.arc >= 0) ARCCLS(fz.arc);
  if (fz.pal >= 0) PALCLS(fz.pal);
  for (int32_t* h : {&igs.annoTable, &igs.patTable, &igs.aatTable})
    if (*h >= 0) TBLCLS(*h), *h = -1;
  fz = Files{};
}

bool FTDONE() {
  return std::all_of(igx.conv.begin(), igx.conv.end(), [](int32_t t) { return t == -1; });
}

// Annotation: the next one, moving through the coverage's annotation subclasses.
void GETANN(AnnoRecord& rec, int32_t& status) {
  // Reads the next annotation and, when one subclass is used up, opens the next that can be
  // opened. Status -1 means that the subclass list has ended.
  status = -1;
  if (fz.ann < 0) return;
  for (;;) {
    int32_t recno = 0, st = 0;
    ANNRD(fz.ann, recno, rec, st);
    if (st == 0) {
      status = 0;
      return;
    }
    ANNCLS(fz.ann);
    // Reset at once so that a later call returns straight away and CVFCLS does not close the file
    // again.
    fz.ann = -1;
    for (;;) {
      int32_t kind = 0, exist = 0;
      Chars<128> sub;
      CENTRY(fz.annList, kind, sub, 128, exist);
      if (kind != 6) return;
      ANNOPN(fz.ann, Field::of(fz.cover), sub, 1, 0, st);
      if (st == 0) break;
      fz.ann = -1;
    }
  }
}

// Direction from the first to the last vertex, from 0 up to 360 degrees; a single or closed point
// list gives 0. With dx and dy both -1, 45 degrees becomes 135, then 360 - 135 = 225.
double annAngle(const std::vector<double>& x, const std::vector<double>& y, int32_t n) {
  double dx = x[static_cast<std::size_t>(n - 1)] - x[0], dy = y[static_cast<std::size_t>(n - 1)] - y[0];
  if (dx == 0 && dy == 0) return 0;
  double a = std::atan2(std::fabs(dy), std::fabs(dx));
  if (dx < 0) a = kPi - a;
  if (dy < 0) a = kTwoPi - a;
  return a * 180 / kPi;
}

// The files in use and the position reached in each class. nTic, nPnt, nPoly and nArc are raised
// before the read, so at the end of a class they are one past the last feature; nAnno is raised
// after a successful read.
struct Driver {
  int32_t out = -1, src = -1, cell = -1;
  int32_t skipped = 0;
  int32_t nAnno = 0, nTic = 0, nPnt = 0, nPoly = 0, nArc = 0;
};

// Text, text node or cell of a point-like feature (tic or label point).
void pointFeature(Driver& d, int32_t cls, int32_t feature, int32_t userId, double x, double y,
                  double rot, double scale, int32_t& status) {
  std::vector<double> px{x, 0}, py{y, 0};
  // A tic's number is not passed on as an attribute id; it serves as the text or as the text
  // node's number instead.
  int32_t id = cls == kTic ? 0 : userId;
  IGDSAR(feature, id, cls, d.src, status);
  ENCHDR(0);
  int32_t t = conv(cls);
  double size = 0;
  // A point drawn as a line is a line of zero length, with both ends on the point.
  if (t == kIgdsLine) {
    igx.vl.n = 2;
    igx.vl.x[0] = igx.vl.x[1] = x;
    igx.vl.y[0] = igx.vl.y[1] = y;
    ENCLIN(d.out, status);
  } else if (t == kIgdsText) {
    std::string text = cls == kTic ? std::to_string(userId) : igs.textItem.str();
    ENCTXT(d.out, px, py, 1, Field::of(text), static_cast<int32_t>(text.size()), 0.0, size, 1, status);
  } else if (t == kIgdsTextNode) {
    igs.cpxId = cls == kTic ? userId : id;
    // This text node has no components, so its word count covers just the header and its linkage.
    igx.cpxCount = 0;
    int32_t L = ALKLEN();
    igx.cpxWords = L + (igx.dim3 ? 24 : 16);
    ENCNOD(d.out, cls, px, py, 1, 0.0, size, status);
  } else if (t == kIgdsCellHeader) {
    if (d.cell < 0) {
      status = -1;
      return;
    }
    int32_t pos0 = igx.outPos;
    // Copied before the cell is written, so that a cell failing halfway can be marked deleted and
    // its counts taken back.
    auto counters = igx.counters;
    IGDSWL(d.out, d.cell, cls, px, py, cls == kTic ? 0.0 : rot, cls == kTic ? 1.0 : scale, status);
    if (status != 0 && igx.outPos > pos0) voidFrom(d.out, pos0, counters);
  } else {
    badcnv(cls);
  }
}

void annotation(Driver& d, const AnnoRecord& rec, int32_t& status) {
  int32_t n = 0;
  std::vector<double> x(kMaxVertices + 2), y(kMaxVertices + 2);
  // The vectors are longer than the spans handed over, so ANNGLN can fill at most kMaxVertices
  // entries.
  ANNGLN(rec, n, std::span<double>(x).first(kMaxVertices), std::span<double>(y).first(kMaxVertices));
  // An annotation without vertices places nothing, but its status stays 0 and the walk goes on.
  if (n < 1) return;
  std::string text = rec.text.substr(0, 512);
  // The text height of the record is the size; a record without one gives its text size.
  double angle = annAngle(x, y, n), size = rec.size[1] > 0 ? rec.size[1] : rec.size[0];
  int32_t id = rec.id;
  IGDSAR(d.nAnno, id, kAnno, d.src, status);
  ENCHDR(0);
  int32_t t = conv(kAnno);
  auto count = static_cast<int32_t>(std::min<std::size_t>(text.size(), 255));
  if (t == kIgdsText) {
    ENCTXT(d.out, x, y, n, Field::of(text), count, angle, size, 1, status);
  } else if (t == kIgdsTextNode) {
    igs.cpxId = id;
    igx.cpxCount = 1;
    int32_t L = ALKLEN();
    // Characters are packed two to a word and rounded up, so 7 characters take 4 words. The header
    // is written first, so the text component has to be counted in advance.
    igx.cpxWords = (count + 1) / 2 + L + (igx.dim3 ? 24 + 38 : 46);
    int32_t pos0 = igx.outPos;
    auto counters = igx.counters;
    ENCNOD(d.out, kAnno, x, y, n, angle, size, status);
    if (status != 0) return;
    // The class is switched to text while the component is written. It must be put back before
    // leaving, since the next annotation and SUMARY read it.
    conv(kAnno) = kIgdsText;
    int32_t id2 = id;
    IGDSAR(0, id2, kAnno, d.src, status);
    ENCHDR(1);
    ENCTXT(d.out, x, y, n, Field::of(text), count, angle, size, 0, status);
    conv(kAnno) = kIgdsTextNode;
    if (status != 0) voidFrom(d.out, pos0, counters);
  } else {
    badcnv(kAnno);
  }
}

// One complex element (12, 20 or 14) from a list of arcs; the component type per arc.
void complexOf(Driver& d, int32_t cls, int32_t feature, int32_t userId, const std::vector<int32_t>& arcs,
               int32_t& status) {
  // Goes through the arcs twice: first to add up words, components and range for the header, then
  // to write them. A failure in the first pass leaves nothing in the file.
  int32_t ctype = conv(cls);
  auto compType = [ctype](int32_t n) {
    if (ctype == kIgdsComplexChain) return kIgdsLineString;
    if (ctype == kIgdsComplexShape) return n <= 2 ? kIgdsLine : kIgdsLineString;
    return n > 2 ? kIgdsCurve : kIgdsLine;
  };
  int32_t L = ALKLEN();
  int32_t words = 5 + L, count = 0;
  RangeBox box{1e300, 1e300, -1e300, -1e300, 0, 0};
  for (int32_t a : arcs) {
    int32_t uid = 0;
    GETARC(a, uid, status);
    if (status != 0) return;
    int32_t c = 0;
    words += pieces(compType(igx.vl.n), igx.vl.n, L, c);
    count += c;
    for (int32_t i = 0; i < igx.vl.n; ++i) {
      box.xlow = std::min(box.xlow, igx.vl.x[i]), box.xhigh = std::max(box.xhigh, igx.vl.x[i]);
      box.ylow = std::min(box.ylow, igx.vl.y[i]), box.yhigh = std::max(box.yhigh, igx.vl.y[i]);
    }
  }
  // Arcs that yield no component write no header either, and that is not a failure.
  if (count == 0) return;
  // Held to 65535, the most that one 16-bit word can count.
  igx.cpxWords = std::min(words, 65535);
  igx.cpxCount = count;
  int32_t uid = userId;
  IGDSAR(feature, uid, cls, d.src, status);
  ENCHDR(0);
  // Set after the header is prepared and just before ENCCPX, so that the header gets the range of
  // all arcs together.
  igx.rng = box;
  int32_t pos0 = igx.outPos;
  auto counters = igx.counters;
  ENCCPX(d.out, ctype, status);
  if (status != 0) {
    if (igx.outPos > pos0) voidFrom(d.out, pos0, counters);
    return;
  }
  for (int32_t a : arcs) {
    int32_t u2 = 0;
    // The arc is read again because igx.vl holds just one arc at a time and the first pass went
    // through all of them.
    GETARC(a, u2, status);
    if (status != 0) break;
    int32_t t = compType(igx.vl.n);
    conv(cls) = t;
    uid = userId;
    IGDSAR(feature, uid, cls, d.src, status);
    ENCHDR(1);
    writeVertices(t, d.out, status);
    // Put back before the status is tested, so that a failed component cannot leave the class with
    // its component's type.
    conv(cls) = ctype;
    if (status != 0) break;
  }
  if (status != 0) voidFrom(d.out, pos0, counters);
}

void polygon(Driver& d, int32_t& status) {
  int32_t n = d.nPoly, userId = 0;
  // Status -1 tells polygonStep that the class has ended, so every early return without a polygon
  // leaves it at that value.
  status = -1;
  if (fz.pal < 0 || fz.arc < 0 || fz.lab < 0 || fz.cnt < 0) return;
  CntRecord c;
  int32_t st = 0;
  CNTRDR(fz.cnt, n, c, st);
  int32_t polyNo = n;
  // The first label gives the user id and, if above 0, the number under which the arc list is
  // stored. A polygon without a label keeps id 0 and its own number.
  if (st == 0 && !c.labels.empty()) {
    LabelRecord l;
    LABRDR(fz.lab, c.labels[0], l, st);
    if (st == 0) userId = l.id, polyNo = l.poly > 0 ? l.poly : n;
  } else if (st != 0) {
    status = -1;
    return;
  }
  PalRecord p;
  PALRDR(fz.pal, polyNo, p, st);
  if (st != 0) {
    status = -1;
    return;
  }
  if (p.count > 50000) {
    MESINT(polyNo);
    MESINT(50000);
    NONFTL(Field::of("Polygon #%1% exceeds limit of %2% arcs in a polygon"));
    status = -1;
    return;
  }
  std::vector<int32_t> list;
  // The record holds part of the arc list at a time, beginning at entry p.first. With first at
  // 101, i = 100 is index 0; an index past the part in memory makes PALRDM fetch the part with
  // entry i + 1.
  for (int32_t i = 0; i < p.count; ++i) {
    int32_t k = i - (p.first - 1);
    if (k >= static_cast<int32_t>(p.entries.size())) {
      PALRDM(fz.pal, i + 1, p, st);
      if (st != 0) break;
      k = i - (p.first - 1);
      if (k < 0 || k >= static_cast<int32_t>(p.entries.size())) break;
    }
    list.push_back(p.entries[static_cast<std::size_t>(k)][0]);
  }
  status = 0;
  int32_t t = conv(kPoly);
  if (t == kIgdsComplexChain || t == kIgdsComplexCurve || t == kIgdsComplexShape) {
    std::vector<int32_t> ring;
    // A 0 in the list separates rings, and each ring becomes a complex element. The loop runs one
    // step past the end to write the last ring: 3, -5, 0, 7 gives the rings 3, -5 and 7.
    for (std::size_t i = 0; i <= list.size(); ++i) {
      if (i == list.size() || list[i] == 0) {
        if (!ring.empty()) {
          complexOf(d, kPoly, n, userId, ring, status);
          if (status != 0) return;
        }
        ring.clear();
      } else {
        ring.push_back(list[i]);
      }
    }
  } else if (t == kIgdsLineString || t == kIgdsCurve) {
    // Here each arc is written on its own, so an arc shared by two polygons is written with both.
    for (int32_t a : list) {
      if (a == 0) continue;
      int32_t uid = 0;
      GETARC(a, uid, status);
      if (status != 0) return;
      // A curve needs more than two vertices, so a shorter arc goes out as a line; the class gets
      // its type back before the status is tested.
      if (t == kIgdsCurve && igx.vl.n <= 2) conv(kPoly) = kIgdsLine;
      IGDSAR(a, uid, kPoly, d.src, status);
      ENCHDR(0);
      writeVertices(conv(kPoly), d.out, status);
      conv(kPoly) = t;
      if (status != 0) return;
    }
  } else {
    badcnv(kPoly);
  }
}

// Expects the arc's vertices in igx.vl, where arcStep has put them. An arc becomes a CURVE only if
// its table record gives a complete curve; otherwise its vertex count chooses 2-ARC or N-ARC. If
// that class is off, nothing is written and status stays as it was.
void arc(Driver& d, int32_t userId, int32_t& status) {
  int32_t nv = igx.vl.n, cls = 0;
  if (igx.cogo && nv > 2 && conv(kCurve) != -1 && igs.aatTable >= 0) {
    int32_t st = 0;
    igxCurveRecord(igs.aatTable, d.nArc, st);
    CurveParts c;
    int32_t complete = 0;
    if (st == 0) CGREAD(c, complete);
    if (complete) cls = kCurve;
  }
  if (!cls) {
    if (nv == 2 && conv(kArc2) != -1) cls = kArc2;
    else if (nv > 2 && conv(kArcN) != -1) cls = kArcN;
    else return;
  }
  int32_t uid = userId;
  IGDSAR(d.nArc, uid, cls, d.src, status);
  ENCHDR(0);
  int32_t t = conv(cls);
  if (t == kIgdsLine || t == kIgdsLineString || t == kIgdsCurve) {
    writeVertices(t, d.out, status);
  } else if (t == kIgdsArc && cls == kCurve) {
    int32_t st = 0;
    // IGDSWC parses the shared record buffer itself, so this arc's record is loaded right before
    // the call.
    igxCurveRecord(igs.aatTable, d.nArc, st);
    IGDSWC(d.out, status);
  } else if (t == kIgdsComplexChain || t == kIgdsComplexCurve) {
    int32_t comp = t == kIgdsComplexChain ? kIgdsLineString : (nv > 2 ? kIgdsCurve : kIgdsLine);
    int32_t L = ALKLEN(), c = 0;
    // The same count as in complexOf, for a single arc: five words and a linkage for the header,
    // then the pieces.
    int32_t words = 5 + L + pieces(comp, nv, L, c);
    igx.cpxWords = std::min(words, 65535);
    igx.cpxCount = c;
    RangeBox box{1e300, 1e300, -1e300, -1e300, 0, 0};
    for (int32_t i = 0; i < nv; ++i) {
      box.xlow = std::min(box.xlow, igx.vl.x[i]), box.xhigh = std::max(box.xhigh, igx.vl.x[i]);
      box.ylow = std::min(box.ylow, igx.vl.y[i]), box.yhigh = std::max(box.yhigh, igx.vl.y[i]);
    }
    igx.rng = box;
    int32_t pos0 = igx.outPos;
    auto counters = igx.counters;
    // The vertices are kept aside so that the components are written from the arc's own list
    // whatever ENCCPX does with igx.vl.
    VertexList keep = igx.vl;
    ENCCPX(d.out, t, status);
    if (status != 0) {
      if (igx.outPos > pos0) voidFrom(d.out, pos0, counters);
      return;
    }
    igx.vl = keep;
    conv(cls) = comp;
    uid = userId;
    IGDSAR(d.nArc, uid, cls, d.src, status);
    ENCHDR(1);
    writeVertices(comp, d.out, status);
    conv(cls) = t;
    if (status != 0) voidFrom(d.out, pos0, counters);
  } else {
    badcnv(cls);
  }
}

// The walker of a class converts its next feature: true with the feature's status, or false
// when it placed none this time (the class has ended, or it was only announced).
using Walker = bool (*)(Driver&, int32_t&);

bool annotationStep(Driver& d, int32_t& status) {
  if (d.nAnno == 1) INFORM(Field::of("Processing coverage ANNOTATION...."));
  AnnoRecord rec;
  GETANN(rec, status);
  if (status != 0) {
    SUMARY(kAnno, d.nAnno);
    // Turning the class off is what makes loop go on to the next one; the other walkers end their
    // class in the same way.
    conv(kAnno) = -1;
    return false;
  }
  ++d.nAnno;
  annotation(d, rec, status);
  return true;
}

bool ticStep(Driver& d, int32_t& status) {
  if (++d.nTic == 1) INFORM(Field::of("Processing coverage TICS...."));
  TicRecord t;
  int32_t st = fz.tic < 0 ? -1 : 0;
  if (st == 0) TICRDR(fz.tic, d.nTic, t, st);
  if (st != 0) {
    // nTic has already been raised for the read that failed, hence one less.
    SUMARY(kTic, d.nTic - 1);
    conv(kTic) = -1;
    return false;
  }
  pointFeature(d, kTic, d.nTic, t.id, t.x, t.y, 0, 1, status);
  return true;
}

bool pointStep(Driver& d, int32_t& status) {
  if (++d.nPnt == 1) INFORM(Field::of("Processing coverage POINTS...."));
  LabelRecord l;
  int32_t st = fz.lab < 0 ? -1 : 0;
  if (st == 0) LABRDR(fz.lab, d.nPnt, l, st);
  if (st != 0) {
    SUMARY(kPoint, d.nPnt - 1);
    conv(kPoint) = -1;
    return false;
  }
  double scale = 1, rot = 0;
  // A label whose box corners both lie on the point carries no placement. Otherwise the first box
  // value is the scale and the second the rotation: 2 and 45 place the cell at double size, turned
  // by 45. A scale of 0 is taken as 1.
  if (!(l.box[0] == l.x && l.box[1] == l.y && l.x == l.box[2] && l.y == l.box[3])) {
    scale = l.box[0] == 0 ? 1.0 : l.box[0];
    rot = l.box[1];
  }
  pointFeature(d, kPoint, d.nPnt, l.id, l.x, l.y, rot, scale, status);
  return true;
}

bool polygonStep(Driver& d, int32_t& status) {
  // The first step only announces the polygons.
  if (++d.nPoly == 1) {
    INFORM(Field::of("Processing coverage POLYGONS...."));
    return false;
  }
  polygon(d, status);
  // Just -1 ends the class; after another failure the walk goes on with the next polygon.
  if (status == -1) {
    SUMARY(kPoly, d.nPoly - 1);
    conv(kPoly) = -1;
    return false;
  }
  return true;
}

bool arcStep(Driver& d, int32_t& status) {
  if (++d.nArc == 1) INFORM(Field::of("Processing coverage ARCS...."));
  int32_t uid = 0, st = 0;
  GETARC(d.nArc, uid, st);
  if (st != 0) {
    SUMARY(kArc2, d.nArc - 1);
    // The three arc classes share one walk through the arc file, so they end together, after which
    // FTDONE lets loop stop.
    conv(kArc2) = conv(kArcN) = conv(kCurve) = -1;
    return false;
  }
  arc(d, uid, status);
  return true;
}

// The classes in the order in which they are converted; a class goes on while its conversion
// is set. The arcs (2-ARC, N-ARC, CURVE) come last, once FTDONE says that some class is left.
struct ClassWalker {
  int32_t cls;
  Walker step;
};
constexpr ClassWalker kWalkers[] = {
    {kAnno, annotationStep}, {kTic, ticStep}, {kPoint, pointStep}, {kPoly, polygonStep}};

// Each turn converts one feature of the first class still on, with arcs when none of the listed
// ones is left. It ends because every walker turns its class off when its features run out.
void loop(Driver& d) {
  while (!FTDONE()) {
    int32_t status = 0;
    Walker step = arcStep;
    for (const ClassWalker& w : kWalkers) {
      if (conv(w.cls) != -1) {
        step = w.step;
        break;
      }
    }
    // Status starts at 0 on each turn, so a failure does not carry over to the next feature. Those
    // out of coordinate range are counted for the warning at the end.
    if (step(d, status) && status == kOutOfRange) ++d.skipped;
  }
}

// What a conversion has open. release() closes exactly that, so every way out of COVIGDS goes
// through one place; the design file, while still under its temporary name, is dropped, which
// leaves an existing file of the output name as it was.
struct Opened {
  Driver d;
  bool features = false;   // the coverage's feature files (CVFOPN)
  bool symbology = false;  // the property tables and linkage sources (IGDSATI)
  bool links = false;      // the linkage files of the run
  bool design = false;     // the output design file, not yet closed
  bool source = false;     // the source design file (SOURCE mode)
  bool library = false;    // the cell library
  // Clearing the flags makes a second call harmless. In source mode the cell file can be the
  // source file itself; library is then false, so that unit is closed just once.
  void release() {
    if (features) CVFCLS();
    if (symbology) SYMCLS();
    if (links) igxLinkCleanup();
    if (design) gvWordDrop(d.out);
    if (library) IGDCLS(d.cell);
    if (source) IGDCLS(d.src);
    features = symbology = links = design = source = library = false;
  }
};

// The coverage, its conversion keywords, its feature files and property tables; false (with the
// message given and everything closed) when there is nothing to convert or it cannot be read.
bool openCoverage(Opened& o, CText cover, CText propmap, CText text, int32_t& status) {
  int32_t exists = 0;
  CEXIST(cover, exists);
  // A coverage another run is still making would be exported half made.
  std::string why = gvCoverageReadRefusal(cover);
  if (!exists) {
    MESCHR(cover);
    NONFTL(Field::of("Input coverage %1% does not exist"));
  }
  if (!why.empty()) {
    gvHoldReason(why);
    return false;
  }
  int32_t st = 0;
  // The status is not tested because curves are optional: without a usable table igx.cogo stays
  // false and arcs are classed by vertex count.
  CGCHK(cover, st);
  GETCON(text, status);
  if (status != 0) return false;
  CVFOPN(cover);
  o.features = true;
  // A missing feature file only drops its class; a damaged one fails the conversion, since
  // leaving its features out would write an incomplete design file that reads as complete.
  if (fz.damaged) {
    MESCHR(cover);
    NONFTL(Field::of("Coverage %1% has a damaged feature file; nothing was converted"));
    status = -1;
    return false;
  }
  // Having nothing to convert returns false with status 0. The test must follow CVFOPN, which
  // turns off the classes whose files are missing.
  status = 0;
  if (FTDONE()) {
    NONFTL(Field::of("No possible features to convert"));
    return false;
  }
  IGDSATI(cover, propmap, status);
  if (status != 0) return false;
  o.symbology = true;
  return true;
}

// The output design file with the seed's elements, then the source design file and the cell
// library the keywords ask for.
bool openDesignFiles(Opened& o, CText design, CText seed, CText cellLib, int32_t& headerPos,
                     int32_t& status) {
  Driver& d = o.d;
  IGDCRE(d.out, design, status);
  if (status != 0) {
    MESCHR(design);
    NONFTL(Field::of("Cannot open output IGDS file %1%"));
    gvHoldReason(Field::str(design) + ": " + gvCreateFailure(gvExportPath(Field::view(design))));
    return false;
  }
  o.links = o.design = true;
  igx.outUnit = d.out;
  SEDXFR(d.out, seed, headerPos, status);
  if (status != 0) return false;
  igx.textNode = 0;
  if (igx.sourceMode) {
    IGDOPN(d.src, seed, 1, status);
    if (status != 0) {
      // IGDOPN returns 1 for an empty file and leaves its unit open, so it is closed here; its
      // other failures leave no unit behind.
      if (status == 1) IGDCLS(d.src);
      MESCHR(seed);
      NONFTL(Field::of("Cannot open source IGDS file %1%"));
      gvHoldReason(Field::str(seed) + ": " + gvOpenFailure(Field::view(seed)));
      return false;
    }
    o.source = true;
    // The source file also serves as the cell file, unless a cell library is opened below and
    // replaces it.
    d.cell = d.src;
  }
  if (igx.cellLib) {
    IGDOPN(d.cell, cellLib, 1, status);
    if (status != 0) {
      if (status == 1) IGDCLS(d.cell);
      MESCHR(cellLib);
      NONFTL(Field::of("Cannot open cell library %1%"));
      gvHoldReason(Field::str(cellLib) + ": " + gvOpenFailure(Field::view(cellLib)));
      return false;
    }
    o.library = true;
  }
  return true;
}

// The header's next graphic group and text node numbers, once every element is written.
void updateHeader(int32_t out, int32_t headerPos) {
  // COVIGDS starts the position at -1, so without a header from the seed there is nothing to
  // update.
  if (headerPos <= 0) return;
  // IGDRDE advances the position it is given, so a copy is read with and headerPos is kept for
  // writing back.
  int32_t pos = headerPos, st = 0;
  IGDRDE(out, pos, st);
  if (st != 0 || igx.curType != kIgdsDesignHeader) return;
  // The constants are byte offsets: half of one plus 1 is the word, counted from 1. What is stored
  // is the next free number, one above the last used.
  igx.eb(kIgdsHeaderNextGroupByte / 2 + 1) = static_cast<uint16_t>(igs.highGG + 1);
  igx.eb(kIgdsHeaderNextTextNodeByte / 2 + 1) = static_cast<uint16_t>(igx.textNode + 1);
  int32_t len = igx.eb(2) + 2;
  std::vector<uint16_t> w(igx.eb.w.begin(), igx.eb.w.begin() + len);
  for (uint16_t& x : w) SWI2NL(x);
  // Written directly and not through IGDSW, which would write at the output position and advance
  // it.
  MXFER(out, headerPos, 1, std::span<uint16_t>(w), len, st);
  if (st != 0) {
    MESRTN(Field::of("IGDSW"));
    FATAL(Field::of("Cannot write element to output IGDS file (IGDSW)"));
  }
}
}  // namespace

void COVIGDS(CText cover, CText design, CText seed, CText cellLib, CText propmap, CText text,
             int32_t& status) {
  status = -1;
  igx.alkrd = &ALKRD;  // the vertex writers append linkages through it
  // These live in shared state, so they are reset for a second conversion in the same process.
  igs.srcFound = false;
  igs.highGG = 0;
  igs.cpxProps = Chars<8>("00000100");
  std::string why;
  if (gvExportGuard(Field::str(design), why) != 0) {
    MESCHR(design);
    MESCHR(Field::of(why));
    NONFTL(Field::of("Output IGDS file %1% refused: %2%"));
    return;
  }
  // An interrupted or failed run leaves neither its linkage file nor its design file behind.
  gvOnFailure(&igxLinkCleanup);
  Opened o;
  Driver& d = o.d;
  int32_t headerPos = -1;
  // The coverage comes first, so no output file is created when there is nothing to convert.
  if (!openCoverage(o, cover, propmap, text, status) ||
      !openDesignFiles(o, design, seed, cellLib, headerPos, status)) {
    o.release();
    return;
  }
  loop(d);
  // Comes after the loop because the numbers are final only then, and because it reads the header
  // over the element buffer.
  updateHeader(d.out, headerPos);
  WRTEOD(d.out);
  CVFCLS();
  // Cleared before the close, so that release neither closes the feature files again nor drops the
  // finished design file.
  o.features = o.design = false;
  int32_t st = 0;
  // The close has its own status because a write error may show up only here; it then fails the
  // conversion.
  MCLOSE(d.out, st);
  if (st != 0) {
    MESCHR(design);
    MESCHR(Field::of(std::strerror(errno)));
    NONFTL(Field::of("Cannot write output IGDS file %1%: %2%"));
    status = -1;
    o.release();
    return;
  }
  if (igs.idxChannel) MEMDEL(igs.idxChannel), igs.idxChannel = 0;
  o.release();
  // Skipped features give a warning but no failure: the design file is kept and status is 0.
  if (d.skipped > 0) {
    WARN(Field::of(" "));
    MESINT(d.skipped);
    WARN(Field::of("%1% features skipped due to invalid coordinates. "));
    WARN(Field::of(" "));
    WARN(Field::of("IGDS coordinate values must be between -2147483648 and 2147483647."));
    WARN(Field::of("Modify working units and/or global origin in seed design file."));
    WARN(Field::of(" "));
  }
  status = 0;
}
