// Georeference of images: the image-to-map transform from a world file or the format's own
// header (else pixel units), the extent box, cell size and rotation derived from it, world
// files written, and the table of transforms held for names, which the entries ask first.
#include <cmath>
#include <cstdio>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/worldnames.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/shortnames.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/coverage.h"

namespace {
// Longest name, in characters, that nameOf accepts; it equals the size of HeldTransform's name
// field.
constexpr int32_t kMaxName = 128;
// Released entries still count towards this limit; only IMGEPD gives a place back.
constexpr int kHeld = 30;

// inUse is 1 while IMGEPH may answer with the entry and 0 after IMGEPR; a released entry keeps its
// name and its place.
struct HeldTransform {
  Chars<128> name;
  ImageTransform transform{};
  int32_t inUse = 0;
};
// The first count entries are filled, in the order their names were added, with no gaps between
// them.
struct HeldTable {
  std::array<HeldTransform, kHeld> entries;
  int32_t count = 0;
} held;
void heldReset() { held = HeldTable{}; }
GAV_REGISTER_RESET("image transform table", heldReset);

// The name of a field cut to its trimmed length; false when it is over 128 characters.
bool nameOf(CText name, int32_t length, std::string& out) {
  if (length > kMaxName) return false;
  // A negative length is taken as 0, and a length beyond the field stops at the field's end.
  std::size_t n = std::min<std::size_t>(name.size(), std::size_t(std::max(length, 0)));
  out.assign(name.data(), n);
  // Assigning from the C string cuts the name at its first NUL, if it holds one.
  out = out.c_str();
  return true;
}

// Last resort of imgTransform: only the row count matters, and an image whose size can't be read
// gives -1.
int32_t fromDefault(int32_t type, const char* path, ImageTransform& t) {
  int32_t rows = 0, columns = 0;
  if (imgSize(type, path, rows, columns) < 0) return -1;
  return imgDefaultTransform(rows, t);
}

// A map type of 0 means no georeference and returns false without a message, so that imgTransform
// goes on to pixel units. Types outside 1 to 20 and 99 are reported first.
bool fromErdas(const char* path, ImageTransform& t) {
  ErdasHeader h;
  if (erdasReadHeader(path, h) != 1) return imgInform("Unable to read Erdas header\n"), false;
  if (h.mapType == 0) return false;
  if (!(h.mapType >= 1 && h.mapType <= 20) && h.mapType != 99)
    return imgInform("Unknown Erdas World Coordinate System\n"), false;
  t = {h.pixelWidth, 0, 0, -double(h.pixelHeight), h.ulx, h.uly};
  return true;
}

// The header holds the outer edges while the transform refers to pixel centres, hence the
// half-cell shifts: west 0, north 100 and 10-unit cells give a first centre of 5, 95.
bool fromGrass(const char* path, ImageTransform& t) {
  GrassCellHeader h;
  if (grassReadCellhdByPath(path, h) != 1) return imgInform("Unable to read Grass header\n"), false;
  if (h.proj == 0) return false;
  t = {h.ewRes, 0, 0, -h.nsRes, h.west + h.ewRes / 2, h.north - h.nsRes / 2};
  return true;
}

bool fromLattice(const char* path, ImageTransform& t) {
  LatticeValues h;
  if (latReadHeader(path, h) != 1) return imgInform("Unable to read LATTICE header\n"), false;
  // The origin is the lowest row, so the top row lies nrows - 1 spacings above it: 11 rows,
  // spacing 30 and origin 100 give 400.
  float f = float(h.nrows - 1) * h.yspacing + h.yorigin;
  t = {h.xspacing, 0, 0, -double(h.yspacing), h.xorigin, f};
  return true;
}

bool fromBil(const char* path, ImageTransform& t) {
  BilHeader h;
  if (bilReadHeader(path, h) != 1) return imgInform("Unable to read ascii image header\n"), false;
  if (!h.georeferenced) return false;
  t = {h.xDim, 0, 0, -double(h.yDim), h.ulxMap, h.ulyMap};
  return true;
}

// The driver is opened just to fill info and is closed again once the values are copied; a failed
// open returns before the close.
bool fromDriver(int32_t type, const char* path, ImageTransform& t) {
  const ImageDriver* d = imgDriverById(type);
  if (!d) return false;
  ImageDriverInfo info;
  imgDriverInfoInit(info);
  if (d->open(path, 1, 0, 0, 0, info) < 0) return false;
  t = {info.pixelWidth, 0, 0, -info.pixelHeight, info.ulx, info.uly};
  d->close();
  return true;
}

std::string shortened(const std::string& n) { return worldName83(n); }
}  // namespace

