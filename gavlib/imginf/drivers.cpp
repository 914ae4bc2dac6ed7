// The CIB, CADRG and NITF drivers of the driver table. One image of these three types is open at
// a time: the drivers share the open file, its image subheader, RPF frame and band selection.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gavlib/imginf/drivers.h"
#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/messages.h"

namespace {

// Implements identify, open, read and close for three image types on top of the NITF and RPF
// readers. Identification uses local headers and leaves the shared state alone, while an open
// fills that state and the caller's ImageDriverInfo, and the reads and close then work on it. An
// open must therefore succeed before rows are read, and its matching close comes before the next
// open. CIB and CADRG share one open and close path. NITF adds georeferencing from IGEOLO, JPEG
// decoding and a raw copy for images of several JPEG blocks.
struct DriverState {
  NitfFileHeader header;
  NitfImageSubheader sub;
  RpfFrame frame;
  BandSelection sel;
  int32_t ncols = 0;
  bool multiJpeg = false;
  std::FILE* raw = nullptr;
};
DriverState& state() {
  static DriverState s;
  return s;
}

// Raw copies of multi-block JPEG images written by this process: image path, copy path.
// They are removed when the process ends.
struct RawCopies {
  std::vector<std::pair<std::string, std::string>> list;
  ~RawCopies() {
    for (auto& [image, copy] : list) ::unlink(copy.c_str());
  }
};
RawCopies& rawCopies() {
  static RawCopies r;
  return r;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Identification of an RPF product by the IID of image 0.
int32_t rpfIdentify(const char* path, std::string& out, int32_t product, const char* prefix) {
  rpfProduct = product;
  // The output path is set even when the answer turns out to be 0; nitfIdentify sets it only after
  // a file could be opened.
  out = path;
  NitfFileHeader h;
  if (nitfReadFile(path, "rb", &h) < 0) return 0;
  NitfImageSubheader s;
  // A failed read still reaches the comparison and the free below, so the subheader is cleared
  // first.
  if (nitfReadImageHeader(0, &h, &s) < 0) nitfClearImageHeader(&s);
  int32_t yes = std::strcmp(h.fhdr.data(), "NITF02.00") == 0 && startsWith(s.iid.data(), prefix);
  nitfFreeImageHeader(&s);
  nitfCloseFile(&h);
  return yes;
}

// Failure path of the opens. The file pointer ends as null, which is how a later close knows that
// nothing is open.
void release() {
  DriverState& d = state();
  rpfFree(&d.frame);
  nitfFreeImageHeader(&d.sub);
  if (d.header.file) nitfCloseFile(&d.header);
  d.header.file = nullptr;
}

// Counts bands as the caller sees them: a single band of RGB/LUT indices expands through its table
// to three colours, so it counts as 3.
int32_t bandsOf(const NitfImageSubheader& s) {
  return s.nbands == 1 && startsWith(s.irep.data(), "RGB/LUT") ? 3 : s.nbands;
}

int32_t rpfOpen(const char* path, int32_t product, ImageDriverInfo& info) {
  DriverState& d = state();
  if (nitfReadFile(path, "rb", &d.header) < 0) {
    d.header.file = nullptr;
    return -1;
  }
  imgDriverInfoInit(info);
  // The order matters: rpfRead takes the subheader that the first call fills. The product is
  // passed explicitly, so the frame is read for the driver being opened.
  if (nitfReadImageHeader(0, &d.header, &d.sub) < 0 || rpfRead(&d.header, &d.sub, &d.frame, product) < 0) {
    release();
    return -1;
  }
  const NitfImageSubheader& s = d.sub;
  info.depth = 8, info.rows = s.nrows, info.columns = s.ncols;
  // Coverage holds latitude before longitude, so element 1 gives x and element 0 gives y; the
  // intervals below have the same order.
  info.ulx = d.frame.coverage[1], info.uly = d.frame.coverage[0];
  double latInterval = d.frame.coverage[10], lonInterval = d.frame.coverage[11];
  // One zero interval is enough to make both pixel sizes 1.0.
  if (latInterval != 0 && lonInterval != 0)
    info.pixelWidth = lonInterval, info.pixelHeight = latInterval;
  else
    info.pixelWidth = info.pixelHeight = 1.0;
  return 0;
}

int32_t rpfClose() {
  DriverState& d = state();
  nitfFreeImageHeader(&d.sub);
  rpfFree(&d.frame);
  // Closing with no file open reports -1, although the frees above have run by then.
  int32_t rc = d.header.file ? nitfCloseFile(&d.header) : -1;
  d.header.file = nullptr;
  return rc < 0 ? -1 : 0;
}

// Corner 1 and corner 3 of IGEOLO as map positions; false when IGEOLO does not match its format.
bool corners(const NitfImageSubheader& s, double& x1, double& y1, double& x3, double& y3) {
  int lat1, lon1, lat3, lon3;
  char h1, e1, h3, e3;
  // The 60 characters hold four corners of 15 each. Corners 2 and 4 are matched with suppressed
  // conversions, which sscanf does not count, so a full match gives 8.
  if (std::sscanf(s.igeolo.data(), "%6d%c%7d%c%*6d%*c%*7d%*c%6d%c%7d%c%*6d%*c%*7d%*c", &lat1, &h1, &lon1, &e1, &lat3,
                  &h3, &lon3, &e3) != 8)
    return false;
  if (h1 == 'S') lat1 = -lat1;
  if (e1 == 'W') lon1 = -lon1;
  if (h3 == 'S') lat3 = -lat3;
  if (e3 == 'W') lon3 = -lon3;
  double la1 = dmsToDegrees(lat1), lo1 = dmsToDegrees(lon1), la3 = dmsToDegrees(lat3), lo3 = dmsToDegrees(lon3);
  constexpr double K = 0.017453292519943, R = 111217.77777777778;
  // Polar images are placed on a plane centred on the pole, R units per degree from it. Corner 1
  // at 85N 0E gives x 0 and y -5R. The north test looks at corner 3 and the south test at corner
  // 1; both limits are strict, so exactly 80 degrees stays in plain degrees.
  if (la3 > 80) {
    x1 = R * (90 - la1) * std::sin(lo1 * K), y1 = -R * (90 - la1) * std::cos(lo1 * K);
    x3 = R * (90 - la3) * std::sin(lo3 * K), y3 = -R * (90 - la3) * std::cos(lo3 * K);
  } else if (la1 < -80) {
    x1 = R * (90 + la1) * std::sin(lo1 * K), y1 = R * (90 + la1) * std::cos(lo1 * K);
    x3 = R * (90 + la3) * std::sin(lo3 * K), y3 = R * (90 + la3) * std::cos(lo3 * K);
  } else {
    x1 = lo1, y1 = la1, x3 = lo3, y3 = la3;
  }
  return true;
}

// The raw copy of a multi-block JPEG image: written once per process into a file of its own,
// created exclusively (mode 0600) under TMP or the system's temporary directory.
int32_t openRawCopy(const char* path) {
  DriverState& d = state();
  std::error_code ec;
  // The key is the absolute, normalised path, so two spellings of one path share a copy while
  // equal file names in different directories do not.
  std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) full = path;
  std::string copy;
  for (auto& [image, c] : rawCopies().list)
    if (image == full) copy = c;
  if (copy.empty()) {
    const char* tmp = std::getenv("TMP");
    std::string dir = tmp && *tmp ? tmp : std::filesystem::temp_directory_path(ec).string();
    if (dir.empty()) dir = "/tmp";
    std::string name = dir + "/gavnitf-XXXXXX";
    // mkstemp replaces the X characters inside name, so name is the real path from here on. The
    // descriptor is closed at once because the writer takes a path.
    int fd = ::mkstemp(name.data());
    if (fd < 0) return -1;
    ::close(fd);
    // Listed before writing, so that the file is removed at process end; on failure the entry just
    // added is still the last one and pop_back takes it off again.
    rawCopies().list.emplace_back(full, name);
    if (nitfWriteRawCopy(&d.header, &d.sub, d.sub.nbands, d.ncols, name.c_str()) < 0) {
      ::unlink(name.c_str());
      rawCopies().list.pop_back();
      return -1;
    }
    copy = name;
  }
  d.raw = std::fopen(copy.c_str(), "rb");
  return d.raw ? 0 : -1;
}

}  // namespace

