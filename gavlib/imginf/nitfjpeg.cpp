// JPEG-compressed NITF images (IC "C3"): each block is one JPEG stream, the streams following
// each other in block order. A libjpeg error returns to the recovery point of the call that
// met it, so a damaged block fails that read with a message instead of ending the process.
#include <csetjmp>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"

namespace {
// pub must stay the first member: libjpeg knows just the jpeg_error_mgr pointer, and errorExit
// casts it back to reach jump.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// The one decoding state of the process (one open C3 image at a time).
struct JpegState {
  // nitfJpegStart creates the decoder and opens the first block, nitfJpegRow moves down its lines,
  // nitfJpegNextBlock goes on to the following stream and nitfJpegEnd releases everything.
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  // Set while cinfo holds memory that must be destroyed.
  bool created = false;
  // Set between jpeg_start_decompress and the end of that block. Rows can be read and row is valid
  // only in that time.
  bool started = false;
  JSAMPARRAY row = nullptr;
  // rowLength counts samples and planeLength pixels: an RGB block 16 pixels wide has 48 and 16.
  JDIMENSION rowLength = 0, planeLength = 0;
} jpeg;

// libjpeg requires that its error exit does not return. The jump goes to the latest setjmp, so a
// function that calls libjpeg in a way that can fail must set its own first; a point left by a
// function that has returned is dead. The jump also skips destructors between the two places.
void errorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorManager*>(c->err);
  std::longjmp(e->jump, 1);
}
// libjpeg's own handler of warnings and trace messages, kept to pass on the harmless ones.
void (*libjpegEmit)(j_common_ptr, int) = nullptr;
// A stream that ends early, or runs into the next marker inside its coded data, would be
// decoded with made-up samples: that is a failed read, not a warning.
void emitMessage(j_common_ptr c, int level) {
  // Negative levels are warnings. These two go to error_exit, which jumps away, so the call below
  // is not reached for them.
  if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER)) {
    (*c->err->error_exit)(c);
  }
  if (libjpegEmit) libjpegEmit(c, level);
}
// Replaces libjpeg's default, which prints to stderr, so its messages go where the program's
// others go.
void outputMessage(j_common_ptr c) {
  char text[JMSG_LENGTH_MAX];
  (*c->err->format_message)(c, text);
  informC(text);
}
// After an error: report libjpeg's text and drop the decoder; later reads fail.
void recover() {
  char text[JMSG_LENGTH_MAX];
  (*jpeg.cinfo.err->format_message)(reinterpret_cast<j_common_ptr>(&jpeg.cinfo), text);
  // The extra 64 bytes leave room for the prefix, so a libjpeg text of full length is not cut.
  char msg[JMSG_LENGTH_MAX + 64];
  std::snprintf(msg, sizeof msg, "JPEG decompression failed: %s", text);
  informC(msg);
  jpeg_destroy_decompress(&jpeg.cinfo);
  jpeg.created = jpeg.started = false;
  // The row buffer belonged to the decoder's memory pool and was freed with it.
  jpeg.row = nullptr;
}
// Brings the state back to what it was before nitfJpegStart. It does not touch the file the
// decoder was reading, which belongs to the caller.
void jpegReset() {
  if (jpeg.created) jpeg_destroy_decompress(&jpeg.cinfo);
  jpeg.created = jpeg.started = false;
  jpeg.row = nullptr;
}
GAV_REGISTER_RESET("NITF JPEG decoder", jpegReset);

