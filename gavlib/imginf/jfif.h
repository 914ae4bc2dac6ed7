// JFIF (JPEG) images through libjpeg: the header reader, a forward-only row reader and a
// writer. A library error ends the call that met it with a message and -1, never the process.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

struct JfifHeader {
  char path[256] = {};  // the file the header was read from (kept by callers that cache it)
  int32_t width = 0, height = 0, components = 0, bitsPerSample = 0;
  int32_t reserved1 = 0, reserved2 = 0;  // set to 1 and 0 by every reader
};

// Reads the header of the JPEG stream (the stream stays open): 0, or -1 after the message.
int32_t jfifReadHeader(std::FILE* stream, JfifHeader& header);
// Opens the row reader on the stream, band 1-based or 0 for all three components: 0 or -1.
int32_t jfifOpen(std::FILE* stream, JfifHeader& header, int32_t band);
// Row (forwards only), first column and count of samples: one component, or with band 0 three
// planes of count samples. 0, or -1 for a row passed or outside, or after a library error.
int32_t jfifReadRow(std::span<unsigned char> buffer, int32_t row, int32_t firstColumn, int32_t count);
// Ends the row reader: 0 (-1 when the library fails while finishing).
int32_t jfifClose();
// Starts writing a JPEG of the header's width and height (grey below 3 components, else RGB):
// 0, or -1 after the message.
int32_t jfifCreate(std::FILE* stream, const JfifHeader& header);
// One row from values: grey takes every step-th value, RGB three planes of count values; each
// value masked to 8 bits. 0 or -1.
int32_t jfifWriteRow(std::span<const int32_t> values, std::span<unsigned char> buffer, int32_t step, int32_t count);
// One RGB row of count values through the three colour tables (index masked to 8 bits). 0 or -1.
int32_t jfifWriteLutRow(std::span<const int32_t> values, std::span<unsigned char> buffer, int32_t count,
                        std::span<const unsigned char> red, std::span<const unsigned char> green,
                        std::span<const unsigned char> blue);
// Finishes the file: 0, or -1 when the library fails.
int32_t jfifWriteEnd();
