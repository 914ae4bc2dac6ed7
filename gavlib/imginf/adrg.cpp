// ADRG companion files: ISO 8211 records read whole, fields taken at fixed positions of the
// field area. A record shorter than a position read fails with a message.
#include "gavlib/imginf/adrg.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gavlib/angles/angles.h"
#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/messages.h"

// Answers where an ADRG image, overview, .CPH file or legend lies, how many tiles it has and which
// tile number fills each cell. adrgGeoref and adrgTileIndex pick a reader from the path's ending;
// the reader derives a companion file's name from the path, walks its records with readRecord and
// cuts fields out through Area. imageRecord, legendRecord and overviewRecord do this walk for both
// the georeference and the tile map, so each call opens the companion again. The zone is shared
// state: a georeference or tile map read of an image sets it, and adrgZoneLatitude depends on
// whichever read came last.
int32_t adrgZone = 0;

namespace {

int32_t lastKind = -1;
// kR is the metres in one degree, 40038400 / 360, matching the 40038400 that corners uses for
// polar frames.
constexpr double kRad = 0.017453292519943, kR = 111217.77777777778;

// One ISO 8211 record: its field area, or false at the end of the file or for a bad leader.
bool readRecord(std::FILE* f, std::string& area) {
  // The leader gives the record length in bytes 0 to 4 and the base address of the field area in
  // bytes 12 to 16, both as decimal digits.
  char leader[24];
  if (std::fread(leader, 1, 24, f) != 24) return false;
  auto number = [&](int from, int n) {
    long v = 0;
    for (int i = from; i < from + n; ++i) {
      // A non-digit gives -1, which the range test below then rejects together with lengths that
      // are too small.
      if (!std::isdigit(static_cast<unsigned char>(leader[i]))) return -1L;
      v = v * 10 + (leader[i] - '0');
    }
    return v;
  };
  long length = number(0, 5), base = number(12, 5);
  if (length < 24 || base < 24 || base > length) return false;
  // The length counts the 24 leader bytes already read. With length 100 and base 60, rest holds 76
  // bytes and the field area starts at its index 36, leaving 40 bytes.
  std::string rest(std::size_t(length - 24), '\0');
  if (!rest.empty() && std::fread(rest.data(), 1, rest.size(), f) != rest.size()) return false;
  area = rest.substr(std::size_t(base - 24));
  return true;
}

// Fields of a record's field area; a position past the record sets bad.
struct Area {
  std::string s;
  // Once set it stays set, so a caller can read a run of fields and test bad once at the end.
  bool bad = false;
  std::string text(std::size_t at, std::size_t n) {
    if (at + n > s.size()) {
      bad = true;
      // Blanks of the full width keep text(...)[0] valid and make the numeric readers yield 0
      // until the caller looks at bad.
      return std::string(n, ' ');
    }
    return s.substr(at, n);
  }
  int32_t digits(std::size_t at, std::size_t n) { return int32_t(std::atoi(text(at, n).c_str())); }
  double real(std::size_t at, std::size_t n) { return std::atof(text(at, n).c_str()); }
  double angle(std::size_t at, std::size_t n) {
    double d;
    adrgParseAngle(text(at, n).c_str(), d);
    return d;
  }
};

// Compares the last 12 characters of the path, such as ABCDEF01.IMG, with a name from a record,
// ignoring case. A name of another length cannot match.
bool sameTail(const std::string& name, const char* path) {
  std::size_t n = std::strlen(path);
  if (n < 12 || name.size() != 12) return false;
  for (std::size_t i = 0; i < 12; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(path[n - 12 + i])))
      return false;
  return true;
}

// The companion: stem + lower-case ending when that exists, else the upper-case one.
std::string companion(const std::string& stem, const std::string& lower, const std::string& upper) {
  std::string l = stem + lower;
  return fexistC(l.c_str()) ? l : stem + upper;
}

// Closes the stream on every return path, so the readers can leave early.
struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

bool open(File& file, const std::string& path, const char* message) {
  file.f = std::fopen(path.c_str(), "rb");
  if (!file.f) informC(message);
  return file.f != nullptr;
}

// Returns false so that bool readers can return it directly; the int32_t readers pair it with -1
// in a comma expression.
bool failShort() {
  informC("ADRG record is shorter than the fields read");
  return false;
}

// Drops the last six characters, so ABCDEF01.IMG and ABCDEF02.IMG both lead to ABCDEF01.GEN. A
// path under six characters leaves an empty stem.
std::string genOf(const char* path) {
  std::string p = path;
  return companion(p.substr(0, p.size() >= 6 ? p.size() - 6 : 0), "01.gen", "01.GEN");
}