// Reads six numbers in the order A, D, B, E, C, F. Returns 1, or -1 with t unchanged.
int32_t imgReadWorldFile(const char* path, ImageTransform& t) {
  std::string p = path ? path : "";
  // The shortened names come first, so for image.tif the file image.tfw wins over image.tifw.
  for (const std::string& n : {shortened(p + "w"), shortened(p + "W"), p + "w", p + "W", p + ".world", p + ".WORLD"}) {
    std::FILE* f = std::fopen(n.c_str(), "rb");
    if (!f) continue;
    double v[6];
    int k = std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    std::fclose(f);
    // The first file that opens decides: with fewer than six numbers the search ends here, and
    // later names aren't tried.
    if (k != 6) return -1;
    t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return 1;
  }
  return -1;
}

// Writes one number a line in the order that imgReadWorldFile expects.
int32_t worldWrite(const char* path, const ImageTransform& t) {
  std::string n = std::string(path ? path : "") + "w";
  // The name is shortened only where the workspace keeps 8.3 names; elsewhere x.tif gets x.tifw.
  if (is83workspaceC(n.c_str())) n = shortened(n);
  std::FILE* f = std::fopen(n.c_str(), "wb");
  if (!f) return -1;
  bool ok = true;
  for (double v : t) ok = std::fprintf(f, "%35.14f \n", v) > 0 && ok;
  // Buffered output may fail only when it is flushed, so the result of the close counts too.
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : -1;
}

int32_t imgWriteWorld(int32_t, const char* path, const ImageTransform& t) { return worldWrite(path, t); }

// Puts the centre of the lower left pixel at 0, 0 with y upwards: with 3 rows, row 0 lies at y = 2
// and row 2 at y = 0.
int32_t imgDefaultTransform(int32_t rows, ImageTransform& t) {
  t = {1, 0, 0, -1, 0, double(rows) - 1};
  return 1;
}

int32_t imgBoxFromTransform(int32_t rows, int32_t columns, const ImageTransform& t, std::array<double, 4>& box) {
  double n = float(columns), m = float(rows);
  // Whole pixel numbers are centres, so the image's outer corners lie half a pixel beyond the
  // first and last ones.
  const double cs[4][2] = {{-0.5, -0.5}, {n - 0.5, -0.5}, {n - 0.5, m - 0.5}, {-0.5, m - 0.5}};
  // Starting with an inverted box lets the first corner set all four sides. Taking the extremes of
  // four corners keeps the box right for rotated images.
  box = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const auto& p : cs) {
    double x = t[0] * p[0] + t[2] * p[1] + t[4], y = t[1] * p[0] + t[3] * p[1] + t[5];
    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
  }
  return 1;
}

