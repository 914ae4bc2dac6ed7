// Menu files of every kind: open (plain or encoded ".emf"), read logical lines (comments
// removed, "~" continuations joined, lines counted), check the header type, close, and find a
// menu already stored from the same file. A unit value below 0 packs an encoded file:
// -(1000 x encoding version + unit).
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Menu header types.
enum : int32_t { kMnPulldown = 1, kMnSidebar = 2, kMnMatrix = 3, kMnKey = 4, kMnTablet = 5, kMnDigitizer = 6,
                 kMnForm = 7, kMnNewPulldown = 8, kMnNewSidebar = 9 };

// Opens a menu file for reading: status 0 with the unit value; -1 "Cannot open menu file %1%",
// or the negative status of the encoded-file check with "Cannot read encoded menu file %1%".
void MNOPEN(CText file, int32_t& unit, int32_t& status);
// Splits a unit value into the unit and the encoding version (0 for a plain file).
void MNUNIT(const int32_t& value, int32_t& unit, int32_t& version);
// The next logical line into the blank-padded buffer; counter rises by one per physical line.
// At end of file eof is 1, on a read error error is 1 (and the counter rises).
void MNREAD(const int32_t& value, int32_t& counter, int32_t& error, int32_t& eof, Text line);
// MNREAD into a 512-byte buffer, which then holds the line as a NUL-terminated string (trailing
// blanks dropped, at most 511 characters).
void mnreadC(const int32_t& value, int32_t& counter, int32_t& error, int32_t& eof, char* buffer);
void MNCLOS(const int32_t& value);
// Reads and checks the header line. Expected 0: result the file's type code; else 0 when the
// file holds a menu of that kind. Negative results (-10, -3) after a message, the file closed.
void MNVLID(const int32_t& value, CText file, const int32_t& expected, int32_t& result);
// A stored menu read from the file: id (0 none); type 0 becomes the kind found.
void MNQ(CText file, int32_t& type, int32_t& id);
