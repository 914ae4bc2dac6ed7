// Word files of the base library: binary files addressed in 16-bit words numbered from 1.
// Words move in file byte order (low byte first); SWI2LN/SWI2NL convert them. A created file
// appears under its name only when it is closed; one never closed is removed at process end.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Status values of the word-file routines (0 success).
enum : int32_t {
  kWfNoUnit = -1,      // no free handle, or the handle is not open
  kWfNoFile = -2,      // the file cannot be opened, created or is not a plain file
  kWfBadArg = -3,      // direction, word position or word count out of range
  kWfEnd = -4,         // a read ran past the last word of the file
  kWfReadOnly = -5,    // a write on a file opened for reading
  kWfIoError = -6,     // the system refused the read or write
};

// Opens an existing file: mode 1 for reading, 2 for reading and writing. Unit is the handle.
void MOPEN(int32_t& unit, CText name, int32_t mode, int32_t& status);
// Creates a new empty file for reading and writing (replacing one of that name on MCLOSE).
void MCREAT(int32_t& unit, CText name, int32_t& status);
// Moves count words between the file at word position `word` (1-based; 0 continues where the
// last transfer of the unit ended) and the buffer: direction 2 reads, 1 writes. A write past
// the end extends the file.
void MXFER(int32_t unit, int32_t word, int32_t direction, std::span<uint16_t> buffer,
           int32_t count, int32_t& status);
void MXFER(int32_t unit, int32_t word, int32_t direction, std::span<int16_t> buffer,
           int32_t count, int32_t& status);
// The same for 32-bit integers: count integers of two words each, low word first.
void MXFER(int32_t unit, int32_t word, int32_t direction, std::span<int32_t> buffer,
           int32_t count, int32_t& status);
// The next transfer with word position 0 starts at word 1 again.
void MREWND(int32_t unit);
// Closes the unit; a created file takes its name now. The status form tells whether that worked.
void MCLOSE(int32_t unit);
void MCLOSE(int32_t unit, int32_t& status);
// Closes the unit; a created file is removed and whatever had its name stays as it was.
void gvWordDrop(int32_t unit);
// Deletes the file of that name: 0, or -2 when it cannot be deleted.
void MDELET(CText name, int32_t& status);
// The length of the open file in whole words.
void MWORDB(int32_t unit, int32_t& words, int32_t& status);
