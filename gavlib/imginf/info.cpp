// The six per-type answers that a description needs (colour map, compression, statistics,
// depth, bands, size), dispatched on the type code, and the georeference of grids and stacks.
// The last JFIF header read is kept, so one description reads a JPEG header once.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/resets.h"
#include "platform/gvgridio/cells.h"

namespace {
// The depth, band and size queries for JPEG share this one object, and the pointers given out by
// jfifHeader refer to it. A pointer kept by a caller therefore shows other values once another
// path is read or the cache is reset.
JfifHeader lastJfif;
void jfifCacheReset() { lastJfif = JfifHeader{}; }
GAV_REGISTER_RESET("last JFIF header", jfifCacheReset);

// The match is on the path text alone, so a file rewritten under the same name keeps its old
// answer until the cache is reset or another JPEG is read successfully. On -1 the caller's pointer
// is left as it was.
int32_t jfifHeader(const char* path, JfifHeader*& h) {
  if (!path) return -1;
  if (lastJfif.path[0] && std::strcmp(lastJfif.path, path) == 0) {
    h = &lastJfif;
    return 0;
  }
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  // The header is parsed into a local copy, so a failed read leaves the header already cached
  // intact.
  JfifHeader fresh;
  int32_t r = jfifReadHeader(f, fresh);
  std::fclose(f);
  // A path that does not fit together with its terminating zero is refused. A shortened copy would
  // not match the full path on the next call and could match a different, shorter one.
  if (r != 0 || std::strlen(path) >= sizeof fresh.path) return -1;
  std::snprintf(fresh.path, sizeof fresh.path, "%s", path);
  lastJfif = fresh;
  h = &lastJfif;
  return 0;
}

// The band count comes from bmpIdentify, which also turns away other formats, and the header from
// a second open. Callers may use h and bands only after true.
bool bmpHeader(const char* path, BmpHeader& h, int32_t& bands) {
  if (bmpIdentify(path, bands) != kImgBmp) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  // A file cut short inside the header would read its missing bytes as zero sizes.
  bool whole = std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) >= 26;
  bmpReadHeader(f, 0x4949, h);
  std::fclose(f);
  // Rows are stored bottom row first here; a top-down (negative height) or empty image is
  // refused rather than described with a negative size or read upside down.
  return whole && h.width > 0 && h.height > 0;
}

// ERDAS "HEADER" sizes are floats, truncated toward zero; anything outside 32 bits is refused.
bool wholeCount(double v, int32_t& out) {
  // The finite test comes first because a NaN would pass both range comparisons, and converting it
  // to an integer is undefined. 512.7 gives 512, while -0.5 is refused rather than truncated to 0.
  // On false, out is not written.
  if (!std::isfinite(v) || v < 0 || v > double(std::numeric_limits<int32_t>::max())) return false;
  out = int32_t(v);
  return true;
}

// GRASS map of the path, following one reclass; the prefix stored for the later reads.
struct GrassMap {
  std::string name, mapset;
  GrassCellHeader header;
};
// After a reclass, name and mapset are those of the map it refers to, so colours, cell file and
// depth come from that map. The referred map is not itself tested for being a reclass. The prefix
// must be set before the reclass is read, and it stays set after the call.
bool grassMap(const char* path, GrassMap& m) {
  std::string prefix;
  if (grassSplitMapName(path, prefix, m.name, m.mapset) < 0) return false;
  grassSetPrefix(prefix.c_str());
  GrassReclass rc;
  int32_t r = grassReadReclass(m.name.c_str(), m.mapset.c_str(), rc);
  if (r < 0) return false;
  if (rc.type == 1) {
    m.name = rc.name;
    m.mapset = rc.mapset;
    if (!fexistC(grassPath("cell", m.name.c_str(), m.mapset.c_str()).c_str())) return false;
  }
  if (grassGetCellhd(m.name.c_str(), m.mapset.c_str(), m.header) != 1) return false;
  // Formats 0 to 3 are accepted, which keeps the depth computed from them in imgDepth between 8
  // and 32 bits.
  return m.header.format >= 0 && m.header.format <= 3;
}
// Proves that the cell file can be opened and, when both pointers are given, fetches its first
// three bytes. A file shorter than that still gives true, with got3 false.
bool grassCellOpens(const GrassMap& m, const char* mode, unsigned char* first3 = nullptr, bool* got3 = nullptr) {
  std::FILE* f = std::fopen(grassPath("cell", m.name.c_str(), m.mapset.c_str()).c_str(), mode);
  if (!f) return false;
  if (first3 && got3) *got3 = std::fread(first3, 1, 3, f) == 3;
  std::fclose(f);
  return true;
}

