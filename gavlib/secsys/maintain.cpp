// Section maintenance: after a command rewrites a coverage's arcs, every section of every route
// subclass is carried onto the new arcs through the piece index (old arc -> new arcs) and the
// relative vertex positions, the tables are sorted in route order and the routes renumbered.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gavlib/secsys/secsys.h"
#include "platform/gvbase/extsort.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/scratch.h"
#include "platform/gvbase/virtfile.h"
#include "platform/gvbase/wordfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
// Carries the sections of a coverage over to arcs that were cut or renumbered. MAINSC lists the
// route subclasses and has ARCPCS turn the origin file (new arc to old arcs) into the piece index
// (old arc to new arcs). maintainSubclass then writes one new section for each piece that a
// section still covers, into a scratch table that SECSRT sorts and installTables renames into
// place. The sort callbacks take no context argument, so they share the static blocks arcpcs and
// secsrt, which the two sort entries reset; these sorts must not be nested or run side by side.
constexpr int32_t kMaxPieces = 10000;
constexpr int32_t kWork = 32000;
constexpr int32_t kRouteKind = 7, kRatKind = 8;

// Named block of the piece-index sort: the files and the list being collected.
struct ArcpcsBlock {
  int32_t origin = 0, pieces = 0, second = -1;
  std::vector<int32_t> rec;  // the current origin record
  int32_t recno = 0, count = 0, at = 0;
  int32_t old = 0;
  std::vector<int32_t> list;
  void reset() { *this = ArcpcsBlock{}; }
} arcpcs;

// Hands the sort one pair (old arc, new arc) per call and reads the next origin record when the
// current one is used up. Record 5 holding (12, -7, 1) yields (12, 5) and (7, -5): the last word
// is the source code, and the sign of an element moves to the new arc number. Old arcs of source 2
// are made negative to keep them apart.
void pcsRead(int32_t&, std::span<int32_t> out, int32_t& end) {
  ArcpcsBlock& b = arcpcs;
  // The last word of a record is its source code; the elements stand before it.
  while (b.at >= b.count - 1) {
    int32_t st = 0;
    b.rec.assign(kMaxPieces + 1, 0);
    VREAD(b.origin, b.recno, b.rec, b.count, st);
    if (st != 0) return end = 1, void();
    b.at = 0;
    // Without a second file the elements of source 2 have nowhere to go; a count of 0 makes the
    // loop read on.
    if (b.count > 0 && b.second == -1 && b.rec[static_cast<std::size_t>(b.count - 1)] == 2) b.count = 0;
  }
  int32_t e = b.rec[static_cast<std::size_t>(b.at++)];
  int32_t source = b.rec[static_cast<std::size_t>(b.count - 1)];
  out[0] = source == 2 ? -std::abs(e) : std::abs(e);
  out[1] = e < 0 ? -b.recno : b.recno;
  end = 0;
}
// Sorting by old arc first brings the pieces of one arc together, which pcsWrite relies on to
// collect them into a single list.
int32_t pcsCompare(std::span<const int32_t> a, std::span<const int32_t> b) {
  if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
  if (a[1] != b[1]) return a[1] < b[1] ? -1 : 1;
  return 0;
}
void pcsWrite(int32_t&, std::span<const int32_t> pair) {
  ArcpcsBlock& b = arcpcs;
  // A change of old arc means that the list of the previous one is complete. It is stored under
  // the arc's own number, in the file chosen by the sign.
  if (pair[0] != b.old) {
    if (b.old != 0 && !b.list.empty()) {
      int32_t file = b.old > 0 ? b.pieces : b.second;
      if (file > 0) VWRITR(file, std::abs(b.old), std::span<const int32_t>(b.list), static_cast<int32_t>(b.list.size()));
    }
    b.list.clear();
    b.old = pair[0];
  }
  if (pair[0] == 0) return;
  // The list that maintainSubclass reads back into has room for exactly kMaxPieces entries, so a
  // longer one must not be written.
  if (static_cast<int32_t>(b.list.size()) >= kMaxPieces) {
    MESINT(kMaxPieces);
    ERROR(Field::of("Out of space - Arc cut into > %1% pieces."));
  }
  b.list.push_back(pair[1]);
}

