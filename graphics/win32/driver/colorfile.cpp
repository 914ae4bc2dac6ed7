// The colour file, one colour a line: four percentages and a name (quotes at its ends removed).
// Any other line is skipped, so blank and comment lines are allowed. Nothing is cached.
#include "graphics/win32/driver/colorfile.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/gvbase/names.h"
#include "platform/gvbase/text.h"

namespace {
constexpr size_t kPiece = 256;  // a line is read in pieces of at most 255 characters

void copyOut(const std::string& s, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = std::min(s.size(), size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

std::string key(const char* name) {
  std::string k;
  for (const char* p = name; *p && k.size() < 255; ++p) {
    char c = *p;
    if (c == ' ' || c == '_' || c == '-') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    k += c;
  }
  return k;
}

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// The name of the colour with these percentages, or empty.
std::string nameOf(const float pct[4]) {
  char name[kPiece];
  return colorFindByValues(pct, name, sizeof name) == 0 ? std::string(name) : std::string();
}

// The ink amount (320 a percent) of the percentage fits a signed 16-bit value.
bool inkFits(double percent) { return std::fabs(percent / 100 * 32000) <= INT16_MAX; }

struct Split {
  float pct[4];
  bool ink;
  int index;
  bool mask = false, knockout = false;
  float tint = 0;  // percent, 0 without
};

Split split(const ColorSpec& spec) {
  ColorValues v = colorSpecValues(spec);
  Split s{{v.cyan / 320.0f, v.magenta / 320.0f, v.yellow / 320.0f, v.black / 320.0f}, v.kind < 0, v.kind};
  float t = v.tint / 320.0f;
  if (t < 0) {
    s.mask = true;
    t = -t;
  }
  if (t > 100) {
    s.knockout = true;
    t = 100;
  }
  if (t > 0)
    for (float& p : s.pct) p /= t / 100;
  s.tint = t;
  return s;
}
}  // namespace

ColorValues colorSpecValues(const ColorSpec& spec) {
  auto hi = [](int32_t w) { return static_cast<int16_t>(static_cast<uint32_t>(w) >> 16); };
  auto lo = [](int32_t w) { return static_cast<int16_t>(static_cast<uint32_t>(w) & 0xFFFF); };
  return ColorValues{hi(spec.w[0]), lo(spec.w[0]), hi(spec.w[1]), lo(spec.w[1]), hi(spec.w[2]), lo(spec.w[2])};
}

ColorSpec colorSpecFrom(const ColorValues& v) {
  auto word = [](int16_t h, int16_t l) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(h)) << 16) | static_cast<uint16_t>(l));
  };
  ColorSpec s;
  s.w[0] = word(v.kind, v.cyan);
  s.w[1] = word(v.magenta, v.yellow);
  s.w[2] = word(v.black, v.tint);
  return s;
}

std::FILE* colorFileOpen() {
  std::string path;
  if (auto env = QUOR_getenv("GVCOLORFILE"); env && !env->empty()) {
    path = *env;
  } else {
    char buf[1024];
    anameC("colorfile", buf, sizeof buf, -18);
    path = buf;
  }
  return std::fopen(path.c_str(), "r");
}

void colorNameKey(const char* name, char* out, size_t size) { copyOut(key(name), out, size); }

int32_t colorNameDiffers(const char* a, const char* b) { return key(a) == key(b) ? 0 : 1; }

