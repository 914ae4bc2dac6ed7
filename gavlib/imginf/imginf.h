// The image library: identification of raster images by name, extension, header and companion
// files; the simple raster headers; one-bit raster buffers and BMP headers; BIL/BIP/BSQ
// companions. Lower-case routines answer 1 (or a count) for success and -1 for failure.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"
#include "platform/gvgridio/gridio.h"

// ImageTypeCode values.
enum : int32_t {
  kImgUnknown = -1, kImgSame = 0, kImgRlc = 1, kImgSunRaster = 2, kImgErdas = 3, kImgGrass = 4,
  kImgSvf = 5, kImgLattice = 6, kImgTiff = 7, kImgBil = 8, kImgBip = 9, kImgGrid = 10,
  kImgBsq = 11, kImgImagine = 12, kImgAdrg = 13, kImgBmp = 14, kImgJfif = 15, kImgGrafile = 100,
  kImgCib = 1000, kImgCadrg = 1001, kImgNitf = 1002
};

// ---- Drivers of the extra formats ----

// The record that a driver's open fills (35 words).
struct ImageDriverInfo {
  double ulx = 0, uly = 0;             // map position of the centre of the upper-left pixel
  double pixelWidth = 0, pixelHeight = 0;
  double reserved1 = 0;
  std::array<double, 3> reserved2{};
  int32_t type = 0;                    // 1000, 1001 or 1002
  int32_t depth = 0;                   // bits of one band sample
  int32_t rows = 0, columns = 0, bands = 0;
  int32_t colourMap = 0;
  std::array<int32_t, 4> reserved3{};
  std::array<int32_t, 3> reserved4{}, reserved5{};
  std::array<int32_t, 3> reserved6{};
};

struct ImageDriver {
  int32_t id;
  int32_t (*identify)(const char* name, std::string& foundPath);
  int32_t (*open)(const char* path, int32_t band, int32_t red, int32_t green, int32_t blue,
                  ImageDriverInfo& info);
  int32_t (*close)();
  int32_t (*read)(int32_t row, std::span<unsigned char> buffer);
  void* unused1;
  void* unused2;
  const char* name;
  const char* extension;
};

// The driver with that id, or null.
const ImageDriver* imgDriverById(int32_t id);
// The driver at position 0 to 2, or null.
const ImageDriver* imgDriverByIndex(int32_t i);
// The id of the first driver that accepts the name (its found path in foundPath), or 0.
int32_t imgProbeDrivers(const char* name, std::string& foundPath);
// Clears the record; 0.
int32_t imgDriverInfoInit(ImageDriverInfo& info);

// ---- Type codes, names and extensions ----

// 1 with the name of the code in out, -1 for a code without a name.
int32_t imgTypeName(std::string& out, int32_t code);
// The code whose name begins with the given text (case ignored), also stored into code; or -1.
int32_t imgTypeCode(const char* name, int32_t& code);
// Appends the extension of the code to name; 0.
int32_t imgTypeExtension(int32_t code, std::string& name);
// The position of the last '.' when the extension is one the library knows, else -1.
int32_t imgExtensionCheck(const char* name);

// ---- Identification ----

// 1 with the type and the path of the file recognised; -1 with type -1 and an empty path.
int32_t imgIdentify(const char* name, std::string& path, int32_t& type);
// imgIdentify with the lower-case, upper-case and name-expansion retries.
int32_t imgIdentifyName(const char* name, std::string& path, int32_t& type);
// The format name ("UNKNOWN" when not identified); true when identified and not SVF.
bool imgFormatName(const char* name, std::string& format);
// 1 when the name has an image extension (flag set) or is a grid or stack (flag 0); else 0.
int32_t imgCheckName(const char* name, int32_t byExtension);

// Upper-case entries: names of 128 significant characters or more are refused.
void IMGIDN(int32_t& type, CText name, Text path, int32_t& status);
void imgIdentifyF(CText name, int32_t length, Text path, int32_t& type, int32_t& status);
void IMGEXI(CText name, Text format, int32_t& exists);
void IMGFMT(CText name, int32_t length, Text format, int32_t& exists, int32_t& status);
void IMGCHK(CText name, int32_t& byExtension, int32_t& result);

