/*
 * Answers whether names are grids or stacks and lists the grids of a directory in batches. The
 * tests pass the name on to the descriptor checks, and the listing applies the same grid check to
 * each sorted entry it reaches.
 */
#include "platform/gvgridio/grids.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gvgridio/gridio.h"

namespace fs = std::filesystem;

void GRDEXI(CText name, int32_t& exists) { exists = CellLyrExists(Field::str(name).c_str()); }
void STKEXI(CText name, int32_t& exists) { exists = GenStackExists(Field::str(name).c_str()); }
int32_t StackExists(const char* name) { return GenStackExists(name); }

void WRKGRD(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width, int32_t& found,
            int32_t& status) {
  found = 0;
  std::string d = Field::str(dir);
  std::error_code ec;
  if (!fs::is_directory(d, ec)) return status = -1, void();
  std::vector<std::string> entries;
  for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path().string());
  std::sort(entries.begin(), entries.end());
  int32_t room = width > 0 ? static_cast<int32_t>(names.size() / static_cast<std::size_t>(width)) : 0;
  room = std::min(room, maxn);
  int32_t number = 0;
  for (const std::string& e : entries) {
    // Tested before k moves on, so an entry that finds no room is kept for the next call. With
    // three grids, room for two and k at 1, the first call ends with k at 3, and the next starts
    // at the third grid.
    if (found >= room) break;
    if (++number < k) continue;
    ++k;
    if (!CellLyrExists(e.c_str())) continue;
    Field::set(names.subspan(static_cast<std::size_t>(found) * static_cast<std::size_t>(width),
                             static_cast<std::size_t>(width)),
               e);
    ++found;
  }
  status = 0;
}

void stawsconvC(const char*, int32_t) {}