// Integer division truncates toward zero, so all three parts carry the sign of the value: -1003036
// splits into -100, -30 and -36 and gives -100.51.
double dmsToDegrees(int32_t value) {
  int32_t deg = value / 10000;
  int32_t min = (value - 10000 * deg) / 100;
  int32_t sec = value - 10000 * deg - 100 * min;
  return deg + min / 60.0 + sec / 3600.0;
}

int32_t cibIdentify(const char* path, std::string& out) { return rpfIdentify(path, out, 1, "CIB"); }
int32_t cadrgIdentify(const char* path, std::string& out) { return rpfIdentify(path, out, 2, "CADRG"); }

int32_t nitfIdentify(const char* path, std::string& out) {
  std::string name;
  // The path as given is tried first, and the first name that opens is final even if its content
  // is then refused.
  for (const char* ext : {"", ".ntf", ".NTF"}) {
    std::string n = std::string(path) + ext;
    if (std::FILE* f = std::fopen(n.c_str(), "rb")) {
      std::fclose(f);
      name = n;
      break;
    }
  }
  if (name.empty()) return 0;
  out = name;
  NitfFileHeader h;
  if (nitfReadFile(name.c_str(), "rb", &h) < 0) return 0;
  NitfImageSubheader s;
  int32_t yes = 0;
  // CIB and CADRG frames are NITF files too, so they are excluded here by IID to leave each file
  // to one driver.
  if (nitfReadImageHeader(0, &h, &s) == 0)
    yes = std::strcmp(h.fhdr.data(), "NITF02.00") == 0 && !startsWith(s.iid.data(), "CIB") &&
          !startsWith(s.iid.data(), "CADRG");
  nitfFreeImageHeader(&s);
  nitfCloseFile(&h);
  return yes;
}

