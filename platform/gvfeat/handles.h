// Inside the feature library: the table of open feature files. A handle is an index into it
// (from 1); a file is read whole on open and written back by rename when a written handle closes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gvfeat/store.h"

namespace gvfeat {

struct Open {
  FeatFile f;
  std::string cov;      // the coverage directory
  bool write = false;
  bool dirty = false;
  std::size_t cursor = 0;  // next record of a sequential read (0-based)
  std::size_t page = 0;    // PAL: the polygon whose further pages PALRDM reads (0-based)
};

// Opens (create false) or creates anew (create true) a feature file of a coverage. Status 0;
// -1 no coverage or no such file; -2 damaged (reported); -3 no free handle. Gives the handle.
int32_t openFeat(const std::string& covdir, const std::string& path, const std::string& kind,
                 int32_t mode, bool create, const char* routine, int32_t& status);
// The open file of a handle, or nullptr.
Open* handleOf(int32_t h);
// Writes (when changed) and frees the handle; false when the write failed.
bool closeFeat(int32_t h);
// Precision of a coverage directory: 1 single, 2 double, 0 when it is no coverage.
int32_t coverPrecision(const std::string& covdir);
// True when the coverage directory is a coverage.
bool isCoverage(const std::string& covdir);
// The resolved directory of a coverage name field.
std::string covOf(CText name);
// Closes and writes every open handle; drops them without writing when write is false.
void closeAllFeat(bool write);

}  // namespace gvfeat