// The value layer of a grid, or of the first layer of a stack, opened for one query.
class ValueLayer {
 public:
  // For a stack the name becomes that of its first layer, which is also what name() later gives to
  // the statistics query. Failure to open is not reported here: the handle stays negative, so
  // callers must test ok() before using handle() or info().
  explicit ValueLayer(const char* path) {
    name_ = path ? path : "";
    if (GenStackExists(path)) {
      std::vector<std::string> names;
      GenStackNamesRead(path, names);
      name_ = names.empty() ? std::string() : names[0];
      StackNamesFree(names);
    }
    GridIOInit();
    handle_ = CellLyrOpen(name_.c_str(), "VALUE", 1, 1, type_, info_, geometry_);
  }
  ~ValueLayer() {
    if (handle_ >= 0) CellLyrClose(handle_);
  }
  // A copy would hold the same handle and close it a second time.
  ValueLayer(const ValueLayer&) = delete;
  ValueLayer& operator=(const ValueLayer&) = delete;
  bool ok() const { return handle_ >= 0; }
  int32_t handle() const { return handle_; }
  const std::string& name() const { return name_; }
  const std::array<int32_t, 8>& info() const { return info_; }

 private:
  std::string name_;
  int32_t handle_ = -1;
  std::array<int32_t, 8> type_{}, info_{};
  std::array<double, 6> geometry_{};
};

// Opens the driver of the code, lets the caller read its record, and closes it.
template <typename F>
int32_t withDriver(int32_t code, const char* path, F answer) {
  const ImageDriver* d = imgDriverById(code);
  if (!d) return -1;
  ImageDriverInfo info;
  imgDriverInfoInit(info);
  if (d->open(path, 1, 0, 0, 0, info) < 0) return -1;
  int32_t r = answer(info);
  d->close();
  return r;
}

void inform(const char* text) { imgInform(text); }
}  // namespace

void imgForgetJfifHeader() { jfifCacheReset(); }

int32_t imgColormapFlag(int32_t code, const char* path) {
  switch (code) {
    case kImgRlc: case kImgLattice: case kImgGrid: case kImgImagine: case kImgAdrg: case kImgJfif: return 0;
    case kImgSvf: return 1;
    case kImgSunRaster: {
      SunRasterHeader h;
      if (sunReadHeader(path, h) != 1) return -1;
      // Map types other than 0 and 1 count as a failure, not as an image without colour map.
      return h.mapType == 0 ? 0 : h.mapType == 1 ? 1 : -1;
    }
    case kImgErdas: return erdasHasColourTable(path);
    case kImgGrass: {
      GrassMap m;
      if (!grassMap(path, m)) return -1;
      GrassColors colors;
      int32_t r = grassReadColors(m.name.c_str(), m.mapset.c_str(), colors);
      // The colours are released whether or not they could be read, and r is returned afterwards.
      grassFreeColors(colors);
      return r;
    }
    case kImgTiff: return tiffColormap(path);
    case kImgBil: case kImgBip: case kImgBsq: {
      std::vector<unsigned char> r, g, b;
      int32_t lo = 0, hi = 0;
      // Anything but a positive result counts as having no colour map, so this case does not give
      // -1 even when the colour file cannot be read.
      return bilReadColorMap(path, r, g, b, lo, hi) > 0 ? 1 : 0;
    }
    case kImgBmp: {
      BmpHeader h;
      int32_t bands = 0;
      if (!bmpHeader(path, h, bands)) return -1;
      // The flag is derived from the band count: one band means the pixels go through a colour
      // table, three bands mean they carry their own colours.
      return bands == 1 ? 1 : bands == 3 ? 0 : -1;
    }
    case kImgCib:
      return withDriver(code, path, [](const ImageDriverInfo& i) { return i.colourMap ? 1 : 0; });
    default: return -1;
  }
}