// Grids use their own box and cell size and never look for a world file. For the other known types
// a world file comes first, then the header, then pixel units.
int32_t imgTransform(int32_t type, const char* path, ImageTransform& t) {
  if (type == kImgGrid) {
    std::array<double, 4> box{};
    std::array<double, 2> cs{};
    if (gridGeoreference(path, box, cs) != 1) return -1;
    // From edges to the first cell's centre: box 0 0 50 25 with cells of 5 gives 2.5, 22.5.
    t = {cs[0], 0, 0, -cs[1], box[0] + cs[0] / 2, box[3] - cs[1] / 2};
    return 1;
  }
  bool known = (type >= 1 && type <= 15) || (type >= kImgCib && type <= kImgNitf);
  if (!known) return -1;
  if (imgReadWorldFile(path, t) == 1) return 1;
  switch (type) {
    case kImgErdas: if (fromErdas(path, t)) return 1; break;
    case kImgGrass: if (fromGrass(path, t)) return 1; break;
    case kImgLattice: if (fromLattice(path, t)) return 1; break;
    // The TIFF result is returned as it is, failure included, without passing through fromDefault.
    case kImgTiff: return tiffTransform(path, t);
    case kImgBil: case kImgBip: case kImgBsq: if (fromBil(path, t)) return 1; break;
    case kImgAdrg: if (adrgTransform(path, t) == 1) return 1; break;
    case kImgCib: case kImgCadrg: case kImgNitf: if (fromDriver(type, path, t)) return 1; break;
    default: break;
  }
  return fromDefault(type, path, t);
}

void imgTransformF(int32_t type, CText name, int32_t length, ImageTransform& t, int32_t& status) {
  std::string n;
  if (!nameOf(name, length, n)) return status = -1, void();
  // The result goes through a local, so the caller's t is unchanged on failure.
  ImageTransform out{};
  if (imgTransform(type, n.c_str(), out) != 1) return status = -1, void();
  t = out;
  status = 0;
}

void imgSizeF(int32_t type, CText name, int32_t length, int32_t& rows, int32_t& columns, int32_t& status) {
  std::string n;
  if (!nameOf(name, length, n)) return status = -1, void();
  // Turns the query's codes into 0 and -1; only -1 counts as failure.
  status = imgSize(type, n.c_str(), rows, columns) == -1 ? -1 : 0;
}

void imgBandCountF(int32_t type, CText name, int32_t length, int32_t& bands, int32_t& status) {
  std::string n;
  if (!nameOf(name, length, n)) return status = -1, void();
  status = imgBandCount(type, n.c_str(), bands) == -1 ? -1 : 0;
}

void worldWriteF(int32_t, CText name, int32_t length, const ImageTransform& t, int32_t& status) {
  std::string n;
  if (!nameOf(name, length, n)) return status = -1, void();
  status = worldWrite(n.c_str(), t) == 1 ? 0 : -1;
}

void IMGTRF(const int32_t& type, CText name, ImageTransform& t, int32_t& status) {
  status = 0;
  imgTransformF(type, name, LENCHR(name), t, status);
}

// A held transform answers without the image being read, and for any type, because the table is
// searched by name alone.
void IMGWLD(const int32_t& type, CText name, ImageTransform& t, int32_t& status) {
  status = 0;
  int32_t found = 0;
  IMGEPH(name, t, found);
  if (found) return;
  IMGTRF(type, name, t, status);
}

void IMGSIZ(const int32_t& type, CText name, int32_t& rows, int32_t& columns, int32_t& status) {
  imgSizeF(type, name, LENCHR(name), rows, columns, status);
}

void IMGNBN(const int32_t& type, CText name, int32_t& bands, int32_t& status) {
  imgBandCountF(type, name, LENCHR(name), bands, status);
}

void IMGWWF(const int32_t& type, CText name, const ImageTransform& t, int32_t& status) {
  status = 0;
  worldWriteF(type, name, LENCHR(name), t, status);
}

// Rows and columns come from the image even when its transform is held, so the image must be
// readable.
void IMGBOX(const int32_t& type, CText name, std::array<double, 4>& box, int32_t& status) {
  if (type < 0) return status = -1, void();
  int32_t rows = 0, columns = 0;
  IMGSIZ(type, name, rows, columns, status);
  if (status != 0) return;
  ImageTransform t{};
  IMGWLD(type, name, t, status);
  if (status != 0) return;
  double n = float(columns), m = float(rows);
  const double cs[4][2] = {{-0.5, -0.5}, {n - 0.5, -0.5}, {n - 0.5, m - 0.5}, {-0.5, m - 0.5}};
  std::array<double, 4> x{}, y{};
  for (int i = 0; i < 4; ++i) {
    x[std::size_t(i)] = t[0] * cs[i][0] + t[2] * cs[i][1] + t[4];
    y[std::size_t(i)] = t[1] * cs[i][0] + t[3] * cs[i][1] + t[5];
  }
  BOXFND(x, y, 4, Box(box));
}

