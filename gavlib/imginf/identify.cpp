// Identification: what kind of image a name denotes and which file is read for it. The tests
// run in a fixed order (grid, drivers, extension, header, companion files); the first wins.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gavlib/imginf/bytes.h"
#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/ctext.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/text.h"

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File openRead(const std::string& p) { return File(std::fopen(p.c_str(), "rb"), std::fclose); }

// Rewinds first, because the mark tests share one open file and each must see it from byte 0, in
// whatever order they are called.
std::size_t readStart(std::FILE* f, unsigned char* buf, std::size_t n) {
  std::rewind(f);
  return std::fread(buf, 1, n, f);
}

bool sunMagic(std::FILE* f) {
  unsigned char b[4];
  // Read as big-endian on every machine, since the mark is a fixed sequence of bytes.
  return readStart(f, b, 4) == 4 && imgbytes::u32(b, 0, true) == 0x59a66a95u;
}
bool erdasMark(std::FILE* f) {
  unsigned char b[7];
  // Seven bytes must be present although six are compared.
  return readStart(f, b, 7) == 7 && (std::memcmp(b, "HEADER", 6) == 0 || std::memcmp(b, "HEAD74", 6) == 0);
}
bool tiffMark(std::FILE* f) {
  unsigned char b[4];
  if (readStart(f, b, 4) != 4) return false;
  // The two order bytes are equal, so either reading order gives the same number. The second
  // number is read as little-endian: 42 when its low byte comes first, 0x2a00 when the high byte
  // does.
  uint16_t order = imgbytes::u16(b, 0, false), magic = imgbytes::u16(b, 2, false);
  return (order == 0x4949 || order == 0x4d4d) && (magic == 42 || magic == 0x2a00);
}
bool bmMark(std::FILE* f) {
  unsigned char b[8];
  // Eight bytes are requested, but two are enough to decide.
  return readStart(f, b, 8) >= 2 && b[0] == 'B' && b[1] == 'M';
}
bool jpegStart(std::FILE* f) {
  unsigned char b[16];
  return readStart(f, b, 16) == 16 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

std::string expand(const std::string& name, int32_t code) { return gvExpandName(name, code); }

// An ADRG legend file: ".L" or ".l" followed by the 15th and 14th characters from the end.
bool adrgLegendName(const std::string& path) {
  // For an expanded name "/ABCDEFGHIJK.LAB" the 15th and 14th characters from the end are A and B,
  // the same as the last two. The length test keeps both positions inside the string.
  std::string e = expand(path, -17);
  if (e.size() <= 15) return false;
  std::size_t n = e.size();
  std::string tail = e.substr(n - 4);
  return (tail[0] == '.' && (tail[1] == 'L' || tail[1] == 'l')) && tail[2] == e[n - 15] &&
         tail[3] == e[n - 14];
}

// The extension as written, in lower case or in upper case (no other mixture).
bool extIs(const std::string& ext, const char* lower) {
  if (ext == lower) return true;
  std::string up(lower);
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == up;
}

bool exists(const std::string& p) { return fexistC(p.c_str()) == 1; }

// ADRG: the general-information file "<path minus cut>01.gen" or "01.GEN".
bool adrgGenBeside(const std::string& path, std::size_t cut) {
  // Guards the subtraction below, which would wrap around for a shorter path.
  if (path.size() < cut) return false;
  std::string base = path.substr(0, path.size() - cut);
  return exists(base + "01.gen") || exists(base + "01.GEN");
}

// Extension rows, then header tests, on a file that exists and opens. 0 when nothing matched.
int32_t byFile(const std::string& path, std::FILE* f) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.rfind('/');
  // A dot in a directory name does not count: "/a.b/c" has no extension.
  std::string ext = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot) : "";
  if (extIs(ext, ".tif")) return kImgTiff;
  if (extIs(ext, ".bmp") && bmMark(f)) return kImgBmp;
  if (extIs(ext, ".jpg") && jpegStart(f)) return kImgJfif;
  if (extIs(ext, ".rlc")) return kImgRlc;
  if ((extIs(ext, ".gis") || extIs(ext, ".lan")) && erdasMark(f)) return kImgErdas;
  if (extIs(ext, ".svf")) return kImgSvf;
  if (extIs(ext, ".lat")) return kImgLattice;
  if (extIs(ext, ".bil")) return kImgBil;
  if (extIs(ext, ".bip")) return kImgBip;
  if (extIs(ext, ".bsq")) return kImgBsq;
  // Six characters are cut, the extension and the two before it: "/d/ABC01.img" looks for
  // "/d/ABC01.gen". Without that file the .img goes on to the header tests.
  if (extIs(ext, ".img") && path.size() >= 7 && adrgGenBeside(path, 6)) return kImgAdrg;
  if (extIs(ext, ".cph") || extIs(ext, ".ovr")) return kImgAdrg;

  // From here the contents decide, whatever the extension. The ADRG legend comes last, as it is
  // judged by its name.
  if (sunMagic(f)) return kImgSunRaster;
  if (bmMark(f)) return kImgBmp;
  if (tiffMark(f)) return kImgTiff;
  if (jpegStart(f)) return kImgJfif;
  if (erdasMark(f)) return kImgErdas;
  if (adrgLegendName(path)) return kImgAdrg;
  return 0;
}

