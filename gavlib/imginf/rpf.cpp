// RPF frames: the sections of "RPFHDR" and "RPFIMG", the sections they locate in the file, and
// the vector-quantised rows of CADRG and CIB frames. Every number is big-endian in the file.
#include <array>
#include <cstring>
#include <span>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/bytes.h"
#include "platform/gvbase/swpbyt.h"

// Turns the RPF data of a NITF frame into an RpfFrame, and that into rows of colour or grey bytes.
// rpfRead runs the readers in the order their data needs: the header section, the image section
// with its list of component locations, then the file parts that list points to. Row reading
// leaves the frame unchanged and goes back to the open file for the codes. A code selects a lookup
// record, the record gives four colour indexes, and an index selects the colour bytes for the
// output planes.
int32_t rpfProduct = 0;

namespace {

// A cursor over the big-endian bytes of a section, on the codec's bounded reader: a read past
// the end makes ok() false and yields zeros, and so does every read after it.
class Cursor {
 public:
  Cursor(const unsigned char* p, std::size_t n) : r_(std::span<const unsigned char>(p, n), ByteOrder::Big) {}
  bool take(void* out, std::size_t k) {
    std::memset(out, 0, k);
    return r_.bytes(std::span<unsigned char>(static_cast<unsigned char*>(out), k));
  }
  uint8_t u8() { return get<uint8_t>(); }
  uint16_t u16() { return get<uint16_t>(); }
  uint32_t u32() { return get<uint32_t>(); }
  double f64() { return get<double>(); }
  // Reads N - 1 bytes and leaves the last element as terminator, so the array size in RpfFrame is
  // also the field width in the file: an array of 13 takes 12 bytes. Changing such a size shifts
  // the fields read after it.
  template <std::size_t N>
  void text(std::array<char, N>& t) {
    t.fill('\0');
    take(t.data(), N - 1);
  }
  bool ok() const { return r_.ok(); }
  std::size_t left() const { return r_.ok() ? r_.remaining() : 0; }

 private:
  template <class T>
  T get() {
    T v{};
    if constexpr (sizeof(T) == 1) {
      take(&v, 1);
    } else {
      r_.get(v);
    }
    return v;
  }
  ByteReader<unsigned char> r_;
};

// Bytes still in the file from an offset (0 past the end or on error).
long fileLeft(std::FILE* f, long from) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end > from ? end - from : 0;
}

// n bytes at a file position, or nothing on a short read.
bool readAt(std::FILE* f, long pos, std::vector<unsigned char>& out, std::size_t n) {
  // The size is compared with the file before out grows, so a huge length field is refused without
  // allocating for it.
  if (pos < 0 || static_cast<std::size_t>(fileLeft(f, pos)) < n || std::fseek(f, pos, SEEK_SET) != 0) return false;
  out.resize(n);
  return n == 0 || std::fread(out.data(), 1, n, f) == n;
}

// The location of the last record with a component id, or -1.
long componentAt(const RpfFrame* fr, uint16_t id) {
  long at = -1;
  for (auto& l : fr->locations)
    if (l.id == id) at = long(l.location);
  return at;
}

bool hasComponent(const RpfFrame* fr, uint16_t id) { return componentAt(fr, id) >= 0; }

}  // namespace

void rpfInit(RpfFrame* frame) { *frame = RpfFrame{}; }

int32_t rpfReadHeader(NitfFileHeader* header, RpfFrame* frame) {
  if (header->udhdl == 0) return -1;
  Cursor c{header->udhd.data(), header->udhd.size()};
  char tag[6], len[5];
  c.take(tag, 6), c.take(len, 5);
  // The 48 is the sum of the fields that follow, from the byte-order flag to the location offset:
  // 1 + 2 + 12 + 1 + 15 + 8 + 1 + 2 + 2 + 4 bytes.
  if (!c.ok() || std::memcmp(tag, "RPFHDR", 6) != 0 || std::memcmp(len, "00048", 5) != 0) return -1;
  if (c.u8() != 0) return -1;  // only big-endian frames
  frame->headerLength = c.u16();
  c.text(frame->fileName);
  frame->update = c.u8();
  c.text(frame->specNumber), c.text(frame->specDate), c.text(frame->classification);
  c.text(frame->country), c.text(frame->release);
  frame->locationOffset = c.u32();
  if (!c.ok()) return -1;
  frame->headerRead = 1;
  return 0;
}

