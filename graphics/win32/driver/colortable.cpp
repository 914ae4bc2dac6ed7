// The colour table. Matching scans the user and grey entries and looks the cube up directly,
// so a 256-colour table costs about 32 distances per colour; HSV is computed once per entry.
#include "graphics/win32/driver/colortable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kDefaults[64][3] = {
    {0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {0, 255, 255},
    {255, 0, 255}, {255, 255, 0},   {255, 76, 0},  {51, 255, 0},  {178, 255, 0}, {76, 0, 255},
    {178, 0, 255}, {255, 0, 127},   {102, 102, 102}, {153, 153, 153}};

const int32_t* defaultColour(int32_t i) {
  static int32_t table[64][3];
  static bool made = false;
  if (!made) {
    for (int k = 0; k < 16; ++k)
      for (int c = 0; c < 3; ++c) table[k][c] = kDefaults[k][c];
    const int32_t rl[3] = {85, 170, 255}, gl[4] = {0, 85, 170, 255};
    for (int r = 0; r < 3; ++r)
      for (int g = 0; g < 4; ++g)
        for (int b = 0; b < 4; ++b) {
          int32_t* e = table[16 + 16 * r + 4 * g + b];
          e[0] = rl[r];
          e[1] = gl[g];
          e[2] = gl[b];
        }
    made = true;
  }
  return table[i];
}

constexpr int32_t kFree = -1, kCube = 1, kSet = 2;

struct Table {
  int32_t total = 0, fixed = 0, user = 0, greys = 0, cubeSide = 0, cubeStart = 0;
  int32_t searchFrom = 0, searchTo = 0;
  bool active = false;
  int32_t space = 0;
  std::vector<ColorHsv> e;
  std::vector<int32_t> state, keep;
  int32_t redL[256] = {}, greenL[256] = {}, blueL[256] = {};
  std::vector<int32_t> r, g, b;  // the RGB arrays handed out
};
Table T;

void put(int32_t i, int32_t r, int32_t g, int32_t b, int32_t state) {
  T.e[i] = colorHsvOf(r, g, b);
  T.r[i] = r;
  T.g[i] = g;
  T.b[i] = b;
  T.state[i] = state;
}

float fold(float d) { return d < 0.5f ? d : 1.0f - d; }

float hueTerm(const ColorHsv& q, const ColorHsv& e, float missing) {
  if (q.h == e.h) return 0;
  if (q.h == -1 || e.h == -1) return missing;
  return fold(std::fabs(q.h - e.h));
}

float distance(const ColorHsv& q, const ColorHsv& e, bool& known) {
  known = true;
  switch (T.space) {
    case 0: return colorDist2Hsv(q, e);
    case 1: return colorDistHsv(q, e);
    case 2: return colorDistRgb(q, e);
    case 3: return colorDistHue(q, e);
    default: known = false; return 0;
  }
}

