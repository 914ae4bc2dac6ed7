// RPF frames (CADRG and CIB): the Raster Product Format sections of a NITF 2.0 frame and the
// rows they decode to. Included by imginf.h after nitf.h. Routines answer 0 or -1.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

// Frame geometry: 6 x 6 subframes of 256 x 256 pixels, 64 code rows of 96 bytes per subframe.
constexpr int32_t kRpfRowSamples = 1536;

// 1 CIB, 2 CADRG: the product of the last identification.
extern int32_t rpfProduct;

struct RpfLocation {
  uint16_t id = 0;
  uint32_t length = 0, location = 0;
};
struct RpfLookup {
  uint16_t tableId = 0;
  uint32_t records = 0;
  uint16_t valuesPerRecord = 0, bitLength = 0;
  uint32_t tableOffset = 0;
  std::vector<std::vector<unsigned char>> data;  // records x (values x bitLength / 8) bytes
};
struct RpfColourTable {
  uint16_t tableId = 0;
  uint32_t records = 0;
  uint8_t elementLength = 0;
  uint16_t histogramLength = 0;
  uint32_t colourOffset = 0, histogramOffset = 0;
  std::vector<std::vector<unsigned char>> colours;     // red, green, blue, ... as stored
  std::vector<std::vector<unsigned char>> histograms;  // 32-bit units in native order
};
struct RpfConverter {
  uint16_t tableId = 0;
  uint32_t records = 0, tableOffset = 0, sourceOffset = 0, targetOffset = 0;
  std::vector<uint32_t> data;
};

struct RpfFrame {
  // Header ("RPFHDR")
  int32_t headerRead = 0;
  uint16_t headerLength = 0;
  std::array<char, 13> fileName{};
  uint8_t update = 0;
  std::array<char, 16> specNumber{};
  std::array<char, 9> specDate{};
  std::array<char, 2> classification{};
  std::array<char, 3> country{}, release{};
  uint32_t locationOffset = 0;
  // Location section
  uint16_t locationLength = 0;
  uint32_t tableOffset = 0;
  uint16_t locationCount = 0, locationRecordLength = 0;
  uint32_t aggregateLength = 0;
  std::vector<RpfLocation> locations;
  // Coverage: NW lat, lon, SW lat, lon, NE lat, lon, SE lat, lon, NS and EW resolution,
  // latitude and longitude interval.
  std::array<double, 12> coverage{};
  // Compression
  uint16_t algorithm = 0, lookupCount = 0, parameterCount = 0;
  uint32_t lookupTableOffset = 0;
  uint16_t lookupRecordLength = 0;
  std::vector<RpfLookup> lookups;
  // Colour/grey
  uint8_t colourCount = 0, converterCount = 0;
  std::array<char, 13> colourFile{};
  uint32_t colormapOffset = 0;
  uint16_t colourRecordLength = 0;
  std::vector<RpfColourTable> colours;
  // Colour converter
  uint32_t converterTableOffset = 0;
  uint16_t converterOffsetLength = 0, converterRecordLength = 0;
  std::vector<RpfConverter> converters;
  // Image description
  uint16_t spectralGroups = 0, subframeTables = 0, bandTables = 0, bandLines = 0, subframesEW = 0, subframesNS = 0;
  uint32_t outputColumns = 0, outputRows = 0, subframeMaskOffset = 0, transparencyMaskOffset = 0;
  // Mask subsection
  uint16_t subframeSeqLength = 0, transparencySeqLength = 0, transparentCodeLength = 0;
  uint8_t transparentCode = 0;
  std::vector<uint32_t> subframeMask;      // group, row, column
  std::vector<uint32_t> transparencyMask;
  // Display parameters
  uint32_t imageRows = 0, codesPerRow = 0;
  uint8_t codeBitLength = 0;
};

struct NitfFileHeader;
struct NitfImageSubheader;
struct BandSelection;

void rpfInit(RpfFrame* frame);
int32_t rpfReadHeader(NitfFileHeader* header, RpfFrame* frame);
int32_t rpfReadImageTag(const NitfImageSubheader* sub, RpfFrame* frame, int32_t product);
int32_t rpfReadCompression(NitfFileHeader* header, RpfFrame* frame);
int32_t rpfReadMasks(NitfFileHeader* header, RpfFrame* frame);
int32_t rpfReadDisplayParams(NitfFileHeader* header, RpfFrame* frame);
// Reads all sections of a frame of the given product (1 CIB, 2 CADRG) into frame, with the
// subheader of image 0 into sub.
int32_t rpfRead(NitfFileHeader* header, NitfImageSubheader* sub, RpfFrame* frame, int32_t product);
void rpfFree(RpfFrame* frame);
void rpfFreeMasks(RpfFrame* frame);
// Row 0..1535 into sel.count planes of 1536 bytes (CADRG) or one plane of grey values (CIB).
int32_t cadrgReadRow(std::FILE* stream, const RpfFrame* frame, int32_t row, const BandSelection& sel,
                     std::span<unsigned char> buffer);
int32_t cibReadRow(std::FILE* stream, const RpfFrame* frame, int32_t row, std::span<unsigned char> buffer);
