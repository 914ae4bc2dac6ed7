// GRASS colour tables: rules over category ranges (current format, fixed and modular sets)
// or one colour per category (older format), with lookup arrays built for small ranges.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/text.h"

namespace {
// makeLookup gives up at this many categories: a range of 1..2047 gets arrays, while 1..2048 is
// answered from the rules on each lookup.
constexpr int32_t kLookupLimit = 2048;
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

unsigned char clamp8(int32_t v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }
// A high end below the low end marks a range that holds nothing yet. Callers test this first and
// take over the first bounds they get, since widening with min and max would mix in the
// placeholder ends.
bool emptyRange(int32_t lo, int32_t hi) { return hi < lo; }

// Drops the arrays only. s.min, s.max and the colour of 0 stay, because the range also describes
// the rules and is needed to rebuild.
void releaseLookup(GrassColorSet& s) {
  s.red.clear();
  s.grn.clear();
  s.blu.clear();
  s.set.clear();
  s.nalloc = 0;
  s.active = 0;
}

// The colour of c from the rules alone, newest rule first.
bool fromRules(const GrassColorSet& s, int32_t c, unsigned char& r, unsigned char& g, unsigned char& b) {
  // grassAddColorRule appends, so walking backwards lets a later rule win where two overlap. With
  // 1..10 added before 5..20, category 7 is coloured by the second and 3 by the first.
  for (auto it = s.rules.rbegin(); it != s.rules.rend(); ++it) {
    if (c < it->low || c > it->high) continue;
    // A rule for one category has no width, and mix would divide by zero.
    if (it->low == it->high) {
      r = it->lr, g = it->lg, b = it->lb;
      return true;
    }
    auto mix = [&](int lo, int hi) {
      // Multiplying before dividing keeps the fraction until the end. For a rule 1..11 running
      // from 0 to 255, category 4 gives 3 * 255 / 10 = 76.
      long long v = static_cast<long long>(c - it->low) * (hi - lo) / (static_cast<long long>(it->high) - it->low) + lo;
      return static_cast<unsigned char>(v);
    };
    r = mix(it->lr, it->hr), g = mix(it->lg, it->hg), b = mix(it->lb, it->hb);
    return true;
  }
  return false;
}

bool building = false;  // keeps the lookup construction from re-entering itself

// Builds the arrays from the rules on the first lookup and then returns early until
// grassAddColorRule releases them. A set filled through grassInsertColor is already active, so its
// colours are not rebuilt from rules.
void makeLookup(GrassColorSet& s) {
  if (s.active || building || emptyRange(s.min, s.max)) return;
  long long n = static_cast<long long>(s.max) - s.min + 1;
  if (n >= kLookupLimit) return;
  building = true;
  releaseLookup(s);
  // fromRules leaves its outputs alone when no rule matches, so a gap in the range keeps this
  // white with its set flag at 0.
  s.red.assign(std::size_t(n), 255);
  s.grn.assign(std::size_t(n), 255);
  s.blu.assign(std::size_t(n), 255);
  s.set.assign(std::size_t(n), 0);
  // Index 0 stands for s.min: with a minimum of 5, category 7 sits at index 2.
  for (int32_t i = 0; i < n; ++i) {
    std::size_t k = std::size_t(i);
    s.set[k] = fromRules(s, s.min + i, s.red[k], s.grn[k], s.blu[k]) ? 1 : 0;
  }
  // The colour of 0 is kept apart from the arrays. Even when a range such as -3..5 spans 0,
  // lookupSet answers 0 from here and not from its slot.
  if (fromRules(s, 0, s.zr, s.zg, s.zb)) s.zeroSet = 1;
  s.nalloc = int32_t(n);
  s.active = 1;
  building = false;
}

// Colours the first n categories from one set. Entries already flagged in set are skipped, so the
// set asked first wins. A category without a colour becomes white with its flag still 0, which
// lets a second call for another set fill it.
void lookupSet(GrassColors& t, GrassColorSet& s, bool modular, std::span<const int32_t> cats, std::span<unsigned char> red,
               std::span<unsigned char> grn, std::span<unsigned char> blu, std::span<unsigned char> set, std::size_t n) {
  // An empty modular range has no length to take remainders by, so the division further down must
  // not be reached.
  if (modular && emptyRange(s.min, s.max)) return;
  makeLookup(s);
  for (std::size_t i = 0; i < n; ++i) {
    if (set[i]) continue;
    long long c = cats[i];
    if (t.shift && c && c >= t.cmin && c <= t.cmax) {
      // Shifted categories wrap around the range; a remainder, not a loop of whole turns,
      // since a shift read from the file may be far larger than the range.
      long long len = static_cast<long long>(t.cmax) - t.cmin + 1;
      // With a range of 1..10 and a shift of 3, category 9 gives (9 - 1 + 3) % 10 = 1 and becomes
      // 2.
      long long d = (c - t.cmin + t.shift) % len;
      // The remainder takes the sign of a negative shift: for shift -3, category 2 gives -2, then
      // 8, and becomes 9.
      if (d < 0) d += len;
      c = t.cmin + d;
    }
    // Mirrors the category within the table's range, so in 1..10 category 3 becomes 8. Inversion
    // follows the shift, and 0 is left out of both.
    if (t.invert && c) c = static_cast<long long>(t.cmin) + t.cmax - c;
    // Repeats the modular set's range over all other categories except 0: with a range of 1..5,
    // category 12 gives 11 % 5 = 1 and becomes 2.
    if (modular && c) {
      long long len = static_cast<long long>(s.max) - s.min + 1;
      long long d = (c - s.min) % len;
      if (d < 0) d += len;
      c = d + s.min;
    }
    if (s.active) {
      if (c && c >= s.min && c <= s.max && s.set[std::size_t(c - s.min)]) {
        std::size_t k = std::size_t(c - s.min);
        red[i] = s.red[k], grn[i] = s.grn[k], blu[i] = s.blu[k], set[i] = 1;
        continue;
      }
      if (c == 0 && s.zeroSet) {
        red[i] = s.zr, grn[i] = s.zg, blu[i] = s.zb, set[i] = 1;
        continue;
      }
    }
    // Reached when there are no arrays or they hold no colour for c. Inversion can push c outside
    // 32 bits, so the bounds are tested before the cast.
    if (c >= INT32_MIN && c <= INT32_MAX && fromRules(s, int32_t(c), red[i], grn[i], blu[i])) {
      set[i] = 1;
      continue;
    }
    red[i] = grn[i] = blu[i] = 255;
  }
}

// The current format: "%" line, then shift, invert, "%%" and rules.
int32_t readCurrent(std::FILE* f, GrassColors& t) {
  char line[1024];
  if (!std::fgets(line, sizeof line, f)) return -1;
  long a, b;
  // Skips the leading '%' and accepts the ends in either order. If two numbers are not found, the
  // range stays as it was and the rules below widen it.
  if (std::sscanf(line + 1, "%ld %ld", &a, &b) == 2) {
    t.cmin = int32_t(std::min(a, b));
    t.cmax = int32_t(std::max(a, b));
  }
  bool modular = false;
  while (std::fgets(line, sizeof line, f)) {
    char w1[1024], w2[1024];
    int n = std::sscanf(line, "%1023s %1023s", w1, w2);
    if (n < 1) continue;
    if (std::strncmp(w1, "shift:", 6) == 0) {
      // The number may be joined to the label or follow as a second word: "shift:5" and "shift: 5"
      // mean the same.
      const char* v = w1[6] ? w1 + 6 : n == 2 ? w2 : "";
      char* end = nullptr;
      long long sh = std::clamp<long long>(std::strtoll(v, &end, 10), INT32_MIN, INT32_MAX);
      // Shifts add up; their sum is kept within 32 bits.
      if (end != v) t.shift = int32_t(std::clamp<long long>(static_cast<long long>(t.shift) + sh, INT32_MIN, INT32_MAX));
      continue;
    }
    if (std::strcmp(w1, "invert") == 0) {
      // A toggle, so two such lines cancel each other.
      t.invert = !t.invert;
      continue;
    }
    if (std::strcmp(w1, "%%") == 0) {
      // Rules between a pair of these lines go to the modular set and the others to the fixed set,
      // which is the layout grassWriteColors produces.
      modular = !modular;
      continue;
    }
    long cat[2];
    int rgb[2][3];
    bool ok = true;
    for (int k = 0; k < n && ok; ++k) {
      // Each end is "cat:grey" or "cat:r:g:b", so "5:100" means 100 for all three components. Any
      // other count of numbers rejects the line.
      int m = std::sscanf(k == 0 ? w1 : w2, "%ld:%d:%d:%d", &cat[k], &rgb[k][0], &rgb[k][1], &rgb[k][2]);
      if (m == 2) rgb[k][1] = rgb[k][2] = rgb[k][0];
      else if (m != 4) ok = false;
    }
    // A line that is no valid rule is skipped and does not fail the file.
    if (!ok) continue;
    if (n == 1) {
      cat[1] = cat[0];
      std::memcpy(rgb[1], rgb[0], sizeof rgb[0]);
    }
    grassAddColorRule(int32_t(cat[0]), rgb[0][0], rgb[0][1], rgb[0][2], int32_t(cat[1]), rgb[1][0], rgb[1][1], rgb[1][2],
                      modular ? t.modular : t.fixed, 0, t.cmin, t.cmax);
  }
  return 1;
}

// Keeps the table's range for readOld, because grassInsertColor only maintains the range of the
// set. An empty range collapses onto the first category, and 0 never enters it.
void widenTable(GrassColors& t, int32_t cat) {
  if (cat == 0) return;
  if (emptyRange(t.cmin, t.cmax)) t.cmin = t.cmax = cat;
  t.cmin = std::min(t.cmin, cat);
  t.cmax = std::max(t.cmax, cat);
}

// The older format: "#first" and one to three integers a line, or fractions after a title line.
int32_t readOld(std::FILE* f, GrassColors& t) {
  char line[256];
  if (!std::fgets(line, sizeof line, f)) return -1;
  if (line[0] == '#') {
    long first;
    if (std::sscanf(line + 1, "%ld", &first) != 1) return -1;
    if (first < INT32_MIN || first > INT32_MAX) return -1;
    // Wider than a category, so that counting past the 32-bit limit can be noticed before the cast
    // below.
    long long cat = 0;
    // The first colour line belongs to category 0, the second to the number after '#', and the
    // rest count up from there: after "#5" the lines colour 0, 5, 6 and so on.
    bool zero = true;
    while (std::fgets(line, sizeof line, f)) {
      int v[3];
      int n = std::sscanf(line, "%d %d %d", &v[0], &v[1], &v[2]);
      if (n < 1) {
        char w[8];
        if (std::sscanf(line, "%7s", w) < 1) continue;  // blank line
        return -1;
      }
      // One number is a grey; with two, the second also serves as blue, so "10 20" becomes 10, 20,
      // 20.
      if (n == 1) v[1] = v[2] = v[0];
      else if (n == 2) v[2] = v[1];
      if (cat > INT32_MAX) return -1;  // categories run past the 32-bit range
      int32_t c = zero ? 0 : int32_t(cat);
      grassInsertColor(c, v[0], v[1], v[2], t.fixed);
      widenTable(t, c);
      if (zero) cat = first, zero = false;
      else ++cat;
    }
    return 0;
  }
  // The first line was a title and has been consumed, so the colours start at category 0 with no
  // gap. Each line must hold three fractions.
  int32_t cat = 0;
  while (std::fgets(line, sizeof line, f)) {
    float r, g, b;
    if (std::sscanf(line, "%f %f %f", &r, &g, &b) != 3) return -1;
    // Fractions times 256, truncated and limited to 0..255 before any conversion to an integer.
    auto comp = [](float x) {
      // 0.5 becomes 128 and 1.0 is held to 255. The negated test also sends a NaN to 0.
      float v = x * 256;
      return !(v > 0) ? 0 : v >= 255 ? 255 : int32_t(v);
    };
    grassInsertColor(cat, comp(r), comp(g), comp(b), t.fixed);
    widenTable(t, cat);
    ++cat;
  }
  return 0;
}
}  // namespace