// The name is meaningful only with answer 1. Most cases that answer 0 leave the caller's string
// alone, so it must not be read then.
int32_t imgCompression(int32_t code, const char* path, std::string& name) {
  switch (code) {
    case kImgRlc: name = "RUN LENGTH"; return 1;
    case kImgSunRaster: {
      SunRasterHeader h;
      if (sunReadHeader(path, h) != 1) return -1;
      if (h.type == 0 || h.type == 1) return 0;
      if (h.type == 2) return name = "RUN LENGTH", 1;
      return -1;
    }
    case kImgErdas: case kImgSvf: case kImgLattice: case kImgBil: case kImgBip: case kImgBsq: case kImgImagine:
    case kImgAdrg: case kImgCib:
      return 0;
    case kImgGrass: {
      GrassMap m;
      if (!grassMap(path, m)) return -1;
      unsigned char b[3] = {};
      bool got = false;
      if (!grassCellOpens(m, "r", b, &got)) return -1;
      switch (m.header.compressed) {
        case 1: name = "3.0 COMPRESSED"; return 1;
        case 0: return 0;
        // With -1 the header does not settle the matter, so the first bytes of the cell file
        // decide. A file too short to supply three bytes is answered as not compressed.
        case -1:
          if (got && b[0] == 0xFB && b[1] == 0xFF && b[2] == 0xFB) return name = "PRE 3.0 COMPRESSED", 1;
          return 0;
        default: return -1;
      }
    }
    case kImgTiff: return tiffCompression(path, name);
    case kImgGrid: {
      ValueLayer l(path);
      if (!l.ok()) return -1;
      if (l.info()[5] == 0) return name = "RUN LENGTH", 1;
      return 0;
    }
    case kImgBmp: {
      BmpHeader h;
      int32_t bands = 0;
      if (!bmpHeader(path, h, bands)) return -1;
      if (h.compression == 0) return name.clear(), 0;
      // The method must agree with the pixel size. Method 1 with 8 bits is run-length encoding,
      // but method 1 with 4 bits falls through to -1.
      if (h.compression == 1 && h.bitCount == 8) return name = "Run-Length Encoding 8-bits", 1;
      if (h.compression == 2 && h.bitCount == 4) return name = "Run-Length Encoding 4-bits", 1;
      return -1;
    }
    case kImgJfif: name = "JPEG compression"; return 1;
    default: return -1;
  }
}

int32_t imgStatistics(int32_t code, const char* path, std::array<float, 4>& s) {
  switch (code) {
    case kImgErdas: return erdasReadStatistics(path, s);
    case kImgBil: case kImgBip: case kImgBsq: {
      BilStatistics st;
      // Index 1 stands for band 1 in these arrays. A missing statistics file and one without that
      // band both give 0, not a failure.
      if (bilReadStats(path, st) != 1 || !st.present[1]) return 0;
      s = {st.minimum[1], st.maximum[1], st.mean[1], st.stdDev[1]};
      return 1;
    }
    case kImgGrid: {
      ValueLayer l(path);
      if (!l.ok()) return -1;
      double mn, mx, mean, sd;
      // Statistics are looked up by name, not through the handle. For a stack this must be the
      // resolved layer name, since path names the stack itself.
      if (StaGet(l.name().c_str(), mn, mx, mean, sd) != 1) return -1;
      s = {float(mn), float(mx), float(mean), float(sd)};
      return 1;
    }
    default:
      // A known type without statistics answers 0, and so does a code from 1000 up even if no
      // driver is registered for it. Only the remaining codes are failures.
      if ((code >= 1 && code <= 15) || imgDriverById(code)) return 0;
      return code >= 1000 ? 0 : -1;
  }
}

