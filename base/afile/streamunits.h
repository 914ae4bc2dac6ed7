// Stream file units: 20 open text files by unit number 1 to 20, read and written a line at a
// time. The interpreter's user files and the usage-text reader open their files on them.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

constexpr int32_t kStreamUnits = 20;

// Stream units. Paths are blank-padded; environment references in them are expanded.
// Status 0 when the file exists, -1 when not.
void zmlcex(CText path, int32_t& status);
// Open for reading / create for writing / open for appending on the lowest free unit: 0 with
// the unit, or -1 (all 20 in use: the warning "<routine>: no more units").
void zmlcop(int32_t& unit, CText path, int32_t& status);
void zmlccr(int32_t& unit, CText path, int32_t& status);
void zmlcap(int32_t& unit, CText path, int32_t& status);
// Close; a unit that is not open is fatal.
void zmlccl(const int32_t& unit);
// The next line (at most 1024 characters; a longer one comes in pieces) without its LF or
// CR LF, blank-padded into the field: 0, -2 at the end of the file, -1 on a read error.
void zmlcrd(const int32_t& unit, Text line, int32_t& length, int32_t& status);
// Writes the first length characters and a line feed: status 0, or status - 1 on failure.
void zmlcwr(const int32_t& unit, CText text, const int32_t& length, int32_t& status);
// 1 while the unit is open (tests).
bool zmlUnitOpen(int32_t unit);
// Closes every stream unit (start-up and tests).
void zmlUnitsReset();
