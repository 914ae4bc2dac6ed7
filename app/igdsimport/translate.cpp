// The translation: one pass over the design file that turns every taken element into arcs,
// points, label points and annotation with their attribute rows, then the boundary, the tics
// and the report. A design file that turns out damaged, or a coverage that cannot be finished,
// leaves no coverage behind: a part of a conversion must never read as the whole of it.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/igdscore/igdscore.h"
#include "app/igdsimport/igdsimport.h"
#include "gavlib/aplib/annsys/annsys.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/failpath.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/wordfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

IgdsCounts igdscnt;

namespace {

constexpr double kCellTerm = 4.656612873077393e-06;

struct Run {
  int32_t unit = -1;
  std::string design, cover;
  int32_t id = 1;           // next feature id
  int32_t unionSymbol = 0;
  bool covered = false;     // the coverage was made by this run
  bool examined = false;    // some element's linkages were examined
  bool e = false, q = false, a = false;  // inheritance of complex components
  Chars<16> layer;          // layer name of the last match
  std::array<double, 4> extent{};
};

// Undoes what this run made, before a failure ends the command.
void abandon(Run& r) {
  if (r.unit >= 0) MCLOSE(r.unit);
  r.unit = -1;
  if (!r.covered) return;
  COVCLS(Field::of(r.cover));
  ANNEND();
  igdsTablesClose(Field::of(r.cover), true);
  igdsLinkFileClose(true);
  int32_t st = 0;
  CDELET(Field::of(r.cover), st);
  r.covered = false;
}

// Sequence, block and word of the current element for the messages on malformed elements.
void placeValues() {
  int64_t byte = 2 * (int64_t(igdsrd.start) - 1);
  MESINT(igdsrd.seq);
  MESINT(int32_t(byte / 512 + 1));
  MESINT(int32_t((byte % 512) / 2 + 1));
}

void widen(Run& r, int32_t n, std::span<const double> xy) {
  std::array<double, 4> box{};
  BOXFD2(xy, n, box);
  MAXBX2(box, r.extent);
}

void arc(Run& r) {
  IgdsPoints& p = igdspts;
  PUTLIN(r.id, p.n, p.xy);
  widen(r, p.n, p.xy);
}

void row(int32_t id) {
  igdsrow.z = igdspts.z;
  int32_t st = 0;
  CODACD(id, st);
}

// A complex header takes the current id as its complex id.
void openHeader(Run& r) {
  igdsrd.cpxFid = r.id;
  ++r.id;
  ++igdscnt.headers;
}

bool inComplexShape() { return igdsrd.cpxType == kIgdsComplexShape; }

void cell(Run& r) {
  openHeader(r);
  igdsrd.text.set(igdsrd.cellName.view());
  double scale = 1.0, angle = 0.0;
  std::array<int32_t, 4> t{};
  static const int32_t k2[] = {35, 37, 39, 41}, k3[] = {39, 41, 45, 47};
  for (std::size_t i = 0; i < 4; ++i) igdsInt32(igdsrd.dim2 ? k2[i] : k3[i], t[i]);
  CELROT(t[0] * kCellTerm, t[1] * kCellTerm, t[2] * kCellTerm, t[3] * kCellTerm, scale, angle);
  if (igdsopt.point) {
    int32_t st = 0;
    IGDSPTS(igdsrd.dim2 ? 43 : 57, 1, st);
    if (st == 0) {
      UORMST(st);
      std::array<double, 2> pt{igdspts.xy[0], igdspts.xy[1]};
      PUTLAB(igdsrd.cpxFid, 0, pt, angle, scale);
      widen(r, 1, igdspts.xy);
    }
  }
  row(igdsrd.cpxFid);
}

void line(Run& r) {
  int32_t st = 0;
  IGDSPTS(19, 2, st);
  if (st != 0) return;
  UORMST(st);
  IgdsPoints& p = igdspts;
  bool same = p.xy[0] == p.xy[2] && p.xy[1] == p.xy[3];
  std::array<double, 2> first{p.xy[0], p.xy[1]};
  if (inComplexShape()) igdsJoin();
  row(r.id);
  if (same) {
    PUTPNT(r.id, first);
    ++igdscnt.degenerate;
    widen(r, 1, first);
  } else {
    arc(r);
  }
  ++r.id;
}

void improper(const char* what) {
  placeValues();
  NONFTL(Field::of(std::string("Ignoring improperly formed ") + what +
                   " at Sequence %1%, Block %2%, Word %3% "));
}

void vertices(Run& r) {
  bool shape = igdsrd.type == kIgdsShape;
  uint16_t count = 0;
  igdsWord(kIgdsVertexCountWord, count);
  int32_t st = -1;
  if (count >= (shape ? 4 : 2) && count <= 101) IGDSPTS(kIgdsVerticesWord, count, st);
  if (st != 0) {
    improper(shape ? "shape" : "line string");
    return;
  }
  UORMST(st);
  IgdsPoints& p = igdspts;
  if (shape) {
    std::size_t l = static_cast<std::size_t>(2 * p.n - 2);
    if (p.xy[0] != p.xy[l] || p.xy[1] != p.xy[l + 1]) return;  // an open shape
  } else if (inComplexShape()) {
    igdsJoin();
  }
  row(r.id);
  arc(r);
  ++r.id;
}

void textNode(Run& r) {
  openHeader(r);
  uint16_t node = 0;
  igdsWord(21, node);
  MESINT(int16_t(node));
  MESSUB("%1,5%", igdsrd.text);
  int32_t st = 0;
  IGDSPTS(igdsrd.dim2 ? 32 : 38, 1, st);
  if (st != 0) {
    row(igdsrd.cpxFid);
    return;
  }
  UORMST(st);
  row(igdsrd.cpxFid);
  std::array<double, 2> pt{igdspts.xy[0], igdspts.xy[1]};
  PUTPNT(igdsrd.cpxFid, pt);
  widen(r, 1, pt);
}

void curve(Run& r) {
  uint16_t w = 0;
  igdsWord(19, w);
  int32_t count = int32_t(w) - 4, st = -1;
  if (count >= 2 && count <= 97) IGDSPTS(igdsrd.dim2 ? 28 : 32, count, st);
  if (st != 0) {
    improper("curve");
    return;
  }
  UORMST(st);
  std::array<double, 4> control{};
  BOXFD2(igdspts.xy, igdspts.n, control);
  igdsCurve(st);
  if (st != 0) return;
  row(r.id);
  PUTLIN(r.id, igdspts.n, igdspts.xy);
  MAXBX2(control, r.extent);
  ++r.id;
}

void complexHeader(Run& r) {
  openHeader(r);
  if (igdsrd.type == kIgdsComplexShape) {
    igdspts.firstPending = 1;
    igdspts.lastSeq = igdsrd.seq;
  }
  if (igdsopt.savez) igdspts.z = (igdsrd.zlow - igdsrd.orgz) / igdsrd.uorPerMaster;
  row(igdsrd.cpxFid);
}

void conic(Run& r) {
  int32_t st = 0;
  if (igdsrd.type == kIgdsEllipse) igdsEllipse(st);
  else igdsArc(st);
  if (st != 0) return;
  if (igdsrd.type == kIgdsArc && inComplexShape()) igdsJoin();
  row(r.id);
  arc(r);
  ++r.id;
}

void text(Run& r) {
  IgdsText t;
  int32_t st = 0;
  igdsTextGeometry(t, st);
  if (st != 0) return;
  // The characters are in file byte order in the buffer: two to a word, the first low.
  int32_t first = igdsrd.dim2 ? 31 : 39;
  int32_t room = std::max(0, 2 * (igdsLength() - first + 1));
  int32_t count = std::min({t.count, room, 255});
  std::array<char, 255> held{};
  std::string_view chars(held.data(), static_cast<std::size_t>(count));
  if (count > 0) std::memcpy(held.data(), &igdsrd.buf[static_cast<std::size_t>(first - 1)], chars.size());
  for (std::size_t k = 0; k < chars.size(); ++k)
    if (held[k] == '\0') held[k] = ' ';
  int32_t width = std::max(0, std::min(igdsarg.textWidth, count));
  igdsrd.text.set(chars.substr(0, static_cast<std::size_t>(width)));
  igdsrow.font = t.font;
  row(r.id);
  double x = igdspts.xy[0], y = igdspts.xy[1];
  if (igdsopt.annotext || igdsopt.annokeep) {
    if (igdsopt.annotext) ANNLEV(igdsrd.level);
    if (igdsopt.annokeep) ANNLEV(-r.id);
    std::array<double, 2> pt{x, y};
    // The annotation stands at the text origin (lower left), so its position is always 1.
    ANNWRT(r.id, count, Field::of(chars), count, pt, t.font, t.angle, t.height, 1.5f, 1);
  }
  std::array<double, 2> j{};
  TXTJUS(x, y, j[0], j[1], count, t.angle, t.height, t.position);
  if (igdsopt.textpoint) PUTPNT(r.id, j);
  widen(r, 1, j);
  ++r.id;
}

void translate(Run& r) {
  switch (igdsrd.type) {
    case kIgdsCellHeader: cell(r); break;
    case kIgdsLine: line(r); break;
    case kIgdsLineString: case kIgdsShape: vertices(r); break;
    case kIgdsTextNode: textNode(r); break;
    case kIgdsCurve: curve(r); break;
    case kIgdsComplexChain: case kIgdsComplexShape: complexHeader(r); break;
    case kIgdsEllipse: case kIgdsArc: conic(r); break;
    case kIgdsText: text(r); break;
    default: break;
  }
}

// Steps c to e: the entry of the element, or its inheritance from the complex header.
bool take(Run& r, uint32_t key) {
  if (igdsrd.type == kIgdsCellHeader) r.a = false;
  if (!igdsTranslated(igdsrd.type)) return false;
  const LayerSelection& t = igdslay;
  const LayerEntry* match = nullptr;
  for (int32_t i = 0; i < t.count && !match; ++i) {
    const LayerEntry& e = t.entry[static_cast<std::size_t>(i)];
    if (!r.e && igdsrd.cpxType != 0) {
      uint32_t type = e.value >> 24;
      if (type == uint32_t(igdsrd.cpxType) || type == 0) r.e = true;
      if ((e.value & 0xFFFFFF) == (key & e.mask & 0xFFFFFF)) r.q = true;
    }
    if (e.value != (key & e.mask)) continue;
    if (igdsrd.type == kIgdsCellHeader && e.cell.view() != "*" && e.cell.view() != igdsrd.cellName.view()) {
      r.e = r.a = false;
      continue;
    }
    r.a = true;
    r.layer = e.name;
    match = &e;
  }
  if (!match && t.hasDefault) {
    match = &t.dflt;
    r.layer = igdsDefaultLayer();
  }
  if (match) {
    igdsopt.set(match->options);
  } else if (!(r.e && r.q && r.a)) {
    return false;
  }
  if (!igdsInBox()) return false;
  if (igdsrd.type == kIgdsCellHeader && !igdsopt.symbol && !igdsopt.point) return false;
  if ((igdsrd.type == kIgdsTextNode || igdsrd.type == kIgdsText) &&
      !(igdsopt.annotext || igdsopt.textpoint || igdsopt.annokeep))
    return false;
  return true;
}

std::string fill(const char* templ) { return gvFillTemplate(templ); }

void report(const Run& r) {
  P23INI();
  int32_t st = 0;
  auto out = [&](const std::string& s) {
    if (st != 0) return;
    P23WRT(Field::of(s.empty() ? std::string(" ") : s), s.empty() ? 1 : int32_t(s.size()), st);
  };
  const IgdsCounts& c = igdscnt;
  MESINT(c.ids - c.headers);
  out(fill("%1% elements placed:"));
  out("");
  for (int32_t type = 1; type <= kIgdsMaxType; ++type) {
    int32_t n = c.perType[static_cast<std::size_t>(type)];
    if (n <= 0) continue;
    std::string name = igdsTypeName(type);
    name.resize(33, ' ');
    MESCHR(Field::of(name), 33);
    MESINT(n);
    out(fill("   %1%%2,-6%"));
  }
  out("");
  if (c.degenerate > 0) {
    MESINT(c.degenerate);
    MESCHR("Line elements becomes Points");
    out(fill("%1% %2%"));
  }
  MESINT(c.notTaken);
  MESCHR("Elements not meeting extraction criteria ignored");
  out(fill("%1% %2%"));
  out("");
  out("Range of elements placed: ");
  const auto& e = r.extent;
  for (double v : e) MESDBL(v, 3);
  out(fill("   (%1%,%2%) to (%3%,%4%)"));
  MESDBL(e[2] - e[0], 3);
  MESDBL(e[3] - e[1], 3);
  out(fill("   X delta = %1%, Y delta = %2%"));
  out("");
  MESCHR(igdsrd.masterName, 2);
  out(fill("Master Units of Measure: %1%"));
  out("");
  P23END();
}

// The element types a run passed over and how many of each: "2 of type 19 (Point String)".
std::string skippedTypes() {
  std::string out;
  for (int32_t type = 1; type <= kIgdsMaxType; ++type) {
    int32_t n = igdscnt.skipped[static_cast<std::size_t>(type)];
    if (n <= 0) continue;
    if (!out.empty()) out += ", ";
    std::string name = igdsTypeName(type);
    while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
    out += std::to_string(n) + " of type " + std::to_string(type);
    if (!name.empty()) out += " (" + name + ")";
  }
  return out.empty() ? "the file holds no element" : "skipped: " + out;
}

void counter(int32_t n, const char* text) {
  if (n == 0) return;
  MESINT(n);
  INFORM(Field::of(text));
}

// A closed coverage that could not be finished is removed with its tables and linkage file.
void unfinished(Run& r) {
  int32_t st = 0;
  CDELET(Field::of(r.cover), st);
  if (!igdslnk.name.empty()) MDELET(Field::of(igdslnk.name), st);
  r.covered = false;
}

// Step 8: close everything, then either remove the empty coverage or finish it.
void finish(Run& r) {
  CText cover = Field::of(r.cover);
  MCLOSE(r.unit);
  r.unit = -1;
  COVCLS(cover);
  ANNEND();
  igdscnt.ids = r.id - 1;
  if (igdscnt.ids == 0) {
    igdsTablesClose(cover, true);
    igdsLinkFileClose(true);
    NONFTL("No features, killing coverage...");
    int32_t st = 0;
    CDELET(cover, st);
    r.covered = false;
    // A run that made nothing has failed: a script must not go on as if the coverage stood.
    MESCHR(Field::of(r.design));
    MESCHR(Field::of(skippedTypes()));
    MESCHR(cover);
    ERROR("No element of %1% was converted (%2%); coverage %3% was not created.");
  }
  igdsTablesClose(cover, false);
  igdsLinkFileClose(!r.examined);
  int32_t st = 0;
  BOXSET(cover, r.extent, st);
  if (st != 0) {
    unfinished(r);
    MESCHR(cover);
    FATAL("Unable to set the BND for %1%.");
  }
  int32_t tic = 0;
  TICOPN(tic, cover, 2, 1, st);
  if (st != 0) {
    unfinished(r);
    MESCHR(cover);
    FATAL("Unable to create TICS for %1%");
  }
  const auto& b = r.extent;
  if (b[2] >= b[0] && b[3] >= b[1]) {
    const double tx[4] = {b[2], b[0], b[0], b[2]};
    const double ty[4] = {b[1], b[1], b[3], b[3]};
    for (int32_t k = 0; k < 4; ++k) {
      TICWT(tic, 0, tx[k], ty[k], st);
      if (st != 0) {
        TICCLS(tic);
        unfinished(r);
        MESCHR(cover);
        FATAL("Error occured writing to TIC file for coverage %1%");
      }
    }
  }
  TICCLS(tic);
  EXTCOV(cover, 4, st);
  counter(igdsscn.unknown, "%1% Unknown attribute linkage type(s) found");
  counter(igdsscn.badArea, "%1% Attribute linkage ignored due to invalid size");
  counter(igdsscn.badUser, "%1% User data attribute linkage ignored due to invalid size");
  report(r);
}

// Makes the coverage, its tables and the linkage word file (steps 3 to 5).
void begin(Run& r) {
  CText cover = Field::of(r.cover);
  int32_t exists = 0, st = 0;
  // An existing coverage is never written into: the end of a run may delete what it made.
  CEXIST(cover, exists);
  if (!exists) COVCRE(cover, st);
  if (exists || st != 0) {
    std::string why = gvCoverageCreateFailure(cover);
    MESCHR(cover);
    MESCHR(Field::of(why));
    FATAL(Field::of(why.empty() ? "Unable to create coverage %1%." : "Unable to create coverage %1%./&%2%."));
  }
  r.covered = true;
  BOXEMP(r.extent);
  MESCHR(Field::of(r.design));
  INFORM("Processing %1% ...");
  ANNCOV(cover, "IGDS", st);
  CREIFT(cover, st);
  int32_t failed = 0;
  ATTACD(cover, st);
  failed |= st;
  if (igdslay.unionOptions & kOptItem) {
    if (igdsscn.dmrs) ATTDMR(cover, st), failed |= st;
    if (igdsscn.data) ATTSTD(cover, st), failed |= st;
    if (igdsscn.user) ATTUSR(cover, st), failed |= st;
  }
  if (failed) {
    abandon(r);
    MESCHR(cover);
    FATAL("Error translating coverage %1%");
  }
  if (igdslay.unionOptions & kOptFile) {
    if (igdsLinkFileCreate(cover) != 0) {
      std::string name = igdslnk.name;
      abandon(r);
      MESCHR(Field::of(name));
      FATAL("Unable to create file %1%.");
    }
  }
}

}  // namespace