// Tries the endings in the order given and sets found only on success, so a caller can pass the
// same string from one test to the next.
bool firstOf(const std::string& path, std::initializer_list<const char*> exts, std::string& found) {
  for (const char* e : exts) {
    std::string c = path + e;
    if (exists(c)) {
      found = c;
      return true;
    }
  }
  return false;
}

// GRASS: location:mapset:map, the location under $GISDBASE (its last component, since the
// name came here as a full path) or expanded as a data set.
bool grassCompanion(const std::string& path, std::string& found) {
  std::size_t c2 = path.rfind(':');
  // A colon at position 0 is refused here because c2 - 1 would wrap around in the next search.
  if (c2 == std::string::npos || c2 == 0) return false;
  std::size_t c1 = path.rfind(':', c2 - 1);
  if (c1 == std::string::npos) return false;
  std::string location = path.substr(0, c1), mapset = path.substr(c1 + 1, c2 - c1 - 1),
              map = path.substr(c2 + 1);
  if (location.empty() || mapset.empty() || map.empty()) return false;
  std::string dir;
  if (auto db = QUOR_getenv("GISDBASE")) {
    std::size_t slash = location.rfind('/');
    // With GISDBASE "/gis", the name "/work/loc:m:elev" leads to "/gis/loc/m/cell/elev".
    dir = gvPathJoin(*db, slash == std::string::npos ? location : location.substr(slash + 1));
  } else {
    dir = expand(location, 0);
  }
  // This is the layout that grassSplitMapName takes apart again, so the path found can be handed
  // to grassReadCellhdByPath.
  std::string c = gvPathJoin(gvPathJoin(gvPathJoin(dir, mapset), "cell"), map);
  if (!exists(c)) return false;
  found = c;
  return true;
}

bool erdasCompanion(const std::string& path, std::string& found) {
  for (const char* e : {".gis", ".GIS", ".lan", ".LAN"}) {
    std::string c = path + e;
    if (!exists(c)) continue;
    // Existence is not enough: a file without the ERDAS mark is passed over and the next ending is
    // tried.
    File f = openRead(c);
    if (f && erdasMark(f.get())) {
      found = c;
      return true;
    }
  }
  return false;
}

bool adrgCompanion(const std::string& path, std::string& found) {
  std::string img = path + ".img";
  // The path itself is tried as well, for an image without an extension. Its last two characters
  // are cut, so "/d/ABC01" needs "/d/ABC01.gen" beside it.
  for (const std::string& c : {img, path}) {
    if (!exists(c)) continue;
    if (path.size() < 2) return false;
    if (adrgGenBeside(path, 2)) {
      found = c;
      return true;
    }
  }
  if (firstOf(path, {".cph", ".CPH", ".ovr", ".OVR"}, found)) return true;
  std::string e = expand(path, -17);
  if (e.size() <= 11) return false;
  // Without the legend ending, the two characters stand 11th and 10th from the end: "/ABCDEFGHIJK"
  // looks for "/ABCDEFGHIJK.LAB". This is the name that adrgLegendName recognises.
  std::string nn = {e[e.size() - 11], e[e.size() - 10]};
  for (const char* l : {".L", ".l"}) {
    std::string c = e + l + nn;
    if (exists(c)) {
      found = c;
      return true;
    }
  }
  return false;
}