// ---- Small services ----

// 1 when the file or directory exists, else 0.
int32_t fexistC(const char* path);
// n+1 zeroed characters holding the first n of text; null when memory runs out. Free with std::free.
char* imgStrDup(const char* text, std::size_t n);
// Zeroed memory (free with std::free), or null after "Unable to allocate memory".
void* imgCalloc(std::size_t count, std::size_t size);
// Formats up to eight integers into a message and prints it; gives what prmstrC gives.
int32_t imgPrintf(const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                  int32_t e = 0, int32_t f = 0, int32_t g = 0, int32_t h = 0);

// Edit grids are absent from this build.
int32_t imgIsEditGrid(const char* name);
int32_t imgEditGridCellSize(const char* name, double& size);
int32_t imgEditGridBox(const char* name, std::array<double, 4>& box);
int32_t imgEditGridOpen(const char* name);
int32_t imgEditGridInit();
int32_t imgEditGridClose();

// ---- Simple raster headers ----

struct SunRasterHeader {
  int32_t magic = 0, width = 0, height = 0, depth = 0, length = 0, type = 0, mapType = 0,
          mapLength = 0;
};
struct ErdasHeader {
  std::array<unsigned char, 128> raw{};  // the header as stored
  int16_t packType = 0, bands = 0;
  double columns = 0, rows = 0;          // integers in "HEAD74", floats in "HEADER"
  double startColumn = 0, startRow = 0;
  int16_t mapType = 0, classes = 0, areaUnit = 0;
  float pixelArea = 0, ulx = 0, uly = 0, pixelWidth = 0, pixelHeight = 0;
};
struct ErdasStatisticsRecord {
  std::array<unsigned char, 1152> raw{};
  int32_t band = 0, maximum = 0, minimum = 0;
  float mean = 0, unused1 = 0, unused2 = 0, stdDev = 0;
  int32_t unused3 = 0;
};

// 1 or -1 for each reader; none writes a message.
int32_t sunReadHeader(const char* path, SunRasterHeader& header);
int32_t rlcReadHeader(const char* path, std::array<uint16_t, 2>& rowsColumns);
int32_t erdasReadHeader(const char* path, ErdasHeader& header);
// Decodes the raw header: 0x4949 for "HEAD74", 0x4D4D for "HEADER", -1 without a mark.
int32_t erdasHeaderToNative(ErdasHeader& header);
// Encodes the fields into the raw header as a little-endian "HEAD74" header.
void erdasHeaderToLittleEndian(ErdasHeader& header);
// 1 when the trailer file holds three colour tables, 0 when not, -1 when memory runs out.
int32_t erdasHasColourTable(const char* path);
// For a ".lan"/".LAN" image: 1 when the statistics file opened (stats = minimum, maximum,
// mean, standard deviation of band 1 when such a record was read), else 0.
int32_t erdasReadStatistics(const char* path, std::array<float, 4>& stats);
// Decodes a raw statistics record: 0, or -1 without a mark.
int32_t erdasStatisticsToNative(ErdasStatisticsRecord& record);
int32_t svfReadHeader(const char* path, std::array<int16_t, 2>& rowsColumns);
int32_t latReadHeader(const char* path, LatticeValues& header);

// ---- Raster buffers ----

struct RasterBuffer {
  int32_t alignment = 0;
  int32_t rowBytes = 0;
  int32_t rows = 0;
  int32_t ownsData = 0;
  unsigned char* data = nullptr;
};

int32_t rasterCreate(RasterBuffer* buf, int32_t width, int32_t height, int32_t alignment,
                     unsigned char* data);
int32_t rasterFree(RasterBuffer* buf);
int32_t rasterInvert(RasterBuffer* buf);
int32_t rasterMargins(const RasterBuffer* buf, int32_t backgroundOnes, int32_t& left,
                      int32_t& right, int32_t& top, int32_t& bottom);
int32_t rasterPad(RasterBuffer* buf, int32_t backgroundOnes, int32_t minimum, int32_t& left,
                  int32_t& right, int32_t& top, int32_t& bottom);