// COMRAT digits 1 to 5 pick rows 0 to 4. Digit 0 picks none and keeps the table carried by the
// stream.
const unsigned char kQuant[5][64] = {
    {8,   72,  72,  72,  72,  72,  72,  72,  72,  72,  78,  74,  76,  74,  78,  89,  81,  84,  84,  81,  89,  106,
     93,  94,  99,  94,  93,  106, 129, 111, 108, 116, 116, 108, 111, 129, 135, 128, 136, 145, 136, 128, 135, 155,
     160, 177, 177, 160, 155, 193, 213, 228, 213, 193, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {8,  36, 36, 36, 36, 36, 36, 36, 36, 36, 39, 37, 38, 37, 39, 45,  41,  42,  42,  41,  45,  53,
     47, 47, 50, 47, 47, 53, 65, 56, 54, 59, 59, 54, 56, 65, 68, 64,  69,  73,  69,  64,  68,  78,
     81, 89, 89, 81, 78, 98, 108, 115, 108, 98, 130, 144, 144, 130, 178, 190, 178, 243, 243, 255},
    {8,  10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 10, 11, 10, 11, 13, 11, 12, 12, 11, 13, 15,
     13, 13, 14, 13, 13, 15, 18, 16, 15, 16, 16, 15, 16, 18, 19, 18, 19, 21, 19, 18, 19, 22,
     23, 25, 25, 23, 22, 27, 30, 32, 30, 27, 36, 40, 40, 36, 50, 53, 50, 68, 68, 91},
    {8,  7,  7,  7,  7,  7,  7,  7,  7,  7,  8,  7,  8,  7,  8,  9,  8,  8,  8,  8,  9,  11,
     9,  9,  10, 9,  9,  11, 13, 11, 11, 12, 12, 11, 11, 13, 14, 13, 14, 15, 14, 13, 14, 16,
     16, 18, 18, 16, 16, 20, 22, 23, 22, 20, 26, 29, 29, 26, 36, 38, 36, 49, 49, 65},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  4,  4,  4,  4,  5,  5,  5,  5,  5,  5,  6,
     5, 5, 6, 5, 5, 6, 7, 6, 6, 6, 6,  6,  6,  7,  8,  7,  8,  8,  8,  7,  8,  9,
     9, 10, 10, 9, 9, 11, 12, 13, 12, 11, 14, 16, 16, 14, 20, 21, 20, 27, 27, 36},
};

