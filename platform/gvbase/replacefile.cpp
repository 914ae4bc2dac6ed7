// Whole-file replacement through mkstemp, write, fsync-free close and rename.
#include "platform/gvbase/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Replaces a file by filling a uniquely named temporary and renaming it over the target, and reads
// a file into storage sized from fstat. The string reader is a thin layer over the call-back one.
int gvReplaceFile(const std::string& path, const void* bytes, std::size_t size) {
  // The temporary shares the target's directory because rename cannot cross file systems.
  std::string tmp = path + ".tmpXXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return -1;
  const char* p = static_cast<const char*>(bytes);
  std::size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return -1;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::fchmod(fd, 0644);
  // A failed close can report a late write error, so the rename happens only after close succeeds.
  if (::close(fd) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return -1;
  }
  return 0;
}

int gvReadWholeFile(const std::string& path, const std::function<char*(std::size_t)>& room) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  char* to = room(size);
  if (!to) {
    ::close(fd);
    return -1;
  }
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, to + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    // If the file shrank after fstat, read gives 0 here and the short count becomes -1 below.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == size ? 0 : -1;
}

int gvReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // The resize comes first, since it may move the string's storage.
  auto room = [&bytes](std::size_t n) { return bytes.resize(n), bytes.data(); };
  if (gvReadWholeFile(path, room) != 0) return bytes.clear(), -1;
  return 0;
}
