// Region rebuild: regions are renumbered in RXP order; a region's boundary is the set of its
// polygons' arcs that only one of its polygons uses, assembled into rings per connected group
// of polygons (components joined through the arcs they share) by the polygon ring assembler.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "general/polrtn/polrtn.h"
#include "general/regsys/regstate.h"
#include "general/regsys/regsys.h"
#include "platform/gvbase/extsort.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"

namespace {
constexpr int32_t kRegionClass = 11;

[[noreturn]] void fatal(const char* routine, const char* text) {
  if (routine) MESRTN(Field::of(routine));
  FATAL(Field::of(text));
}

// One ring entry of a polygon of the region: its component, arc (positive), side (-1 the
// polygon on the arc's right, +1 on its left) and the region as read.
struct RegionArc {
  int32_t component = 0, arc = 0, side = -1, region = 0;
};

// The alias table of the components: record k of component k, positive a root, -m a link to
// component m.
std::vector<int32_t> gAliases;

// Words of a region-arc record: component, arc, from-node, to-node, side, region.
constexpr int32_t kRegionArcWords = 6;
// SRTFIL's areas: (32000 - 2 x 6) / (6 + 1) records of six words, and of two for the pairs.
constexpr int32_t kRegionArcCapacity = 4569;
constexpr int32_t kPairCapacity = 10665;

struct Rebuild;
// What the region sort's call-backs work on: the region-arc channel of the current region and
// the counters of RXAWT, which start at 0 for every region.
struct RegionSort {
  Rebuild* rb = nullptr;
  int32_t channel = 0, count = 0, delivered = 0, processed = 0;
  int32_t prevArc = 0, prevComp = 0, regionRead = 0;
  std::vector<RegionArc> sorted;
  std::vector<std::array<int32_t, 2>> index;  // component, position in sorted
};
RegionSort gSort;
// The component-mode pairs (region, polygon) and the RXP file they are written back to.
struct PairSort {
  const std::vector<RxpRecord>* pairs = nullptr;
  std::size_t delivered = 0;
  int32_t rxp = 0, written = 0;
} gPairs;

// Every entry of polygon `poly`, page by page.
std::vector<PalEntry> polygonEntries(int32_t pal, int32_t poly) {
  PalRecord rec;
  int32_t st = 0;
  PALRDR(pal, poly, rec, st);
  if (st != 0) fatal("REGPLT", "Cannot read PAL record");
  std::vector<PalEntry> all(rec.entries.begin(), rec.entries.end());
  while (static_cast<int32_t>(all.size()) < rec.count) {
    PalRecord more;
    PALRDM(pal, static_cast<int32_t>(all.size()) + 1, more, st);
    if (st != 0 || more.entries.empty()) fatal("REGPLT", "Cannot read PAL extension record");
    all.insert(all.end(), more.entries.begin(), more.entries.end());
  }
  return all;
}

// The files and channels of one subclass.
struct Rebuild {
  CText out;
  int32_t rxp = 0, pal = 0, arcs = 0, regionPal = 0;
  int32_t input = 0, output = 0;  // ring assembler channels
  bool componentMode = false;
  std::vector<std::pair<int32_t, int32_t>> componentPolys;  // component mode
  std::vector<int32_t> componentRecord;                     // component root -> region record

  // Writes one region record: entries in pages of kPalPage; returns its record number.
  int32_t writeRegion(const std::vector<PalEntry>& entries, const std::array<double, 4>& box) {
    PalRecord rec;
    rec.box = box;
    rec.count = static_cast<int32_t>(entries.size());
    std::size_t first = std::min(entries.size(), static_cast<std::size_t>(kPalPage));
    rec.entries.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(first));
    int32_t number = 0;
    PALWT(regionPal, number, rec);
    for (std::size_t at = first; at < entries.size(); at += kPalPage) {
      PalRecord page;
      page.box = box;
      std::size_t end = std::min(entries.size(), at + kPalPage);
      page.entries.assign(entries.begin() + static_cast<std::ptrdiff_t>(at), entries.begin() + static_cast<std::ptrdiff_t>(end));
      PALWTM(regionPal, static_cast<int32_t>(at) + 1, page);
    }
    return number;
  }