int32_t rasterThicken(RasterBuffer* buf, int32_t backgroundOnes, int32_t passes);
int32_t rasBufSize(RasterBuffer* buf, int32_t width, int32_t newWidth, int32_t newHeight);

// Reverses in place each of count items of 2, 4 or 8 bytes.
void swapBytes(std::size_t count, std::size_t size, void* data);
// Copies count items of 1, 2, 4 or 8 bytes, reversing each item of more than one byte.
void swapCopy(std::size_t count, std::size_t size, const void* source, void* destination);

// ---- BMP files ----

struct BmpHeader {
  uint16_t type = 0;
  uint32_t fileSize = 0;
  uint16_t reserved1 = 0, reserved2 = 0;
  uint32_t dataOffset = 0;
  uint32_t dibSize = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bitCount = 0;
  uint32_t compression = 0, imageSize = 0;
  int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
  uint32_t coloursUsed = 0, coloursImportant = 0;
};

// 14 with the bands (3 for 24 bits, else 1) when the file starts "BM"; else -1 and 0 bands.
int32_t bmpIdentify(const char* path, int32_t& bands);
// Reads the header behind the signature; fields a short file lacks read as 0. 0.
int32_t bmpReadHeader(std::FILE* file, int32_t byteOrder, BmpHeader& header);
// Reads count 32-bit words at the byte offset (at most the buffer's size). 0.
int32_t rasReadWords(std::FILE* file, long offset, int32_t count, std::span<uint32_t> buffer);
// Writes "BM" and the 52-byte header at the start of the file; 0, -1 on a write failure.
int32_t bmpWriteHeader(std::FILE* file, int32_t byteOrder, const BmpHeader& header);
// Writes count words at the byte offset; 0, -1 on a write failure.
int32_t rasWriteWords(std::FILE* file, long offset, int32_t count, std::span<const uint32_t> data);
// Fills count 4-byte colour entries with a grey ramp (white, black for 2 entries). 0.
int32_t greyPalette(int32_t count, std::span<unsigned char> table);

// ---- BIL, BIP and BSQ companions ----

struct BilStatistics {
  std::array<int32_t, 11> present{};
  std::array<float, 11> minimum{}, maximum{}, mean{}, stdDev{}, low{}, high{};
  BilStatistics();
};
struct BilHeader {
  int32_t byteOrder = 0x4949;
  int32_t nrows = 0, ncols = 0, nbands = 1, nbits = 8;
  int32_t layout = -1;
  int32_t skipBytes = 0;
  int32_t georeferenced = 0;
  float ulxMap = 0, ulyMap = 0;
  float xDim = 1.0f, yDim = 1.0f;
  int32_t bandRowBytes = 0, totalRowBytes = 0, bandGapBytes = 0;
  BilStatistics stats;
};

int32_t bilReadHeader(const char* path, BilHeader& header);
// The entry count (highest - lowest + 1), or -1.
int32_t bilReadColorMap(const char* path, std::vector<unsigned char>& red,
                        std::vector<unsigned char>& green, std::vector<unsigned char>& blue,
                        int32_t& lowest, int32_t& highest);
int32_t bilReadStats(const char* path, BilStatistics& stats);
int32_t bilWriteHeader(const char* path, const BilHeader& header);
int32_t bilWriteColorMap(const char* path, std::span<const unsigned char> red,
                         std::span<const unsigned char> green, std::span<const unsigned char> blue,
                         int32_t first, int32_t last);
int32_t bilWriteStats(const char* path, const BilStatistics& stats);

// ---- TIFF files ----

enum : uint16_t { kTifByte = 1, kTifAscii = 2, kTifShort = 3, kTifLong = 4, kTifRational = 5,
                  kTifDouble = 12 };

// One 12-byte directory entry, in the machine's order; a SHORT of count 1 holds its value as
// the number. raw keeps the value field as the file stores it (two SHORTs held in the entry).
struct TiffEntry {
  uint16_t tag, type;
  uint32_t count, value;
  unsigned char raw[4];
};
struct TiffDirectory {
  uint32_t offset;
  uint16_t capacity, count;
  uint32_t next;
  TiffEntry* entries;  // capacity entries
};
struct TiffHandle {
  uint16_t magic;       // 0xBABE while valid
  uint16_t hostOrder;   // 0x4949 or 0x4D4D
  uint16_t writing;
  std::FILE* file;
  int32_t writeFlag;
  uint32_t endOffset;
  const TiffDirectory* lastDirectory;
  uint16_t lastTag;
  int32_t lastIndex;
  uint16_t fileOrder, fileMagic;
  uint32_t firstDirectory;
  TiffDirectory* directories[32];
};

