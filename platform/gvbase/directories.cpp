// Directory handles are indexes into a table of listings read whole at DOPEN; "." and ".."
// are never listed.
#include "platform/gvbase/directories.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/gvbase/pathnames.h"

namespace fs = std::filesystem;

namespace {
// A snapshot of one directory as path and kind pairs; next is the index of the entry that DENTRY
// gives out next. Changes on disk after DOPEN do not show.
struct Listing {
  std::vector<std::pair<std::string, int32_t>> entries;
  std::size_t next = 0;
};
struct DirTable {
  std::map<int32_t, Listing> open;
  // Only ever counts up, so the first handle is 1 and a closed handle's number does not come to
  // mean another directory.
  int32_t last = 0;
};
DirTable& table() {
  static DirTable t;
  return t;
}
}  // namespace

void DOPEN(CText dir, int32_t& handle, int32_t& status) {
  status = -1;
  std::string d(Field::view(dir));
  // Only the reading uses "."; the paths below are joined with the name as it was given.
  if (d.empty()) d = ".";
  std::error_code ec;
  fs::directory_iterator it(d, ec), end;
  if (ec) return;
  Listing l;
  for (; it != end; it.increment(ec)) {
    if (ec) return;
    std::string name = it->path().filename().string();
    bool isDir = it->is_directory(ec);
    l.entries.emplace_back(name, isDir ? 2 : 1);
  }
  // Sorted on the bare names, before the directory is joined on.
  std::sort(l.entries.begin(), l.entries.end());
  for (auto& e : l.entries) e.first = gvPathJoin(Field::view(dir), e.first);
  handle = ++table().last;
  // The table is filled only after the listing is complete, so a failed open leaves no entry to
  // close.
  table().open[handle] = std::move(l);
  status = 0;
}

void DENTRY(const int32_t& handle, Text path, int32_t& kind, int32_t& status) {
  auto it = table().open.find(handle);
  if (it == table().open.end()) {
    status = -2;
    return;
  }
  Listing& l = it->second;
  // The end is reported again on each further call, and path and kind keep their former values.
  if (l.next >= l.entries.size()) {
    status = -1;
    return;
  }
  Field::set(path, l.entries[l.next].first);
  kind = l.entries[l.next].second;
  ++l.next;
  status = 0;
}

void DENTSC(const int32_t& handle, Text path, int32_t& kind, int32_t& status) {
  DENTRY(handle, path, kind, status);
}

// Closing a handle that is not open does nothing.
void DCLOSE(const int32_t& handle) { table().open.erase(handle); }

void DDELET(CText dir, int32_t& status) {
  std::error_code ec;
  std::string d(Field::view(dir));
  status = -1;
  // symlink_status looks at the link itself, so a link to a directory is refused and its target
  // stays. A plain file or a missing name is refused too.
  if (d.empty() || !fs::is_directory(fs::symlink_status(d, ec))) return;
  fs::remove_all(d, ec);
  status = ec ? -1 : 0;
}
