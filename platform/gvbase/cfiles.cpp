// File tests on NUL-terminated paths over the POSIX file system.
#include "platform/gvbase/cfiles.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/gvbase/files.h"

int32_t dexistC(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int32_t dcreatC(const char* path) {
  if (!path || !*path) return -1;
  return ::mkdir(path, 0755) == 0 ? 0 : -1;
}

int32_t mexistC(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 ? 1 : 0;
}

void chrflwC(char* path) {
  if (!path) return;
  std::string folded = gvLowerName(path);
  if (folded == path) return;
  // A file system is case-sensitive here: a data set that exists under the name as typed is
  // that data set (the name rules of the data sets' files resolve it the same way).
  if (mexistC(path) == 1) return;
  std::memcpy(path, folded.data(), folded.size());  // same length: only letters change
}
