// File dates folded into one word: the seconds and nanoseconds of the modification time are
// mixed so that two writes within the same second still give different dates.
#include "platform/gvbase/filestat.h"

#include <sys/stat.h>

#include <string>

void STATF(CText name, int32_t& date, int32_t& status) {
  date = 0;
  status = -1;
  std::string path(Field::view(name));
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
  auto v = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000007ull + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  auto folded = static_cast<uint32_t>(v ^ (v >> 32));
  if (folded == 0) folded = 1;
  date = static_cast<int32_t>(folded);
  status = 0;
}
