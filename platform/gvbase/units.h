// Logical units: numbered text files read and written a record (line) at a time, as the
// run-time library's formatted record input and output does. A trailing CR is dropped on read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Fresh: a new file that must not exist yet, created exclusively and never through a symbolic
// link (the temporary name of an export), so nothing in its place is followed or replaced.
enum class UnitOpen { Old, New, Append, Fresh };

// The unit pool: LUNGET gives a free unit number (status 0) or -1 when none is left.
void LUNGET(int32_t& unit, int32_t& status);
void LUNGIV(int32_t unit);

// Open a file on a unit: Old reads an existing file from its start; New creates (replaces) a
// file; Append writes after the last record of an existing file. 0 or -1.
int gvUnitOpen(int32_t unit, const std::string& path, UnitOpen how);
// Reads the next record: 0 read, 1 end of file, -1 error (unit not open or not readable).
int gvUnitRead(int32_t unit, std::string& record);
// The same read without a copy: the record is a view that stays valid until the next call on
// the unit (or its close).
int gvUnitReadView(int32_t unit, std::string_view& record);
// Writes one record: 0 or -1. A failed write (a full disk, a file size limit) marks the unit,
// and every later write and the unit's finish fail too.
int gvUnitWrite(int32_t unit, std::string_view record);
// Flushes a unit open for writing to the disk: 0, or -1 with the errno of the first failure of
// any write of the unit in `error`. An exported file is finished with it before it is renamed.
int gvUnitFinish(int32_t unit, int& error);
void gvUnitRewind(int32_t unit);
// Steps back one record: the next read gives the record just read again; after end of file
// the next write follows the last record.
void gvUnitBackspace(int32_t unit);
// Closes the unit: 0, or -1 when the unit was not open, a write failed or the close did.
int gvUnitClose(int32_t unit);
bool gvUnitIsOpen(int32_t unit);
// The path of the file open on the unit (empty when none).
std::string gvUnitName(int32_t unit);
