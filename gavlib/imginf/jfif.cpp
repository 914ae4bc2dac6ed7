// JFIF files through libjpeg. Every routine that calls the library sets its own recovery
// point: an error there is reported through informC, the library object is dropped and the
// routine gives -1. A stream that ends early is an error too (libjpeg would make up rows).
#include "gavlib/imginf/jfif.h"

#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
// The library knows only the address of pub. Because pub is the first member, jfifErrorExit can
// cast that address back to the whole structure and reach jump, so nothing may be placed before
// it.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void outputMessage(j_common_ptr c) {
  char text[JMSG_LENGTH_MAX];
  (*c->err->format_message)(c, text);
  informC(text);
}
void (*libjpegEmit)(j_common_ptr, int) = nullptr;
// Negative levels are warnings, after which libjpeg normally carries on with invented data. The
// two that mean the data ended early are sent to the error exit instead, which does not return.
// Other messages go on to the library's own routine.
void emitMessage(j_common_ptr c, int level) {
  if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER))
    (*c->err->error_exit)(c);
  if (libjpegEmit) libjpegEmit(c, level);
}
// jpeg_std_error fills in the whole table, so the replacements must come after it. The library's
// emit routine has to be saved before it is replaced, because emitMessage calls it through
// libjpegEmit.
void initErrors(ErrorManager& e, void (*exitRoutine)(j_common_ptr)) {
  jpeg_std_error(&e.pub);
  e.pub.error_exit = exitRoutine;
  e.pub.output_message = outputMessage;
  libjpegEmit = e.pub.emit_message;
  e.pub.emit_message = emitMessage;
}

// The row reader of the process.
struct Reader {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  bool created = false;
  bool started = false;
  JSAMPARRAY row = nullptr;
  int32_t band = 0;  // 0-based component, or 13 for all three
} reader;

// The writer of the process.
struct Writer {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  bool created = false;
  JDIMENSION width = 0;
  int components = 0;
} writer;

// The row buffer belongs to the decompressor's memory pool and goes with it, so the pointer is
// cleared and not freed. Repeated calls do nothing further, and the stream stays the caller's to
// close.
void dropReader() {
  if (reader.created) jpeg_destroy_decompress(&reader.cinfo);
  reader.created = reader.started = false;
  reader.row = nullptr;
}
void dropWriter() {
  if (writer.created) jpeg_destroy_compress(&writer.cinfo);
  writer.created = false;
}
void jfifReset() {
  dropReader();
  dropWriter();
}
GAV_REGISTER_RESET("JFIF reader and writer", jfifReset);

void fill(JfifHeader& h, const jpeg_decompress_struct& c) {
  h.width = int32_t(c.image_width);
  h.height = int32_t(c.image_height);
  h.components = c.num_components;
  h.bitsPerSample = c.data_precision;
  h.reserved1 = 1;
  h.reserved2 = 0;
}
}  // namespace

// The error exit of the two readers: the library has its message out; back to the recovery
// point of the routine that called it.
void jfifErrorExit(j_common_ptr c) {
  (*c->err->output_message)(c);
  // The jump is valid only while the function that called setjmp is still running. That is why
  // each routine sets its own recovery point instead of relying on the one from jfifOpen or
  // jfifCreate.
  std::longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1);
}