// One cursor runs through the section from front to back, so the reads must stay in file order,
// even for fields that are merely stored. After a -1 the frame can be partly filled; rpfRead then
// empties its vectors.
int32_t rpfReadImageTag(const NitfImageSubheader* sub, RpfFrame* fr, int32_t product) {
  if (sub->udidl == 0 || sub->udid.empty()) return -1;
  Cursor c{sub->udid.data(), sub->udid.size()};
  char tag[6], len[5];
  c.take(tag, 6), c.take(len, 5);
  if (!c.ok() || std::memcmp(tag, "RPFIMG", 6) != 0) return -1;
  fr->locationLength = c.u16();
  fr->tableOffset = c.u32();
  fr->locationCount = c.u16();
  fr->locationRecordLength = c.u16();
  fr->aggregateLength = c.u32();
  // A location record has 10 bytes (2 + 4 + 4), so five records need 50 unread bytes before the
  // vector is sized.
  if (!c.ok() || std::size_t(fr->locationCount) * 10 > c.left()) return -1;
  fr->locations.resize(fr->locationCount);
  // 64 bits wide, as up to 65535 lengths of 32 bits could wrap a narrower sum into a false match
  // with aggregateLength.
  uint64_t sum = 0;
  for (auto& l : fr->locations) {
    l.id = c.u16(), l.length = c.u32(), l.location = c.u32();
    sum += l.length;
  }
  if (!c.ok() || sum != fr->aggregateLength) return -1;
  // The 12 doubles (96 bytes) are read when the location list names this component; without that
  // entry the same read would take colour section bytes for coordinates.
  if (hasComponent(fr, 130))
    for (auto& v : fr->coverage) v = c.f64();
  // Colour/grey section.
  fr->colourCount = c.u8(), fr->converterCount = c.u8();
  c.text(fr->colourFile);
  fr->colormapOffset = c.u32();
  fr->colourRecordLength = c.u16();
  if (!c.ok() || std::size_t(fr->colourCount) * 17 > c.left()) return -1;
  fr->colours.resize(fr->colourCount);
  for (auto& t : fr->colours) {
    t.tableId = c.u16(), t.records = c.u32(), t.elementLength = c.u8(), t.histogramLength = c.u16();
    t.colourOffset = c.u32(), t.histogramOffset = c.u32();
  }
  // The colours of all tables come first and the histograms after them, so the two loops cannot be
  // merged.
  for (auto& t : fr->colours) {
    if (!c.ok() || uint64_t(t.records) * t.elementLength > c.left()) return -1;
    t.colours.resize(t.records);
    for (auto& r : t.colours) {
      r.resize(t.elementLength);
      c.take(r.data(), r.size());
    }
  }
  for (auto& t : fr->colours) {
    if (!c.ok() || uint64_t(t.records) * t.histogramLength > c.left()) return -1;
    t.histograms.resize(t.records);
    for (auto& r : t.histograms) {
      r.resize(t.histogramLength);
      c.take(r.data(), r.size());
      SWPBYT(r.data(), int32_t(r.size()));
    }
  }
  // Colour converter subsection.
  fr->converterTableOffset = c.u32();
  fr->converterOffsetLength = c.u16();
  fr->converterRecordLength = c.u16();
  if (!c.ok() || std::size_t(fr->converterCount) * 18 > c.left()) return -1;
  fr->converters.resize(fr->converterCount);
  for (auto& t : fr->converters)
    t.tableId = c.u16(), t.records = c.u32(), t.tableOffset = c.u32(), t.sourceOffset = c.u32(),
    t.targetOffset = c.u32();
  for (auto& t : fr->converters) {
    if (!c.ok() || uint64_t(t.records) * 4 > c.left()) return -1;
    t.data.resize(t.records);
    for (auto& v : t.data) v = c.u32();
  }
  // Image description.
  fr->spectralGroups = c.u16(), fr->subframeTables = c.u16(), fr->bandTables = c.u16();
  fr->bandLines = c.u16(), fr->subframesEW = c.u16(), fr->subframesNS = c.u16();
  fr->outputColumns = c.u32(), fr->outputRows = c.u32();
  // For CIB the stored geometry is replaced by fixed values. The fields are still read, because
  // the two mask offsets follow them. rpfReadMasks sizes its tables from the result: 1 * 6 * 6 =
  // 36 entries.
  if (product == 1) {
    fr->spectralGroups = 1, fr->subframeTables = 36, fr->bandTables = 1, fr->bandLines = 1;
    fr->subframesEW = 6, fr->subframesNS = 6, fr->outputColumns = 256, fr->outputRows = 256;
  }
  fr->subframeMaskOffset = c.u32(), fr->transparencyMaskOffset = c.u32();
  return c.ok() ? 0 : -1;
}

