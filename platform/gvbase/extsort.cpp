// SRTFIL: in-memory runs sorted stably by the caller's compare, spilled to one scratch file when
// the input outgrows the memory given, then merged through a heap. Ties keep the input order,
// so equal records leave in the order in which they came.
#include "platform/gvbase/extsort.h"

#include "platform/gvbase/memchan.h"
#include "platform/gvbase/scratchfile.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <queue>
#include <vector>

namespace {

struct Run {
  long first = 0;     // record number of its first record in the scratch file
  long count = 0;
  long next = 0;      // records taken so far
  std::vector<int32_t> block;
  long blockFirst = 0, blockCount = 0;
};

constexpr long kBlock = 16;  // records read from a run at a time
std::size_t g_runBytes = 1u << 20;  // the least run sorted in memory

bool readBlock(int fd, Run& r, int32_t reclen) {
  long n = std::min(kBlock, r.count - r.next);
  r.block.resize(static_cast<std::size_t>(n * reclen));
  std::size_t bytes = static_cast<std::size_t>(n * reclen) * sizeof(int32_t);
  off_t at = static_cast<off_t>((r.first + r.next) * reclen) * static_cast<off_t>(sizeof(int32_t));
  if (::pread(fd, r.block.data(), bytes, at) != static_cast<ssize_t>(bytes)) return false;
  r.blockFirst = r.next;
  r.blockCount = n;
  return true;
}

std::span<const int32_t> current(const Run& r, int32_t reclen) {
  std::size_t off = static_cast<std::size_t>((r.next - r.blockFirst) * reclen);
  return std::span<const int32_t>(r.block).subspan(off, static_cast<std::size_t>(reclen));
}

}  // namespace

void srtSetRunBytes(std::size_t bytes) { g_runBytes = bytes; }
std::size_t srtRunBytes() { return g_runBytes; }

void SRTFIL(const int32_t& reclen, const int32_t& capacity, std::span<int32_t> index,
            std::span<int32_t> records, std::span<int32_t> buf1, std::span<int32_t> buf2,
            SrtRead read, SrtCompare compare, SrtWrite write, int32_t& status1, int32_t& status2) {
  status1 = 0;
  status2 = 0;
  const std::size_t rl = static_cast<std::size_t>(reclen);
  if (reclen < 1 || capacity < 1 || !read || !compare || !write ||
      index.size() < static_cast<std::size_t>(capacity) ||
      records.size() / rl < static_cast<std::size_t>(capacity) || buf1.size() < rl ||
      buf2.size() < rl) {
    status1 = -1;
    return;
  }
  // Runs of at least g_runBytes: a sort of any size merges few runs, each with a block in memory,
  // so memory stays flat however many records come (the order is the same for any run length).
  // Left uninitialised, so that a small sort touches only the pages its records fill.
  std::unique_ptr<int32_t[]> ownIndex, ownRecords;
  int32_t cap = capacity;
  if (std::size_t want = g_runBytes / (rl * sizeof(int32_t)); want > static_cast<std::size_t>(capacity)) {
    std::size_t n = std::min<std::size_t>(want, INT32_MAX / rl);
    cap = static_cast<int32_t>(n);
    ownIndex.reset(new int32_t[n]);
    ownRecords.reset(new int32_t[n * rl]);
    index = std::span<int32_t>(ownIndex.get(), n);
    records = std::span<int32_t>(ownRecords.get(), n * rl);
  }
  auto rec = [&](int32_t i) {
    return std::span<const int32_t>(records).subspan(static_cast<std::size_t>(i) * rl, rl);
  };
  std::FILE* scratch = nullptr;
  std::vector<Run> runs;
  long spilled = 0;
  int32_t unused = 0, end = 0;
  while (!end) {
    int32_t n = 0;
    while (n < cap) {
      read(unused, buf1.first(rl), end);
      if (end) break;
      std::copy_n(buf1.begin(), rl, records.begin() + static_cast<std::ptrdiff_t>(n * rl));
      ++n;
    }
    std::iota(index.begin(), index.begin() + n, 0);
    std::stable_sort(index.begin(), index.begin() + n,
                     [&](int32_t a, int32_t b) { return compare(rec(a), rec(b)) < 0; });
    if (end && runs.empty()) {
      // Everything fitted in memory: no scratch file.
      for (int32_t i = 0; i < n; ++i) {
        std::copy_n(rec(index[static_cast<std::size_t>(i)]).begin(), rl, buf2.begin());
        write(unused, buf2.first(rl));
        ++status2;
      }
      return;
    }
    if (n == 0) break;
    if (!scratch) {
      // In the temporary directory the user chose ($TMPDIR), as every scratch file.
      int fd = gvOpenAnonymousScratch();
      if (fd < 0 || !(scratch = ::fdopen(fd, "w+b"))) {
        if (fd >= 0) ::close(fd);
        status1 = -2;
        return;
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      auto r = rec(index[static_cast<std::size_t>(i)]);
      if (std::fwrite(r.data(), sizeof(int32_t), rl, scratch) != rl) {
        std::fclose(scratch);
        status1 = -2;
        return;
      }
    }
    Run run;
    run.first = spilled;
    run.count = n;
    runs.push_back(std::move(run));
    spilled += n;
  }
  if (!scratch) return;
  if (std::fflush(scratch) != 0) {
    std::fclose(scratch);
    status1 = -2;
    return;
  }
  int fd = ::fileno(scratch);
  // Heap of runs by their current record; the lower run number wins ties (input order).
  auto later = [&](std::size_t a, std::size_t b) {
    int32_t c = compare(current(runs[a], reclen), current(runs[b], reclen));
    return c != 0 ? c > 0 : a > b;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!readBlock(fd, runs[i], reclen)) {
      status1 = -2;
      std::fclose(scratch);
      return;
    }
    heap.push(i);
  }
  while (!heap.empty()) {
    std::size_t i = heap.top();
    heap.pop();
    Run& r = runs[i];
    auto c = current(r, reclen);
    std::copy_n(c.begin(), rl, buf2.begin());
    write(unused, buf2.first(rl));
    ++status2;
    if (++r.next >= r.count) continue;
    if (r.next >= r.blockFirst + r.blockCount && !readBlock(fd, r, reclen)) {
      status1 = -2;
      break;
    }
    heap.push(i);
  }
  std::fclose(scratch);
}