namespace {
// A design file header (type 9) first in the file records the file's dimension in bit 6 of
// byte 1214. Read with the other dimension every coordinate would be wrong, so a dimension
// flag that disagrees with it is refused before anything is created.
void dimensionCheck(int32_t unit, CText design) {
  std::array<uint16_t, 2> head{};
  std::array<uint16_t, 1> flags{};
  int32_t st = 0;
  MXFER(unit, 1, 2, std::span<uint16_t>(head), 2, st);
  SWI2NL(head[0]);
  SWI2NL(head[1]);
  // Anything else (a short file, another first element) is left to the scan to report.
  if (st == 0 && ((head[0] >> 8) & 0x7F) == kIgdsDesignHeader && head[1] >= 606 &&
      head[1] <= kIgdsMaxFollow)
    MXFER(unit, 608, 2, std::span<uint16_t>(flags), 1, st);
  else
    st = -1;
  MREWND(unit);
  if (st != 0) return;
  SWI2NL(flags[0]);
  bool file3d = (flags[0] & 0x40) != 0;
  if (file3d == (igdsarg.dim2 == 0)) return;
  MESCHR(design);
  ERROR(Field::of(file3d ? "Design file %1% is three-dimensional; give a dimension flag other than 1"
                         : "Design file %1% is two-dimensional; give the dimension flag 1"));
}
}  // namespace

