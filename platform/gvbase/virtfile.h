// Virtual files of the base library: numbered records of 32-bit words, each record of its own
// length, held in memory while open and kept in a plain binary file when closed.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Creates a virtual file anew (name of up to namelen characters; the four layout words and the
// record length are accepted for the callers' sake, records here take any length): status 0;
// -1 no free handle. The file appears under its name when it is closed.
void VCREAT(int32_t& handle, CText name, const int32_t& namelen, const int32_t& a, const int32_t& b,
            const int32_t& c, const int32_t& d, const int32_t& reclen, int32_t& status);
// Opens a closed virtual file (the two mode words are accepted): 0; -1 no handle; -2 no file
// or a damaged one.
void VOPEN(int32_t& handle, CText name, const int32_t& a, const int32_t& b, int32_t& status);
// Writes count words as record recno (replacing an older one; records between stay empty).
void VWRITR(const int32_t& handle, const int32_t& recno, std::span<const int32_t> data, const int32_t& count);
void VWRITR(const int32_t& handle, const int32_t& recno, std::span<const float> data, const int32_t& count);
// Appends a record; recno out is its number.
void VWRITE(const int32_t& handle, int32_t& recno, std::span<const int32_t> data, const int32_t& count);
// Reads record recno (at most data.size() words; count out is the record's length): 0; -1 bad
// handle; -2 no such record (never written).
void VREADR(const int32_t& handle, const int32_t& recno, std::span<int32_t> data, int32_t& count, int32_t& status);
void VREADR(const int32_t& handle, const int32_t& recno, std::span<float> data, int32_t& count, int32_t& status);
// Number of words in record recno (0 when there is none or the handle is bad).
int32_t VRECLN(const int32_t& handle, const int32_t& recno);
// Reads the next written record after the last one read: 0, or -1 at the end.
void VREAD(const int32_t& handle, int32_t& recno, std::span<int32_t> data, int32_t& count, int32_t& status);
// The next VREAD starts at record 1 again.
void VREWND(const int32_t& handle);
// Number of the highest record written (0 for a bad handle).
int32_t VRECS(const int32_t& handle);
// Closes the handle, keeping the records in the file.
void VCLOSE(const int32_t& handle);
// Deletes a closed virtual file: 0, or -1 when there is none.
void VDELET(CText name, int32_t& status);