// Needs the locations from rpfReadImageTag. A 12-byte header is followed by lookupCount records of
// 14 bytes and then the table data back to back; with four tables the data starts 12 + 56 = 68
// bytes into the component.
int32_t rpfReadCompression(NitfFileHeader* header, RpfFrame* fr) {
  long at = componentAt(fr, 131);
  if (at < 0) return -1;
  std::vector<unsigned char> b;
  if (!readAt(header->file, at, b, 12)) return -1;
  Cursor h{b.data(), b.size()};
  fr->algorithm = h.u16(), fr->lookupCount = h.u16(), fr->parameterCount = h.u16();
  fr->lookupTableOffset = h.u32(), fr->lookupRecordLength = h.u16();
  if (!readAt(header->file, at + 12, b, std::size_t(fr->lookupCount) * 14)) return -1;
  Cursor r{b.data(), b.size()};
  fr->lookups.resize(fr->lookupCount);
  for (auto& t : fr->lookups)
    t.tableId = r.u16(), t.records = r.u32(), t.valuesPerRecord = r.u16(), t.bitLength = r.u16(),
    t.tableOffset = r.u32();
  long pos = at + 12 + long(fr->lookupCount) * 14;
  for (auto& t : fr->lookups) {
    // Four values of 8 bits make a 4-byte record, and 4096 of them take 16384 bytes. The largest
    // possible total stays below 2^61, so it fits in 64 bits.
    uint64_t rec = uint64_t(t.valuesPerRecord) * (t.bitLength / 8);
    uint64_t all = rec * t.records;
    if (all > uint64_t(fileLeft(header->file, pos)) || !readAt(header->file, pos, b, std::size_t(all))) return -1;
    t.data.resize(t.records);
    for (uint32_t i = 0; i < t.records; ++i) t.data[i].assign(b.begin() + long(i * rec), b.begin() + long((i + 1) * rec));
    pos += long(all);
  }
  return 0;
}

// Needs the geometry from rpfReadImageTag as well as the locations. Results are gathered in locals
// and stored after the last read, so a failure leaves the frame's mask fields as they were.
int32_t rpfReadMasks(NitfFileHeader* header, RpfFrame* fr) {
  long at = componentAt(fr, 138);
  if (at < 0) return -1;
  std::vector<unsigned char> b;
  if (!readAt(header->file, at, b, 6)) return -1;
  Cursor h{b.data(), b.size()};
  uint16_t seq = h.u16(), tseq = h.u16(), codeLen = h.u16();
  if (codeLen != 0 && codeLen != 8) return -1;
  long pos = at + 6;
  uint8_t code = 0;
  if (codeLen == 8) {
    if (!readAt(header->file, pos, b, 1)) return -1;
    code = b[0], pos += 1;
  }
  std::size_t entries = std::size_t(fr->spectralGroups) * fr->subframesNS * fr->subframesEW;
  std::vector<uint32_t> tables[2];
  for (int k = 0; k < 2; ++k) {
    // A zero length means the table is not in the file: its vector stays empty and the next table
    // starts at the same position.
    if ((k == 0 ? seq : tseq) == 0) continue;
    if (!readAt(header->file, pos, b, entries * 4)) return -1;
    Cursor m{b.data(), b.size()};
    tables[k].resize(entries);
    for (auto& v : tables[k]) v = m.u32();
    pos += long(entries * 4);
  }
  fr->subframeSeqLength = seq, fr->transparencySeqLength = tseq, fr->transparentCodeLength = codeLen;
  fr->transparentCode = code;
  fr->subframeMask = std::move(tables[0]);
  fr->transparencyMask = std::move(tables[1]);
  return 0;
}