void grassInitColors(GrassColors& c) { c = GrassColors{}; }
void grassFreeColors(GrassColors& c) { c = GrassColors{}; }

// Adds one rule and widens both the set's range and the caller's cmin and cmax. Ends are stored in
// ascending order, which the range test in fromRules relies on.
void grassAddColorRule(int32_t c1, int32_t r1, int32_t g1, int32_t b1, int32_t c2, int32_t r2, int32_t g2, int32_t b2,
                       GrassColorSet& s, int32_t, int32_t& cmin, int32_t& cmax) {
  GrassColorRule rule;
  if (c1 == c2) {
    // When both ends are the same category, the two colours are averaged: 100 and 201 give 150.
    rule = {c1, clamp8((clamp8(r1) + clamp8(r2)) / 2), clamp8((clamp8(g1) + clamp8(g2)) / 2),
            clamp8((clamp8(b1) + clamp8(b2)) / 2), c1, 0, 0, 0};
    rule.hr = rule.lr, rule.hg = rule.lg, rule.hb = rule.lb;
  } else if (c1 < c2) {
    rule = {c1, clamp8(r1), clamp8(g1), clamp8(b1), c2, clamp8(r2), clamp8(g2), clamp8(b2)};
  } else {
    rule = {c2, clamp8(r2), clamp8(g2), clamp8(b2), c1, clamp8(r1), clamp8(g1), clamp8(b1)};
  }
  // Category 0 never enters a range.
  int32_t lo = rule.low == 0 ? 1 : rule.low, hi = rule.high == 0 ? -1 : rule.high;
  // A rule 0..5 widens the range by 1..5, and -4..0 by -4..-1. A rule for 0 alone yields 1..-1,
  // which is empty, so it changes no range and erases nothing below.
  if (lo <= hi) {
    if (emptyRange(s.min, s.max)) s.min = lo, s.max = hi;
    else s.min = std::min(s.min, lo), s.max = std::max(s.max, hi);
    if (emptyRange(cmin, cmax)) cmin = s.min, cmax = s.max;
    else cmin = std::min(cmin, s.min), cmax = std::max(cmax, s.max);
  }
  // Rules wholly inside the new one could no longer be seen and are removed. Partly covered rules
  // stay, as they still colour the rest of their range.
  std::erase_if(s.rules, [&](const GrassColorRule& r) { return r.low >= lo && r.high <= hi; });
  s.rules.push_back(rule);
  // The arrays reflect the earlier rules; releasing them makes the next lookup rebuild.
  releaseLookup(s);
}

