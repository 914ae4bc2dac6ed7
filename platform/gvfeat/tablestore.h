// Inside the feature library: where an open TABLO table's items and rows are kept. The handle
// table (tablo.cpp) holds each open table's image (TableData) and its store: the store reads
// the image when the table is opened and writes it back when a changed table is closed. The
// first store is the table's data file in the TABLO directory (an external table: the file its
// data file names); tables held elsewhere (an external database) register a kind of their own
// and are then reached through the same handles. The directory entry, its locks and the run
// journal stay with the handle table whatever the store.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gvfeat/tabdir.h"

namespace gvfeat {

class TableStore {
 public:
  virtual ~TableStore() = default;
  // Reads the table's items and rows into t: false with the reason when they are damaged.
  virtual bool read(TableData& t, std::string& why) = 0;
  // Writes the items and rows whole: false when they cannot be written, the stored table then
  // being as it was.
  virtual bool write(const TableData& t) = 0;
  // Removes what holds the rows of an erased table.
  virtual void remove() = 0;
  // Where the rows are (the item file that TBLFTI gives).
  virtual std::string location() const = 0;
  // The name beside which files built on the table are named (lookup tables of TBLXNM).
  virtual std::string anchor() const = 0;
  // Moves the rows into the file named and keeps them there from now on (TBLXTN): false when
  // this store cannot or the write failed.
  virtual bool externalize(const std::string&, const TableData&) { return false; }
  // A table made anew, still without rows: lets its rows go straight to where the close will
  // put them, where this store can (the rows read and write as before either way).
  virtual void beginStream(TableData&) {}
  // The close of such a table: 1 written, -1 failed (reported), 0 not streamed (write() then
  // writes it whole).
  virtual int commitStream(TableData&) { return 0; }
  // Whether a table just defined as t needs no write until its close: the store then reads as
  // that empty table while the table's journal line stands.
  virtual bool writesLater(const TableData&) const { return false; }
};

// The data file store of a table entry. For an external entry (bytes 78-79 "XX") the rows are
// in the file that the data file names: nullptr with the reason when that name cannot be read.
std::unique_ptr<TableStore> fileStore(const TabloDir& d, const DirEntry& e, std::string& why);

// A kind of store other than the data files: holds tells whether an entry of a directory is
// kept by it; open gives its store (nullptr with the reason on failure); claim, where set,
// takes a new entry of a directory that sends its new tables to this kind: it marks the entry
// and makes what holds its place (1), leaves it (0) or fails with the reason (-1).
struct TableStoreKind {
  std::string name;
  std::function<bool(const TabloDir&, const DirEntry&)> holds;
  std::function<std::unique_ptr<TableStore>(const TabloDir&, const DirEntry&, std::string& why)> open;
  std::function<int(const TabloDir&, DirEntry&, std::string& why)> claim;
};
// Registers a kind (a kind of the same name is replaced); an empty holds removes it.
void registerTableStore(TableStoreKind kind);
// The store of a directory entry: the first registered kind that holds it, else its data file.
std::unique_ptr<TableStore> storeOf(const TabloDir& d, const DirEntry& e, std::string& why);
void tableStoresReset();
// A new entry of a directory, before its store is opened: the first kind that claims it;
// false with the reason when a kind failed to.
bool claimNewTable(const TabloDir& d, DirEntry& e, std::string& why);
// The file whose stamp changes with the entry's rows, without opening its store: the file that
// holds them for a data file store, the entry's data file for a table kept by another kind.
std::string rowsFileOf(const TabloDir& d, const DirEntry& e);

}  // namespace gvfeat
