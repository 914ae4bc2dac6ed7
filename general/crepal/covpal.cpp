// The polygon build: collection of labels and arcs into the PIT, the sort by polygon and the
// merge scan that writes each polygon's records with everything of that polygon together.
// The alias hooks of the build are empty in this system and are left out.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "general/crepal/crepal.h"
#include "general/crepal/pitfiles.h"
#include "general/polrtn/polrtn.h"
#include "platform/gvbase/extsort.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/virtfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"

namespace {
constexpr int32_t kMaxLabels = 100;
constexpr int32_t kNoKey = -32760;

// code carries the open PIT from POLCRE to POLCLS, and sortFile tells the sort call-backs which
// file is being sorted. The process has one instance, so two builds must not overlap.
struct BuildState {
  int32_t code = 0;   // current PIT code
  int32_t sortFile = 0;
  void reset() { *this = BuildState{}; }
};
BuildState& bs() {
  static BuildState s;
  return s;
}

// Sort call-backs: file k of the unsorted PIT into file k of the sorted one.
void sortRead(int32_t&, std::span<int32_t> record, int32_t& end) {
  int32_t recno = 0, n = 0, st = 0;
  VREAD(pitHandle(1, bs().sortFile), recno, record, n, st);
  end = st != 0 ? 1 : 0;
}
void sortWrite(int32_t&, std::span<const int32_t> record) {
  int32_t recno = 0;
  VWRITE(pitHandle(2, bs().sortFile), recno, record, static_cast<int32_t>(record.size()));
}
// Compares instead of subtracting, since a - b can overflow for keys far apart with opposite
// signs.
int32_t cmpInt(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
int32_t cmpKeys(std::span<const int32_t> a, std::span<const int32_t> b, int32_t nkeys) {
  for (int32_t i = 0; i < nkeys; ++i)
    if (int32_t c = cmpInt(a[std::size_t(i)], b[std::size_t(i)])) return c;
  return 0;
}
// Sorting on the polygon and both keys puts equal pairs next to each other, which lets POLSCN add
// them up by looking only at the last entry.
int32_t cmpSta(std::span<const int32_t> a, std::span<const int32_t> b) { return cmpKeys(a, b, 3); }
int32_t cmpLab(std::span<const int32_t> a, std::span<const int32_t> b) { return cmpKeys(a, b, 2); }
int32_t cmpArc(std::span<const int32_t> a, std::span<const int32_t> b) { return cmpKeys(a, b, 2); }

// One polygon of the scan.
struct Polygon {
  int32_t number = -1;
  std::vector<StatEntry> stats;
  std::vector<int32_t> labels;
  int32_t lastKey1 = kNoKey, lastKey2 = kNoKey;
  int32_t slots = 0;
  double area = 0.0;
  int64_t words = 0;  // work-array words taken by statistic entries and label numbers
  void reset(int32_t n) {
    number = n;
    stats.clear();
    labels.clear();
    lastKey1 = lastKey2 = kNoKey;
    slots = 0;
    area = 0.0;
    words = 0;
  }
};

void finish(Polygon& p, CText outcov, int32_t arcChannel) {
  // Records of polygon numbers below 1 (a coverage with neither labels nor arcs) have no
  // polygon to describe.
  if (p.number < 1) return;
  double perimeter = 0, xmom = 0, ymom = 0;
  std::array<double, 4> box{};
  PITACC(2, p.number, perimeter, xmom, ymom, box);
  double cx = 0.0, cy = 0.0;
  // The moments are divided by six times the area: area 2 and xmom 36 give 36 / 12 = 3. A polygon
  // with zero area keeps 0, 0 and avoids the division.
  if (p.area != 0.0) {
    cx = xmom / (p.area * 6.0);
    cy = ymom / (p.area * 6.0);
  }
  int32_t uid = 0, sid = 0, lid = 0, lid2 = 0;
  RECSTA(p.number, p.stats, static_cast<int32_t>(p.stats.size()), uid, sid);
  RECLAB(p.number, cx, cy, p.labels, static_cast<int32_t>(p.labels.size()), uid, sid, lid, lid2, box);
  RECPAL(p.number, box, arcChannel, p.slots);
  RECREP(p.number, uid, sid, p.area, perimeter, lid, lid2);
  // Polygon 1's box is set as the box of the whole output coverage.
  if (p.number == 1) {
    int32_t st = 0;
    BOXSET(outcov, box, st);
  }
}

// The entries live in vectors but are counted against the caller's work size, afresh for each
// polygon. With size 10, two statistics of 4 words and two labels of 1 fit, and a third label is
// an error.
void takeWords(Polygon& p, int32_t n, int32_t size) {
  if (p.words + n > size) ERROR(Field::of("Statistics array limit (POLSCN)"));
  p.words += n;
}
}  // namespace

void POLCRE(CText cov) {
  pitReset();
  bs().reset();
  int32_t st = 0;
  PITCRE(bs().code, cov, 1, st);
  if (st != 0) FATAL(Field::of("Unable to create PIT (POLCRE)"));
}

void POLCLS() { PITCLS(bs().code); }

void PITSRT(const int32_t& unsorted, const int32_t& sorted, CText cov, std::span<int32_t> work, const int32_t& size) {
  // Record lengths in words: a polygon, two keys and a double make 5, a polygon and a label number
  // 2, a polygon, four integers and a double 7. POLSCN unpacks the same layouts.
  static const int32_t kLen[3] = {5, 2, 7};
  static const SrtCompare kCmp[3] = {cmpSta, cmpLab, cmpArc};
  int32_t words = std::min<int32_t>(size, static_cast<int32_t>(std::min<std::size_t>(work.size(), INT32_MAX)));
  for (int32_t k = 0; k < 3; ++k) {
    // Each record needs its own words plus one more, taken from the first n words: 1200 words at
    // length 5 give 1200 / 6 = 200 records, with 200 words in front and 1000 behind.
    int32_t len = kLen[k], n = words / (len + 1);
    std::vector<int32_t> b1(static_cast<std::size_t>(len)), b2(static_cast<std::size_t>(len));
    // Must be set before SRTFIL, as sortRead and sortWrite take the file from here.
    bs().sortFile = k;
    int32_t s1 = 0, s2 = 0;
    SRTFIL(len, n, work.first(std::size_t(n)), work.subspan(std::size_t(n), std::size_t(n) * std::size_t(len)), b1, b2,
           sortRead, kCmp[k], sortWrite, s1, s2);
    if (s1 != 0) FATAL(Field::of("ERROR IN SORTING SCRATCH FILE (PITSRT)"));
    VCLOSE(pitHandle(unsorted, k));
    pitForget(unsorted, k);
    Chars<128> path(gvExpandName(Field::view(cov), 58 + k));
    VDELET(path, s1);
  }
  (void)sorted;
  PITCLS(unsorted);
}

void POLSCN(CText outcov, CText cov2, CText cov, const int32_t& labelMode, const int32_t& xrefMode,
            const int32_t& statMode, const int32_t& labnumMode, std::span<int32_t> work, const int32_t& size,
            const int32_t& sorted) {
  PITREW(sorted);
  RECINI(cov, cov2, outcov, labelMode, xrefMode, statMode, labnumMode);
  int32_t arcs = 0, st = 0;
  MEMCRE(6, arcs, st);
  if (st != 0) ERROR(Field::of("Error in creating channel (POLSCN)"));
  PITBGN(sorted);
  Polygon p;
  bool first = true;
  const int32_t limit = std::min<int32_t>(size, static_cast<int32_t>(std::min<std::size_t>(work.size(), INT32_MAX)));
  for (;;) {
    std::array<int32_t, 7> r{};
    int32_t file = 0, end = 0;
    PITNXT(sorted, file, r, end);
    // A change of number closes the polygon before its fields are reset, and the end closes the
    // last one. With no records at all the number is still -1 and finish returns at once.
    if (end || (!first && r[0] != p.number)) finish(p, outcov, arcs);
    if (end) break;
    if (first || r[0] != p.number) p.reset(r[0]);
    // True until the polygon has a statistic, so back() is not called on an empty vector, whatever
    // the keys hold.
    bool firstOfPolygon = first || p.stats.empty();
    first = false;
    if (file == 1) {
      double value = 0;
      std::memcpy(&value, &r[3], sizeof value);
      if (!firstOfPolygon && r[1] == p.lastKey1 && r[2] == p.lastKey2) {
        p.stats.back().value += value;
      } else {
        takeWords(p, 4, limit);
        p.stats.push_back(StatEntry{r[1], r[2], 0.0});
        p.stats.back().value += value;
        p.lastKey1 = r[1];
        p.lastKey2 = r[2];
      }
    } else if (file == 2) {
      // Labels past the hundredth are not kept but go one by one to RECLABX. The sort order makes
      // the kept ones the lowest numbered.
      if (static_cast<int32_t>(p.labels.size()) < kMaxLabels) {
        takeWords(p, 1, limit);
        p.labels.push_back(r[1]);
      } else {
        std::array<double, 4> box{};
        RECLABX(p.number, r[1], 0, 0, box);
      }
    } else {
      double area = 0;
      std::memcpy(&area, &r[5], sizeof area);
      p.area += area;
      // Slots start again at 1 for each polygon and overwrite the previous polygon's, so finish
      // must have used those, with p.slots as their count, before the reset.
      memPutRec(arcs, ++p.slots, ArcSlot{r[1], r[2], r[3], r[4], area});
    }
  }
  RECCLS();
  MEMDEL(arcs);
}

void POLREP(CText outcov, CText cov2, CText cov, const int32_t& labelMode, const int32_t& xrefMode,
            const int32_t& statMode, const int32_t& labnumMode, std::span<int32_t> work, const int32_t& size) {
  int32_t st = 0, code = 0;
  PITOPN(code, cov, 1, st);
  if (st != 0) FATAL(Field::of("ERROR IN OPENING UNSORTED SCRATCH FILE (POLREP)"));
  PITCRE(code, cov, 2, st);
  if (st != 0) FATAL(Field::of("ERROR IN CREATING SCRATCH FILE (POLREP)"));
  bs().code = 2;
  PITSRT(1, 2, cov, work, size);
  POLSCN(outcov, cov2, cov, labelMode, xrefMode, statMode, labnumMode, work, size, 2);
  PITCLS(2);
  PITDEL(cov, 2, st);
  if (st != 0) FATAL(Field::of("ERROR IN DELETING SORTED FILE (POLREP)"));
}

void COVPAL(CText cov, std::span<int32_t> work, const int32_t& size) {
  POLCRE(cov);
  int32_t h = 0, st = 0, recno = 0;
  bool any = false;
  LABOPN(h, cov, 1, 1, st);
  if (st == 0) {
    LabelRecord lab;
    for (;;) {
      LABRD(h, recno, lab, st);
      if (st != 0) break;
      any = true;
      PITLAB(lab.poly, recno);
      PITSTA(lab.poly, lab.id, lab.id, 0.0);
    }
    LABCLS(h);
  }
  ARCOPN(h, cov, 1, 1, st);
  if (st != 0) {
    MESRTN(Field::of("COVPAL"));
    FATAL(Field::of("CANNOT OPEN ARC FILE"));
  }
  ArcRecord arc;
  for (;;) {
    ARCRD(h, recno, arc, st);
    if (st != 0) break;
    any = true;
    double area = 0, len = 0, xm = 0, ym = 0;
    std::array<double, 4> box{};
    MEASUR(arc.npts(), arc.xy, area, len, xm, ym, box);
    // An arc with the same polygon on both sides gets one record with zero measures, so it adds
    // nothing to that polygon's area or perimeter.
    if (arc.left == arc.right) {
      PITARC(arc.left, recno, arc.from, arc.to, arc.right, 0.0, 0.0, 0.0, 0.0, box);
    } else {
      // The arc counts with opposite signs on its two sides: area 5 between left 2 and right 3
      // gives -5 to polygon 2 and 5 to polygon 3. The right-hand record also holds its neighbour
      // negated, here -2.
      PITARC(arc.left, recno, arc.from, arc.to, arc.right, -area, len, -xm, -ym, box);
      PITARC(arc.right, recno, arc.from, arc.to, -arc.left, area, len, xm, ym, box);
    }
  }
  ARCCLS(h);
  // Gives the sort and the scan one record to work on; its polygon 0 is dropped in finish.
  if (!any) PITSTA(0, 0, 0, 0.0);
  // POLREP opens the unsorted PIT again, so it is closed first.
  POLCLS();
  Chars<1> blank;
  POLREP(cov, blank, cov, 0, 2, 1, 1, work, size);
}