// The typical luminance tables of the JPEG standard (DC and AC), as counts per code length
// 1 to 16 and the values in code order.
const UINT8 kDcBits[17] = {0, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// The counts above add up to these 12 values; counts and values must be changed together.
const UINT8 kDcVals[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const UINT8 kAcBits[17] = {0, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
// The 16 counts add up to 162, the last of them, 0x7d, being 125 codes of 16 bits.
const UINT8 kAcVals[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// t is a reference to the decoder's own slot, so a table allocated here stays attached to cinfo
// and is freed with it.
void setHuffman(JHUFF_TBL*& t, const UINT8* bits, const UINT8* vals, std::size_t nvals) {
  if (!t) t = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&jpeg.cinfo));
  std::memcpy(t->bits, bits, 17);
  // huffval has 256 entries and fewer are supplied, so values from the table before are cleared
  // first.
  std::memset(t->huffval, 0, sizeof t->huffval);
  std::memcpy(t->huffval, vals, nvals);
  t->sent_table = FALSE;
}

// "JPEGMEM": the decoder's memory limit, in thousands of bytes, "m" for millions.
void memoryLimit() {
  auto v = QUOR_getenv("JPEGMEM");
  if (!v) return;
  long n = 0;
  char unit = 0;
  // A value that is unset, not a number, zero or negative leaves libjpeg's own limit in place.
  if (std::sscanf(v->c_str(), "%ld%c", &n, &unit) < 1 || n <= 0) return;
  if (unit == 'm' || unit == 'M') n *= 1000L;
  // Examples: "500" gives 500,000 bytes, and "20m" becomes 20,000 thousands, so 20,000,000 bytes.
  jpeg.cinfo.mem->max_memory_to_use = n * 1000L;
}

// COMRAT has the form "00.3", and its fourth character is the table digit, returned as a character
// and not as a number.
int comratDigit(const NitfImageSubheader* s) { return s->comrat[3]; }
}  // namespace

// Closes the block in progress, if there is one, and prepares the next stream in the file. The
// source made by nitfJpegStart keeps bytes it has read ahead, so nothing else may move the file
// position between blocks.
int32_t nitfJpegNextBlock(NitfFileHeader* h, NitfImageSubheader* s) {
  if (!h || !s || !jpeg.created) return -1;
  int digit = comratDigit(s);
  if (digit < '0' || digit > '5') return -1;  // no such default table
  // Needed again here, even when nitfJpegStart is the caller: the recovery point has to belong to
  // a function that is still running.
  if (setjmp(jpeg.err.jump)) {
    recover();
    return -1;
  }
  if (jpeg.started) {
    // libjpeg raises an error if lines are left unread, so the current block must be read down to
    // its last line before the next one is asked for.
    jpeg_finish_decompress(&jpeg.cinfo);
    jpeg.started = false;
  }
  jpeg_read_header(&jpeg.cinfo, TRUE);
  // A block's stream is at most the block's size; a larger one is damage, and decoding it
  // would take memory by the stream's word.
  if ((s->nppbh > 0 && jpeg.cinfo.image_width > JDIMENSION(s->nppbh)) ||
      (s->nppbv > 0 && jpeg.cinfo.image_height > JDIMENSION(s->nppbv))) {
    informC("JPEG block larger than the image's block size");
    jpeg_destroy_decompress(&jpeg.cinfo);
    jpeg.created = jpeg.started = false;
    jpeg.row = nullptr;
    return -1;
  }
  // Overrides the colour space libjpeg guessed from the header. Without special markers it may
  // take three components for YCbCr and convert samples that are RGB already. Any other IREP keeps
  // the guess.
  if (std::strncmp(s->irep.data(), "RGB", 3) == 0) jpeg.cinfo.jpeg_color_space = JCS_RGB;
  else if (std::strncmp(s->irep.data(), "MONO", 4) == 0) jpeg.cinfo.jpeg_color_space = JCS_GRAYSCALE;
  else if (std::strncmp(s->irep.data(), "YCbCr601", 8) == 0) jpeg.cinfo.jpeg_color_space = JCS_YCbCr;
  if (digit != '0') {
    // Must happen after the header is read, which could load the stream's table, and before the
    // start call, which puts it to use. The slot is empty if the stream brought no table 0.
    JQUANT_TBL*& q = jpeg.cinfo.quant_tbl_ptrs[0];
    if (!q) q = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&jpeg.cinfo));
    for (int i = 0; i < 64; ++i) q->quantval[i] = kQuant[digit - '1'][i];
  }
  // Slot 0 is replaced for every block whatever the stream carried, so a block that uses slot 0
  // has to be coded with these tables.
  setHuffman(jpeg.cinfo.dc_huff_tbl_ptrs[0], kDcBits, kDcVals, sizeof kDcVals);
  setHuffman(jpeg.cinfo.ac_huff_tbl_ptrs[0], kAcBits, kAcVals, sizeof kAcVals);
  jpeg_start_decompress(&jpeg.cinfo);
  jpeg.started = true;
  jpeg.planeLength = jpeg.cinfo.output_width;
  jpeg.rowLength = jpeg.cinfo.output_width * JDIMENSION(jpeg.cinfo.output_components);
  // Allocated anew for each block, because the image pool is released when the block before is
  // finished.
  jpeg.row = (*jpeg.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&jpeg.cinfo), JPOOL_IMAGE,
                                             jpeg.rowLength, 1);
  return 0;
}

int32_t nitfJpegStart(NitfFileHeader* h, NitfImageSubheader* s) {
  if (!h || !s || !h->file || h->tables[0].count < 1) return -1;
  // One decoder serves the process, so starting again first releases what an earlier start left.
  if (jpeg.created) nitfJpegEnd(s);
  int64_t off = nitfSegmentOffset(kNitfImage, 0, h);
  if (off < 0 || std::fseek(h->file, long(off + h->tables[0].subheaderLength[0]), SEEK_SET) != 0) return -1;
  // jpeg_std_error fills in every handler, so the replacements have to come after it, and its
  // emit_message is saved before being overwritten.
  jpeg.cinfo.err = jpeg_std_error(&jpeg.err.pub);
  jpeg.err.pub.error_exit = errorExit;
  jpeg.err.pub.output_message = outputMessage;
  libjpegEmit = jpeg.err.pub.emit_message;
  jpeg.err.pub.emit_message = emitMessage;
  if (setjmp(jpeg.err.jump)) {
    recover();
    return -1;
  }
  jpeg_create_decompress(&jpeg.cinfo);
  jpeg.created = true;
  memoryLimit();
  // The source starts at the current file position, which the seek above put just behind the image
  // subheader.
  jpeg_stdio_src(&jpeg.cinfo, h->file);
  return nitfJpegNextBlock(h, s);
}

