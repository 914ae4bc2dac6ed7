// Fixed-record files of the base library: binary files of records of one length in bytes,
// numbered from 1. Fields are stored little-endian; the SW*FN routines turn fields into file
// order before a write and the SW*TN routines back after a read (no change on this host).
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Creates the file (name of up to namelen characters) for records of reclen bytes: status 0;
// -1 bad record length or no free handle; -2 the file cannot be created. The file appears under
// its name when it is closed.
void ICREAT(int32_t& handle, CText name, const int32_t& namelen, const int32_t& reclen, int32_t& status);
// Opens an existing file (mode 1 read, 2 read and write): 0; -1 bad length or handle; -2 no file.
void IOPEN(int32_t& handle, CText name, const int32_t& reclen, const int32_t& mode, int32_t& status);
// Writes the first reclen bytes of record as record number recno: 0; -1 bad handle, length or
// number; -2 the write failed.
void IWRITE(const int32_t& handle, std::span<const int32_t> record, const int32_t& reclen,
            const int32_t& recno, int32_t& status);
// Reads record recno: 0; -1 bad handle, length or number; -2 beyond the end of the file.
void IREAD(const int32_t& handle, std::span<int32_t> record, const int32_t& reclen,
           const int32_t& recno, int32_t& status);
// Closes the handle (a created file takes its name now).
void ICLOSE(const int32_t& handle);
// Number of whole records in the open file (0 for a bad handle).
int32_t irecCount(int32_t handle);
// 0 when the file exists, -1 when it does not.
void IEXIST(CText name, int32_t& status);
// Deletes the file: 0, or -1 when it cannot be deleted.
void IDELET(CText name, int32_t& status);

// Field conversion to file order: first field, number of fields, mode (2), file handle.
void SWI4FN(std::span<int32_t> fields, const int32_t& count, const int32_t& mode, const int32_t& handle);
void SWR4FN(std::span<float> fields, const int32_t& count, const int32_t& mode, const int32_t& handle);
void SWD8FN(std::span<double> fields, const int32_t& count, const int32_t& mode, const int32_t& handle);
// Field conversion from file order to the machine's, for count fields.
void SWI4TN(std::span<int32_t> fields, const int32_t& count);
void SWR4TN(std::span<float> fields, const int32_t& count);
void SWD8TN(std::span<double> fields, const int32_t& count);
