// Fixed-record files over POSIX descriptors; handles index a table. A created file is written
// under a temporary name and renamed on close, so a failed command leaves no partial file.
#include "platform/gvbase/recfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr int32_t kFiles = 64;

// A negative fd marks a free slot. A non-empty tmpName marks a created file that has not yet taken
// its final name.
struct RecUnit {
  int fd = -1;
  int32_t reclen = 0;
  std::string name, tmpName;
};
struct RecFiles {
  std::array<RecUnit, kFiles + 1> unit;  // unit 0 is never handed out
  bool cleanupRegistered = false;
};
RecFiles& files() {
  static RecFiles f;
  return f;
}
// Gives null for a handle out of range or not open, so callers need just one test.
RecUnit* find(int32_t h) {
  if (h < 1 || h > kFiles) return nullptr;
  RecUnit& u = files().unit[h];
  return u.fd < 0 ? nullptr : &u;
}
int32_t freeUnit() {
  for (int32_t h = 1; h <= kFiles; ++h)
    if (files().unit[h].fd < 0) return h;
  return 0;
}
// Runs at normal process exit: created files that were never closed are removed, while files
// opened with IOPEN have no tmpName and are skipped.
void removePending() {
  for (auto& u : files().unit)
    if (u.fd >= 0 && !u.tmpName.empty()) {
      ::close(u.fd);
      ::unlink(u.tmpName.c_str());
      u = RecUnit{};
    }
}
// A zero or negative length gives an empty name, which ICREAT refuses.
std::string nameOf(CText name, int32_t len) {
  std::size_t n = std::min<std::size_t>(name.size(), len > 0 ? std::size_t(len) : 0);
  return std::string(Field::view(name.first(n)));
}

// On a little-endian host this does nothing. Elsewhere it reverses the bytes of each field, up to
// count or the end of the span. Reversal undoes itself, so one routine serves both directions.
template <class T>
void swapFields(std::span<T> f, int32_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    (void)f;
    (void)count;
  } else {
    std::size_t n = std::min<std::size_t>(f.size(), count > 0 ? std::size_t(count) : 0);
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char b[sizeof(T)];
      std::memcpy(b, &f[i], sizeof(T));
      std::reverse(b, b + sizeof(T));
      std::memcpy(&f[i], b, sizeof(T));
    }
  }
}
}  // namespace

void ICREAT(int32_t& handle, CText name, const int32_t& namelen, const int32_t& reclen, int32_t& status) {
  handle = 0;
  int32_t h = freeUnit();
  std::string path = nameOf(name, namelen);
  if (reclen < 1 || h == 0 || path.empty()) {
    status = -1;
    return;
  }
  // The temporary file lies in the target's own directory, so the rename at close stays within one
  // file system. mkstemp replaces the X characters with a unique ending.
  std::string tmp = path + ".tmpXXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    status = -2;
    return;
  }
  // Registered once, at the first creation. freeUnit has already built the table by then, so the
  // handler runs before the table is destroyed.
  if (!files().cleanupRegistered) {
    std::atexit(removePending);
    files().cleanupRegistered = true;
  }
  files().unit[h] = RecUnit{fd, reclen, path, tmp};
  handle = h;
  status = 0;
}

void IOPEN(int32_t& handle, CText name, const int32_t& reclen, const int32_t& mode, int32_t& status) {
  handle = 0;
  int32_t h = freeUnit();
  std::string path(Field::view(name));
  if (reclen < 1 || h == 0) {
    status = -1;
    return;
  }
  struct stat st;
  int fd = ::open(path.c_str(), mode == 2 ? O_RDWR : O_RDONLY);
  // A directory can be opened for reading, so the file type is checked as well. The descriptor is
  // closed again on refusal.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    status = -2;
    return;
  }
  files().unit[h] = RecUnit{fd, reclen, path, std::string()};
  handle = h;
  status = 0;
}

