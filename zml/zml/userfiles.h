// User files of [OPEN], [READ], [WRITE] and [CLOSE]: up to 20 text files a ZML program opens
// by number. Errors of the files themselves are answers (codes 100 to 104), not failures; a
// unit argument that is not a number in 1 to 20 is status 1.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// [OPEN]: mode 1 read, 2 write, 3 append. The user-file number as the result, status 0; "0"
// with status 100 no free user file, 101 no such file to read, 102 in use for writing or
// cannot be opened, 103 in use or cannot be created; -2 a bad mode, -1 no room for the result.
void ZMLUOP(CText file, const int32_t& mode, Text result, int32_t& length, int32_t& status);
// [CLOSE]: a number or -ALL; answers "0", "101" outside 1 to 20, "102" not open.
void ZMLUCL(CText unit, Text result, int32_t& length, int32_t& status);
// [READ]: the next record (at most length characters); status 0, 100 not open for reading,
// 101 read error, 102 end of file, 103 cannot reopen, 104 the record filled the result.
void ZMLURD(CText unit, Text result, int32_t& length, int32_t& status);
// [WRITE]: answers "0", "100" not open for writing, "101" write failed, "102" cannot reopen.
void ZMLUWR(CText unit, CText record, Text result, int32_t& length, int32_t& status);