// Takes just the sizes of A and E; the rotation terms B and D play no part.
void IMGCEL(const int32_t& type, CText name, double& dx, double& dy, int32_t& status) {
  if (type < 0) return status = -1, void();
  ImageTransform t{};
  IMGWLD(type, name, t, status);
  if (status != 0) return;
  dx = std::fabs(t[0]);
  dy = std::fabs(t[3]);
}

void IMGISR(const ImageTransform& t, int32_t& rotated) {
  // Either term beyond the limit is enough; 0.0005 still counts as not rotated.
  const double limit = 0.001f;
  rotated = std::fabs(t[2]) > limit || std::fabs(t[1]) > limit ? 1 : 0;
}

// Passes over released entries; t is left alone when found is 0.
void IMGEPH(CText name, ImageTransform& t, int32_t& found) {
  found = 0;
  for (int32_t i = 0; i < held.count; ++i) {
    const HeldTransform& e = held.entries[std::size_t(i)];
    if (e.inUse == 1 && Field::equal(e.name, name)) {
      t = e.transform;
      found = 1;
      return;
    }
  }
}

namespace {
// Finds released entries as well, which lets IMGEPP take up the old place of a name.
int32_t heldIndex(CText name) {
  for (int32_t i = 0; i < held.count; ++i)
    if (Field::equal(held.entries[std::size_t(i)].name, name)) return i;
  return -1;
}
}  // namespace

void IMGEPP(CText name, const ImageTransform& t, int32_t& status) {
  status = 0;
  int32_t i = heldIndex(name);
  if (i < 0) {
    // Status 1 means a full table, and it arises only for a new name; replacing a present one
    // still works.
    if (held.count >= kHeld) return status = 1, void();
    i = held.count++;
    held.entries[std::size_t(i)].name.set(Field::view(name));
  }
  held.entries[std::size_t(i)].transform = t;
  held.entries[std::size_t(i)].inUse = 1;
}

void IMGEPR(CText name) {
  int32_t i = heldIndex(name);
  if (i >= 0) held.entries[std::size_t(i)].inUse = 0;
}

// Moves later entries down by one to keep the filled part without gaps, then clears the place left
// at the end.
void IMGEPD(CText name) {
  int32_t i = heldIndex(name);
  if (i < 0) return;
  for (int32_t k = i; k + 1 < held.count; ++k) held.entries[std::size_t(k)] = held.entries[std::size_t(k + 1)];
  held.entries[std::size_t(--held.count)] = HeldTransform{};
}

int32_t imgExtent(int32_t type, const char* path, std::array<double, 4>& box) {
  int32_t status = 0;
  IMGBOX(type, Field::of(path ? path : ""), box, status);
  return status == 0 ? 1 : -1;
}

int32_t imgCellSize(int32_t type, const char* path, double& dx, double& dy) {
  int32_t status = 0;
  IMGCEL(type, Field::of(path ? path : ""), dx, dy, status);
  return status == 0 ? 1 : -1;
}

int32_t imgIsRotated(const ImageTransform& t) {
  int32_t r = 0;
  IMGISR(t, r);
  return r;
}

// Returns the status itself, 0 or -1, where imgExtent and imgCellSize return 1 or -1.
int32_t imgWorld(int32_t type, const char* path, ImageTransform& t) {
  int32_t status = 0;
  IMGWLD(type, Field::of(path ? path : ""), t, status);
  return status;
}

int32_t imgBandCountVia(int32_t type, const char* path, int32_t& bands) {
  int32_t status = 0;
  IMGNBN(type, Field::of(path ? path : ""), bands, status);
  return status;
}
