// PIT scratch table of the polygon build: three word files per code and one memory channel of
// accumulation records (perimeter, moments, box per polygon) that the sorted code takes over
// from the unsorted one, so the sums collected while writing survive the sort.
#include <algorithm>
#include <array>
#include <cstring>

#include "general/crepal/crepal.h"
#include "general/crepal/pitfiles.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/virtfile.h"

namespace {
// Lengths in words, in file order. A statistic is a polygon, two keys and a double in two words
// (5), a label is a polygon and a label (2), and an arc is five integers and a double (7). The
// polygon comes first in all three, which the merge in PITNXT relies on.
constexpr int32_t kRecLen[3] = {5, 2, 7};
// Each code has its own three names, so the unsorted and the sorted files can exist and be open
// side by side during the sort.
constexpr int32_t kNameCode[2][3] = {{58, 59, 60}, {62, 63, 64}};

// The box is xmin, ymin, xmax, ymax and starts inside out, so the first arc's box replaces all
// four values through min and max.
struct Acc {
  double perimeter = 0.0, xmom = 0.0, ymom = 0.0;
  double box[4] = {9.999E35, 9.999E35, -9.999E35, -9.999E35};
};
static_assert(sizeof(Acc) == 56);

// There is a single table per process. Both entries of chan may name the same memory channel, and
// comparing them is how PITCLS finds out whether the other code still uses it.
struct PitState {
  int32_t file[3][3] = {};  // [code][file], code 0 unused
  int32_t chan[3] = {};
  int32_t count = 0;        // accumulation records created
  int32_t kept = 0;         // channel kept between close and open
  // Set once PITOPN has taken over the kept channel: the next close that leaves no other user then
  // frees the channel instead of keeping it again.
  bool deleteOnClose = false;
  int32_t current = 0;
  // Starts as true, so PITNXT reports the end at once if PITBGN has not loaded any records.
  bool eof[3] = {true, true, true};
  std::array<int32_t, 7> rec[3] = {};
};
PitState& pit() {
  static PitState s;
  return s;
}

// A want of 0 accepts code 1 or 2, and another want accepts just that code.
void checkCode(int32_t code, int32_t want, const char* who) {
  if (code != want && !(want == 0 && (code == 1 || code == 2)))
    FATAL(Field::of(std::string("Invalid CODE (") + who + ")"));
}
void checkFree(int32_t code, const char* who) {
  if (pit().file[code][0] != 0) FATAL(Field::of(std::string("Channel in use (") + who + ")"));
}
std::string nameOf(CText cov, int32_t code, int32_t k) {
  return gvExpandName(Field::view(cov), kNameCode[code - 1][k]);
}
// Loads the look-ahead record of one sorted file. A record of the wrong length ends the file just
// as a failed read does.
void readNext(int32_t k) {
  PitState& s = pit();
  std::array<int32_t, 7> r{};
  int32_t recno = 0, n = 0, st = 0;
  VREAD(s.file[2][k], recno, r, n, st);
  s.eof[k] = st != 0 || n != kRecLen[k];
  if (!s.eof[k]) s.rec[k] = r;
}
void append(int32_t k, std::span<const int32_t> words) {
  PitState& s = pit();
  int32_t recno = 0;
  VWRITE(s.file[s.current][k], recno, words, kRecLen[k]);
}
}  // namespace

// Only the handles are dropped: no file is closed and no channel is freed here.
void pitReset() { pit() = PitState{}; }

void PITCRE(int32_t& current, CText cov, const int32_t& code, int32_t& status) {
  checkCode(code, 0, "PITCRE");
  checkFree(code, "PITCRE");
  PitState& s = pit();
  current = s.current = code;
  for (int32_t k = 0; k < 3; ++k) {
    Chars<128> path(nameOf(cov, code, k));
    VCREAT(s.file[code][k], path, 128, 1, 2, 1, 2, kRecLen[k], status);
    if (status != 0) return;
  }
  if (code == 1) {
    MEMCRE(14, s.chan[1], status);
    if (status != 0) return;
    // Record 1 exists from the start, so count is at least 1 and the records always run from 1 to
    // count without gaps.
    memPutRec(s.chan[1], 1, Acc{});
    s.count = 1;
    s.kept = 0;
    s.deleteOnClose = false;
  } else {
    // The sorted code shares the channel of code 1, so code 1 must still hold it when code 2 is
    // created.
    s.chan[2] = s.chan[1];
  }
}
GAV_REGISTER_RESET("pit", pitReset);

void PITOPN(int32_t& current, CText cov, const int32_t& code, int32_t& status) {
  checkCode(code, 1, "PITOPN");
  checkFree(code, "PITOPN");
  PitState& s = pit();
  current = s.current = code;
  for (int32_t k = 0; k < 3; ++k) {
    Chars<128> path(nameOf(cov, code, k));
    VOPEN(s.file[code][k], path, 2, 2, status);
    if (status != 0) return;
  }
  // If code 2 holds a channel, code 1 joins it. Otherwise the channel kept by the last close comes
  // back into use, and this time it is freed at the end.
  if (s.chan[2] != 0) {
    s.chan[1] = s.chan[2];
  } else {
    s.chan[1] = s.kept;
    s.deleteOnClose = true;
  }
}