namespace {
// The run under way, for the failure path: a signal or an error met outside this file undoes
// what the run made.
Run* g_run = nullptr;
std::string g_done;  // a coverage finished by the run, which a failure at the end removes
void undoRun() {
  if (g_run) abandon(*g_run);
  g_run = nullptr;
  if (g_done.empty()) return;
  int32_t st = 0;
  CDELET(Field::of(g_done), st);
  if (!igdslnk.name.empty()) MDELET(Field::of(igdslnk.name), st);
  g_done.clear();
}
}  // namespace

void IGDSCOV(CText design, CText cover) {
  MESRTN("IGDSCOV");
  Run r;
  g_run = &r;
  gvOnFailure(&undoRun);
  r.design = Field::str(design);
  r.cover = Field::str(cover);
  igdscnt = IgdsCounts{};
  int32_t st = 0;
  MOPEN(r.unit, design, 1, st);
  if (st != 0) {
    MESCHR(design);
    MESCHR(Field::of(gvOpenFailure(Field::view(design))));
    FATAL("Could not open %1%/&%2%");
  }
  dimensionCheck(r.unit, design);
  igdsStartFile();
  igdsrd.dim2 = igdsarg.dim2;
  igdsrd.components = 1;
  r.unionSymbol = (igdslay.unionOptions & kOptSymbol) != 0;
  igdsscn.reset();
  if (igdslay.unionOptions & kOptItem) {
    igdsStartPass();
    IGDSCAN(r.unit, st);
    MREWND(r.unit);
  }
  begin(r);
  igdsStartPass();
  igdspts.reset();
  for (;;) {
    igdsopt.symbol = r.unionSymbol;
    igdsrd.symbol = r.unionSymbol;
    if (igdsrd.cpxType != 0 && igdsrd.pos >= igdsrd.cpxEnd) r.e = r.q = false;
    IGDSELM(r.unit, st);
    if (st == 1) break;
    if (st == -10) {
      abandon(r);
      igdsInvalidElement(design);
    }
    if (st < 0) {
      abandon(r);
      MESINT(st);
      MESCHR(design);
      MESCHR(Field::of(igdsReadFailure(design)));
      FATAL("Error %1% reading file %2%/&%3%");
    }
    if (igdsrd.type == kIgdsCellHeader && igdsrd.level == 0) igdsrd.level = CELLEV();
    uint32_t key = igdsElementKey();
    if (!take(r, key)) {
      ++igdscnt.notTaken;
      ++igdscnt.skipped[static_cast<std::size_t>(igdsrd.type & 0x7F)];
      continue;
    }
    ++igdscnt.perType[static_cast<std::size_t>(igdsrd.type & 0x7F)];
    igdsrow.layer = r.layer;
    // Linkages decoded for an element that got no row (an open shape) go no further.
    igdslnk.clearLists();
    if ((igdsopt.item || igdsopt.file) && igdsrd.props.c[4] == '1') {
      IGDSLNK(st);
      r.examined = true;
    }
    translate(r);
  }
  finish(r);
  g_run = nullptr;
  if (r.covered) g_done = r.cover;
}

void igdsReset() {
  igdsrd.reset();
  igdslay.reset();
  igdsopt = IgdsFlags{};
  igdsarg = IgdsArgs{};
  igdsscn.reset();
  igdslnk.reset();
  igdstbl.reset();
  igdsrow = IgdsRow{};
  igdspts.reset();
  igdscnt = IgdsCounts{};
}
