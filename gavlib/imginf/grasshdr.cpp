// GRASS cell headers: "label: value" lines giving projection, region, resolution, size and
// cell format. Coordinates under projection 3 are degrees, possibly as d:mm:ss text.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/strcase.h"

namespace {
using gvtext::trimSpace;
// Only blanks and tabs count as blank, so a trailing newline makes the scanners fail;
// grassReadCellhd trims its values beforehand.
bool restBlank(const char* p) {
  for (; *p; ++p)
    if (*p != ' ' && *p != '\t') return false;
  return true;
}
// The whole text must be one integer within 32 bits. v is written only on success.
bool scanInt(const std::string& t, int32_t& v) {
  char* end = nullptr;
  const char* s = t.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  if (!*s) return false;
  long x = std::strtol(s, &end, 10);
  if (end == s || !restBlank(end) || x < INT32_MIN || x > INT32_MAX) return false;
  v = int32_t(x);
  return true;
}
// Unlike scanInt, this may change v even when it returns false. The finite test turns away "inf"
// and "nan", which strtod accepts.
bool scanPlain(const char* t, double& v) {
  char* end = nullptr;
  while (*t == ' ' || *t == '\t') ++t;
  if (!*t) return false;
  v = std::strtod(t, &end);
  return end != t && restBlank(end) && std::isfinite(v);
}
// -180 to 180 by whole turns of 360, taken at once so that any finite value ends.
double intoLongitudeRange(double v) {
  // 190 takes one turn and becomes -170; 541 takes two and becomes -179. Both 180 and -180 stay as
  // they are.
  if (v > 180) v -= 360 * std::ceil((v - 180) / 360);
  if (v < -180) v += 360 * std::ceil((-180 - v) / 360);
  return v;
}
// Digits at p: their value and count; 0 digits means none.
int digits(const char*& p, long& value) {
  int n = 0;
  value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && n < 10) value = value * 10 + (*p++ - '0'), ++n;
  // At most ten digits are taken. An eleventh gives -1, which callers reject together with 0, and
  // p is left after the digits read.
  return std::isdigit(static_cast<unsigned char>(*p)) ? -1 : n;
}
}  // namespace

// Reads degrees, then optional minutes and seconds, then a direction letter: letters[0] makes the
// value negative, letters[1] positive. value is written only when 1 is returned, so a caller may
// try another form after a 0.
int32_t grassScanDms(const char* text, const char* letters, double& value, int32_t limit) {
  if (!text || !letters || std::strlen(text) >= 99) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  long d = 0, m = 0, s = 0;
  double frac = 0;
  int nd = digits(p, d);
  if (nd <= 0) return 0;
  if (*p == ':') {
    ++p;
    int nm = digits(p, m);
    // Minutes other than zero need exactly two digits: "5:07n" passes and "5:7n" does not, while
    // "5:0n" is accepted. Seconds follow the same rule.
    if (nm <= 0 || m > 59 || (m != 0 && nm != 2)) return 0;
    if (*p == ':') {
      ++p;
      int ns = digits(p, s);
      if (ns <= 0 || s > 59 || (s != 0 && ns != 2)) return 0;
      if (*p == '.') {
        ++p;
        double w = 0.1;
        int nf = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) frac += (*p++ - '0') * w, w /= 10, ++nf;
        if (nf == 0) return 0;
      }
    }
  }
  // A limit of 0 means none. The limit itself is allowed only without a remainder: with 90, "90n"
  // passes and "90:00:01n" fails.
  if (limit > 0 && (d > limit || (d == limit && (m > 0 || s > 0 || frac > 0)))) return 0;
  while (*p == ' ' || *p == '\t') ++p;
  // 30:15:36 gives 30 + 0.25 + 0.01 = 30.26.
  double v = double(d) + double(m) / 60.0 + (double(s) + frac) / 3600.0;
  // Only zero may lack a letter. For "45" this returns 0, and the northing and easting scanners
  // then read it as a plain number.
  if (!*p) {
    if (v != 0) return 0;
    value = 0;
    return 1;
  }
  char c = char(std::tolower(static_cast<unsigned char>(*p)));
  if (c != letters[0] && c != letters[1]) return 0;
  if (!restBlank(p + 1)) return 0;
  value = c == letters[0] ? -v : v;
  return 1;
}