// Closes the files of one code and decides what becomes of the channel. After PITCRE(1), PITCLS(1)
// finds no other user and keeps the channel for the next PITOPN. After PITOPN(1) and PITCRE(2)
// both codes share it, so the first close only drops its own reference and the second one frees
// it.
void PITCLS(const int32_t& code) {
  checkCode(code, 0, "PITCLS");
  PitState& s = pit();
  for (int32_t& h : s.file[code]) {
    if (h) VCLOSE(h);
    h = 0;
  }
  int32_t other = 3 - code;
  if (s.chan[other] != s.chan[code]) {
    if (s.deleteOnClose) {
      if (s.chan[code]) MEMDEL(s.chan[code]);
      std::memset(s.file, 0, sizeof s.file);
      s.chan[1] = s.chan[2] = 0;
      s.kept = 0;
      s.deleteOnClose = false;
    } else {
      s.kept = s.chan[code];
    }
  }
  s.chan[code] = 0;
}

void PITREW(const int32_t& code) {
  checkCode(code, 2, "PITREW");
  for (int32_t h : pit().file[2])
    if (h) VREWND(h);
}

// The files are deleted by name, so the code must be closed first. The loop stops at the first
// failure, which leaves the remaining files in place and returns that status.
void PITDEL(CText cov, const int32_t& code, int32_t& status) {
  checkCode(code, 2, "PITDEL");
  checkFree(code, "PITDEL");
  status = 0;
  for (int32_t k = 0; k < 3 && status == 0; ++k) {
    Chars<128> path(nameOf(cov, code, k));
    VDELET(path, status);
  }
}

// Loads the first record of each file. It must run after PITREW and before the first PITNXT, which
// compares records already loaded.
void PITBGN(const int32_t& code) {
  checkCode(code, 2, "PITBGN");
  for (int32_t k = 0; k < 3; ++k) readNext(k);
}

void PITNXT(const int32_t& code, int32_t& file, std::span<int32_t, 7> record, int32_t& end) {
  checkCode(code, 2, "PITNXT");
  PitState& s = pit();
  if (s.eof[0] && s.eof[1] && s.eof[2]) {
    end = 1;
    return;
  }
  end = 0;
  int32_t best = 1000000000, k = -1;
  // The search goes from arcs down to statistics and replaces the choice only for a strictly
  // smaller polygon. With polygon 2 waiting in all three files the arc therefore comes out first,
  // then the label, then the statistic.
  for (int32_t f = 2; f >= 0; --f)
    if (!s.eof[f] && (k < 0 || s.rec[f][0] < best)) best = s.rec[f][0], k = f;
  file = k + 1;
  // Only the words of that file's record length are written: a label fills 2 of the 7 and leaves
  // the rest as the caller had them.
  std::copy_n(s.rec[k].begin(), kRecLen[k], record.begin());
  readNext(k);
}

void PITACC(const int32_t& code, const int32_t& poly, double& perimeter, double& xmom, double& ymom,
            std::span<double, 4> box) {
  if (code != 2) FATAL(Field::of("Invalid CODE (PITACC)"));
  if (poly == -1) return;
  // A polygon above every arc's polygons (labels only) has no record yet: it holds the
  // initial values, as one created by a later arc would.
  Acc a;
  int32_t st = 0;
  if (poly > pit().count && pit().chan[2] != 0) {
    perimeter = a.perimeter;
    xmom = a.xmom;
    ymom = a.ymom;
    std::copy(a.box, a.box + 4, box.begin());
    return;
  }
  memGetRec(pit().chan[2], poly, a, st);
  if (st != 0) FATAL(Field::of("Error reading PIT (PITACC)"));
  perimeter = a.perimeter;
  xmom = a.xmom;
  ymom = a.ymom;
  std::copy(a.box, a.box + 4, box.begin());
}

// Writes the arc record and adds the arc to its polygon's sums. The area travels only in the
// record, while length, moments and box go only into the sums.
void PITARC(const int32_t& poly, const int32_t& arc, const int32_t& from, const int32_t& to, const int32_t& nbr,
            const double& area, const double& length, const double& xmom, const double& ymom,
            std::span<const double, 4> box) {
  PitState& s = pit();
  int32_t w[7] = {poly, arc, from, to, nbr, 0, 0};
  std::memcpy(&w[5], &area, sizeof(double));
  append(2, w);
  if (poly < 1) return;  // no accumulation record can be kept for it
  int32_t ch = s.chan[s.current];
  // Fills the gap up to this polygon with initial records. With count 1 and polygon 5 it creates
  // records 2 to 5, and a later arc of polygon 3 then finds its record ready.
  for (; s.count < poly; ++s.count) memPutRec(ch, s.count + 1, Acc{});
  Acc a;
  int32_t st = 0;
  memGetRec(ch, poly, a, st);
  a.perimeter += length;
  a.xmom += xmom;
  a.ymom += ymom;
  a.box[0] = std::min(a.box[0], box[0]);
  a.box[1] = std::min(a.box[1], box[1]);
  a.box[2] = std::max(a.box[2], box[2]);
  a.box[3] = std::max(a.box[3], box[3]);
  memPutRec(ch, poly, a);
}

void PITSTA(const int32_t& poly, const int32_t& key1, const int32_t& key2, const double& value) {
  int32_t w[5] = {poly, key1, key2, 0, 0};
  std::memcpy(&w[3], &value, sizeof(double));
  append(0, w);
}

void PITLAB(const int32_t& poly, const int32_t& label) {
  int32_t w[2] = {poly, label};
  append(1, w);
}

// The sort's call-backs reach the files through these.
int32_t pitHandle(int32_t code, int32_t k) { return pit().file[code][k]; }
// The handle is not closed here. Zero makes PITCLS and PITREW pass over it, so a file the sort has
// already closed is not closed twice.
void pitForget(int32_t code, int32_t k) { pit().file[code][k] = 0; }