// Named block of the section sort.
struct SecsrtBlock {
  int32_t in = 0, out = 0, words = 0, bytes = 0, next = 0, count = 0, written = 0;
  void reset() { *this = SecsrtBlock{}; }
} secsrt;

void RDSEC(int32_t&, std::span<int32_t> rec, int32_t& end) {
  SecsrtBlock& b = secsrt;
  if (b.next >= b.count) return end = 1, void();
  ++b.next;
  std::vector<char> buf(static_cast<std::size_t>(b.bytes));
  int32_t st = 0;
  TBLGET(SECINF(b.in, 2), b.next, buf, st);
  if (st != 0) FATAL(Field::of("ERROR READING SECTION FILE (RDSEC)"));
  // The sort record has at least 8 words and may be longer than the table record, so the rest is
  // cleared: 30 bytes fill 7.5 of 8 words.
  std::fill(rec.begin(), rec.end(), 0);
  std::copy(buf.begin(), buf.end(), reinterpret_cast<char*>(rec.data()));
  end = 0;
}
float real(std::span<const int32_t> r, std::size_t i) { return std::bit_cast<float>(r[i]); }
// Orders by route, then from-measure, then to-measure. The measures are floats stored in integer
// words and must be compared as floats: as integers, the bits of -1.0 would sort before those of
// -2.0.
int32_t secCompare(std::span<const int32_t> a, std::span<const int32_t> b) {
  if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
  for (std::size_t i : {2u, 3u}) {
    float x = real(a, i), y = real(b, i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
void WRTSEC(int32_t&, std::span<const int32_t> rec) {
  SecsrtBlock& b = secsrt;
  std::vector<int32_t> r(rec.begin(), rec.end());
  // Word 6 is numbered afresh in sorted order and equals the record number.
  r[6] = ++b.written;
  int32_t st = 0;
  TBLPUT(SECINF(b.out, 2), b.written, CText(reinterpret_cast<const char*>(r.data()), static_cast<std::size_t>(b.bytes)), st);
  if (st != 0) FATAL(Field::of("ERROR WRITING SECTION FILE (WRTSEC)"));
}

double seg(const ArcRecord& a, int32_t i, int32_t j) {
  double dx = a.xy[2 * static_cast<std::size_t>(j)] - a.xy[2 * static_cast<std::size_t>(i)];
  double dy = a.xy[2 * static_cast<std::size_t>(j) + 1] - a.xy[2 * static_cast<std::size_t>(i) + 1];
  return std::sqrt(dx * dx + dy * dy);
}

void nonfatal(const char* text, std::string_view a = {}, std::string_view b = {}) {
  if (!a.empty()) MESCHR(Field::of(a));
  if (!b.empty()) MESCHR(Field::of(b));
  NONFTL(Field::of(text));
}

// The route tables of one subclass: the input RAT, the scratch RAT it is copied to and the
// lookup of the routes copied so far.
struct Routes {
  int32_t in = 0, out = 0, lookup = 0, next = 1, reclen = 0;
  bool open = false, scratch = false;
  Chars<32> scratchName;
  Chars<128> lookupFile;
  TblItem key{};

  // The new record number of a route, copying its RAT row when it is met first; 0 for none.
  int32_t renumber(int32_t route) {
    if (route == 0 || !open || !scratch) return 0;
    std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 8)), '\0');
    int32_t st = 0;
    TBLGET(in, route, std::span<char>(buf).first(static_cast<std::size_t>(reclen)), st);
    if (st != 0 || reclen < 8) return 0;
    int32_t words[2];
    std::copy(buf.begin(), buf.begin() + 8, reinterpret_cast<char*>(words));
    double userId = words[1];
    int32_t notFound = 1, value = 0;
    MTSEEK(lookup, userId, Field::of(" "), 1, 0, notFound);
    if (!notFound) {
      MTNEXT(lookup, userId, Field::of(" "), 1, value, st);
      if (st == 0) return value;
    }
    value = next++;
    words[0] = value;
    std::copy(reinterpret_cast<const char*>(words), reinterpret_cast<const char*>(words) + 4, buf.begin());
    TBLPUT(out, value, std::span<const char>(buf).first(static_cast<std::size_t>(reclen)), st);
    MTADD(lookup, userId, Field::of(" "), 1, value);
    return value;
  }
  // To be called once per subclass, as open and scratch stay set. The tables must be closed before
  // installTables renames them, and the lookup file is deleted because it serves this subclass
  // alone.
  void close() {
    if (open) TBLCLS(in);
    if (scratch) TBLCLS(out);
    if (lookup != 0) {
      MTCLS(lookup);
      std::remove(lookupFile.str().c_str());
      lookup = 0;
    }
  }
};