namespace {
// The one srtIdPairs at work: its channels and the pair of an id still to be written.
struct IdPairs {
  int32_t in = 0, out = 0, next = 0, count = 0;
  SrtKeep keep = SrtKeep::All;
  bool held = false;
  std::array<int32_t, 2> pending{};
};
IdPairs g_pairs;

void putPair(std::span<const int32_t> p) {
  IdPairs& s = g_pairs;
  if (s.keep != SrtKeep::All && s.held && s.pending[0] == p[0]) {
    if (s.keep == SrtKeep::Last) s.pending = {p[0], p[1]};
    return;
  }
  if (s.held) MEMPUT(s.out, ++s.count, s.pending);
  s.pending = {p[0], p[1]};
  s.held = true;
}
void readPair(int32_t&, std::span<int32_t> r, int32_t& end) {
  int32_t st = 0;
  MEMGET(g_pairs.in, ++g_pairs.next, r.first(2), st);
  end = st != 0 ? 1 : 0;
}
int32_t byId(std::span<const int32_t> a, std::span<const int32_t> b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; }
void writePair(int32_t&, std::span<const int32_t> r) { putPair(r); }
}  // namespace

int32_t srtIdPairs(int32_t channel, SrtKeep keep) {
  int32_t out = 0, st = 0;
  MEMCRE(2, out, st);
  if (st != 0) return 0;
  memSpillBeyond(out);
  g_pairs = IdPairs{channel, out, 0, 0, keep, false, {}};
  const int32_t n = MEMCNT(channel);
  bool ordered = true;
  std::array<int32_t, 2> p{}, last{};
  for (int32_t i = 1; i <= n && ordered; ++i) {
    MEMGET(channel, i, p, st);
    ordered = i == 1 || last[0] <= p[0];
    last = p;
  }
  if (ordered) {
    for (int32_t i = 1; i <= n; ++i) {
      MEMGET(channel, i, p, st);
      putPair(p);
    }
  } else {
    constexpr int32_t kPair = 2, kHeld = 1;
    std::array<int32_t, 2> index{}, area{}, b1{}, b2{};
    int32_t s1 = 0, s2 = 0;
    SRTFIL(kPair, kHeld, std::span<int32_t>(index).first(1), area, b1, b2, readPair, byId, writePair, s1, s2);
    if (s1 != 0) {
      MEMDEL(out);
      return 0;
    }
  }
  if (g_pairs.held) MEMPUT(out, ++g_pairs.count, g_pairs.pending);
  return out;
}

namespace {
// Where the last searches of a few channels ended: a search starts there, so that ids asked in
// rising order (the usual case) cost a probe or two instead of a search, near the pairs the
// last one read. Only a starting point: any answer is checked against the pairs themselves.
struct Hint {
  int32_t channel = 0, at = 0;
};
std::array<Hint, 8> g_hints{};
std::size_t g_nextHint = 0;

int32_t idAt(int32_t channel, int32_t at) {
  std::array<int32_t, 2> p{};
  int32_t st = 0;
  MEMGET(channel, at, p, st);
  return p[0];
}
}  // namespace

int32_t srtFindId(int32_t channel, int32_t id) {
  const int32_t n = MEMCNT(channel);
  if (n == 0) return 0;
  Hint* hint = nullptr;
  for (Hint& h : g_hints)
    if (h.channel == channel && h.at >= 1 && h.at <= n) hint = &h;
  if (!hint) {
    hint = &g_hints[g_nextHint++ % g_hints.size()];
    *hint = Hint{channel, 1};
  }
  // The first pair whose id is not below id lies in (lo, hi]: bracketed from the hint outwards.
  int32_t lo = 0, hi = n;
  if (int32_t h = hint->at; idAt(channel, h) < id) {
    lo = h;
    for (int32_t step = 1; lo < n;) {
      int32_t next = static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(lo) + step));
      if (idAt(channel, next) >= id) {
        hi = next;
        break;
      }
      lo = next;
      step = step < (1 << 29) ? step * 2 : step;
    }
  } else {
    hi = h;
    for (int32_t step = 1; hi > 1;) {
      int32_t next = std::max(1, hi - step);
      if (idAt(channel, next) < id) {
        lo = next;
        break;
      }
      hi = next;
      step = step < (1 << 29) ? step * 2 : step;
    }
  }
  while (hi - lo > 1) {
    int32_t mid = lo + (hi - lo) / 2;
    if (idAt(channel, mid) < id) lo = mid;
    else hi = mid;
  }
  hint->at = hi;
  return hi <= n && idAt(channel, hi) == id ? hi : 0;
}