// Under projection 3 the lettered form is tried first, then plain degrees from -90 to 90. Under
// any other projection each finite number is accepted.
int32_t grassScanNorthing(const char* text, double& value, int32_t proj) {
  if (proj != 3) return scanPlain(text, value) ? 1 : 0;
  if (grassScanDms(text, "sn", value, 90)) return 1;
  return scanPlain(text, value) && value >= -90 && value <= 90 ? 1 : 0;
}

int32_t grassScanEasting(const char* text, double& value, int32_t proj) {
  if (proj != 3) return scanPlain(text, value) ? 1 : 0;
  if (grassScanDms(text, "we", value, 180)) return 1;
  if (!scanPlain(text, value)) return 0;
  // Plain degrees outside the range are wrapped and not refused, unlike northings.
  value = intoLongitudeRange(value);
  return 1;
}

int32_t grassScanResolution(const char* text, double& value, int32_t proj) {
  if (proj == 3 && text && std::strlen(text) < 98) {
    // A resolution has no direction, so an "e" is added to satisfy grassScanDms: "0:00:30" becomes
    // 30 / 3600 of a degree. The length test above leaves room for it. Decimal text such as "0.5"
    // fails there and is read as a plain number.
    std::string t = std::string(text) + "e";
    if (grassScanDms(t.c_str(), "we", value, 0)) return value > 0 ? 1 : 0;
  }
  return scanPlain(text, value) && value > 0 ? 1 : 0;
}

// Makes size, resolution and box agree. A given count wins and its resolution is recomputed;
// otherwise the count is derived from the resolution. Returns nothing on success and a message on
// failure, when h may be partly changed.
std::optional<std::string> grassAdjustRegion(GrassCellHeader& h, bool rowsGiven, bool colsGiven) {
  // Whichever value is used as a divisor later must be positive, so this check comes first.
  if (rowsGiven ? h.rows <= 0 : h.nsRes <= 0) return std::string(rowsGiven ? "Illegal row value" : "Illegal n-s resolution value");
  if (colsGiven ? h.cols <= 0 : h.ewRes <= 0) return std::string(colsGiven ? "Illegal col value" : "Illegal e-w resolution value");
  // Easting may cross the 180 degree line: west 170 with east -170 moves east to 190, a width of
  // 20. Equal values become a full turn of 360.
  if (h.proj == 3) {
    if (h.north > 90) return std::string("Illegal latitude for North");
    if (h.south < -90) return std::string("Illegal latitude for South");
    // Whole turns of 360 added at once: the same as adding one at a time, and bounded.
    if (h.east <= h.west) h.east += 360 * (std::floor((h.west - h.east) / 360) + 1);
  }
  if (h.north <= h.south)
    return std::string(h.proj == 3 ? "North must be north of South" : "North must be larger than South");
  if (h.east <= h.west) return std::string("East must be larger than West");
  auto count = [](double span, double res) {
    // Rounds to the nearest whole count but never to 0: a span of 10 at resolution 3 gives 3. A
    // count too large for 32 bits becomes -1 and is reported below.
    double c = (span + res / 2) / res;
    if (!(c < 2147483647.0)) return int32_t(-1);
    int32_t n = int32_t(c);
    return n == 0 ? 1 : n;
  };
  if (!rowsGiven) h.rows = count(h.north - h.south, h.nsRes);
  if (!colsGiven) h.cols = count(h.east - h.west, h.ewRes);
  if (h.rows < 0 || h.cols < 0) return std::string("Invalid coordinates");
  // Spreads the span over the whole count, so the 10 over 3 rows above ends with a resolution of
  // 3.333.
  h.nsRes = (h.north - h.south) / h.rows;
  h.ewRes = (h.east - h.west) / h.cols;
  return std::nullopt;
}