// Many cases return the depth itself as the non-negative answer, while BMP and JPEG return 0 after
// writing it. Callers should test for a negative result and take the value from depth.
int32_t imgDepth(int32_t code, const char* path, int32_t& depth) {
  switch (code) {
    case kImgRlc: return depth = 1;
    case kImgSunRaster: {
      SunRasterHeader h;
      if (sunReadHeader(path, h) != 1) return -1;
      return depth = h.depth;
    }
    case kImgErdas: {
      ErdasHeader h;
      if (erdasReadHeader(path, h) != 1) return -1;
      if (h.packType < 0 || h.packType > 2) return -1;
      // Pack type 0 gives 8 bits, 1 gives 4 and 2 gives 16. The check above has already refused
      // other values, so the last branch stands for 2 alone.
      return depth = (h.packType == 0 ? 8 : h.packType == 1 ? 4 : 16);
    }
    case kImgGrass: {
      GrassMap m;
      if (!grassMap(path, m) || !grassCellOpens(m, "rb")) return -1;
      // The format is one less than the bytes per cell: format 0 gives 8 bits and format 2 gives
      // 24.
      return depth = (m.header.format + 1) * 8;
    }
    case kImgSvf: return depth = 16;
    case kImgLattice: return depth = 32;
    case kImgTiff: return tiffDepth(path, depth);
    case kImgBil: case kImgBip: case kImgBsq: {
      BilHeader h;
      if (bilReadHeader(path, h) != 1) return -1;
      return depth = h.nbits;
    }
    case kImgGrid: {
      ValueLayer l(path);
      if (!l.ok()) return -1;
      // Access at 8 bits is requested where the layer allows it, and the depth then in force
      // decides the answer. Whatever is not 8 is reported as 32.
      if (CellLyr8BitAccessOK(l.handle()) == 1) CellLyrSetAccessDepth(l.handle(), 8);
      return depth = CellLyrAccessDepth(l.handle()) == 8 ? 8 : 32;
    }
    case kImgImagine: return 0;
    case kImgAdrg: return depth = 8;
    case kImgBmp: {
      BmpHeader h;
      int32_t bands = 0;
      if (!bmpHeader(path, h, bands)) return -1;
      depth = h.bitCount;
      return 0;
    }
    case kImgJfif: {
      JfifHeader* h = nullptr;
      if (jfifHeader(path, h) != 0) return -1;
      depth = h->bitsPerSample;
      return 0;
    }
    default:
      if (code < 1000) return -1;
      // The depth is written as the driver gave it, but the returned value is held at 0 or above
      // so that a negative depth is not taken for a failed call.
      return withDriver(code, path, [&](const ImageDriverInfo& i) { return depth = i.depth, std::max(depth, 0); });
  }
}

int32_t imgBandCount(int32_t code, const char* path, int32_t& bands) {
  switch (code) {
    case kImgRlc: case kImgSunRaster: case kImgGrass: case kImgSvf: case kImgLattice: return bands = 1;
    case kImgErdas: {
      ErdasHeader h;
      if (erdasReadHeader(path, h) != 1) return inform("Unable to read Erdas header\n"), -1;
      bands = h.bands;
      return 1;
    }
    case kImgTiff: return tiffBands(path, bands);
    case kImgBil: case kImgBip: case kImgBsq: {
      BilHeader h;
      if (bilReadHeader(path, h) != 1) return inform("Unable to read Standard header\n"), -1;
      bands = h.nbands;
      return 1;
    }
    case kImgGrid:
      // A stack has one band per layer. A plain grid is answered as one band without being opened,
      // so that answer does not prove that the grid is readable.
      if (GenStackExists(path)) {
        int32_t n = GenStackNLayers(path);
        if (n < 0) return -1;
        bands = n;
        return 1;
      }
      return bands = 1;
    case kImgImagine: return 0;
    case kImgAdrg: bands = 3; return 1;
    case kImgBmp: {
      BmpHeader h;
      int32_t b = 0;
      if (!bmpHeader(path, h, b)) return -1;
      bands = b;
      return 0;
    }
    case kImgJfif: {
      JfifHeader* h = nullptr;
      if (jfifHeader(path, h) != 0) return -1;
      bands = h->components;
      return 0;
    }
    default:
      if (code < 1000) return -1;
      return withDriver(code, path, [&](const ImageDriverInfo& i) { return bands = i.bands, 1; });
  }
}