// Where the measured range fp..tp of an old section falls on a piece of the new arc: the
// piece's own start and end percentages (nf, nt) and its first and last relative positions
// (r1, rk). False when the piece lies outside the range.
struct PieceMeasure {
  double nf = 0, nt = 100, r1 = 0, rk = 0;
};
// Needs k >= 1 and positions r that rise along the arc; lengths are walked along the vertices.
// Take positions 40, 60, 80 with two segments of length 10 and the range 50..100. The start lies
// halfway into the first segment, so walked is 5 and nf = 5 / 20 * 100 = 25; the piece ends at 80,
// inside the range, so nt stays 100.
bool measurePiece(const ArcRecord& na, const std::vector<float>& r, int32_t k, float fp, float tp,
                  PieceMeasure& m) {
  auto at = [&](int32_t i) { return static_cast<double>(r[static_cast<std::size_t>(i)]); };
  double& r1 = m.r1;
  double& rk = m.rk;
  r1 = at(0), rk = at(k - 1);
  double length = 0;
  for (int32_t i = 1; i < k; ++i) length += seg(na, i - 1, i);
  if (rk < fp) return false;
  double& nf = m.nf;
  nf = 0.0;
  if (r1 < fp) {
    double walked = 0;
    for (int32_t j = 1; j < k; ++j) {
      if (at(j) <= fp) {
        walked += seg(na, j - 1, j);
      } else {
        // The divisor is above zero: at(j) is greater than fp here and at(j - 1) is not.
        walked += (fp - at(j - 1)) / (at(j) - at(j - 1)) * seg(na, j - 1, j);
        break;
      }
    }
    nf = length > 0 ? walked / length * 100.0 : 100.0;
  }
  if (r1 > tp) return false;
  double& nt = m.nt;
  nt = 100.0;
  if (rk > tp) {
    double walked = 0;
    // The same walk from the other end. With positions 40, 60, 80 and tp = 70, half of the last
    // segment is cut off, so nt = 100 - 5 / 20 * 100 = 75.
    for (int32_t j = k - 2; j >= 0; --j) {
      if (at(j) >= tp) {
        walked += seg(na, j, j + 1);
      } else {
        walked += (at(j + 1) - tp) / (at(j + 1) - at(j)) * seg(na, j, j + 1);
        break;
      }
    }
    nt = length > 0 ? 100.0 - walked / length * 100.0 : 0.0;
  }
  return true;
}

// The route attribute table of the subclass, copied under a scratch name with its header, and
// the lookup of its route numbers; a subclass without one keeps no routes.
void openRoutes(Routes& routes, CText in, CText out, const Chars<128>& subf, const std::string& sub) {
  int32_t st = 0;
  TBLOAT(routes.in, in, kRatKind, subf, 1, st);
  if (st == 0) {
    // open and scratch record how far the set-up came. Unless both are set, renumber answers 0,
    // and close uses them to decide which tables to close.
    routes.open = true;
    routes.reclen = TBLINF(routes.in, 2);
    TBLCST(routes.out, routes.scratchName, out, kRatKind, subf, routes.in, st);
    if (st == 0) {
      TBLHCP(routes.in, routes.out, st);
      routes.scratch = true;
      if (TBLINF(0, 16) != 1) {
        int32_t exists = 0;
        TBLEXI(routes.in, Field::of(sub + "-ID"), routes.key, exists);
        TBLXNM(routes.in, routes.lookupFile, st);
        MTCRE(routes.key, routes.lookupFile, 128, routes.lookup, st);
      }
    }
  }
}