int32_t cibOpen(const char* path, int32_t, int32_t, int32_t, int32_t, ImageDriverInfo& info) {
  if (rpfOpen(path, 1, info) < 0) return -1;
  info.type = kImgCib, info.bands = 1;
  return 0;
}

int32_t cadrgOpen(const char* path, int32_t band, int32_t red, int32_t green, int32_t blue, ImageDriverInfo& info) {
  if (rpfOpen(path, 2, info) < 0) return -1;
  // Callers number bands from 1, the selection from 0. A single band wins over a colour triple,
  // and a triple counts only when all three are positive: band 3 becomes {2, 0, 0} with count 1.
  BandSelection& sel = state().sel;
  if (band > 0)
    sel = BandSelection{{band - 1, 0, 0}, 1};
  else if (red > 0 && green > 0 && blue > 0)
    sel = BandSelection{{red - 1, green - 1, blue - 1}, 3};
  else
    sel = BandSelection{{0, 1, 2}, 3};
  // This describes the image, not the selection: it stays 3 for RGB/LUT even when one band was
  // chosen.
  info.type = kImgCadrg, info.bands = bandsOf(state().sub);
  return 0;
}

int32_t cibClose() { return rpfClose(); }
int32_t cadrgClose() { return rpfClose(); }

int32_t cibRead(int32_t row, std::span<unsigned char> buffer) {
  return cibReadRow(state().header.file, &state().frame, row, buffer) < 0 ? -1 : 0;
}
int32_t cadrgRead(int32_t row, std::span<unsigned char> buffer) {
  return cadrgReadRow(state().header.file, &state().frame, row, state().sel, buffer) < 0 ? -1 : 0;
}