// Reads the file twice, because the meaning of coordinate text depends on the projection, which
// may come after it. Returns nothing on success; otherwise a message, or the offending line
// itself. h is reset at the start.
std::optional<std::string> grassReadCellhd(std::FILE* f, GrassCellHeader& h) {
  h = GrassCellHeader{};
  if (!f) return std::string("cannot read cell header");
  char buf[1024];
  auto split = [](const char* line, std::string& label, std::string& value) {
    // Splits at the first colon only, so a value such as 30:15:36N keeps its own.
    const char* colon = std::strchr(line, ':');
    if (!colon) return false;
    label = trimSpace(std::string(line, colon));
    value = trimSpace(colon + 1);
    return !value.empty();
  };
  auto ignored = [](const char* line) {
    std::string s = trimSpace(line);
    return s.empty() || s[0] == '#';
  };
  std::rewind(f);
  bool proj = false, zone = false;
  while (!(proj && zone) && std::fgets(buf, sizeof buf, f)) {
    if (ignored(buf)) continue;
    std::string label, value;
    if (!split(buf, label, value)) return trimSpace(buf);
    // Labels are matched by their first four characters, in lower case, so "e-w resol" and "e-w
    // resolution" are the same field.
    std::string k = label.substr(0, 4);
    if (k == "proj") {
      if (proj) return std::string("duplicate projection field");
      if (!scanInt(value, h.proj)) return trimSpace(buf);
      proj = true;
    } else if (k == "zone") {
      if (zone) return std::string("duplicate zone field");
      if (!scanInt(value, h.zone)) return trimSpace(buf);
      zone = true;
    }
  }
  if (!proj) return std::string("projection field missing");
  if (!zone) return std::string("zone field missing");

  struct Label { const char* key; const char* name; bool seen; };
  // The position in this table is the case number in the switch below and the index in the checks
  // for missing fields, so all three must change together. The resolution keys include the blank
  // after the letters.
  Label labels[] = {{"nort", "north", false}, {"sout", "south", false}, {"east", "east", false},
                    {"west", "west", false}, {"e-w ", "e-w resolution", false}, {"n-s ", "n-s resolution", false},
                    {"rows", "rows", false}, {"cols", "cols", false}, {"form", "format", false},
                    {"comp", "compressed", false}};
  std::rewind(f);
  while (std::fgets(buf, sizeof buf, f)) {
    if (ignored(buf)) continue;
    std::string label, value;
    if (!split(buf, label, value)) return trimSpace(buf);
    std::string k = label.substr(0, 4);
    if (k == "proj" || k == "zone") continue;
    int i = 0;
    while (i < 10 && k != labels[i].key) ++i;
    if (i == 10) return trimSpace(buf);
    if (labels[i].seen) return "duplicate " + std::string(labels[i].name) + " field";
    labels[i].seen = true;
    const char* v = value.c_str();
    bool ok;
    switch (i) {
      case 0: ok = grassScanNorthing(v, h.north, h.proj); break;
      case 1: ok = grassScanNorthing(v, h.south, h.proj); break;
      case 2: ok = grassScanEasting(v, h.east, h.proj); break;
      case 3: ok = grassScanEasting(v, h.west, h.proj); break;
      case 4: ok = grassScanResolution(v, h.ewRes, h.proj); break;
      case 5: ok = grassScanResolution(v, h.nsRes, h.proj); break;
      case 6: ok = scanInt(value, h.rows) && h.rows > 0; break;
      case 7: ok = scanInt(value, h.cols) && h.cols > 0; break;
      case 8: ok = scanInt(value, h.format); break;
      default: ok = scanInt(value, h.compressed); break;
    }
    if (!ok) return trimSpace(buf);
  }
  if (!labels[0].seen) return std::string("north field missing");
  if (!labels[1].seen) return std::string("south field missing");
  if (!labels[3].seen) return std::string("west field missing");
  if (!labels[2].seen) return std::string("east field missing");
  // Either the count or the resolution is enough for each direction; grassAdjustRegion works out
  // the other.
  if (!labels[7].seen && !labels[4].seen) return std::string("cols field missing");
  if (!labels[6].seen && !labels[5].seen) return std::string("rows field missing");
  return grassAdjustRegion(h, labels[6].seen, labels[7].seen);
}