int32_t jfifReadHeader(std::FILE* stream, JfifHeader& header) {
  if (!stream) return -1;
  // Static storage keeps the object clear of the rule that locals changed after setjmp are
  // indeterminate after the jump. It also means that two header reads must not run at the same
  // time.
  static jpeg_decompress_struct cinfo;
  static ErrorManager err;
  initErrors(err, jfifErrorExit);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return -1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, stream);
  jpeg_read_header(&cinfo, TRUE);
  fill(header, cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

int32_t jfifOpen(std::FILE* stream, JfifHeader& header, int32_t band) {
  dropReader();
  if (!stream) return -1;
  initErrors(reader.err, jfifErrorExit);
  reader.cinfo.err = &reader.err.pub;
  if (setjmp(reader.err.jump)) {
    dropReader();
    return -1;
  }
  jpeg_create_decompress(&reader.cinfo);
  // Set only once the object exists, so that dropReader does not destroy one whose creation
  // failed.
  reader.created = true;
  jpeg_stdio_src(&reader.cinfo, stream);
  jpeg_read_header(&reader.cinfo, TRUE);
  fill(header, reader.cinfo);
  jpeg_start_decompress(&reader.cinfo);
  reader.started = true;
  // The buffer holds one full decoded row with all its components. Output width and component
  // count are settled by jpeg_start_decompress, so the allocation has to follow it.
  reader.row = (*reader.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&reader.cinfo), JPOOL_IMAGE,
                                                 reader.cinfo.output_width * JDIMENSION(reader.cinfo.output_components), 1);
  reader.band = band == 0 ? 13 : band - 1;
  return 0;
}

int32_t jfifReadRow(std::span<unsigned char> buffer, int32_t row, int32_t firstColumn, int32_t count) {
  if (!reader.started) return -1;
  jpeg_decompress_struct& c = reader.cinfo;
  // Decoding only moves forward. After row 5 has been read, output_scanline is 6, so asking for
  // row 5 again gives -1, while asking for row 9 decodes rows 6 to 8 and discards them.
  if (row < 0 || JDIMENSION(row) < c.output_scanline || JDIMENSION(row) >= c.output_height) return -1;
  if (firstColumn < 0 || count < 0 || int64_t(firstColumn) + count > int64_t(c.output_width)) return -1;
  int comps = c.output_components;
  // One component gives one plane whatever the band asked for.
  bool planes = reader.band == 13 && comps > 1;
  if (!planes && comps > 1 && reader.band >= comps) return -1;
  if (planes && comps < 3) return -1;
  std::size_t need = std::size_t(count) * (planes ? 3u : 1u);
  if (buffer.size() < need) return -1;
  if (setjmp(reader.err.jump)) {
    dropReader();
    return -1;
  }
  while (c.output_scanline <= JDIMENSION(row)) jpeg_read_scanlines(&c, reader.row, 1);
  const JSAMPLE* s = reader.row[0];
  for (int32_t i = 0; i < count; ++i) {
    std::size_t px = std::size_t(firstColumn + i) * std::size_t(comps);
    if (comps == 1) {
      buffer[std::size_t(i)] = s[px];
    } else if (planes) {
      buffer[std::size_t(i)] = s[px];
      // The three planes follow one another in the buffer: with count 4, the first component fills
      // 0 to 3, the second 4 to 7 and the third 8 to 11.
      buffer[std::size_t(count + i)] = s[px + 1];
      buffer[std::size_t(2 * count + i)] = s[px + 2];
    } else {
      buffer[std::size_t(i)] = s[px + std::size_t(reader.band)];
    }
  }
  return 0;
}

int32_t jfifClose() {
  if (!reader.created) return 0;
  if (setjmp(reader.err.jump)) {
    dropReader();
    return -1;
  }
  if (reader.started) {
    // jpeg_finish_decompress treats unread rows as an error, so a reader closed early is aborted
    // instead. Once all rows are out, finishing reads on to the end of the image, so the stream
    // must still be open here.
    if (reader.cinfo.output_scanline < reader.cinfo.output_height)
      jpeg_abort_decompress(&reader.cinfo);
    else
      jpeg_finish_decompress(&reader.cinfo);
  }
  dropReader();
  return 0;
}

