// Statement areas: the ten areas of the segment in which statements run on a server, the
// command's own record of each, the requests 2-8, opening a statement, describing its
// columns, and the moves of a scan cursor over its rows. An area index 0-9 is the statement
// or cursor id handed to the feature library. Every block the server writes is checked
// against the segment before it is read.
#pragma once
#include <cstdint>
#include <string>

#include "dbms/csa.h"

struct StatementRecord {
  int32_t cursorState = 1005;  // 1001 opened .. 1005 closed or no longer valid
  int32_t pending = 0;
  int32_t fetchStatus = -100;  // -100 fetch needed, 101 more blocks, 100 last block, -101 end
  char database[32] = {};
  int32_t blobFetched = 0;
};
StatementRecord& dbiRecord(int32_t area);

// A result column as the server described it (its buffers as this process's offsets).
struct CsaColumnView {
  std::string name;
  int16_t type = 0;   // negative: nullable
  int16_t width = 0;
  std::size_t buffer = 0;
  std::size_t nulls = 0;
  std::size_t stride = 0;
};

// The first free area: status = 0-9, or -1 "There are no table channels available".
CsaResult dbi_iallocC();
void dbi_ifreeC(int32_t area);
// Runs the text in the area on the channel's server (request 2); a 999 answer frees every
// area of the channel (reported when another was open) and becomes 0.
CsaResult dbi_iexecC(int32_t channel, int32_t area, const char* text);
CsaResult dbi_ifetchC(int32_t area, int32_t option);
CsaResult dbi_iupdateC(int32_t area);
CsaResult dbi_iinsertC(int32_t area);
CsaResult dbi_ideleteC(int32_t area);
CsaResult dbi_iendC(int32_t area);
CsaResult dbi_iblobC(int32_t area);
// Opens a statement on the named database (folded in place): status = area, or -1, -3.
CsaResult dbi_openC(char* database, const char* text);
// The TABLO item of column c (name upper-cased into `name` of 32 bytes; descriptor: column,
// width, item type, decimals, output width): 0 or -1 "Unknown Data Type".
CsaResult dbi_idescC(int32_t area, int32_t column, char* name, int32_t descriptor[5]);
// Scan cursors (cursors.cpp). The next row of the cursor: 0 a row is current, 100 end of the
// set, negative an error; refetch starts again from the first row.
CsaResult dbi_inextC(int32_t area);
CsaResult dbi_irefetchC(int32_t area);
// Deletes the current row and moves on; starts a new row (blank, or a copy of the current one);
// writes the pending update; resets to before the first row; blanks the current row.
CsaResult dbi_idelrowC(int32_t area);
CsaResult dbi_inewrowC(int32_t area);
CsaResult dbi_idupC(int32_t area);
CsaResult dbi_iwriteC(int32_t area);
CsaResult dbi_iresetC(int32_t area);
CsaResult dbi_iblankC(int32_t area);
// Blob files of the current row: fetched by request 8, removed when the cursor leaves the row
// (only files in the locator's directory), replaced by a name stored into the column.
CsaResult dbi_igetblobC(int32_t area);
CsaResult dbi_iblobcleanC(int32_t area);
CsaResult dbi_isetblobC(int32_t area, int32_t column, int32_t row, const char* text);
// Ends the statement on the server and frees the area.
void dbi_icloseC(int32_t area);
// Frees the areas whose statements run on the database (its disconnect).
void dbiFreeDatabaseAreas(const char* database);

// Fields of an area (this process's view).
int32_t dbiAreaState(int32_t area);
int32_t dbiStatementKind(int32_t area);
int32_t dbiUpdatable(int32_t area);
int32_t dbiCurrentRow(int32_t area);
int32_t dbiRowsHeld(int32_t area);
// The result columns: count, and column c; false when the area holds none or c is outside.
int32_t dbiColumnCount(int32_t area, bool namedOnly);
bool dbiColumn(int32_t area, int32_t c, CsaColumnView& column);
// The integer of row `row` of an integer column (types 7, 8, 17): an int32, or for a column of
// width 8 (bigint) the 64-bit integer.
int64_t dbiInteger(const CsaColumnView& column, std::size_t row);
// The current row's value of column c as text (reals with %g, dates as yyyymmdd), or "NULL".
std::string dbiValueText(int32_t area, int32_t c);

// The insert block (request 5): rows its buffers hold (0 when the area has no block inside the
// segment), the rows stored so far, and its columns; dbiSetInsertRows sets the first row and
// the number of rows to insert.
int32_t dbiInsertCapacity(int32_t area);
int32_t dbiInsertCount(int32_t area);
void dbiSetInsertRows(int32_t area, int32_t first, int32_t count);
int32_t dbiInsertColumnCount(int32_t area);
bool dbiInsertColumn(int32_t area, int32_t c, CsaColumnView& column);
// This process's view of the segment (nullptr before the first connect).
unsigned char* dbiSegment();

// The valid test of a cursor: the area is in use; otherwise its cursor becomes 1005.
bool dbiValid(int32_t area);
// A 16-bit field of the area at the offset (0 outside).
int16_t dbiField16(int32_t area, std::size_t offset);
void dbiSetField16(int32_t area, std::size_t offset, int32_t value);
// The blob block as an offset of the view when it and its entries lie inside the segment, else -1.
long long dbiBlobBlock(int32_t area);
// Column c of the parameter block (its value buffer holds 256 bytes), false when absent.
bool dbiParamColumn(int32_t area, int32_t c, CsaColumnView& column);
// The rows-defined test of a cursor (a new row, or a current row below the rows held).
bool dbiRowDefined(int32_t area);
bool dbiNotAtEnd(int32_t area);