// The order settles ties: with both x.tif and x.bil present, "x" is the TIFF. Most kinds are
// accepted on the file name alone; ERDAS also needs its mark, and an ADRG .img its
// general-information file.
int32_t byCompanion(const std::string& path, std::string& found) {
  if (firstOf(path, {".bmp", ".BMP"}, found)) return kImgBmp;
  if (firstOf(path, {".tif", ".TIF"}, found)) return kImgTiff;
  if (firstOf(path, {".jpg", ".JPG"}, found)) return kImgJfif;
  if (firstOf(path, {".rlc", ".RLC"}, found)) return kImgRlc;
  if (erdasCompanion(path, found)) return kImgErdas;
  if (grassCompanion(path, found)) return kImgGrass;
  if (firstOf(path, {".svf", ".SVF"}, found)) return kImgSvf;
  if (firstOf(path, {".lat", ".LAT"}, found)) return kImgLattice;
  if (firstOf(path, {".bil", ".BIL"}, found)) return kImgBil;
  if (firstOf(path, {".bip", ".BIP"}, found)) return kImgBip;
  if (firstOf(path, {".bsq", ".BSQ"}, found)) return kImgBsq;
  if (adrgCompanion(path, found)) return kImgAdrg;
  return 0;
}

bool isGridOrStack(const char* p) {
  return imgIsEditGrid(p) || GenStackExists(p) || CellLyrExists(p);
}
}  // namespace

// Returns 1 with path and type set, or -1 with path empty and type kImgUnknown, since both are
// cleared on entry. No test runs once an earlier one has matched.
int32_t imgIdentify(const char* name, std::string& path, int32_t& type) {
  path.clear();
  type = kImgUnknown;
  std::string n = name ? name : "";
  // Room beyond the name itself, because the full path can be longer than the part given.
  std::vector<char> full(n.size() + 4096);
  if (part2full(n.c_str(), full.data(), int32_t(full.size())) < 0) return -1;
  std::string p = gvSubEnv(full.data());

  if (isGridOrStack(p.c_str())) {
    type = kImgGrid;
    path = p;
    return 1;
  }
  std::string found;
  if (int32_t id = imgProbeDrivers(p.c_str(), found)) {
    type = id;
    path = found;
    return 1;
  }
  // An existing file that nothing recognises is no failure yet: "/d/x" with unknown contents can
  // still be resolved to "/d/x.tif" below.
  if (exists(p)) {
    if (File f = openRead(p)) {
      if (int32_t t = byFile(p, f.get())) {
        type = t;
        path = p;
        return 1;
      }
    }
  }
  if (int32_t t = byCompanion(p, found)) {
    type = t;
    path = found;
    return 1;
  }
  return -1;
}

// Up to four attempts: the name as given, in lower case, in upper case and expanded. Each runs
// only if those before it failed, and each clears path and type anew.
int32_t imgIdentifyName(const char* name, std::string& path, int32_t& type) {
  std::string n = name ? name : "";
  int32_t r = imgIdentify(n.c_str(), path, type);
  // The retries change the case of the image's own name only: its directories are the user's.
  if (r != 1) {
    std::string low = gvLowerName(n);
    // Skipped when the change of case makes no difference, which saves repeating a search that has
    // just failed.
    if (low != n) r = imgIdentify(low.c_str(), path, type);
  }
  if (r != 1) {
    std::string up = gvUpperName(n);
    if (up != n) r = imgIdentify(up.c_str(), path, type);
  }
  // Starts from the name as given, not from one of the changed spellings.
  if (r != 1) r = imgIdentify(expand(n, -17).c_str(), path, type);
  // The path of a grid or stack is left as it was found; the paths of the other kinds are
  // expanded.
  if (r == 1 && type != kImgGrid) path = expand(path, -17);
  return r;
}

bool imgFormatName(const char* name, std::string& format) {
  format = "UNKNOWN";
  std::string path;
  int32_t type = kImgUnknown;
  if (imgIdentifyName(name, path, type) != 1) return false;
  if (imgTypeName(format, type) != 1) return false;
  // For an SVF image the format text is filled in, yet the result is false, so a caller must not
  // take false to mean "UNKNOWN".
  return type != kImgSvf;
}

// With byExtension 0 the grid, stack or layer must exist. Otherwise the name alone is judged and
// no file is looked at.
int32_t imgCheckName(const char* name, int32_t byExtension) {
  std::string_view n = name ? name : "";
  if (!byExtension) return isGridOrStack(std::string(n).c_str()) ? 1 : 0;
  // A dot in a directory name does no harm: "a.rs/b" yields ".rs/b", which is not in the list.
  std::size_t dot = n.rfind('.');
  if (dot == std::string_view::npos) return 0;
  std::string ext(n.substr(dot));
  // Lower-casing accepts mixed spellings such as ".TiF", which extIs does not.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* e : {".rlc", ".gis", ".lan", ".svf", ".lat", ".tif", ".bil", ".bip", ".bsq", ".bmp",
                        ".jpg", ".img", ".cph", ".ovr", ".rs"})
    if (ext == e) return 1;
  return 0;
}