  // Rings of the boundary arcs of one component into entries; area, perimeter and box grow.
  void component(const std::vector<int32_t>& kept, const std::vector<RegionArc>& arcsOf,
                 std::vector<PalEntry>& entries, double& area, double& perimeter, std::array<double, 4>& box) {
    int32_t n = 0;
    for (int32_t k : kept) {
      const RegionArc& r = arcsOf[static_cast<std::size_t>(k)];
      ArcRecord a;
      int32_t st = 0;
      ARCRDR(arcs, r.arc, a, st);
      if (st != 0) fatal("RXAWT", "Cannot read arc for region");
      if (a.left == a.right) continue;
      double ar = 0, len = 0, xm = 0, ym = 0;
      std::array<double, 4> ab{};
      MEASUR(a.npts(), a.xy, ar, len, xm, ym, ab);
      BOXMAX(ab, box);
      if (r.side == 1) ar = -ar;
      area += ar;
      perimeter += len;
      ArcSlot slot{r.arc, a.from, a.to, r.side, ar};
      std::array<int32_t, 6> words{};
      std::memcpy(words.data(), &slot, sizeof slot);
      MEMPUT(input, ++n, words);
    }
    if (n == 0) return;
    int32_t count = 0;
    ARCPAL(1, 0, n, input, count, output);
    for (int32_t i = 1; i <= count; ++i) {
      std::array<int32_t, 3> e{};
      int32_t st = 0;
      MEMGET(output, i, e, st);
      if (st != 0) fatal("RXAWT", "Cannot read ARCPAL output");
      entries.push_back({e[0], e[1], 0});
    }
  }

  // One region, its records delivered by RXAWT in arc order: the arcs inside it dropped and
  // their two components joined, then rings per component.
  void region(const std::vector<RegionArc>& ra, std::vector<std::array<int32_t, 2>>& index,
              int32_t regionRead) {
    for (auto& e : index) REG_ALGET(e[0], e[0]);
    SRTPAI(index);
    std::vector<PalEntry> entries;
    double area = 0, perimeter = 0;
    std::array<double, 4> box{};
    BOXEMP(box);
    for (std::size_t i = 0; i < index.size();) {
      std::size_t j = i;
      std::vector<int32_t> kept;
      while (j < index.size() && index[j][0] == index[i][0]) kept.push_back(index[j++][1]);
      if (componentMode) {
        std::vector<PalEntry> own;
        double a = 0, p = 0;
        std::array<double, 4> b{};
        BOXEMP(b);
        component(kept, ra, own, a, p, b);
        int32_t rec = writeRegion(own, b);
        WRTRPT(regionRead, a, p, rec);
        std::size_t root = static_cast<std::size_t>(index[i][0]);
        if (componentRecord.size() <= root) componentRecord.resize(root + 1, 0);
        componentRecord[root] = rec;
      } else {
        std::size_t before = entries.size();
        if (!entries.empty()) entries.push_back({0, 0, 0});
        component(kept, ra, entries, area, perimeter, box);
        if (entries.size() == before + 1 && before > 0) entries.pop_back();  // nothing measured
      }
      i = j;
    }
    if (!componentMode) {
      // A region whose arcs all lie inside it still gets its record, so that record numbers
      // stay the region numbers written into the RXP file.
      int32_t rec = writeRegion(entries, box);
      WRTRPT(regionRead, area, perimeter, rec);
    }
  }
};
}  // namespace

// ---- The alias table of connected components ----
void REG_ALCRE() {
  gAliases.assign(1, 0);
  if (gAliases.empty()) FATAL(Field::of("CANNOT CREATE ALIAS TABLE (REG_ALCRE)"));
}

void REG_ALNEW(int32_t& k) {
  k = static_cast<int32_t>(gAliases.size());
  gAliases.push_back(k);
}

