// Rows of NITF image segment 0: uncompressed samples of 1 to 16 bits in the three interleave
// modes, palette expansion of "RGB/LUT" images, and the dispatch on the compression code.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "gavlib/imginf/imginf.h"

namespace {
// File offset of the first byte after image subheader 0, or -1 when the file has no image.
int64_t imageDataStart(const NitfFileHeader* h) {
  if (h->tables[0].count < 1) return -1;
  int64_t off = nitfSegmentOffset(kNitfImage, 0, h);
  return off < 0 ? -1 : off + h->tables[0].subheaderLength[0];
}
// Only the first count entries are checked. A band may appear more than once.
bool validSelection(const NitfImageSubheader* s, const BandSelection& sel) {
  if (sel.count != 1 && sel.count != 3) return false;
  for (int32_t i = 0; i < sel.count; ++i)
    if (sel.band[std::size_t(i)] < 0 || sel.band[std::size_t(i)] >= s->nbands) return false;
  return true;
}
// Planes lie one after another, ncols samples each. memcpy is used because the byte buffer need
// not be aligned for 16-bit access.
void store(std::span<unsigned char> buf, std::size_t plane, std::size_t ncols, std::size_t col, uint32_t v, int bps) {
  std::size_t at = (plane * ncols + col) * std::size_t(bps);
  if (bps == 1) {
    buf[at] = static_cast<unsigned char>(v);
  } else {
    uint16_t w = uint16_t(v);
    std::memcpy(buf.data() + at, &w, 2);
  }
}
}  // namespace