struct ImageRecord {
  int32_t zone = 0, nfl = 0, nfc = 0;
  double arv = 0, brv = 0, lon = 0, lat = 0;
  char tif = ' ';
  Area area;
};

// The .GEN record of an image (the last one when none is named like the path).
bool imageRecord(const char* path, ImageRecord& r) {
  File g;
  if (!open(g, genOf(path), "Can not open .GEN file")) return false;
  std::string s;
  // The first record is read just to move past it. The second holds the image count at position
  // 10, and the third is the overview's, which overviewRecord reads instead.
  if (!readRecord(g.f, s)) return failShort();
  Area second;
  if (!readRecord(g.f, second.s)) return failShort();
  int32_t n = second.digits(10, 2);
  if (second.bad || !readRecord(g.f, s)) return failShort();
  bool any = false;
  for (int32_t i = 0; i < n; ++i) {
    Area a;
    if (!readRecord(g.f, a.s)) return failShort();
    std::string name = a.text(10, 8) + ".IMG";
    // Each pass overwrites r, so after a loop without a match r holds the last image. The bad test
    // comes after all the reads and covers them together.
    r.zone = a.digits(128, 2);
    r.arv = a.real(136, 8), r.brv = a.real(144, 8);
    r.lon = a.angle(152, 11), r.lat = a.angle(163, 10);
    r.nfl = a.digits(262, 3), r.nfc = a.digits(265, 3);
    r.tif = a.text(297, 1)[0];
    if (a.bad) return failShort();
    r.area = a;
    any = true;
    if (sameTail(name, path)) break;
  }
  // A count of zero reads no image record and fails here, before adrgZone is touched.
  if (!any) return failShort();
  adrgZone = r.zone;
  return true;
}

// Corners of an image or overview from its upper-left corner and resolutions; 1 or 2 for a
// north or south polar frame, else 0.
int corners(double lon, double lat, double arv, double brv, int32_t nfl, int32_t nfc, double& x0, double& y0,
            double& x1, double& y1) {
  // Tiles are 128 pixels square, and the spans run from the first pixel to the last, hence the -1:
  // 12 tile columns give 1535 steps.
  double rows = 128.0 * nfl - 1, cols = 128.0 * nfc - 1, h, xres;
  int polar = 0;
  // Beyond 80 degrees the corner is in metres from the pole, and brv serves both directions.
  // Exactly 80 or -80 still takes the arc second branch.
  if (lat > 80) {
    x0 = kR * (90 - lat) * std::sin(lon * kRad), y0 = -kR * (90 - lat) * std::cos(lon * kRad);
    h = 40038400, xres = brv, polar = 1;
  } else if (lat < -80) {
    x0 = kR * (90 + lat) * std::sin(lon * kRad), y0 = kR * (90 + lat) * std::cos(lon * kRad);
    h = 40038400, xres = brv, polar = 2;
  } else {
    // Arc seconds: longitude 10 gives x0 = 36000. With arv 1296000 a pixel is one second wide, so
    // 12 tile columns end at 36000 + 1535.
    x0 = 3600 * lon, y0 = 3600 * lat, h = 1296000, xres = arv;
  }
  x1 = x0 + cols * h / xres;
  y1 = y0 - rows * h / brv;
  return polar;
}

struct LegendRecord {
  int32_t rows = 0, cols = 0;
  bool matched = false;
  char tif = ' ';
  Area area;
};

bool legendRecord(const char* path, LegendRecord& r) {
  std::string p = path;
  if (p.size() < 21) return false;
  // The legend's directory must have an eight-character name, which also names the .SOU file:
  // LEGENDS1/ABCDEF01.L02 leads to LEGENDS1/LEGENDS1.SOU. The 21 characters are 8 for the
  // directory, 1 separator and 12 for the file.
  std::string sou = companion(p.substr(0, p.size() - 12) + p.substr(p.size() - 21, 8), ".sou", ".SOU");
  File f;
  if (!open(f, sou, "Can not open .GEN file")) return false;
  Area first, second;
  if (!readRecord(f.f, first.s) || !readRecord(f.f, second.s)) return failShort();
  int32_t n = second.digits(10, 2);
  second.digits(12, 2);
  // A 21-character coordinate pair starts the list, and the search steps pair by pair until it
  // recurs. Running off the record sets bad, which ends the loop and fails the read.
  std::string start = second.text(402, 21);
  std::size_t at = 423;
  while (!second.bad && second.text(at, 21) != start) at += 21;
  if (second.bad) return failShort();
  bool any = false;
  for (int32_t i = 0; i < n; ++i) {
    Area a;
    if (!readRecord(f.f, a.s)) return failShort();
    r.rows = a.digits(40, 3), r.cols = a.digits(43, 3);
    std::string name = a.text(63, 12);
    if (a.bad) return failShort();
    r.area = a;
    any = true;
    // The tiled flag is read for a matching legend alone. With no match, r keeps the sizes and
    // area of the last record and matched stays false.
    if (sameTail(name, path)) {
      r.tif = a.text(75, 1)[0];
      if (a.bad) return failShort();
      r.matched = true;
      break;
    }
  }
  return any ? true : failShort();
}