void REG_ALGET(const int32_t& component, int32_t& root) {
  int32_t k = component;
  std::size_t guard = 0;
  auto valid = [](int32_t c) { return c >= 1 && static_cast<std::size_t>(c) < gAliases.size(); };
  while (valid(k) && gAliases[static_cast<std::size_t>(k)] <= 0) {
    k = -gAliases[static_cast<std::size_t>(k)];
    if (++guard > gAliases.size()) fatal(nullptr, "MEMGET ERROR (REG_ALGET)");
  }
  if (!valid(k)) fatal(nullptr, "MEMGET ERROR (REG_ALGET)");
  root = gAliases[static_cast<std::size_t>(k)];
}

void REG_ALIAS(const int32_t& a, const int32_t& b, int32_t& root) {
  int32_t ra = 0, rb = 0;
  REG_ALGET(a, ra);
  REG_ALGET(b, rb);
  root = std::min(ra, rb);
  for (int32_t k : {a, b}) {
    while (true) {
      int32_t next = gAliases[static_cast<std::size_t>(k)];
      if (next > 0) {
        if (next != root) gAliases[static_cast<std::size_t>(k)] = -root;
        break;
      }
      if (k != root) gAliases[static_cast<std::size_t>(k)] = -root;
      k = -next;
    }
  }
}

void REG_ALDEL() { std::vector<int32_t>().swap(gAliases); }

// ---- The region-arc records ----
void ADNODE(const int32_t& channel, const int32_t& recno, const int32_t& node) {
  std::array<int32_t, kRegionArcWords> r{};
  int32_t st = 0;
  MEMGET(channel, recno, r, st);
  if (st != 0) fatal(nullptr, "Memsys get error (ADNODE)");
  if (r[1] < 0) {
    r[1] = -r[1];
    r[3] = r[2];
    r[2] = node;
    r[4] = 1;
  } else {
    r[3] = node;
  }
  MEMPUT(channel, recno, r);
}

void SRTPAI(std::vector<std::array<int32_t, 2>>& e) {
  if (e.size() < 2) return;
  std::vector<std::pair<int32_t, int32_t>> stack{{0, static_cast<int32_t>(e.size()) - 1}};
  while (!stack.empty()) {
    auto [low, high] = stack.back();
    stack.pop_back();
    while (low < high) {
      int32_t pivot = e[static_cast<std::size_t>((low + high) / 2)][0];
      int32_t i = low, j = high;
      while (i <= j) {
        while (e[static_cast<std::size_t>(i)][0] < pivot) ++i;
        while (pivot < e[static_cast<std::size_t>(j)][0]) --j;
        if (i <= j) std::swap(e[static_cast<std::size_t>(i++)], e[static_cast<std::size_t>(j--)]);
      }
      // The smaller part next, the larger one kept for later.
      if (j - low < high - i) {
        if (high - i > 0) stack.push_back({i, high});
        high = j;
      } else {
        if (j - low > 0) stack.push_back({low, j});
        low = i;
      }
    }
  }
}

// ---- The region sort's call-backs ----
void RXARD(int32_t&, std::span<int32_t> record, int32_t& end) {
  end = 0;
  if (++gSort.delivered > gSort.count) {
    end = 1;
    gSort.delivered = 0;
    return;
  }
  int32_t st = 0;
  MEMGET(gSort.channel, gSort.delivered, record.first(kRegionArcWords), st);
  if (st != 0) fatal(nullptr, "Cannot read region arc record");
}

int32_t RXACMP(std::span<const int32_t> a, std::span<const int32_t> b) { return a[1] < b[1] ? -1 : 1; }

void RXAWT(int32_t&, std::span<const int32_t> record) {
  RegionSort& g = gSort;
  ++g.processed;
  const RegionArc r{record[0], record[1], record[4], record[5]};
  g.sorted.push_back(r);
  if (r.arc != 0) {
    if (g.prevArc != 0 && r.arc == g.prevArc) {
      // Both polygons of the arc belong to the region: the arc lies inside it.
      int32_t root = 0;
      REG_ALIAS(g.prevComp, r.component, root);
      g.index.pop_back();
    } else {
      g.index.push_back({r.component, static_cast<int32_t>(g.sorted.size() - 1)});
    }
    g.prevArc = r.arc;
    g.prevComp = r.component;
  }
  if (g.processed == g.count) {
    g.rb->region(g.sorted, g.index, g.regionRead);
    g.sorted.clear();
    g.index.clear();
    g.processed = g.prevArc = g.prevComp = 0;
  }
}