// The sorted scratch section table (and the route table copy) take the places of the
// subclass's own tables. Returns 0 or the status of the failed rename (reported).
int32_t installTables(CText out, const Chars<128>& scratchSub, const Chars<128>& subf, Routes& routes) {
  int32_t st = 0;
  // The flag and the name are taken before the tables are closed. The section table is renamed
  // first; if that fails, the subclass's route table has not been touched yet.
  bool madeRat = routes.scratch;
  Chars<32> ratName = routes.scratchName;
  routes.close();
  TBLRAT(out, scratchSub, out, subf, kRouteKind, st);
  if (st != 0) {
    nonfatal("Unable to rename scratch section table for %1%.", Field::view(out));
    return st;
  }
  if (madeRat) {
    int32_t ignored = 0;
    TBLDAT(out, kRatKind, subf, 1, ignored);
    TBLRST(ratName, out, kRatKind, subf, st);
    if (st != 0) {
      nonfatal("Unable to rename scratch RAT for %1%.", Field::view(out));
      return st;
    }
  }
  return 0;
}

// Moves the sections of one subclass. Returns 0, or the status of a failure that ends MAINSC
// (reported); skipped subclasses return 0.
int32_t maintainSubclass(const int32_t& newArcs, int32_t oldArcs, int32_t pieces, int32_t relpos, CText in,
                         CText out, const std::string& sub, std::vector<int32_t>& work) {
  Chars<128> subf(sub);
  int32_t chan = 0, st = 0;
  SECOPN(chan, out, subf, 1, st);
  if (st != 0) {
    nonfatal("Unable to open %1%.SEC%2%.", Field::view(out), sub);
    return 0;
  }
  Chars<128> scratchSub;
  SCRSUB(out, kRouteKind, scratchSub, st);
  int32_t schan = 0;
  // The open section table serves as the template, so the scratch table gets its layout and
  // header.
  if (st == 0) SECCRE(schan, out, scratchSub, chan, st);
  if (st != 0) {
    nonfatal("Unable to create scratch section table for %1%.", Field::view(out));
    SECCLS(chan);
    return 0;
  }
  Routes routes;
  openRoutes(routes, in, out, subf, sub);
  int32_t bytes = SECINF(chan, 1);
  // At least 8 words, because words 0 to 6 are set below whatever the record length is.
  std::size_t words = static_cast<std::size_t>(std::max((bytes + 3) / 4, 8));
  std::vector<int32_t> rec(words), nrec(words);
  std::vector<int32_t> list(kMaxPieces);
  std::vector<float> r(10000);
  int32_t recno = 0;
  // Closes what this subclass has open. A status of 0 becomes -1, since 0 would tell MAINSC to
  // carry on; this happens when a relative position record is read without error but is empty.
  auto failed = [&](const char* text, int32_t status) {
    NONFTL(Field::of(text));
    SECCLS(chan);
    SECCLS(schan);
    routes.close();
    return status == 0 ? -1 : status;
  };
  for (;;) {
    // SECRD fills no more than the record length, so words left from the previous section would
    // otherwise stay.
    std::fill(rec.begin(), rec.end(), 0);
    SECRD(chan, recno, rec, st);
    if (st != 0) break;
    ArcRecord old;
    ARCRDR(oldArcs, rec[1], old, st);
    if (st != 0) return failed("ERROR reading old arc (MAINSC)", st);
    int32_t npieces = 0;
    VREADR(pieces, std::abs(rec[1]), list, npieces, st);
    // An arc with no pieces did not survive, and its sections are dropped.
    if (st != 0 || npieces == 0) continue;
    float fm = real(rec, 2), tm = real(rec, 3), fp = real(rec, 4), tp = real(rec, 5);
    // A section may run against its arc. The percentages and measures are swapped together so that
    // the steps below can assume fp <= tp, and they are swapped back before writing.
    bool reversed = fp > tp;
    if (reversed) std::swap(fp, tp), std::swap(fm, tm);
    // A section of zero length must pass the T == F test below, and its measures must not be
    // interpolated, as that would divide by tp - fp = 0.
    bool point = fp == tp;
    for (int32_t p = 0; p < npieces; ++p) {
      int32_t arc = std::abs(list[static_cast<std::size_t>(p)]);
      ArcRecord na;
      ARCRDR(newArcs, arc, na, st);
      if (st != 0) return failed("ERROR reading new arc (MAINSC)", st);
      r.assign(std::max<std::size_t>(static_cast<std::size_t>(na.npts()), 1), 0.0f);
      int32_t k = 0;
      VREADR(relpos, arc, r, k, st);
      if (st != 0 || k < 1) return failed("ERROR reading relative position file (MAINSC)", st);
      // A position without a vertex cannot be used: measurePiece indexes the vertices up to k - 1.
      k = std::min(k, na.npts());
      if (k < 1) continue;
      PieceMeasure m;
      if (!measurePiece(na, r, k, fp, tp, m)) continue;
      const double nf = m.nf, nt = m.nt, r1 = m.r1, rk = m.rk;
      float F = static_cast<float>(nf), T = static_cast<float>(nt);
      // Drops a piece that merely touches the range. If it ends exactly at fp, nf and nt are both
      // 100.
      if (T == F && !point) continue;
      // Called after the tests above, so a route is copied when a section of it is really kept; a
      // route that lost its sections gets no row.
      int32_t route = routes.renumber(rec[0]);
      float nfm = fm, ntm = tm;
      // F = 0 means that the section was already running where the piece begins, so its measure
      // there is interpolated; otherwise it starts inside the piece and keeps fm. For measures
      // 0..200 on the range 50..100 and a piece from 40 to 80, F is 25 and the from-measure stays
      // 0, while the end at 80 gets 200 - (1 - 30 / 50) * 200 = 120.
      if (F == 0.0f && !point) nfm = static_cast<float>(fm + (r1 - fp) / (tp - fp) * (tm - fm));
      if (T == 100.0f && !point) ntm = static_cast<float>(tm - (1.0 - (rk - fp) / (tp - fp)) * (tm - fm));
      if (reversed) std::swap(F, T), std::swap(nfm, ntm);
      std::copy(rec.begin(), rec.end(), nrec.begin());
      nrec[0] = route;
      nrec[1] = arc;
      nrec[2] = std::bit_cast<int32_t>(nfm);
      nrec[3] = std::bit_cast<int32_t>(ntm);
      nrec[4] = std::bit_cast<int32_t>(F);
      nrec[5] = std::bit_cast<int32_t>(T);
      // A running number for now; WRTSEC replaces it after the sort.
      nrec[6] = secenv()[static_cast<std::size_t>(schan - 1)][2] + 1;
      int32_t wrote = 0;
      SECWT(schan, wrote, nrec, st);
    }
  }
  SECCLS(chan);
  // Sorts in place, and must come before the channel is closed and the table renamed.
  SECSRT(schan, schan, work, kWork, st);
  SECCLS(schan);
  return installTables(out, scratchSub, subf, routes);
}
}  // namespace