// Decodes forward until scanline lines of the block have been read and returns the last of them,
// so the first line is asked for with 1, as nitfWriteRawCopy does. A smaller number than before
// cannot go back, and one past the height gives the last line.
int32_t nitfJpegRow(NitfFileHeader*, NitfImageSubheader*, const BandSelection& sel, int32_t scanline,
                    std::span<unsigned char> buffer) {
  if (!jpeg.started || (sel.count != 1 && sel.count != 3)) return -1;
  const int comps = jpeg.cinfo.output_components;
  for (int32_t i = 0; i < sel.count; ++i)
    if (sel.band[std::size_t(i)] < 0 || sel.band[std::size_t(i)] >= comps) return -1;
  const std::size_t width = jpeg.planeLength;
  // The width is that of the decoded block, which may be larger than NCOLS when the block is
  // padded.
  if (buffer.size() < width * std::size_t(sel.count)) return -1;
  if (setjmp(jpeg.err.jump)) {
    recover();
    return -1;
  }
  while (jpeg.cinfo.output_scanline < jpeg.cinfo.output_height &&
         jpeg.cinfo.output_scanline < JDIMENSION(scanline > 0 ? scanline : 0))
    jpeg_read_scanlines(&jpeg.cinfo, jpeg.row, 1);
  const JSAMPLE* px = jpeg.row[0];
  // Turns pixel-interleaved samples into planes: with three components and the selection 2 1 0,
  // plane 0 at x = 4 comes from sample 4 * 3 + 2 = 14.
  for (int32_t p = 0; p < sel.count; ++p)
    for (std::size_t x = 0; x < width; ++x)
      buffer[std::size_t(p) * width + x] = px[x * std::size_t(comps) + std::size_t(sel.band[std::size_t(p)])];
  return 0;
}

int32_t nitfReadJpegRow(NitfFileHeader* h, NitfImageSubheader* s, const BandSelection& sel, int32_t scanline,
                        std::span<unsigned char> buffer) {
  // Samples are delivered as bytes, so no other NBPP is served.
  if (!s || s->nbpp != 8) return -1;
  return nitfJpegRow(h, s, sel, scanline, buffer) < 0 ? -1 : 0;
}

void nitfJpegEnd(NitfImageSubheader* s) {
  bool jpegCode = s && (std::strncmp(s->ic.data(), "C3", 2) == 0 || std::strncmp(s->ic.data(), "M3", 2) == 0);
  if (jpegCode && jpeg.created) {
    // The clean-up calls libjpeg, which may fail on a damaged stream. That error is dropped
    // without a message, as the decoder is going away in any case.
    if (setjmp(jpeg.err.jump)) {
      jpeg_destroy_decompress(&jpeg.cinfo);
      jpeg.created = jpeg.started = false;
      return;
    }
    if (jpeg.started) {
      // Finishing a block with lines left is an error to libjpeg, so a partly read one is aborted
      // instead.
      if (jpeg.cinfo.output_scanline < jpeg.cinfo.output_height) jpeg_abort_decompress(&jpeg.cinfo);
      else jpeg_finish_decompress(&jpeg.cinfo);
    }
    jpeg_destroy_decompress(&jpeg.cinfo);
    jpeg.created = false;
  }
  jpeg.started = false;
  jpeg.row = nullptr;
}