int32_t colorParseLine(const char* line, float pct[4], char* name, size_t size) {
  char first[kPiece];
  if (std::sscanf(line, "%f %f %f %f %255s", &pct[0], &pct[1], &pct[2], &pct[3], first) != 5) return 1;
  // A percentage that is no number, or whose ink amount would not fit its 16-bit field, makes
  // the line no colour line.
  for (int i = 0; i < 4; ++i)
    if (!inkFits(pct[i])) return 1;
  // Skip the four number fields; only the space character separates them.
  const char* p = line;
  for (int f = 0; f < 4; ++f) {
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  std::string n(p);
  while (!n.empty() && (n.back() == '\n' || n.back() == '\r')) n.pop_back();
  size_t b = n.find_first_not_of(' ');
  if (b == std::string::npos) return 1;
  n = n.substr(b);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  if (!n.empty() && (n.front() == '"' || n.front() == '\'')) n.erase(0, 1);
  if (!n.empty() && (n.back() == '"' || n.back() == '\'')) n.pop_back();
  copyOut(n, name, size);
  return 0;
}

int32_t colorFindByName(const char* name, double tintPercent, ColorSpec& spec) {
  std::FILE* f = colorFileOpen();
  if (!f) return 1;
  // A tint beyond its 16-bit field (or no number) matches no colour.
  if (!inkFits(tintPercent)) {
    std::fclose(f);
    return 2;
  }
  char line[kPiece], found[kPiece];
  float pct[4];
  while (std::fgets(line, sizeof line, f)) {
    if (colorParseLine(line, pct, found, sizeof found) != 0 || colorNameDiffers(name, found)) continue;
    auto ink = [](double p) { return static_cast<int16_t>(std::trunc(p / 100 * 32000)); };
    spec = colorSpecFrom(ColorValues{-1, ink(pct[0]), ink(pct[1]), ink(pct[2]), ink(pct[3]), ink(tintPercent)});
    std::fclose(f);
    return 0;
  }
  std::fclose(f);
  return 2;
}

int32_t colorFindByValues(const float want[4], char* name, size_t size) {
  std::FILE* f = colorFileOpen();
  if (!f) return 1;
  char line[kPiece], found[kPiece];
  float pct[4];
  int32_t result = 1;
  while (std::fgets(line, sizeof line, f)) {
    if (colorParseLine(line, pct, found, sizeof found) != 0) continue;
    bool near = true;
    for (int i = 0; i < 4; ++i) near = near && std::fabs(pct[i] - want[i]) <= 0.01f + 1e-6f;
    if (near) {
      copyOut(found, name, size);
      result = 0;
      break;
    }
  }
  std::fclose(f);
  return result;
}

int32_t colorSpecShortName(const ColorSpec& spec, char* text, size_t size, float& tint) {
  ColorValues v = colorSpecValues(spec);
  tint = v.tint > 0 ? v.tint / 320.0f : 100;
  if (v.kind >= 0) {
    copyOut(format("HARDWARE%d", v.kind), text, size);
    return 0;
  }
  float pct[4] = {v.cyan / 320.0f, v.magenta / 320.0f, v.yellow / 320.0f, v.black / 320.0f};
  std::string n = nameOf(pct);
  if (n.empty())
    n = format("C%d_M%d_Y%d_K%d", static_cast<int>(pct[0]), static_cast<int>(pct[1]), static_cast<int>(pct[2]),
               static_cast<int>(pct[3]));
  copyOut(n, text, size);
  return 0;
}

int32_t colorSpecString(const ColorSpec& spec, char* text, size_t size) {
  Split s = split(spec);
  if (!s.ink) {
    copyOut(format("%d", s.index), text, size);
    return 0;
  }
  std::string n = nameOf(s.pct);
  std::string spot = s.knockout ? std::string("KNOCKOUT") : format("%.3f", s.tint);
  if (s.mask) spot += ",MASK";
  std::string out;
  if (!n.empty()) {
    out = s.tint > 0 ? "''" + n + "',SPOT," + spot + "'" : "'" + n + "'";
  } else {
    out = format("'CMYK,%.3f,%.3f,%.3f,%.3f", s.pct[0], s.pct[1], s.pct[2], s.pct[3]);
    if (s.tint > 0) out += ",SPOT," + spot;
    out += "'";
  }
  copyOut(out, text, size);
  return 0;
}

int32_t colorSpecDescription(const ColorSpec& spec, char* text, size_t size) {
  Split s = split(spec);
  if (!s.ink) {
    copyOut(format("Color: Device color index %d", s.index), text, size);
    return 0;
  }
  std::string n = nameOf(s.pct);
  std::string out = format("Color: C-%.3f%% M-%.3f%% Y-%.3f%% K-%.3f%%", s.pct[0], s.pct[1], s.pct[2], s.pct[3]);
  if (!n.empty()) out += " (" + n + ")";
  if (s.tint > 0) {
    out += " SPOT ";
    out += s.knockout ? std::string("KNOCKOUT") : format("%d%%", static_cast<int>(s.tint));
    if (s.mask) out += " MASK";
  }
  copyOut(out, text, size);
  return 0;
}