void RXURD(int32_t&, std::span<int32_t> record, int32_t& end) {
  end = gPairs.delivered >= gPairs.pairs->size() ? 1 : 0;
  if (end) return;
  const RxpRecord& p = (*gPairs.pairs)[gPairs.delivered++];
  record[0] = p.region, record[1] = p.poly;
}

int32_t RXUCMP(std::span<const int32_t> a, std::span<const int32_t> b) {
  return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]) ? -1 : 1;
}

void RXUWT(int32_t&, std::span<const int32_t> record) {
  int32_t st = 0;
  RXPWT(gPairs.rxp, RxpRecord{record[0], record[1]}, ++gPairs.written, st);
  if (st != 0) FATAL(Field::of("RXP write error"));
}

namespace {
// Sorts the region's records by arc with RXARD, RXACMP and RXAWT, which writes the region.
void sortRegion(Rebuild& rb, int32_t channel, int32_t count, int32_t regionRead) {
  gSort = RegionSort{};
  gSort.rb = &rb, gSort.channel = channel, gSort.count = count, gSort.regionRead = regionRead;
  std::vector<int32_t> index(kRegionArcCapacity), area(kRegionArcCapacity * kRegionArcWords);
  std::vector<int32_t> b1(kRegionArcWords), b2(kRegionArcWords);
  int32_t s1 = 0, s2 = 0;
  SRTFIL(kRegionArcWords, kRegionArcCapacity, index, area, b1, b2, RXARD, RXACMP, RXAWT, s1, s2);
  if (s1 != 0) fatal("REGPLT", "Cannot sort region arc records");
}

// Appends the region-arc records of one polygon's rings, each completed by ADNODE with the
// node that follows it; a ring's last record takes the ring's first node.
void addPolygon(int32_t channel, int32_t& count, int32_t component, int32_t region,
                const std::vector<PalEntry>& entries) {
  bool ringStart = true;
  int32_t firstNode = 0;
  for (const PalEntry& e : entries) {
    if (e[0] == 0) {
      if (!ringStart) ADNODE(channel, count, firstNode);
      ringStart = true;
      continue;
    }
    std::array<int32_t, kRegionArcWords> r{component, e[0], e[1], 0, -1, region};
    MEMPUT(channel, ++count, r);
    if (ringStart) firstNode = e[1];
    else ADNODE(channel, count - 1, e[1]);
    ringStart = false;
  }
  if (!ringStart) ADNODE(channel, count, firstNode);
}
}  // namespace

void REGREP(CText in, CText overlay, CText out, const int32_t& action) {
  RegionState& s = regionState();
  s.action = action;
  int32_t list = 0, st = 0;
  COPEN(list, out, kRegionClass, st);
  if (st != 0) FATAL(Field::of("Coverage not found (REGREP)"));
  s.promoteInput = s.promoteOverlay = false;
  int32_t outType = 0, inType = 0, ovType = 0;
  CTYPE(out, outType);
  if (outType == 2) {
    CTYPE(in, inType);
    s.promoteInput = inType == 1;
    if (action == 3) {
      CTYPE(overlay, ovType);
      s.promoteOverlay = ovType == 1;
    }
  }
  std::vector<std::string> subs;
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<128> name;
    CENTRY(list, kind, name, 128, exist);
    if (kind != kRegionClass) break;
    subs.push_back(name.str());
  }
  for (const std::string& sub : subs) REGPLT(in, overlay, out, Field::of(sub));
  CCLOSE(list);
}