int32_t rpfReadDisplayParams(NitfFileHeader* header, RpfFrame* fr) {
  long at = componentAt(fr, 137);
  std::vector<unsigned char> b;
  if (at < 0 || !readAt(header->file, at, b, 9)) return -1;
  Cursor c{b.data(), b.size()};
  fr->imageRows = c.u32(), fr->codesPerRow = c.u32(), fr->codeBitLength = c.u8();
  return 0;
}

int32_t rpfRead(NitfFileHeader* header, NitfImageSubheader* sub, RpfFrame* frame, int32_t product) {
  rpfInit(frame);
  if (rpfReadHeader(header, frame) < 0) return -1;
  if (nitfReadImageHeader(0, header, sub) < 0) return -1;
  // The first call fills the location list that the second one searches, so their order matters.
  if (rpfReadImageTag(sub, frame, product) < 0 || rpfReadCompression(header, frame) < 0) {
    rpfFree(frame);
    return -1;
  }
  // Without a readable mask subsection no subframe is absent and no sample transparent.
  if (rpfReadMasks(header, frame) < 0) rpfFreeMasks(frame);
  // Row decoding uses none of these three, so a frame without them still opens.
  if (rpfReadDisplayParams(header, frame) < 0) frame->imageRows = frame->codesPerRow = frame->codeBitLength = 0;
  return 0;
}

// Empty tables and a zero code length are what row decoding takes as no mask: maskEntry returns
// null and the transparency test is off.
void rpfFreeMasks(RpfFrame* frame) {
  frame->subframeMask.clear();
  frame->transparencyMask.clear();
  frame->subframeSeqLength = frame->transparencySeqLength = frame->transparentCodeLength = 0;
  frame->transparentCode = 0;
}

void rpfFree(RpfFrame* frame) {
  frame->locations.clear();
  frame->lookups.clear();
  frame->colours.clear();
  frame->converters.clear();
  rpfFreeMasks(frame);
}