int32_t imgSize(int32_t code, const char* path, int32_t& rows, int32_t& columns) {
  switch (code) {
    case kImgRlc: {
      std::array<uint16_t, 2> rc{};
      if (rlcReadHeader(path, rc) != 1) return inform("Unable to read Impell header\n"), -1;
      rows = rc[0], columns = rc[1];
      return 1;
    }
    case kImgSunRaster: {
      SunRasterHeader h;
      if (sunReadHeader(path, h) != 1) return inform("Unable to read Sun header\n"), -1;
      rows = h.height, columns = h.width;
      return 1;
    }
    case kImgErdas: {
      ErdasHeader h;
      int32_t r = 0, c = 0;
      // Both counts go to locals first, so when the rows convert but the columns do not, the
      // caller's rows are not changed either.
      if (erdasReadHeader(path, h) != 1 || !wholeCount(h.rows, r) || !wholeCount(h.columns, c))
        return inform("Unable to read Erdas header\n"), -1;
      rows = r, columns = c;
      return 1;
    }
    case kImgGrass: {
      GrassMap m;
      GrassCellHeader h;
      // The two reads serve different ends: grassMap checks the map and any map it reclassifies,
      // while the size is taken from the header of the path as given.
      if (!grassMap(path, m) || grassReadCellhdByPath(path, h) != 1) return inform("Unable to read Grass header\n"), -1;
      rows = h.rows, columns = h.cols;
      return 1;
    }
    case kImgSvf: {
      std::array<int16_t, 2> rc{};
      if (svfReadHeader(path, rc) != 1) return inform("Unable to read SVF header\n"), -1;
      rows = rc[0], columns = rc[1];
      return 1;
    }
    case kImgLattice: {
      LatticeValues h;
      if (latReadHeader(path, h) != 1) return inform("Unable to read LATTICE header\n"), -1;
      rows = h.nrows, columns = h.ncols;
      return 1;
    }
    case kImgTiff: return tiffSize(path, rows, columns);
    case kImgBil: case kImgBip: case kImgBsq: {
      BilHeader h;
      if (bilReadHeader(path, h) != 1) return inform("Unable to read Standard header\n"), -1;
      rows = h.nrows, columns = h.ncols;
      return 1;
    }
    case kImgGrid: {
      std::array<double, 4> box{};
      std::array<double, 2> cs{};
      if (gridGeoreference(path, box, cs) != 1) return -1;
      // Adding 0.5 before truncation rounds to the nearest whole cell: a height of 299.9999 with
      // cells of 30 gives 10.49 and so 10 rows, where plain truncation would give 9. A zero cell
      // size yields an infinity or NaN, which wholeCount refuses.
      double r = (box[3] - box[1]) / cs[1] + 0.5, c = (box[2] - box[0]) / cs[0] + 0.5;
      int32_t ri = 0, ci = 0;
      if (!wholeCount(r, ri) || !wholeCount(c, ci)) return -1;
      rows = ri, columns = ci;
      return 1;
    }
    case kImgImagine: return 0;
    case kImgAdrg: return adrgSize(path, rows, columns);
    case kImgBmp: {
      BmpHeader h;
      int32_t bands = 0;
      if (!bmpHeader(path, h, bands)) return -1;
      rows = h.height, columns = h.width;
      return 0;
    }
    case kImgJfif: {
      JfifHeader* h = nullptr;
      if (jfifHeader(path, h) != 0) return -1;
      rows = h->height, columns = h->width;
      return 0;
    }
    default:
      if (code < 1000) return -1;
      return withDriver(code, path, [&](const ImageDriverInfo& i) { return rows = i.rows, columns = i.columns, 1; });
  }
}

// A stack is tested for first and read with its own calls. Otherwise the path is resolved to a
// grid name, and header and boundary are read under that name. Cell size is read before the box,
// so after -1 it may already hold new values.
int32_t gridGeoreference(const char* path, std::array<double, 4>& box, std::array<double, 2>& cellSize) {
  if (GenStackExists(path)) {
    if (GenStackCellSize(path, cellSize) != 1) return inform("Unable to read Stack cellsize\n"), -1;
    if (GenStackBnd(path, box) != 1) return inform("Unable to read Stack box\n"), -1;
    return 1;
  }
  std::string grid;
  if (ParseEvalueExp(path, grid) != 1) return inform("Unable to identify Grid\n"), -1;
  if (HdrRead(grid.c_str(), cellSize) != 1) return inform("Unable to read Grid header\n"), -1;
  if (BndCellRead(grid.c_str(), box) != 1) return inform("Unable to read Grid bnd\n"), -1;
  return 1;
}
