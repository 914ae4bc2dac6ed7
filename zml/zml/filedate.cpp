/*
 * Turns a blank-padded name into a path and reads its modification time, cut to whole seconds,
 * through stat. A failure sets only the status.
 */
#include "zml/zml/filedate.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

void KFLSDR(CText name, const int32_t& length, int32_t& date, int32_t& status) {
  std::size_t n = length > 0 ? std::min(name.size(), std::size_t(length)) : Field::len(name);
  std::string path(name.data(), n);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    status = -1;
    return;
  }
  date = static_cast<int32_t>(st.st_mtime);
  status = 0;
}