namespace {

// Mask value of a subframe without codes. readRow tests for it before decoding, as rpfReadCodes
// would take it for an offset.
constexpr uint32_t kAbsent = 0xFFFFFFFF;

// The subframe mask entry of group 0, subframe row and column, or nothing without a table.
const uint32_t* maskEntry(const RpfFrame* fr, int32_t row, int32_t col) {
  if (fr->subframeMask.empty()) return nullptr;
  std::size_t i = std::size_t(row) * fr->subframesEW + std::size_t(col);
  return i < fr->subframeMask.size() ? &fr->subframeMask[i] : nullptr;
}

// The 64 12-bit codes of code row (row / 4) mod 64 of subframe a.
int32_t rpfReadCodes(std::FILE* f, const RpfFrame* fr, int32_t a, int32_t row, std::array<uint16_t, 64>& codes) {
  long spatial = componentAt(fr, 140);
  if (spatial < 0) return -1;
  const uint32_t* m = maskEntry(fr, a / 6, a % 6);
  // Without a mask entry the subframes lie one after another, 64 * 96 = 6144 bytes each: subframe
  // 7 starts at 43008.
  long offset = m ? long(*m) : long(a) * 6144;
  unsigned char b[96];
  // One code row serves four pixel rows. For row 300, 300 / 4 = 75 and 75 mod 64 = 11, so its
  // codes start 1056 bytes into the subframe.
  if (std::fseek(f, spatial + offset + long((row / 4) % 64) * 96, SEEK_SET) != 0 || std::fread(b, 1, 96, f) != 96)
    return -1;
  // Three bytes carry two codes: AB CD EF in hex gives ABC and DEF.
  for (int g = 0; g < 32; ++g) {
    unsigned b0 = b[3 * g], b1 = b[3 * g + 1], b2 = b[3 * g + 2];
    codes[std::size_t(2 * g)] = uint16_t(b0 * 16 + b1 / 16);
    codes[std::size_t(2 * g + 1)] = uint16_t((b1 % 16) * 256 + b2);
  }
  return 0;
}

// Decodes row r of subframe column i into planes of 1536 samples: bands[k] is the colour byte
// of plane k. Codes, colour indexes and bytes beyond what the frame holds are refused.
int32_t decodeSubframe(std::FILE* f, const RpfFrame* fr, int32_t r, int32_t i, const int32_t* bands, int32_t planes,
                       std::span<unsigned char> out) {
  std::array<uint16_t, 64> codes;
  if (rpfReadCodes(f, fr, 6 * (r / 256) + i, r, codes) < 0) return -1;
  // The lookup table follows the pixel row within its block of four: row 5 uses table 1.
  std::size_t t = std::size_t(r % 4);
  if (t >= fr->lookups.size() || fr->colours.empty()) return -1;
  const RpfLookup& lut = fr->lookups[t];
  const RpfColourTable& ct = fr->colours[0];
  bool transparent = fr->transparentCodeLength > 0;
  for (int c = 0; c < 64; ++c) {
    if (codes[std::size_t(c)] >= lut.data.size()) return -1;
    const auto& rec = lut.data[codes[std::size_t(c)]];
    if (rec.size() < 4) return -1;
    for (int j = 0; j < 4; ++j) {
      unsigned index = rec[std::size_t(j)];
      // Subframe column 1, code 2, sample 3 land at 256 + 8 + 3 = 267.
      std::size_t col = std::size_t(256 * i + 4 * c + j);
      for (int k = 0; k < planes; ++k) {
        unsigned char v = 0;
        // Tested before the bounds, so a transparent index may lie past the colour table and still
        // give 0.
        if (!(transparent && index == fr->transparentCode)) {
          if (index >= ct.colours.size() || bands[k] < 0 || std::size_t(bands[k]) >= ct.colours[index].size())
            return -1;
          v = ct.colours[index][std::size_t(bands[k])];
        }
        out[std::size_t(k) * kRpfRowSamples + col] = v;
      }
    }
  }
  return 0;
}

int32_t readRow(std::FILE* f, const RpfFrame* fr, int32_t row, const int32_t* bands, int32_t planes,
                std::span<unsigned char> buffer) {
  if (row < 0 || row >= kRpfRowSamples || planes < 1 || planes > 3 ||
      buffer.size() < std::size_t(planes) * kRpfRowSamples)
    return -1;
  int32_t R = row / 256;
  // A failure in a later subframe returns -1 with the samples of the earlier ones already in
  // buffer.
  for (int32_t i = 0; i < 6; ++i) {
    const uint32_t* m = maskEntry(fr, R, i);
    if (m && *m == kAbsent) {
      for (int32_t k = 0; k < planes; ++k)
        std::memset(buffer.data() + std::size_t(k) * kRpfRowSamples + std::size_t(256 * i), 0, 256);
      continue;
    }
    if (decodeSubframe(f, fr, row, i, bands, planes, buffer) < 0) return -1;
  }
  return 0;
}

}  // namespace

// Plane k gets colour byte sel.band[k], so the selection sets the plane order too. The stream must
// be the file the frame was read from, and its position moves.
int32_t cadrgReadRow(std::FILE* stream, const RpfFrame* frame, int32_t row, const BandSelection& sel,
                     std::span<unsigned char> buffer) {
  return readRow(stream, frame, row, sel.band.data(), sel.count, buffer);
}

// The grey value is byte 0 of the colour record, so CIB shares the CADRG decoder with a single
// plane.
int32_t cibReadRow(std::FILE* stream, const RpfFrame* frame, int32_t row, std::span<unsigned char> buffer) {
  const int32_t grey = 0;
  return readRow(stream, frame, row, &grey, 1, buffer);
}