int32_t jfifCreate(std::FILE* stream, const JfifHeader& header) {
  dropWriter();
  if (!stream || header.width <= 0 || header.height <= 0) return -1;
  initErrors(writer.err, jfifErrorExit);
  writer.cinfo.err = &writer.err.pub;
  if (setjmp(writer.err.jump)) {
    dropWriter();
    return -1;
  }
  jpeg_create_compress(&writer.cinfo);
  writer.created = true;
  jpeg_stdio_dest(&writer.cinfo, stream);
  writer.cinfo.image_width = JDIMENSION(header.width);
  writer.cinfo.image_height = JDIMENSION(header.height);
  if (header.components < 3) {
    writer.cinfo.input_components = 1;
    writer.cinfo.in_color_space = JCS_GRAYSCALE;
  } else {
    writer.cinfo.input_components = 3;
    writer.cinfo.in_color_space = JCS_RGB;
  }
  // The defaults depend on in_color_space, so this call must come after the colour space is set
  // and before compression starts.
  jpeg_set_defaults(&writer.cinfo);
  jpeg_start_compress(&writer.cinfo, TRUE);
  writer.width = writer.cinfo.image_width;
  writer.components = writer.cinfo.input_components;
  return 0;
}

namespace {
int32_t writeScanline(std::span<unsigned char> buffer) {
  if (setjmp(writer.err.jump)) {
    dropWriter();
    return -1;
  }
  JSAMPROW rows[1] = {buffer.data()};
  jpeg_write_scanlines(&writer.cinfo, rows, 1);
  return 0;
}
// The row must hold the image's width: libjpeg reads that many pixels from the buffer.
bool rowFits(std::span<unsigned char> buffer, int32_t count) {
  return writer.created && count >= 0 && JDIMENSION(count) == writer.width &&
         buffer.size() >= std::size_t(count) * std::size_t(writer.components);
}
}  // namespace

int32_t jfifWriteRow(std::span<const int32_t> values, std::span<unsigned char> buffer, int32_t step, int32_t count) {
  if (!rowFits(buffer, count)) return -1;
  if (writer.components == 1) {
    // The last value used is at (count - 1) * step: 3 pixels with step 2 use 0, 2 and 4, so at
    // least 5 values are needed.
    if (count > 0 && (step < 1 || std::size_t(count - 1) * std::size_t(step) >= values.size())) return -1;
    for (int32_t k = 0; k < count; ++k) buffer[std::size_t(k)] = static_cast<unsigned char>(values[std::size_t(k) * std::size_t(step)] & 0xFF);
  } else {
    if (values.size() < 3 * std::size_t(count)) return -1;
    for (int32_t i = 0; i < count; ++i) {
      // Values arrive as three planes of count each and are interleaved pixel by pixel as libjpeg
      // expects. Only the low 8 bits are kept, so 300 is stored as 44, not 255.
      buffer[3 * std::size_t(i)] = static_cast<unsigned char>(values[std::size_t(i)] & 0xFF);
      buffer[3 * std::size_t(i) + 1] = static_cast<unsigned char>(values[std::size_t(count + i)] & 0xFF);
      buffer[3 * std::size_t(i) + 2] = static_cast<unsigned char>(values[std::size_t(2 * count + i)] & 0xFF);
    }
  }
  return writeScanline(buffer);
}

int32_t jfifWriteLutRow(std::span<const int32_t> values, std::span<unsigned char> buffer, int32_t count,
                        std::span<const unsigned char> red, std::span<const unsigned char> green,
                        std::span<const unsigned char> blue) {
  if (!rowFits(buffer, count) || writer.components != 3 || values.size() < std::size_t(count) ||
      red.size() < 256 || green.size() < 256 || blue.size() < 256)
    return -1;
  for (int32_t j = 0; j < count; ++j) {
    // The mask keeps the index within 0 to 255, which is why each table must have 256 entries.
    std::size_t v = std::size_t(values[std::size_t(j)] & 0xFF);
    buffer[3 * std::size_t(j)] = red[v];
    buffer[3 * std::size_t(j) + 1] = green[v];
    buffer[3 * std::size_t(j) + 2] = blue[v];
  }
  return writeScanline(buffer);
}

int32_t jfifWriteEnd() {
  if (!writer.created) return -1;
  if (setjmp(writer.err.jump)) {
    dropWriter();
    return -1;
  }
  // libjpeg raises an error here if fewer rows were written than the height given to jfifCreate,
  // and the answer is then -1. Buffered output is flushed in this call, so the stream must be
  // closed only after it.
  jpeg_finish_compress(&writer.cinfo);
  dropWriter();
  return 0;
}
