// The user files of [OPEN], [READ], [WRITE] and [CLOSE], which keep their name, mode and record
// count in UFLTAB across commands and reopen on first use in the next one, on the stream units.
#pragma once
#include <cstdint>

#include "base/afile/streamunits.h"
#include "platform/gvbase/field.h"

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
