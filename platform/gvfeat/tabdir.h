// Inside the feature library: the TABLO directory file and the table data files. The directory
// file is a sequence of 380-byte records; the data file of a table holds its items and rows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gvbase/spill.h"

#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tablo.h"

namespace gvfeat {

constexpr std::size_t kDirRec = 380;
// Byte offsets in a directory record.
constexpr std::size_t kDirName = 0, kDirNameLen = 32;  // table name, blank-padded
constexpr std::size_t kDirDataFile = 32;               // "GAVnnnn " (old: "GAVnnn  "), 8 bytes
constexpr std::size_t kDirNumber = 35;                 // the data-file number inside it
constexpr std::size_t kDirUser = 40, kDirUserLen = 8;  // user name, blank-padded
constexpr std::size_t kDirFreeMark = 63;               // 1 free record, 0 in use
constexpr std::size_t kDirIndexMark = 71;              // 0 or 1: index files not required
constexpr std::size_t kDirExternal = 78;               // "XX" external data file, "  " plain
// The ranges of an item's fields: the storage width by type, output width, decimals (-1: none).
constexpr int32_t kMaxOutWidth = 4096, kMaxDecimals = 32;
bool itemWidthFits(int32_t type, int32_t width);

struct DirEntry {
  std::string name, user;
  int32_t number = 0;
  bool free = false;
  std::array<char, kDirRec> raw{};  // the record as read, kept for the bytes not interpreted
};

struct TabloDir {
  std::string dir;
  bool old = false;  // PRE-7.0 names
  std::vector<DirEntry> entries;
  // The bytes the entries were read from (none for a directory made anew): a write changes on
  // disk only the records that differ from them.
  std::shared_ptr<const Bytes> base;
  std::string dirFile() const { return dir + (old ? "/gavdr9" : "/gav.dir"); }
  std::string dataFile(int32_t number) const;
};

// Reads the directory (a missing file is an empty directory): false when damaged (reported).
// The read waits for a command that is changing the directory (a shared lock).
bool readTabloDir(const std::string& dir, TabloDir& d, const char* routine);
// readTabloDir for a reader that only looks: the entries may be those the run keeps parsed,
// shared rather than copied. nullptr when damaged (reported).
std::shared_ptr<const TabloDir> viewTabloDir(const std::string& dir, const char* routine);
// Writes the entries, called under the directory's lock after readTabloDir. Where the run's
// journal would undo the change, the records that changed are written in place and new ones
// appended (a record that becomes live is written free first and then marked live, so a run
// that dies between or in the middle leaves a free record); anything else, a rename or a
// record whose torn write could read as another table, rewrites the file and renames it.
bool writeTabloDir(const TabloDir& d);
// The same for a directory its caller has done with: after a success its entries are gone
// (moved into what the run keeps parsed); after a failure it is as it was.
bool writeTabloDir(TabloDir&& d);
// Forgets the directory files this run keeps parsed (readTabloDir reuses the entries of bytes
// it has parsed before).
void forgetParsedTabloDirs();
// The live entry of a table name and user (case ignored), or -1.
int findEntry(const TabloDir& d, const std::string& name, const std::string& user);

struct TableData {
  std::vector<TblItemDef> items;
  int32_t reclen = 0;
  int32_t count = 0;
  SpillBytes rows;  // count * reclen bytes
  // Defined from a template and still without rows: items added go in front of the template's
  // items, which start after this many bytes (-1: no template pending). Not stored.
  int32_t ownEnd = -1;
  // The data file that the rows stream into (see streamTableData), and how many items stood
  // in front of them when the stream began. Not stored.
  std::string streamPath;
  std::size_t streamItems = 0;
  // Set before a read for a table that is only read: rows beyond an eighth of the memory bound
  // are then read from the data file in place instead of copied into memory. Not stored.
  bool viewRows = false;
  // Set by a store that reads the table and can write back only what changed: while it stays
  // set the rows changed only by TBLPUT, which lists each row it rewrote in place (0-based;
  // repeats allowed) and appends new rows after those read. Any other change to the image
  // (writableDataOf) clears it, and the store writes the table whole. Not stored.
  bool rowsTracked = false;
  std::vector<int32_t> changedRows;
};
bool readTableData(const std::string& path, TableData& t, std::string& why);
bool writeTableData(const std::string& path, const TableData& t);
// Lets the rows of a table still without rows go, as they come, a block at a time into an
// unnamed file in the directory of its data file path, laid out as that file (after the head
// and items it has now), so that the close writes the head and renames that file into place
// without a copy. Where no such file can be made the rows are held as usual.
void streamTableData(const std::string& path, TableData& t);
// The close of a streamed table: 1 written to path, -1 failed (reported, the old file kept),
// 0 when its rows are not a stream of that file laid out as it is now (items added or rows
// rebuilt since, a block that could not be written), which writeTableData then writes.
int commitTableStream(const std::string& path, TableData& t);

// The data of an open table (nullptr for a bad handle); the writable form marks it changed and
// is nullptr for a table opened read-only.
const TableData* tableDataOf(int32_t h);
TableData* writableDataOf(int32_t h);
// The directory, name, user and data path of an open table; false for a bad handle.
bool tableIdentity(int32_t h, std::string& dir, std::string& name, std::string& user, std::string& dataPath);
// The TABLO directory, table number and name form of a table opened from its directory; false
// for a bad handle or a table defined in this run.
bool tableNumber(int32_t h, std::string& dir, int32_t& number, bool& oldNames);
// Whether the table's index list (its ".nit" file) names the item.
bool itemIndexMarked(int32_t h, const std::string& item);
// A blank row: blanks, with binary and float items zero.
void blankRow(const TableData& t, char* row);

}  // namespace gvfeat
