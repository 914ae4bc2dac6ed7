// The key of an inter-application link: read from a key file that belongs to this user and
// that nobody else may read, and compared in constant time. Shared by the interpreter, which
// presents the key on every call to its dispatcher, and the dispatcher, which checks it.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// The first word of the key file; false (key empty) when the file is missing, empty, not a
// regular file of this user, or readable or writable by others. A pipe or device given as the
// key file is opened without waiting and refused.
inline bool iacReadKeyFile(const std::string& path, std::string& key) {
  key.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
  char buf[512];
  ssize_t n = ok ? ::read(fd, buf, sizeof buf) : -1;
  ::close(fd);
  if (n <= 0) return false;
  key.assign(buf, static_cast<std::size_t>(n));
  key = key.substr(0, key.find_first_of(" \t\r\n"));
  return !key.empty();
}

// Whether the given key is the link's key; the time taken does not depend on where they differ.
inline bool iacKeyMatches(const std::string& given, const std::string& key) {
  if (key.empty() || given.size() != key.size()) return false;
  unsigned char d = 0;
  for (std::size_t i = 0; i < key.size(); ++i) d |= static_cast<unsigned char>(given[i] ^ key[i]);
  return d == 0;
}
