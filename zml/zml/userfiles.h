// Stream file units (20 open text files by unit number 1 to 20) and the user files of [OPEN],
// [READ], [WRITE] and [CLOSE], which keep their name, mode and record count in UFLTAB across
// commands and reopen on first use in the next one.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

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

// User files. The answers (result texts and status codes 100 to 104) are those of the
// functions; status 1 is an invalid unit argument, -1 a result space too short, -2 a bad mode.
// [OPEN] with mode 1 read, 2 write, 3 append: the user-file number, or "0" with 100 to 103.
void ZMLUOP(CText file, const int32_t& mode, Text result, int32_t& length, int32_t& status);
// [CLOSE] n or -ALL: "0", "101" (not 1 to 20) or "102" (not open).
void ZMLUCL(CText unit, Text result, int32_t& length, int32_t& status);
// [READ]: length in is the space, out the record's length (at most the space); 0, 100 not
// open for reading, 101 read error, 102 end of file, 103 cannot reopen, 104 record fills it.
void ZMLURD(CText unit, Text result, int32_t& length, int32_t& status);
// [WRITE]: "0", "100" not open for writing, "101" write failed, "102" cannot reopen.
void ZMLUWR(CText unit, CText record, Text result, int32_t& length, int32_t& status);
// Reopens user file n (1 to 20) in this process: readers skip the records already read.
void ZMLURO(const int32_t& n, int32_t& status);
// &ListFiles: one information line per user file in use, or "No user-files open".
void ZMLULS();
// Closes the stream unit of every user file (kept: mode, name, records), before the send.
void ZMLUCA();