namespace {
// Moves one whole record between the buffer and record number recno of the file: 0, or -2
// when the file ends or fails first.
int32_t transfer(int fd, int32_t* buf, int32_t reclen, int32_t recno, bool write) {
  char* p = reinterpret_cast<char*>(buf);
  // Record 3 of 8-byte records starts at byte 16. The product is formed in off_t, so it does not
  // overflow 32 bits.
  off_t at = off_t(recno - 1) * reclen;
  std::size_t done = 0;
  while (done < std::size_t(reclen)) {
    // Each call names its own position, so records can be moved in any order, and a short transfer
    // continues where it stopped.
    ssize_t n = write ? ::pwrite(fd, p + done, reclen - done, at + off_t(done))
                      : ::pread(fd, p + done, reclen - done, at + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes read means the end of the file, so a partly present record also gives -2.
    if (n <= 0) return -2;
    done += std::size_t(n);
  }
  return 0;
}
}  // namespace

void IWRITE(const int32_t& handle, std::span<const int32_t> record, const int32_t& reclen,
            const int32_t& recno, int32_t& status) {
  RecUnit* u = find(handle);
  // The length must equal the one given at opening, since it fixes every record's position, and
  // the buffer must hold a whole record.
  if (!u || reclen != u->reclen || recno < 1 || record.size_bytes() < std::size_t(reclen)) {
    status = -1;
    return;
  }
  // The cast only fits the shared signature: with write set, transfer does not change the buffer.
  status = transfer(u->fd, const_cast<int32_t*>(record.data()), reclen, recno, true);
}

void IREAD(const int32_t& handle, std::span<int32_t> record, const int32_t& reclen,
           const int32_t& recno, int32_t& status) {
  RecUnit* u = find(handle);
  if (!u || reclen != u->reclen || recno < 1 || record.size_bytes() < std::size_t(reclen)) {
    status = -1;
    return;
  }
  status = transfer(u->fd, record.data(), reclen, recno, false);
}

void ICLOSE(const int32_t& handle) {
  RecUnit* u = find(handle);
  if (!u) return;
  ::close(u->fd);
  // Only a created file has a tmpName. The rename replaces an existing file of that name; if it
  // fails, the temporary file is removed.
  if (!u->tmpName.empty() && std::rename(u->tmpName.c_str(), u->name.c_str()) != 0)
    ::unlink(u->tmpName.c_str());
  *u = RecUnit{};
}

int32_t irecCount(int32_t handle) {
  RecUnit* u = find(handle);
  struct stat st;
  if (!u || ::fstat(u->fd, &st) != 0) return 0;
  // The division drops an incomplete last record, and reclen is at least 1 for an open unit.
  // Records skipped in writing count too: writing only number 3 of 8 bytes gives 24 / 8 = 3.
  return static_cast<int32_t>(st.st_size / u->reclen);
}

void IEXIST(CText name, int32_t& status) {
  struct stat st;
  std::string path(Field::view(name));
  // Only a regular file counts as existing; a directory gives -1.
  status = (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? 0 : -1;
}

void IDELET(CText name, int32_t& status) {
  std::string path(Field::view(name));
  status = (!path.empty() && ::unlink(path.c_str()) == 0) ? 0 : -1;
}

// The mode and handle arguments are accepted but have no effect on the conversion.
void SWI4FN(std::span<int32_t> f, const int32_t& count, const int32_t&, const int32_t&) { swapFields(f, count); }
void SWR4FN(std::span<float> f, const int32_t& count, const int32_t&, const int32_t&) { swapFields(f, count); }
void SWD8FN(std::span<double> f, const int32_t& count, const int32_t&, const int32_t&) { swapFields(f, count); }
void SWI4TN(std::span<int32_t> f, const int32_t& count) { swapFields(f, count); }
void SWR4TN(std::span<float> f, const int32_t& count) { swapFields(f, count); }
void SWD8TN(std::span<double> f, const int32_t& count) { swapFields(f, count); }