// Stores the colour straight in the arrays without making a rule, so a later grassAddColorRule on
// the same set discards it with the arrays.
int32_t grassInsertColor(int32_t cat, int32_t r, int32_t g, int32_t b, GrassColorSet& s) {
  if (cat == 0) {
    s.zr = clamp8(r), s.zg = clamp8(g), s.zb = clamp8(b), s.zeroSet = 1;
    return 1;
  }
  if (!s.active) {
    releaseLookup(s);
    s.nalloc = 256;
    s.min = s.max = cat;
    s.red.assign(256, 255), s.grn.assign(256, 255), s.blu.assign(256, 255), s.set.assign(256, 0);
    s.active = 1;
  }
  if (cat < s.min || cat > s.max) {
    int32_t newMin = std::min(s.min, cat), newMax = std::max(s.max, cat);
    long long need = static_cast<long long>(newMax) - newMin + 1;
    // A category above the range that still fits the allocation only moves s.max. One below the
    // range always needs new arrays, since index 0 must then stand for the new minimum.
    if (need > s.nalloc || cat < s.min) {
      // Capacity grows in steps of 256: a need of 300 gives 512.
      long long alloc = std::max<long long>(s.nalloc, (need + 255) / 256 * 256);
      std::size_t move = std::size_t(s.min - newMin);
      auto grow = [&](std::vector<unsigned char>& v, unsigned char fill) {
        std::vector<unsigned char> nv(std::size_t(alloc), fill);
        // Copies only the occupied part, shifted up by the drop in the minimum, so 10 falling to 7
        // moves it 3 places. Copying the spare slots too could run past the new end.
        std::copy(v.begin(), v.begin() + std::min<long long>(s.max - s.min + 1, static_cast<long long>(v.size())), nv.begin() + long(move));
        v.swap(nv);
      };
      grow(s.red, 255), grow(s.grn, 255), grow(s.blu, 255), grow(s.set, 0);
      s.nalloc = int32_t(alloc);
    }
    // Must follow the calls to grow, which still read the old range.
    s.min = newMin, s.max = newMax;
  }
  std::size_t k = std::size_t(cat - s.min);
  s.red[k] = clamp8(r), s.grn[k] = clamp8(g), s.blu[k] = clamp8(b), s.set[k] = 1;
  return 1;
}

