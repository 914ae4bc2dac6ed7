// Logical units: numbered text files read and written a record (line) at a time, as the
// run-time library's formatted record input and output does. A trailing CR is dropped on read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum class UnitOpen { Old, New, Append };

// The unit pool: LUNGET gives a free unit number (status 0) or -1 when none is left.
void LUNGET(int32_t& unit, int32_t& status);
void LUNGIV(int32_t unit);

// Open a file on a unit: Old reads an existing file from its start; New creates (replaces) a
// file; Append writes after the last record of an existing file. 0 or -1.
int gvUnitOpen(int32_t unit, const std::string& path, UnitOpen how);
// Reads the next record: 0 read, 1 end of file, -1 error (unit not open or not readable).
int gvUnitRead(int32_t unit, std::string& record);
// Writes one record: 0 or -1.
int gvUnitWrite(int32_t unit, std::string_view record);
void gvUnitRewind(int32_t unit);
// Steps back one record: the next read gives the record just read again; after end of file
// the next write follows the last record.
void gvUnitBackspace(int32_t unit);
void gvUnitClose(int32_t unit);
bool gvUnitIsOpen(int32_t unit);
// The path of the file open on the unit (empty when none).
std::string gvUnitName(int32_t unit);