// Walks the block columns that the row crosses and, for each selected band, reads just the bytes
// that hold its samples and unpacks them bit by bit. A failure midway returns -1 with part of the
// buffer already filled.
int32_t nitfReadUncompressedRow(NitfFileHeader* h, NitfImageSubheader* s, const BandSelection& sel, int32_t r,
                                std::span<unsigned char> buffer) {
  if (!h || !s || !h->file || !validSelection(s, sel)) return -1;
  char mode = s->imode;
  if (mode != 'B' && mode != 'P' && mode != 'S') return -1;
  if (s->nbpp < 1 || s->nbpp > 16) return -1;
  // Samples above 8 bits take two bytes and keep their value: a 12-bit sample stays within 0 to
  // 4095.
  int bps = s->nbpp <= 8 ? 1 : 2;
  if (s->nppbh < 1 || s->nppbv < 1 || s->nbpr < 1 || s->nbpc < 1 || s->ncols < 1 || r < 0 || r >= s->nrows) return -1;
  // The block row must exist: with NPPBV 256 and NBPC 2, row 512 is refused.
  if (int64_t(r) / s->nppbv >= s->nbpc) return -1;
  const uint64_t ncols = uint64_t(s->ncols), nbands = uint64_t(s->nbands), bh = uint64_t(s->nppbh),
                 bv = uint64_t(s->nppbv), nbpp = uint64_t(s->nbpp);
  if (buffer.size() < uint64_t(sel.count) * ncols * uint64_t(bps)) return -1;
  int64_t start = imageDataStart(h);
  if (start < 0) return -1;
  const uint64_t inRow = uint64_t(r) % bv;
  std::vector<unsigned char> bytes;
  for (int32_t c = 0; c < s->nbpr; ++c) {
    uint64_t n = uint64_t(r) / bv * uint64_t(s->nbpr) + uint64_t(c);
    // The last block column may be partly used: 600 columns in blocks of 256 leave 600 - 512 = 88
    // there.
    int64_t w64 = c == s->nbpr - 1 ? int64_t(ncols) - int64_t(c) * int64_t(bh) : int64_t(bh);
    // A header whose blocks reach past NCOLS before the last block column delivers no more
    // than NCOLS columns.
    w64 = std::min<int64_t>(w64, int64_t(ncols) - int64_t(c) * int64_t(bh));
    if (w64 <= 0) continue;
    // Never wider than a block, or the read would run on into samples of the following block row.
    uint64_t w = std::min<uint64_t>(uint64_t(w64), bh);
    for (int32_t i = 0; i < sel.count; ++i) {
      uint64_t b = uint64_t(sel.band[std::size_t(i)]);
      uint64_t s0, stride = 1;
      if (mode == 'B') s0 = (n * nbands + b) * bh * bv + inRow * bh;
      else if (mode == 'P') s0 = (n * bh * bv + inRow * bh) * nbands + b, stride = nbands;
      else s0 = (b * uint64_t(s->nbpr) * uint64_t(s->nbpc) + n) * bh * bv + inRow * bh;
      uint64_t firstBit = uint64_t(start) * 8 + s0 * nbpp;
      // Ends right after the last wanted sample, not after its whole pixel, so a row at the very
      // end of the file does not ask for bytes beyond it.
      uint64_t endBit = firstBit + ((w - 1) * stride + 1) * nbpp;
      uint64_t firstByte = firstBit / 8, endByte = (endBit + 7) / 8;
      // fseek takes a long, which may be narrower than this offset.
      if (firstByte > uint64_t(LONG_MAX)) return -1;
      bytes.resize(endByte - firstByte);
      // Rows that run past the end of the file fail rather than deliver undefined samples.
      if (std::fseek(h->file, long(firstByte), SEEK_SET) != 0 ||
          std::fread(bytes.data(), 1, bytes.size(), h->file) != bytes.size())
        return -1;
      for (uint64_t j = 0; j < w; ++j) {
        // Bit position within the bytes just read; it starts above 0 when a sample begins inside a
        // byte.
        uint64_t bit = firstBit + j * stride * nbpp - firstByte * 8;
        uint32_t v = 0;
        // The most significant bit comes first: 12 bits from bit 4 of AB CD give BCD.
        for (uint64_t k = 0; k < nbpp; ++k, ++bit) v = (v << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
        store(buffer, std::size_t(i), std::size_t(ncols), std::size_t(uint64_t(c) * bh + j), v, bps);
      }
    }
  }
  return 0;
}

namespace {
// Single-band palette images become three planes of red, green and blue.
int32_t expandPalette(const NitfImageSubheader* s, std::span<unsigned char> buffer) {
  const NitfBand& b = s->bands[0];
  // Images of another kind pass unchanged and count as success.
  if (s->nbands != 1 || b.nluts != 3 || std::strncmp(s->irep.data(), "RGB/LUT", 7) != 0) return 0;
  std::size_t ncols = std::size_t(s->ncols);
  if (s->nbpp > 8 || buffer.size() < 3 * ncols || b.lutd.size() < 3 * std::size_t(b.nelut)) return -1;
  for (std::size_t x = 0; x < ncols; ++x) {
    // Taken before the loop below overwrites this place with red, as plane 0 shares the memory of
    // the indices.
    std::size_t v = buffer[x];
    if (v >= std::size_t(b.nelut)) return -1;  // a sample outside the LUT
    // The tables follow one another: with 256 entries, value 5 takes red from 5, green from 261
    // and blue from 517.
    for (std::size_t j = 0; j < 3; ++j) buffer[j * ncols + x] = b.lutd[j * std::size_t(b.nelut) + v];
  }
  return 0;
}
}  // namespace

int32_t nitfReadRow(NitfFileHeader* h, NitfImageSubheader* s, const BandSelection& sel, int32_t row,
                    std::span<unsigned char> buffer) {
  if (!h || !s) return -1;
  std::string ic(s->ic.data(), 2);
  int32_t r;
  if (ic == "NC" || ic == "NM") {
    r = nitfReadUncompressedRow(h, s, sel, row, buffer);
  } else if (ic == "C1") {
    imgPrintf("BI-LEVEL Compression is not supported!\n");
    return -1;
  } else if (ic == "C2") {
    imgPrintf("ARIDPCM Compression is not supported!\n");
    return -1;
  } else if (ic == "C3") {
    if (s->nbpr > 1 || s->nbpc > 1) return -1;  // read through the raw copy
    // The JPEG reader counts scanlines from 1, rows here count from 0.
    r = nitfReadJpegRow(h, s, sel, row + 1, buffer);
  } else if (ic == "C4" || ic == "M4") {
    imgPrintf("Vector Quantization Compression not supported!\n");
    return -1;
  } else {
    return -1;  // "C0", "M3" and unknown codes deliver nothing
  }
  if (r < 0) return -1;
  // A palette row fills three planes even when one band was selected, which is why callers provide
  // room for three.
  return expandPalette(s, buffer);
}