void grassLookupColors(std::span<const int32_t> cats, std::span<unsigned char> red, std::span<unsigned char> grn,
                       std::span<unsigned char> blu, std::span<unsigned char> set, int32_t count, GrassColors& t) {
  std::size_t n = count > 0 ? std::size_t(count) : 0;
  n = std::min({n, cats.size(), red.size(), grn.size(), blu.size(), set.size()});
  // lookupSet takes a non-zero flag as already coloured, so old contents must be cleared first.
  // The fixed set is then asked before the modular one and takes precedence.
  std::fill(set.begin(), set.begin() + long(n), 0);
  lookupSet(t, t.fixed, false, cats, red, grn, blu, set, n);
  lookupSet(t, t.modular, true, cats, red, grn, blu, set, n);
}

// Returns -2 if the file cannot be opened, -1 if it cannot be read, 1 for the current format and 0
// for the older one. Callers must therefore count 0 as success.
int32_t grassReadColorFile(const char* element, const char* name, const char* mapset, GrassColors& t) {
  File f(std::fopen(grassPath(element, name, mapset).c_str(), "r"), std::fclose);
  if (!f) return -2;
  char first[1024];
  if (!std::fgets(first, sizeof first, f.get())) return -1;
  // Both readers consume the first line themselves, so the peek at it has to be undone.
  std::rewind(f.get());
  grassStrip(first);
  grassFreeColors(t);
  if (first[0] == '%') {
    t.version = 0;
    return readCurrent(f.get(), t);
  }
  t.version = -1;
  return readOld(f.get(), t);
}