// Decodes the blocks in file order into lines of band 0, band 1, band 2, each NCOLS wide. It
// expects a decoder fresh from nitfJpegStart and uses it up, so a second copy needs a new start.
// On failure the file may hold part of the lines.
int32_t nitfWriteRawCopy(NitfFileHeader* h, NitfImageSubheader* s, int32_t nbands, int32_t ncols, const char* path) {
  if (!h || !s || !path || (nbands != 1 && nbands != 3) || ncols < 1 || s->nppbh < 1 || s->nppbv < 1) return -1;
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return -1;
  BandSelection sel;
  sel.count = nbands;
  sel.band = {0, 1, 2};
  const std::size_t rowBytes = std::size_t(ncols) * std::size_t(nbands), bh = std::size_t(s->nppbh);
  bool ok = true;
  // Holds one row of blocks, NPPBV lines, since a line is complete only after its last block has
  // been decoded.
  std::vector<std::vector<unsigned char>> rows;
  std::vector<unsigned char> planes(3 * bh);
  try {
    rows.assign(std::size_t(s->nppbv), std::vector<unsigned char>(rowBytes, 0));
  } catch (...) {
    ok = false;
  }
  for (int32_t R = 0; ok && R < s->nbpc; ++R) {
    // Cleared for each block row, so columns that no block covers are zero and not left over from
    // the row above.
    for (auto& r : rows) std::fill(r.begin(), r.end(), 0);
    for (int32_t C = 0; ok && C < s->nbpr; ++C) {
      if (jpeg.planeLength != bh) ok = false;  // a block must be NPPBH pixels wide
      for (int32_t k = 1; ok && k <= s->nppbv; ++k) {
        if (nitfJpegRow(h, s, sel, k, planes) < 0) {
          ok = false;
          break;
        }
        std::vector<unsigned char>& dst = rows[std::size_t(k - 1)];
        for (std::size_t i = 0; i < bh; ++i) {
          std::size_t col = std::size_t(C) * bh + i;
          // Drops padding on the right: two blocks 16 wide reach column 31, but a 30-column image
          // stops at 29.
          if (col >= std::size_t(ncols)) break;
          // Column 17 of band 1 in a 30-column image goes to byte 30 + 17 = 47 of the line.
          for (int32_t p = 0; p < nbands; ++p) dst[std::size_t(p) * std::size_t(ncols) + col] = planes[std::size_t(p) * bh + i];
        }
      }
      // There is no stream after the last block, and asking for one would fail a copy that is
      // complete.
      bool last = R == s->nbpc - 1 && C == s->nbpr - 1;
      if (ok && !last && nitfJpegNextBlock(h, s) < 0) ok = false;
    }
    for (auto& r : rows)
      if (ok && std::fwrite(r.data(), 1, r.size(), out) != r.size()) ok = false;
  }
  // Buffered bytes may be written only now, so a failed close counts as a failed copy.
  if (std::fclose(out) != 0) ok = false;
  return ok ? 0 : -1;
}

// ncols and the subheader's band count must be those the copy was written with, since the place of
// a line is computed from them and the file has no header to check against.
int32_t nitfReadRawRow(NitfFileHeader*, NitfImageSubheader* s, std::FILE* raw, int32_t row, int32_t ncols,
                       const BandSelection& sel, std::span<unsigned char> buffer) {
  if (!s || !raw || row < 0 || ncols < 1 || (sel.count != 1 && sel.count != 3)) return -1;
  const std::size_t n = std::size_t(ncols), nb = std::size_t(s->nbands);
  for (int32_t i = 0; i < sel.count; ++i)
    if (sel.band[std::size_t(i)] < 0 || std::size_t(sel.band[std::size_t(i)]) >= nb) return -1;
  if (buffer.size() < n * std::size_t(sel.count)) return -1;
  std::vector<unsigned char> line(n * nb);
  long long at = static_cast<long long>(row) * static_cast<long long>(n) * static_cast<long long>(nb);
  // fseek takes a long, which has 32 bits on some platforms; a larger offset is refused and not
  // cut short.
  if (at > LONG_MAX || std::fseek(raw, long(at), SEEK_SET) != 0) return -1;
  // A row past the end of the copy is caught here, as a short read.
  if (std::fread(line.data(), 1, line.size(), raw) != line.size()) return -1;
  for (int32_t i = 0; i < sel.count; ++i)
    std::memcpy(buffer.data() + std::size_t(i) * n, line.data() + std::size_t(sel.band[std::size_t(i)]) * n, n);
  return 0;
}