int32_t nitfOpen(const char* path, int32_t band, int32_t red, int32_t green, int32_t blue, ImageDriverInfo& info) {
  DriverState& d = state();
  if (nitfReadFile(path, "rb", &d.header) < 0) {
    d.header.file = nullptr;
    return -1;
  }
  imgDriverInfoInit(info);
  if (nitfReadImageHeader(0, &d.header, &d.sub) < 0) {
    release();
    return -1;
  }
  const NitfImageSubheader& s = d.sub;
  if (band >= 1)
    d.sel = BandSelection{{band - 1, 0, 0}, 1};
  else if (red > 0 && green > 0 && blue > 0)
    d.sel = BandSelection{{red - 1, green - 1, blue - 1}, 3};
  else if (s.nbands == 1)
    d.sel = BandSelection{{0, 0, 0}, 1};
  else if (s.nbands == 3)
    d.sel = BandSelection{{0, 1, 2}, 3};
  info.bands = bandsOf(s);
  info.ulx = 0, info.uly = 0, info.pixelWidth = info.pixelHeight = 1.0;
  // Other coordinate systems keep origin 0, 0 and pixel size 1.0 from above, as does an IGEOLO
  // that cannot be parsed, which does not fail the open.
  if (s.icords == 'G' || s.icords == 'C') {
    double x1, y1, x3, y3;
    if (!corners(s, x1, y1, x3, y3))
      informC("IGEOLO of the image does not match its format; the image has no georeference");
    else if (s.ncols > 0 && s.nrows > 0)
      info.ulx = x1, info.uly = y1, info.pixelWidth = (x3 - x1) / s.ncols, info.pixelHeight = (y1 - y3) / s.nrows;
  }
  info.type = kImgNitf;
  // Depth is the storage size per sample: 12 bits are delivered in 16, and more than 16 bits gives
  // 0.
  info.depth = s.nbpp <= 8 ? 8 : s.nbpp <= 16 ? 16 : 0;
  info.rows = s.nrows, info.columns = s.ncols;
  // Must be set before openRawCopy, which passes it on as the row width of the copy.
  d.ncols = s.ncols;
  d.multiJpeg = false;
  if (startsWith(s.ic.data(), "C3")) {
    if (s.nbpp != 8 || nitfJpegStart(&d.header, &d.sub) < 0) {
      release();
      return -1;
    }
    // Several blocks in either direction switch reading to the decoded copy; a single block is
    // read through nitfReadRow.
    if (s.nbpr > 1 || s.nbpc > 1) {
      d.multiJpeg = true;
      if (openRawCopy(path) < 0) {
        nitfJpegEnd(&d.sub);
        release();
        d.multiJpeg = false;
        return -1;
      }
    }
  }
  return 0;
}

int32_t nitfClose() {
  DriverState& d = state();
  int32_t rc = 0;
  // Only the stream is closed; the copy stays on disk for the next open of the same image.
  if (d.multiJpeg && d.raw) {
    if (std::fclose(d.raw) != 0) rc = -1;
    d.raw = nullptr;
  }
  d.multiJpeg = false;
  // Comes before the subheader is freed, since nitfJpegEnd takes it.
  if (d.sub.nbpp == 8) nitfJpegEnd(&d.sub);
  nitfFreeImageHeader(&d.sub);
  if (!d.header.file || nitfCloseFile(&d.header) < 0) rc = -1;
  d.header.file = nullptr;
  return rc;
}

int32_t nitfRead(int32_t row, std::span<unsigned char> buffer) {
  DriverState& d = state();
  int32_t rc = d.multiJpeg ? nitfReadRawRow(&d.header, &d.sub, d.raw, row, d.ncols, d.sel, buffer)
                           : nitfReadRow(&d.header, &d.sub, d.sel, row, buffer);
  if (rc < 0) return -1;
  // Brings samples stored in more than 8 bits down to their top 8 significant bits, still held in
  // 16-bit units. With ABPP 11 the shift is 3, so 0x7FF becomes 0xFF.
  if (d.sub.abpp > 8 && d.sub.nbpp > 8) {
    int shift = d.sub.abpp - 8;
    std::size_t n = std::size_t(d.sel.count) * std::size_t(d.ncols);
    if (buffer.size() < n * 2) return -1;
    for (std::size_t i = 0; i < n; ++i) {
      uint16_t v;
      // memcpy is used because a byte buffer need not be aligned for uint16_t.
      std::memcpy(&v, buffer.data() + 2 * i, 2);
      v = uint16_t(v >> shift);
      std::memcpy(buffer.data() + 2 * i, &v, 2);
    }
  }
  return 0;
}