namespace {
// "2.500000" becomes "2.5" and "3.000" becomes "3". Text without a point is returned as is, so the
// zeros of "100" survive.
std::string trimZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
// Formats the absolute value; the sign is carried by the letter alone, and a letter of 0 adds
// none.
std::string dms(double value, char letter) {
  double a = std::fabs(value);
  if (!(a < 1e9)) return grassFormatFixed(value);  // no angle; beyond whole degrees as integers
  int d = 0, m = 0;
  double s = 0;
  if (a != 0) {
    d = int(a);
    double mm = (a - d) * 60;
    m = mm < 0 ? 0 : int(mm);
    s = (mm - m) * 60;
    if (s < 0) s = 0;
  }
  char t[64];
  // Seconds are rounded to the six decimals that will be printed before carrying. 29.99999999999
  // yields 60.000000 seconds, which carries through the minutes to 30 degrees instead of printing
  // 29:59:60.
  std::snprintf(t, sizeof t, "%lf", s);
  s = std::atof(t);
  if (s >= 60) s = 0, ++m;
  if (m >= 60) m = 0, ++d;
  // Pads seconds below 10 to two digits, as grassScanDms requires: 5.25 becomes "05.25".
  std::snprintf(t, sizeof t, s < 10 ? "0%lf" : "%lf", s);
  std::string sec = trimZeros(t);
  char out[96];
  std::string l = letter ? std::string(1, letter) : std::string();
  // Trailing parts that are zero are left out, and zero seconds arrive here as "00". A value of
  // zero is written as "0" without a letter, which grassScanDms accepts.
  if (sec != "00" && sec != "0") std::snprintf(out, sizeof out, "%d:%02d:%s%s", d, m, sec.c_str(), l.c_str());
  else if (m > 0) std::snprintf(out, sizeof out, "%d:%02d%s", d, m, l.c_str());
  else if (d > 0) std::snprintf(out, sizeof out, "%d%s", d, l.c_str());
  else std::snprintf(out, sizeof out, "0");
  return out;
}
}  // namespace

std::string grassFormatFixed(double value) {
  // The buffer holds even the largest double, which has 309 digits before the point.
  char t[512];
  std::snprintf(t, sizeof t, "%.8lf", value);
  return trimZeros(t);
}
std::string grassFormatLatitude(double v) { return dms(v, v >= 0 ? 'N' : 'S'); }
std::string grassFormatLongitude(double v) {
  // Wrapping must come before the letter is chosen: 190 becomes -170 and is written as "170W".
  v = intoLongitudeRange(v);
  return dms(v, v >= 0 ? 'E' : 'W');
}
std::string grassFormatDmsResolution(double v) { return dms(v, 0); }

// box holds west, south, east and north in that order. Returns 1, or -1 if the file cannot be
// opened or written.
int32_t grassWriteCellhd(const char* path, int32_t proj, int32_t zone, const std::array<double, 4>& box,
                         double ewRes, double nsRes, int32_t format, int32_t compressed) {
  std::FILE* f = path ? std::fopen(path, "w") : nullptr;
  if (!f) return -1;
  bool geo = proj == 3;
  auto lat = [&](double v) { return geo ? grassFormatLatitude(v) : grassFormatFixed(v); };
  auto lon = [&](double v) { return geo ? grassFormatLongitude(v) : grassFormatFixed(v); };
  auto res = [&](double v) { return geo ? grassFormatDmsResolution(v) : grassFormatFixed(v); };
  double w = box[0], s = box[1], e = box[2], n = box[3];
  // Adding 0.5 rounds to the nearest count: a width of 100 at resolution 30 gives 3. A resolution
  // that is not positive gives 0 and avoids the division.
  int cols = ewRes > 0 ? int((e - w) / ewRes + 0.5) : 0;
  int rows = nsRes > 0 ? int((n - s) / nsRes + 0.5) : 0;
  std::fprintf(f, "proj:       %d\n", proj);
  std::fprintf(f, "zone:       %d\n", zone);
  std::fprintf(f, "north:      %s\n", lat(n).c_str());
  std::fprintf(f, "south:      %s\n", lat(s).c_str());
  std::fprintf(f, "east:       %s\n", lon(e).c_str());
  std::fprintf(f, "west:       %s\n", lon(w).c_str());
  std::fprintf(f, "cols:       %d\n", cols);
  std::fprintf(f, "rows:       %d\n", rows);
  std::fprintf(f, "e-w resol:  %s\n", res(ewRes).c_str());
  std::fprintf(f, "n-s resol:  %s\n", res(nsRes).c_str());
  std::fprintf(f, "format:     %d\n", format);
  std::fprintf(f, "compressed: %d\n", compressed);
  bool bad = std::ferror(f);
  return std::fclose(f) == 0 && !bad ? 1 : -1;
}