void REGPLT(CText in, CText overlay, CText out, CText sub) {
  int32_t st = 0;
  CRERPT(in, overlay, out, sub, st);
  if (st == -1) {
    MESCHR(sub);
    WARN(Field::of("Region subclass %1% not propagated because item"));
    WARN(Field::of("definitions in input and overlay covers do not agree."));
    RXPDEL(out, sub, st);
    if (st != 0) FATAL(Field::of("Cannot delete temp rxp in out cover (REGPLT)"));
    return;
  }
  Rebuild rb;
  rb.out = out;
  rb.componentMode = Field::view(sub) == Field::view(regionState().componentName);
  RXPOPN(rb.rxp, out, sub, 2, st);
  if (st != 0) FATAL(Field::of("Unable to open RXP file (REGPLT)"));
  PALOPN(rb.pal, out, 1, 1, st);
  if (st != 0) FATAL(Field::of("Unable to open PAL file (REGPLT)"));
  ARCOPN(rb.arcs, out, 1, 1, st);
  if (st != 0) FATAL(Field::of("Unable to open ARC file (REGPLT)"));
  PALCRE3(rb.regionPal, out, sub, 1, st);
  if (st != 0) FATAL(Field::of("Unable to create region PAL file (REGPLT)"));
  MEMCRE(6, rb.input, st);
  if (st != 0) fatal("REGPLT", "Cannot get channel for ARCPAL input");
  MEMCRE(3, rb.output, st);
  if (st != 0) fatal("REGPLT", "Cannot get channel for ARCPAL output");

  int32_t regionArcs = 0;
  MEMCRE(kRegionArcWords, regionArcs, st);
  if (st != 0) fatal("REGPLT", "Cannot create memsys channel for arc region file");

  REG_ALCRE();
  int32_t count = 0;
  RXPREC(rb.rxp, count);
  int32_t newRegion = 0, current = 0, arcCount = 0;
  for (int32_t recno = 1; recno <= count + 1; ++recno) {
    RxpRecord r;
    bool end = recno > count;
    if (!end) {
      RXPRD(rb.rxp, r, recno, st);
      if (st != 0) FATAL(Field::of("Cannot read RXP record"));
    }
    if (arcCount > 0 && (end || r.region != current)) {
      sortRegion(rb, regionArcs, arcCount, current);
      arcCount = 0;
    }
    if (end) break;
    if (arcCount == 0) {
      current = r.region;
      ++newRegion;
    }
    int32_t comp = 0;
    REG_ALNEW(comp);
    if (rb.componentMode) {
      rb.componentPolys.push_back({comp, r.poly});
    } else {
      RxpRecord nr{newRegion, r.poly};
      RXPWT(rb.rxp, nr, recno, st);
      if (st != 0) fatal("REGPLT", "Cannot write RXP record");
    }
    const int32_t before = arcCount;
    addPolygon(regionArcs, arcCount, comp, r.region, polygonEntries(rb.pal, r.poly));
    // A polygon without arcs still opens its region.
    if (arcCount == before && arcCount == 0) {
      std::array<int32_t, kRegionArcWords> none{comp, 0, 0, 0, -1, r.region};
      MEMPUT(regionArcs, ++arcCount, none);
    }
  }
  if (rb.componentMode) {
    // Every polygon goes to the region of its component, the RXP file rewritten in (region,
    // polygon) order by RXURD, RXUCMP and RXUWT.
    std::vector<RxpRecord> pairs;
    for (auto [comp, poly] : rb.componentPolys) {
      int32_t rootNumber = 0;
      REG_ALGET(comp, rootNumber);
      std::size_t root = static_cast<std::size_t>(rootNumber);
      int32_t region = root < rb.componentRecord.size() ? rb.componentRecord[root] : 0;
      pairs.push_back({region, poly});
    }
    gPairs = PairSort{&pairs, 0, rb.rxp, 0};
    std::vector<int32_t> index(kPairCapacity), area(kPairCapacity * 2), b1(2), b2(2);
    int32_t s1 = 0, s2 = 0;
    SRTFIL(2, kPairCapacity, index, area, b1, b2, RXURD, RXUCMP, RXUWT, s1, s2);
    if (s1 != 0) FATAL(Field::of("RXP write error"));
    gPairs = PairSort{};
  }
  REG_ALDEL();
  MEMDEL(regionArcs);
  PALCLS(rb.regionPal);
  ARCCLS(rb.arcs);
  PALCLS(rb.pal);
  RXPCLS(rb.rxp);
  MEMDEL(rb.input);
  MEMDEL(rb.output);
  CLSRPT(out, sub);
}