void ARCPCS(const int32_t& origin, const int32_t& pieces, const int32_t& second, std::span<int32_t> work,
            const int32_t& size) {
  arcpcs.reset();
  arcpcs.origin = origin;
  arcpcs.pieces = pieces;
  arcpcs.second = second;
  // pcsRead goes through the origin file in sequence, so it has to start at the first record.
  VREWND(origin);
  int32_t usable = std::min(size, static_cast<int32_t>(work.size()));
  // The work array holds two spare pairs (4 words), then n index words and n pairs of 2 words,
  // together 4 + 3n. 32000 words give n = 10665.
  int32_t n = (usable - 4) / 3;
  auto w = work.first(static_cast<std::size_t>(usable));
  int32_t s1 = 0, s2 = 0;
  SRTFIL(2, n, w.subspan(4, static_cast<std::size_t>(n)), w.subspan(4 + static_cast<std::size_t>(n)),
         w.subspan(0, 2), w.subspan(2, 2), pcsRead, pcsCompare, pcsWrite, s1, s2);
  int32_t unused = 0;
  // A pair with old arc 0 makes pcsWrite store the last collected list, and adds nothing itself.
  int32_t flush[2] = {0, 0};
  pcsWrite(unused, flush);
}

// in and out must be open channels and may be the same one: a sort cannot hand out its first
// record before it has read the last, so the writes do not overtake the reads.
void SECSRT(const int32_t& in, const int32_t& out, std::span<int32_t> work, const int32_t& size, int32_t& status) {
  secsrt.reset();
  secsrt.in = in;
  secsrt.out = out;
  secsrt.bytes = SECINF(in, 1);
  secsrt.count = secenv()[static_cast<std::size_t>(in - 1)][2];
  int32_t L = (secsrt.bytes + 3) / 4;
  if (L < 8) L = 8;
  secsrt.words = L;
  int32_t usable = std::min(size, static_cast<int32_t>(work.size()));
  // Two spare records of L words, n index words and n records: 2L + n(L + 1). With L = 8 and 32000
  // words, n is 3553.
  int32_t n = (usable - 2 * L) / (L + 1);
  auto w = work.first(static_cast<std::size_t>(usable));
  std::size_t l = static_cast<std::size_t>(L);
  int32_t s2 = 0;
  SRTFIL(L, n, w.subspan(2 * l, static_cast<std::size_t>(n)), w.subspan(2 * l + static_cast<std::size_t>(n)),
         w.subspan(0, l), w.subspan(l, l), RDSEC, secCompare, WRTSEC, status, s2);
  // Sorting in place leaves the number of records as it was; another output channel has to learn
  // its new count.
  if (out != in) secenv()[static_cast<std::size_t>(out - 1)][2] = secsrt.written;
}