int32_t grassReadColors(const char* name, const char* mapset, GrassColors& t) {
  grassInitColors(t);
  std::string second = std::string("colr2/") + (mapset ? mapset : "");
  // Any failure here, whether a missing or an unreadable file, falls back to the table under
  // "colr". The result is then 1 for success, 0 if that file cannot be opened and -1 if it cannot
  // be read.
  if (grassReadColorFile(second.c_str(), name, mapset, t) >= 0) return 1;
  int32_t r = grassReadColorFile("colr", name, mapset, t);
  return r == -2 ? 0 : r == -1 ? -1 : 1;
}

// Element 1 of each array belongs to first and element 0 is not used, so a range of 5..7 needs
// four elements. Returns 1, or -1 on bad arguments or a failed write.
int32_t grassWriteColors(const char* name, const char* mapset, std::span<const unsigned char> red,
                         std::span<const unsigned char> green, std::span<const unsigned char> blue, int32_t first,
                         int32_t last) {
  if (last < first) return -1;
  std::size_t need = std::size_t(static_cast<long long>(last) - first + 2);
  if (red.size() < need || green.size() < need || blue.size() < need) return -1;
  GrassColors t;
  auto at = [&](int32_t c) { return std::size_t(c - first + 1); };
  // Category 0 gets a grey when the range does not start there. If first is negative, the loop
  // adds 0 again from the arrays, and that newer rule wins.
  if (first != 0) grassAddColorRule(0, 170, 170, 170, 0, 170, 170, 170, t.fixed, 0, t.cmin, t.cmax);
  else grassAddColorRule(0, red[1], green[1], blue[1], 0, red[1], green[1], blue[1], t.fixed, 0, t.cmin, t.cmax);
  for (int32_t c = first == 0 ? 1 : first; c <= last; ++c) {
    std::size_t k = at(c);
    grassAddColorRule(c, red[k], green[k], blue[k], c, red[k], green[k], blue[k], t.fixed, 0, t.cmin, t.cmax);
  }
  File f(std::fopen(grassPath("colr", name, mapset).c_str(), "w"), std::fclose);
  if (!f) return -1;
  std::FILE* o = f.get();
  if (QUOR_getenv("FORCE_GRASS3_COLORS")) {
    // Gives the first category, then the colour of 0, then one line per category upwards, the
    // order in which readOld assigns them.
    std::fprintf(o, "#%ld first color\n", long(t.cmin));
    int32_t c0 = 0;
    unsigned char r, g, b, s;
    grassLookupColors(std::span(&c0, 1), std::span(&r, 1), std::span(&g, 1), std::span(&b, 1), std::span(&s, 1), 1, t);
    std::fprintf(o, "%d %d %d\n", r, g, b);
    for (int32_t c = t.cmin; c <= t.cmax; ++c) {
      grassLookupColors(std::span(&c, 1), std::span(&r, 1), std::span(&g, 1), std::span(&b, 1), std::span(&s, 1), 1, t);
      std::fprintf(o, "%d", r);
      if (!(g == r && b == r)) std::fprintf(o, " %d %d", g, b);
      std::fprintf(o, "\n");
    }
  } else {
    std::fprintf(o, "%% %ld %ld\n", long(t.cmin), long(t.cmax));
    if (t.shift) std::fprintf(o, "shift:%d\n", t.shift);
    if (t.invert) std::fprintf(o, "invert\n");
    auto rules = [&](const GrassColorSet& s) {
      for (const GrassColorRule& r : s.rules) {
        // Rules go out oldest first, so reading them back in file order keeps the same one on top.
        // Greys are shortened to one number, which readCurrent expands again.
        std::fprintf(o, "%ld:%d", long(r.low), r.lr);
        if (!(r.lr == r.lg && r.lr == r.lb)) std::fprintf(o, ":%d:%d", r.lg, r.lb);
        if (r.high != r.low) {
          std::fprintf(o, " %ld:%d", long(r.high), r.hr);
          if (!(r.hr == r.hg && r.hr == r.hb)) std::fprintf(o, ":%d:%d", r.hg, r.hb);
        }
        std::fprintf(o, "\n");
      }
    };
    if (!t.modular.rules.empty()) {
      std::fprintf(o, "%%%%\n");
      rules(t.modular);
      std::fprintf(o, "%%%%\n");
    }
    rules(t.fixed);
  }
  // The error flag has to be read while the stream is open. release() hands the stream over so it
  // is closed once, and the result of fclose reports a failed final flush.
  bool bad = std::ferror(o);
  return std::fclose(f.release()) == 0 && !bad ? 1 : -1;
}