int32_t match(int32_t r, int32_t g, int32_t b, float* out, bool exact) {
  if (!T.active) {
    if (out) *out = 10000;
    return -1;
  }
  ColorHsv q = colorHsvOf(r, g, b);
  bool known;
  int32_t best = -1;
  float bestD = 10000;
  int32_t c = -1;
  float dc = 0;
  if (T.cubeSide) {
    c = colorCubeIndex(r, g, b);
    dc = distance(q, T.e[c], known);
    if (!known) c = -1;
    else if (exact && dc < 0.0001f) return c;
  }
  for (int32_t i = T.searchFrom; i < T.searchTo; ++i) {
    if (T.state[i] == kFree) continue;
    float d = distance(q, T.e[i], known);
    if (!known) continue;
    if (exact && d < 0.0001f) return i;
    if (best == -1 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  if (c != -1 && (best == -1 || dc <= bestD)) {
    best = c;
    bestD = dc;
  }
  if (out) *out = best == -1 ? 10000 : bestD;
  return best;
}

}  // namespace

void rgbToHsv(int32_t R, int32_t G, int32_t B, float& h, float& s, float& v) {
  float r = static_cast<float>(R) / 255.0f, g = static_cast<float>(G) / 255.0f,
        b = static_cast<float>(B) / 255.0f;
  float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  v = mx;
  float delta = mx - mn;
  s = mx != 0 ? delta / mx : 0;
  if (s == 0) {
    h = -1;
    return;
  }
  float rc = (mx - r) / delta, gc = (mx - g) / delta, bc = (mx - b) / delta;
  if (r == mx) h = bc - gc;
  else if (g == mx) h = 2 + rc - bc;
  else h = 4 + gc - rc;
  h *= 60;
  if (h < 0) h += 360;
  h /= 360;
}

ColorHsv colorHsvOf(int32_t r, int32_t g, int32_t b) {
  ColorHsv c{r, g, b, 0, 0, 0};
  rgbToHsv(r, g, b, c.h, c.s, c.v);
  return c;
}

float colorDist2Hsv(const ColorHsv& q, const ColorHsv& e) {
  float h2 = q.h == e.h ? 0 : (q.h == -1 || e.h == -1) ? 0.5f : 2 * fold(std::fabs(q.h - e.h));
  return 2 * h2 + std::fabs(q.v - e.v) + std::fabs(q.s - e.s);
}

float colorDistHsv(const ColorHsv& q, const ColorHsv& e) {
  float h1 = hueTerm(q, e, 0.5f);
  return (q.s - e.s) * (q.s - e.s) + (q.v - e.v) * (q.v - e.v) + h1 * h1;
}

float colorDistRgb(const ColorHsv& q, const ColorHsv& e) {
  int32_t dr = q.r - e.r, dg = q.g - e.g, db = q.b - e.b;
  return static_cast<float>(dr * dr + dg * dg + db * db);
}

float colorDistHue(const ColorHsv& q, const ColorHsv& e) { return 360 * hueTerm(q, e, 0.5f); }

void cmykToRgb(int32_t c, int32_t m, int32_t y, int32_t k, int32_t& r, int32_t& g, int32_t& b) {
  auto channel = [k](int32_t ink) {
    int32_t a = std::max(std::max(ink, 0), std::max(k, 0));
    // Single-precision divisor and addend, as the conversion has always used them.
    int32_t v = static_cast<int32_t>(static_cast<float>(32000 - a) / 125.49019622802734f + 0.0001f);
    return std::clamp(v, 0, 255);
  };
  r = channel(c);
  g = channel(m);
  b = channel(y);
}

void colorCmykToRgb(int32_t c, int32_t m, int32_t y, int32_t k, int32_t& r, int32_t& g, int32_t& b) {
  cmykToRgb(c, m, y, k, r, g, b);
}

void colorMatch(int32_t r, int32_t g, int32_t b, int32_t& index) {
  float d = 0;
  index = colorNearest(r, g, b, d);
}

int32_t cubeRoot(int32_t n) {
  int32_t c = 0;
  while (static_cast<int64_t>(c + 1) * (c + 1) * (c + 1) <= n) ++c;
  return c;
}

int32_t log2Floor(int32_t n) {
  int32_t k = 0;
  while (n > 1) {
    n /= 2;
    ++k;
  }
  return k;
}

void colorComplement(const float in[3], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = 1 - in[i];
}

int32_t colorTableInit(int32_t F, int32_t& N, int32_t& P, int32_t& total, int32_t A, int32_t M) {
  if (F < 0 || F > M) F = 0;
  if (A < 0 || A > M) A = 0;
  if (total <= 0 || total > M) total = M;
  total = std::min(total, kColorTableMax);
  if (N < 2) N = 0;
  if (total - F - A < P + N) N = total - F - A - P;
  if (N < 0) N = 0;
  if (total <= 8) P = 0;
  int32_t side = 0;
  if (P > 7) {
    side = cubeRoot(P);
    P = side * side * side;
  } else {
    P = 0;
  }
  int32_t U = std::max(0, total - P - N - F - A);
  T.active = false;
  try {
    T.e.assign(static_cast<size_t>(std::max(total, 1)), ColorHsv{});
    T.state.assign(T.e.size(), kFree);
    T.keep.assign(T.e.size(), 0);
    T.r.assign(T.e.size(), 0);
    T.g.assign(T.e.size(), 0);
    T.b.assign(T.e.size(), 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  T.total = total;
  T.fixed = F;
  T.user = U;
  T.greys = N;
  T.cubeSide = side;
  T.cubeStart = F + U + N;
  // A cube that would not fit the table is dropped rather than written past its end.
  if (T.cubeStart + P > total) {
    T.cubeSide = side = 0;
    P = 0;
  }
  for (int32_t i = 0; i < F && i < total; ++i) {
    const int32_t* d = defaultColour(i % 64);
    put(i, d[0], d[1], d[2], kSet);
  }
  if (N >= 2) {
    // Exact integer steps: a single-precision step leaves the last grey at 254, not white.
    for (int32_t i = 0; i < N; ++i) {
      int32_t v = static_cast<int32_t>(static_cast<int64_t>(i) * 255 / (N - 1));
      put(F + U + i, v, v, v, kSet);
    }
  }
  if (side) {
    float f = 255.0f / static_cast<float>(side - 1);
    for (int32_t i = 0; i < side; ++i)
      for (int32_t j = 0; j < side; ++j)
        for (int32_t k = 0; k < side; ++k)
          put(T.cubeStart + i * side * side + j * side + k, static_cast<int32_t>(static_cast<float>(i) * f),
              static_cast<int32_t>(static_cast<float>(j) * f),
              static_cast<int32_t>(static_cast<float>(k) * f), kCube);
    for (int v = 0; v < 256; ++v) {
      int32_t L = static_cast<int32_t>(static_cast<float>(v) / f + 0.5f);
      T.redL[v] = side * side * L;
      T.greenL[v] = side * L;
      T.blueL[v] = L;
    }
    T.searchFrom = F;
  } else {
    T.searchFrom = 0;
  }
  T.searchTo = F + U + N;
  T.active = true;
  return 1;
}

int32_t colorTableInitNoGreys(int32_t F, int32_t& P, int32_t& total, int32_t A, int32_t M) {
  int32_t N = 0;
  return colorTableInit(F, N, P, total, A, M);
}

int32_t colorSet(int32_t index, int32_t r, int32_t g, int32_t b) {
  if (!T.active || index < 0 || index >= T.fixed + T.user) return -1;
  put(index, r, g, b, kSet);
  return 1;
}

int32_t colorSetBackground(int32_t r, int32_t g, int32_t b) { return colorSet(0, r, g, b); }

void colorGet(int32_t index, int32_t& r, int32_t& g, int32_t& b) {
  r = g = b = 0;
  if (!T.active) {
    if (index >= 0 && index < 8) {
      const int32_t* d = defaultColour(index);
      r = d[0];
      g = d[1];
      b = d[2];
    }
    return;
  }
  if (index < 0 || index >= T.total) return;
  r = T.r[index];
  g = T.g[index];
  b = T.b[index];
}

void colorGetRef(const int32_t& index, int32_t& r, int32_t& g, int32_t& b) { colorGet(index, r, g, b); }

int32_t colorNearest(int32_t r, int32_t g, int32_t b, float& d) { return match(r, g, b, &d, false); }
int32_t colorExact(int32_t r, int32_t g, int32_t b, float& d) { return match(r, g, b, &d, true); }

int32_t colorAllocate(int32_t r, int32_t g, int32_t b) {
  if (!T.active) return -1;
  for (int32_t i = T.fixed; i < T.fixed + T.user; ++i)
    if (T.state[i] == kFree) {
      put(i, r, g, b, kSet);
      return i;
    }
  return -1;
}

int32_t colorAllocateMany(int32_t count, int32_t* indices, const uint8_t* r, const uint8_t* g, const uint8_t* b) {
  int32_t n = 0;
  while (n < count) {
    int32_t i = colorAllocate(r[n], g[n], b[n]);
    if (i < 0) break;
    indices[n++] = i;
  }
  return n;
}

void colorReleaseUnkept() {
  for (int32_t i = T.fixed; T.active && i < T.fixed + T.user; ++i)
    if (!T.keep[i]) T.state[i] = kFree;
}

void colorReleaseAll() {
  for (int32_t i = T.fixed; T.active && i < T.fixed + T.user; ++i) {
    T.state[i] = kFree;
    T.keep[i] = 0;
  }
}

void colorKeep(int32_t index, int32_t keep) {
  if (T.active && index >= T.fixed && index < T.fixed + T.user) T.keep[index] = keep;
}

int32_t colorCubeCount() { return T.cubeSide * T.cubeSide * T.cubeSide; }
int32_t colorUserCount() { return T.user; }
int32_t colorGreyCount() { return T.greys + T.cubeSide; }

int32_t colorCubeIndex(int32_t r, int32_t g, int32_t b) {
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  return T.redL[r] + T.greenL[g] + T.blueL[b] + T.cubeStart;
}

void colorTableArrays(const int32_t*& r, const int32_t*& g, const int32_t*& b) {
  r = T.active ? T.r.data() : nullptr;
  g = T.active ? T.g.data() : nullptr;
  b = T.active ? T.b.data() : nullptr;
}

void colorSetMatchSpace(int32_t space) { T.space = space; }

void colorAskMatchSpace() {
  std::printf("enter match space, 0 == 2HSV, 1 == HSV, 2 == RGB 3 == HUE\n");
  int32_t s = 0;
  if (std::scanf("%d", &s) == 1) T.space = s;
}

int32_t colorTableActive() { return T.active ? 1 : 0; }
void colorTableReset() { T = Table{}; }

void colorCapacity(int32_t depth, int32_t& trueColour, int32_t& greys, int32_t& cube, int32_t& user) {
  if (depth >= 24) {
    trueColour = 1;
    greys = 0;
    cube = 0;
    user = 0x01000000;
    return;
  }
  trueColour = 0;
  greys = colorGreyCount();
  cube = colorCubeCount();
  user = colorUserCount();
}