bool overviewRecord(const char* path, Area& a) {
  File g;
  if (!open(g, genOf(path), "Can not open .GEN file")) return false;
  std::string s;
  // The third record describes the overview; the first two are read to get past them.
  if (!readRecord(g.f, s) || !readRecord(g.f, s) || !readRecord(g.f, a.s)) return failShort();
  std::string name = a.text(10, 8) + ".OVR";
  if (a.bad) return failShort();
  if (!sameTail(name, path)) {
    informC("No match in image .OVR data file");
    return false;
  }
  return true;
}

int32_t tileMap(Area& a, std::size_t at, std::span<int16_t> entries, int32_t rows, int32_t cols) {
  // Checked before writing, so a span that is too small is left untouched. A map that runs past
  // the record is found afterwards, when entries are already filled, with 0 for the missing ones.
  if (rows < 0 || cols < 0 || entries.size() < std::size_t(rows) * std::size_t(cols)) return -1;
  for (std::size_t i = 0; i < std::size_t(rows) * std::size_t(cols); ++i)
    entries[i] = int16_t(a.digits(at + 5 * i, 5));
  return a.bad ? (failShort(), -1) : 1;
}

void noCorners(double& ulx, double& uly, double& lrx, double& lry) { ulx = uly = lrx = lry = -999999.0; }

}  // namespace

// The text is a number whose digits pack degrees, minutes and seconds: -0453030.00 becomes
// -45.508333. PRJDMR leaves radians in v, which the division turns into degrees. Text that is not
// a number counts as 0.
void adrgParseAngle(const char* text, double& degrees) {
  double v = 0;
  if (std::sscanf(text, "%lf", &v) != 1) v = 0;
  PRJDMR(v);
  degrees = v / kRad;
}

int32_t adrgFileKind(const char* path) {
  std::size_t n = path ? std::strlen(path) : 0;
  int32_t kind = -1;
  if (n >= 4) {
    std::string e(path + n - 4);
    // The ending must be all upper or all lower case, so .Img gives -1. For legends the letter
    // after the dot decides, and .L01 and .lxy are both kind 4.
    if (e == ".CPH" || e == ".cph") kind = 1;
    else if (e == ".IMG" || e == ".img") kind = 2;
    else if (e == ".OVR" || e == ".ovr") kind = 3;
    else if (e[0] == '.' && (e[1] == 'L' || e[1] == 'l')) kind = 4;
  }
  lastKind = kind;
  return kind;
}

int32_t adrgGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& cols,
                   int32_t& rows, int32_t& tiled) {
  switch (adrgFileKind(path)) {
    case 1: return adrgCphGeoref(path, ulx, uly, lrx, lry, cols, rows, tiled);
    case 2: return adrgImgGeoref(path, ulx, uly, lrx, lry, cols, rows, tiled);
    case 3: return adrgOvrGeoref(path, ulx, uly, lrx, lry, cols, rows, tiled);
    case 4: return adrgLegendGeoref(path, ulx, uly, lrx, lry, cols, rows, tiled);
    default: return -1;
  }
}

int32_t adrgImgGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& cols,
                      int32_t& rows, int32_t& tiled) {
  ImageRecord r;
  if (!imageRecord(path, r)) return -1;
  // The polar result is dropped because imageRecord has already taken the zone from the record
  // itself.
  corners(r.lon, r.lat, r.arv, r.brv, r.nfl, r.nfc, ulx, uly, lrx, lry);
  cols = r.nfc, rows = r.nfl, tiled = r.tif == 'Y';
  return 1;
}

int32_t adrgOvrGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& cols,
                      int32_t& rows, int32_t& tiled) {
  Area a;
  if (!overviewRecord(path, a)) return -1;
  double arv = a.real(20, 8), brv = a.real(28, 8), lon = a.angle(36, 11), lat = a.angle(47, 10);
  int32_t nfl = a.digits(82, 3), nfc = a.digits(85, 3);
  char tif = a.text(117, 1)[0];
  if (a.bad) return (failShort(), -1);
  int polar = corners(lon, lat, arv, brv, nfl, nfc, ulx, uly, lrx, lry);
  // Just the polar cases set the zone; any other overview leaves adrgZone as the previous read
  // left it.
  if (polar == 1) adrgZone = 9;
  if (polar == 2) adrgZone = 18;
  cols = nfc, rows = nfl, tiled = tif == 'Y';
  return 1;
}

