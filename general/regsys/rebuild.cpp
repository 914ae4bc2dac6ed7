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

// The alias table: record k of component k, positive a root, -m a link to component m.
struct Aliases {
  std::vector<int32_t> v{0};
  int32_t make() {
    v.push_back(static_cast<int32_t>(v.size()));
    return static_cast<int32_t>(v.size() - 1);
  }
  int32_t root(int32_t k) const {
    std::size_t guard = 0;
    while (k >= 1 && static_cast<std::size_t>(k) < v.size() && v[static_cast<std::size_t>(k)] <= 0) {
      k = -v[static_cast<std::size_t>(k)];
      if (++guard > v.size()) fatal(nullptr, "MEMGET ERROR (REG_ALGET)");
    }
    if (k < 1 || static_cast<std::size_t>(k) >= v.size()) fatal(nullptr, "MEMGET ERROR (REG_ALGET)");
    return v[static_cast<std::size_t>(k)];
  }
  // Joins the two groups under the smaller root.
  int32_t join(int32_t a, int32_t b) {
    int32_t r = std::min(root(a), root(b));
    for (int32_t k : {a, b}) {
      while (true) {
        int32_t next = v[static_cast<std::size_t>(k)];
        if (next > 0) {
          if (next != r) v[static_cast<std::size_t>(k)] = -r;
          break;
        }
        if (k != r) v[static_cast<std::size_t>(k)] = -r;
        k = -next;
      }
    }
    return r;
  }
};

// The component index sort: the non-recursive quicksort on the component number.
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
  Aliases aliases;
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

  // One region of the RXP file: its ring entries in arc order, the arcs inside it dropped and
  // their two components joined, then rings per component.
  void region(std::vector<RegionArc>& ra, int32_t regionRead) {
    std::stable_sort(ra.begin(), ra.end(), [](const RegionArc& a, const RegionArc& b) { return a.arc < b.arc; });
    std::vector<std::array<int32_t, 2>> index;  // component, position in ra
    int32_t prevArc = 0, prevComp = 0;
    for (std::size_t i = 0; i < ra.size(); ++i) {
      if (ra[i].arc == 0) continue;  // a polygon without arcs
      if (prevArc != 0 && ra[i].arc == prevArc) {
        aliases.join(prevComp, ra[i].component);
        index.pop_back();
      } else {
        index.push_back({ra[i].component, static_cast<int32_t>(i)});
      }
      prevArc = ra[i].arc;
      prevComp = ra[i].component;
    }
    for (auto& e : index) e[0] = aliases.root(e[0]);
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

  int32_t count = 0;
  RXPREC(rb.rxp, count);
  int32_t newRegion = 0, current = 0;
  std::vector<RegionArc> ra;
  for (int32_t recno = 1; recno <= count + 1; ++recno) {
    RxpRecord r;
    bool end = recno > count;
    if (!end) {
      RXPRD(rb.rxp, r, recno, st);
      if (st != 0) FATAL(Field::of("Cannot read RXP record"));
    }
    if (!ra.empty() && (end || r.region != current)) {
      rb.region(ra, current);
      ra.clear();
    }
    if (end) break;
    if (ra.empty()) {
      current = r.region;
      ++newRegion;
    }
    int32_t comp = rb.aliases.make();
    if (rb.componentMode) {
      rb.componentPolys.push_back({comp, r.poly});
    } else {
      RxpRecord nr{newRegion, r.poly};
      RXPWT(rb.rxp, nr, recno, st);
      if (st != 0) fatal("REGPLT", "Cannot write RXP record");
    }
    bool any = false;
    for (const PalEntry& e : polygonEntries(rb.pal, r.poly)) {
      if (e[0] == 0) continue;
      ra.push_back({comp, std::abs(e[0]), e[0] > 0 ? -1 : 1, r.region});
      any = true;
    }
    // A polygon without arcs still opens its region.
    if (!any && ra.empty()) ra.push_back({comp, 0, -1, r.region});
  }
  if (rb.componentMode) {
    std::vector<RxpRecord> pairs;
    for (auto [comp, poly] : rb.componentPolys) {
      std::size_t root = static_cast<std::size_t>(rb.aliases.root(comp));
      int32_t region = root < rb.componentRecord.size() ? rb.componentRecord[root] : 0;
      pairs.push_back({region, poly});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const RxpRecord& a, const RxpRecord& b) {
      return a.region != b.region ? a.region < b.region : a.poly < b.poly;
    });
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      RXPWT(rb.rxp, pairs[i], static_cast<int32_t>(i + 1), st);
      if (st != 0) FATAL(Field::of("RXP write error"));
    }
  }
  PALCLS(rb.regionPal);
  ARCCLS(rb.arcs);
  PALCLS(rb.pal);
  RXPCLS(rb.rxp);
  MEMDEL(rb.input);
  MEMDEL(rb.output);
  CLSRPT(out, sub);
}