void MAINSC(const int32_t& newArcs, const int32_t& origin, const int32_t& relpos, CText in, CText /*in2*/,
            CText out, const int32_t& /*mode*/, int32_t& status) {
  int32_t list = 0, st = 0;
  COPEN(list, out, kRouteKind, st);
  if (st != 0) {
    nonfatal("Cannot open %1% for scanning", Field::view(out));
    return status = -1, void();
  }
  // The names are collected before the work starts, because maintainSubclass creates and renames
  // section tables in this same coverage.
  std::vector<std::string> subs;
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<128> name;
    CENTRY(list, kind, name, 128, exist);
    if (kind != kRouteKind) break;
    subs.push_back(name.str());
  }
  if (subs.empty()) {
    CCLOSE(list);
    return status = 0, void();
  }
  Chars<128> scratch;
  SCRNAM(scratch);
  int32_t pieces = 0;
  VCREAT(pieces, scratch, 128, 10, 2, 2, 2, 0, st);
  std::vector<int32_t> work(kWork);
  // The -1 means that there is no second file, so old arcs of source 2 are left out of the index.
  ARCPCS(origin, pieces, -1, work, kWork);
  int32_t oldArcs = 0;
  ARCOPN(oldArcs, in, 1, 1, st);
  if (st != 0) {
    NONFTL(Field::of("Unable to open input ARC file."));
    CCLOSE(list);
    VCLOSE(pieces);
    MDELET(scratch, st);
    return status = -1, void();
  }
  status = 0;
  // Stops at the first failure that maintainSubclass returns; subclasses finished before it keep
  // their new tables.
  for (const std::string& sub : subs) {
    status = maintainSubclass(newArcs, oldArcs, pieces, relpos, in, out, sub, work);
    if (status != 0) break;
  }
  ARCCLS(oldArcs);
  CCLOSE(list);
  VCLOSE(pieces);
  // The result of the delete goes to st, so the status of the section work reaches the caller.
  MDELET(scratch, st);
}