// Opens a TIFF on an open stream (mode 0 read, 1 write); null on a short header or another magic.
TiffHandle* tifOpen(std::FILE* file, uint16_t hostOrder, uint16_t magic, int32_t mode);
// Reads the next directory into memory; null when none can be read.
TiffDirectory* tifReadDirectory(TiffHandle* h, uint16_t& count);
// A new empty directory of the given capacity in the next free slot, marking the handle for
// writing at close; null when no slot or memory is left.
TiffDirectory* tifNewDirectory(TiffHandle* h, uint16_t capacity);
int32_t tifReadTag(TiffHandle* h, const TiffDirectory* d, uint16_t tag, uint32_t& count, uint32_t& value);
int32_t tifGetEntry(TiffHandle* h, const TiffDirectory* d, int32_t index, uint16_t& tag, uint16_t& type,
                    uint32_t& count, uint32_t& value);
// Reads field data: mode 0 count and value, 2 elements in the machine's order, 3 raw bytes in
// sequence, 5 strip data. The buffer bounds every read.
int32_t tifGetField(TiffHandle* h, const TiffDirectory* d, uint16_t tag, int32_t index,
                    std::span<unsigned char> buffer, int32_t count, int32_t mode);
int32_t tifSetTag(TiffHandle* h, TiffDirectory* d, uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
int32_t tifPutField(TiffHandle* h, TiffDirectory* d, uint16_t tag, uint16_t type, int32_t index,
                    std::span<const unsigned char> data, int32_t count, int32_t mode);
// Reserves bytes for field data: the offset reserved, or -1 for an invalid handle.
int64_t tifAllocSpace(TiffHandle* h, uint32_t bytes);
// Writes the header and directories when marked for writing, frees all; 1, or 0 for a bad handle.
int32_t tifClose(TiffHandle* h, int32_t closeStream);
void tifFree(TiffHandle* h);
int32_t tifNeedsSwap(const TiffHandle* h);
// Byte size of a field type (0 for an unknown type).
int32_t tifTypeSize(uint16_t type);
// Zeroed memory of the byte count rounded up to whole 4-byte words.
void* imgCallocWords(std::size_t bytes);

// ---- GRASS cell headers ----

struct GrassCellHeader {
  int32_t format = 0, compressed = -1, rows = 0, cols = 0, proj = -1, zone = -1;
  double ewRes = 0, nsRes = 0, north = 0, south = 0, east = 0, west = 0;
};
// Reads a cell header from its start: nullopt on success, else the error text (the offending
// line for a line error).
std::optional<std::string> grassReadCellhd(std::FILE* file, GrassCellHeader& header);
// Checks and completes the region; nullopt, or the error text.
std::optional<std::string> grassAdjustRegion(GrassCellHeader& header, bool rowsGiven, bool colsGiven);
int32_t grassScanNorthing(const char* text, double& value, int32_t proj);
int32_t grassScanEasting(const char* text, double& value, int32_t proj);
int32_t grassScanResolution(const char* text, double& value, int32_t proj);
// Degrees-minutes-seconds text with a hemisphere letter of the pair ("sn", "we"); limit 0 for none.
int32_t grassScanDms(const char* text, const char* letters, double& value, int32_t limit);
std::string grassFormatLatitude(double value);
std::string grassFormatLongitude(double value);
std::string grassFormatDmsResolution(double value);
std::string grassFormatFixed(double value);
// Writes a cell header file at the path; box is west, south, east, north. 1, or -1.
int32_t grassWriteCellhd(const char* path, int32_t proj, int32_t zone, const std::array<double, 4>& box,
                         double ewRes, double nsRes, int32_t format, int32_t compressed);

// ---- GRASS raster maps ----

struct GrassReclass {
  char name[30] = {};
  char mapset[30] = {};
  int32_t type = 0;  // 1 reclass, 0 not, -1 bad reclass header
  int32_t num = 0, min = 0, max = 0;
  std::vector<int32_t> table;
};
struct GrassRange {
  int32_t nmin = 0, nmax = 0, pmin = 0, pmax = 0;
};

// The location directory in which every GRASS file is looked for (process-wide).
void grassSetPrefix(const char* prefix);
const std::string& grassPrefix();
// Splits ".../location/mapset/cell/map"; 0, or -1 when the path is not of that form.
int32_t grassSplitMapName(const char* path, std::string& prefix, std::string& name, std::string& mapset);
// prefix/mapset/element/name.
std::string grassPath(const char* element, const char* name, const char* mapset);
int32_t grassReadReclass(const char* name, const char* mapset, GrassReclass& reclass);
void grassFreeReclass(GrassReclass& reclass);
// The cell header of a map, following one reclass; 1, or -1 after a message.
int32_t grassGetCellhd(const char* name, const char* mapset, GrassCellHeader& header);
int32_t grassReadCellhdByPath(const char* path, GrassCellHeader& header);
int32_t grassReadRange(const char* name, const char* mapset, GrassRange& range);
void* G_malloc(std::size_t size);
void* G_calloc(std::size_t count, std::size_t size);
void* G_realloc(void* block, std::size_t size);
void grassStrip(char* text);
void grassZero(void* block, std::size_t bytes);
void grassCopy(void* to, const void* from, std::size_t bytes);
void imgInform(const char* text);
// Issues a fatal message, which ends the command (in tests it may return; G_malloc and its kin
// then give null).
void imgFatal(const char* text);

// ---- GRASS colour tables ----

struct GrassColorRule {
  int32_t low;
  unsigned char lr, lg, lb;
  int32_t high;
  unsigned char hr, hg, hb;
};
struct GrassColorSet {
  std::vector<GrassColorRule> rules;  // oldest first; the newest rule decides
  std::vector<unsigned char> red, grn, blu, set;
  unsigned char zr = 0, zg = 0, zb = 0;
  unsigned char zeroSet = 0;
  int32_t nalloc = 0;
  int32_t active = 0;
  int32_t min = 0, max = -1;
};
struct GrassColors {
  int32_t version = 0;
  int32_t shift = 0;
  int32_t invert = 0;
  GrassColorSet fixed, modular;
  int32_t cmin = 0, cmax = -1;
};

// 1 read, 0 the map has no colour table, -1 unreadable.
int32_t grassReadColors(const char* name, const char* mapset, GrassColors& colors);
// -2 no file, -1 empty or bad, 1 current format, 0 older format.
int32_t grassReadColorFile(const char* element, const char* name, const char* mapset, GrassColors& colors);
// Writes the "colr" file from a palette whose index 1 is the colour of the first category.
int32_t grassWriteColors(const char* name, const char* mapset, std::span<const unsigned char> red,
                         std::span<const unsigned char> green, std::span<const unsigned char> blue,
                         int32_t first, int32_t last);
// Colours of the categories; set[i] is 1 where a colour was found (else white).
void grassLookupColors(std::span<const int32_t> cats, std::span<unsigned char> red, std::span<unsigned char> grn,
                       std::span<unsigned char> blu, std::span<unsigned char> set, int32_t count,
                       GrassColors& colors);
void grassAddColorRule(int32_t cat1, int32_t r1, int32_t g1, int32_t b1, int32_t cat2, int32_t r2, int32_t g2,
                       int32_t b2, GrassColorSet& set, int32_t version, int32_t& cmin, int32_t& cmax);
int32_t grassInsertColor(int32_t cat, int32_t r, int32_t g, int32_t b, GrassColorSet& set);
void grassInitColors(GrassColors& colors);
void grassFreeColors(GrassColors& colors);
#include "gavlib/imginf/nitf.h"
#include "gavlib/imginf/rpf.h"
#include "gavlib/imginf/adrg.h"
#include "gavlib/imginf/jfif.h"
#include "gavlib/imginf/imgquery.h"