int32_t adrgCphGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& cols,
                      int32_t& rows, int32_t& tiled) {
  std::string p = path;
  // The header sits in the directory of the .CPH file, whose name is taken to be 12 characters
  // long.
  std::string thf = companion(p.substr(0, p.size() >= 12 ? p.size() - 12 : 0), "transh01.thf", "TRANSH01.THF");
  File f;
  if (!open(f, thf, "Can not open .THF file")) return -1;
  std::string s;
  Area a;
  // The tile counts are in the fourth record, so three are read and dropped.
  if (!readRecord(f.f, s) || !readRecord(f.f, s) || !readRecord(f.f, s) || !readRecord(f.f, a.s))
    return (failShort(), -1);
  rows = a.digits(726, 3), cols = a.digits(729, 3);
  if (a.bad) return (failShort(), -1);
  tiled = 0;
  noCorners(ulx, uly, lrx, lry);
  return 1;
}

int32_t adrgLegendGeoref(const char* path, double& ulx, double& uly, double& lrx, double& lry, int32_t& cols,
                         int32_t& rows, int32_t& tiled) {
  LegendRecord r;
  if (!legendRecord(path, r)) return -1;
  rows = r.rows, cols = r.cols;
  // Without a matching record the caller's tiled keeps its value.
  if (r.matched) tiled = r.tif == 'Y';
  noCorners(ulx, uly, lrx, lry);
  return 1;
}

int32_t adrgTileIndex(const char* path, std::span<int16_t> entries, int32_t rows, int32_t cols) {
  switch (adrgFileKind(path)) {
    case 1: informC("No TIM for .CPH file"); return -1;
    case 2: return adrgImgTileIndex(path, entries, rows, cols);
    case 3: return adrgOvrTileIndex(path, entries, rows, cols);
    case 4: return adrgLegendTileIndex(path, entries, rows, cols);
    default: return -1;
  }
}

int32_t adrgImgTileIndex(const char* path, std::span<int16_t> entries, int32_t rows, int32_t cols) {
  ImageRecord r;
  // The map starts at position 345 here, 165 for overviews and 123 for legends. The caller's rows
  // and cols, not those in the record, set how many entries are read.
  return imageRecord(path, r) ? tileMap(r.area, 345, entries, rows, cols) : -1;
}
int32_t adrgOvrTileIndex(const char* path, std::span<int16_t> entries, int32_t rows, int32_t cols) {
  Area a;
  return overviewRecord(path, a) ? tileMap(a, 165, entries, rows, cols) : -1;
}
int32_t adrgLegendTileIndex(const char* path, std::span<int16_t> entries, int32_t rows, int32_t cols) {
  LegendRecord r;
  return legendRecord(path, r) ? tileMap(r.area, 123, entries, rows, cols) : -1;
}

int32_t adrgZoneLatitude(double& latitude, int32_t& nonPolar) {
  static const double north[10] = {0,
                                   0.40051672069074346,
                                   0.7177984420407237,
                                   0.9126082178192564,
                                   1.0528487426587028,
                                   1.1535617150458284,
                                   1.2236322323530107,
                                   1.2938527423834447,
                                   1.3643734000014698,
                                   1.5707963267948701};
  int32_t z = adrgZone >= 0 && adrgZone <= 18 ? adrgZone : 0;
  // Zones 10 to 18 mirror 1 to 9 with a minus sign: zone 12 uses north[3], and zone 18 gives minus
  // half pi. A zone outside 0 to 18 counts as 0.
  latitude = z <= 9 ? north[z] : -north[z - 9];
  nonPolar = z == 9 || z == 18 ? 0 : 1;
  return 0;
}

int32_t iso8211SkipRecord(std::FILE* stream) {
  std::string area;
  return readRecord(stream, area) ? 0 : -1;
}

int32_t iso8211SkipDirectory(std::FILE* stream) {
  char leader[24];
  if (std::fread(leader, 1, 24, stream) != 24) return -1;
  long length = std::atol(std::string(leader, 5).c_str()), base = std::atol(std::string(leader + 12, 5).c_str());
  // The leader is already consumed, so base - 24 bytes remain before the field area. With length
  // 100 and base 60 the stream moves 36 bytes and 40 is returned.
  if (length < 24 || base < 24 || base > length || std::fseek(stream, base - 24, SEEK_CUR) != 0) return -1;
  return int32_t(length - base);
}
