// Table stores: the data files of a TABLO directory, and the registry of other kinds.
#include "platform/gvfeat/tablestore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/store.h"

namespace gvfeat {

namespace {
// An external table's data file holds the path of the file that holds its data.
bool externalPath(const std::string& holder, std::string& path) {
  Bytes b;
  if (!readWhole(holder, b) || b.size() > 4096) return false;
  path.assign(b.begin(), b.end());
  while (!path.empty() && (path.back() == ' ' || path.back() == '\n' || path.back() == '\0')) path.pop_back();
  return !path.empty();
}

// The table's data file holds its items and rows, or, for an external table, the path of the
// file that holds them. Writes are whole and atomic (writeTableData renames into place).
class FileStore final : public TableStore {
 public:
  FileStore(std::string holder, std::string data, std::string tablo, std::string name, int32_t number)
      : holder_(std::move(holder)), data_(std::move(data)), tablo_(std::move(tablo)), name_(std::move(name)),
        number_(number) {}
  bool read(TableData& t, std::string& why) override {
    if (readTableData(data_, t, why)) return true;
    // A table defined without items is written at its close: until then, while a journal
    // names it, its entry without a data file is that empty table.
    struct stat st;
    if (holder_ != data_ || ::lstat(data_.c_str(), &st) == 0 || errno != ENOENT ||
        !journalHoldsTable(tablo_, name_, number_))
      return false;
    t.items.clear();
    t.reclen = t.count = 0;
    t.rows.clear();
    why.clear();
    return true;
  }
  bool writesLater(const TableData& t) const override { return holder_ == data_ && t.items.empty() && t.count == 0; }
  bool write(const TableData& t) override { return writeTableData(data_, t); }
  void remove() override { removeFile(holder_); }
  std::string location() const override { return data_; }
  std::string anchor() const override { return holder_; }
  bool externalize(const std::string& path, const TableData& t) override {
    // The rows go to the named file first, then the data file becomes the holder of its path,
    // so each step leaves a table that reads.
    Bytes holder(path.begin(), path.end());
    if (!writeTableData(path, t) || !writeAtomic(holder_, holder)) return false;
    data_ = path;
    return true;
  }
  void beginStream(TableData& t) override { streamTableData(data_, t); }
  int commitStream(TableData& t) override { return commitTableStream(data_, t); }

 private:
  std::string holder_, data_, tablo_, name_;
  int32_t number_;
};

std::vector<TableStoreKind> g_kinds;
}  // namespace

std::unique_ptr<TableStore> fileStore(const TabloDir& d, const DirEntry& e, std::string& why) {
  std::string holder = d.dataFile(e.number), data = holder;
  if (e.raw[kDirExternal] == 'X' && e.raw[kDirExternal + 1] == 'X' && !externalPath(holder, data)) {
    why = "no path of the external data";
    return nullptr;
  }
  return std::make_unique<FileStore>(holder, data, d.dir, e.name, e.number);
}

void registerTableStore(TableStoreKind kind) {
  auto same = [&](const TableStoreKind& k) { return k.name == kind.name; };
  g_kinds.erase(std::remove_if(g_kinds.begin(), g_kinds.end(), same), g_kinds.end());
  if (kind.holds && kind.open) g_kinds.push_back(std::move(kind));
}

std::unique_ptr<TableStore> storeOf(const TabloDir& d, const DirEntry& e, std::string& why) {
  for (const auto& k : g_kinds)
    if (k.holds(d, e)) return k.open(d, e, why);
  return fileStore(d, e, why);
}

void tableStoresReset() { g_kinds.clear(); }

bool claimNewTable(const TabloDir& d, DirEntry& e, std::string& why) {
  for (const auto& k : g_kinds) {
    int r = k.claim ? k.claim(d, e, why) : 0;
    if (r != 0) return r > 0;
  }
  return true;
}

std::string rowsFileOf(const TabloDir& d, const DirEntry& e) {
  for (const auto& k : g_kinds)
    if (k.holds(d, e)) return d.dataFile(e.number);
  std::string why;
  std::unique_ptr<TableStore> s = fileStore(d, e, why);
  return s ? s->location() : d.dataFile(e.number);
}

}  // namespace gvfeat
