// Word files over POSIX descriptors with positioned reads and writes; handles index a table.
// A created file is written under a temporary name beside its target and renamed on close,
// so that a command that fails half-way leaves no half-written file that reads as valid.
#include "platform/gvbase/wordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/failpath.h"

namespace {
constexpr int32_t kUnits = 64;

struct WordUnit {
  int fd = -1;
  bool writable = false;
  std::string name;     // the file's own name
  std::string tmpName;  // non-empty while a created file waits for its close
  int64_t next = 1;     // word position for a transfer at position 0
  // Files opened for reading only are read a block at a time: the block read last (bytes).
  std::vector<uint16_t> block;
  off_t blockAt = 0;
  std::size_t blockLen = 0;
  // Files open for writing collect consecutive writes and write them a block at a time; any
  // other transfer, the length and the close write them first.
  std::vector<char> pending;
  off_t pendingAt = 0;
};

// A read outside the block reads a small block; one that goes on where the block ends (a file
// read through) a large one, so a pass over a file takes few system calls.
constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kReadAhead = 1024 * 1024;
constexpr std::size_t kWriteBlock = 64 * 1024;

int32_t writeAll(int fd, const char* p, std::size_t nbytes, off_t at) {
  std::size_t done = 0;
  while (done < nbytes) {
    ssize_t n = ::pwrite(fd, p + done, nbytes - done, at + off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return kWfIoError;
    }
    if (n == 0) return kWfIoError;
    done += std::size_t(n);
  }
  return 0;
}

// Reads nbytes at the offset; a short read is the end of the file.
int32_t readAll(int fd, char* p, std::size_t nbytes, off_t at) {
  std::size_t done = 0;
  while (done < nbytes) {
    ssize_t n = ::pread(fd, p + done, nbytes - done, at + off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return kWfIoError;
    }
    if (n == 0) return kWfEnd;
    done += std::size_t(n);
  }
  return 0;
}

int32_t flushPending(WordUnit& w) {
  if (w.pending.empty()) return 0;
  int32_t st = writeAll(w.fd, w.pending.data(), w.pending.size(), w.pendingAt);
  w.pending.clear();
  return st;
}

struct WordFiles {
  std::array<WordUnit, kUnits + 1> unit;  // unit 0 is never handed out
  bool cleanupRegistered = false;
};
WordFiles& files() {
  static WordFiles f;
  return f;
}

WordUnit* find(int32_t u) {
  if (u < 1 || u > kUnits) return nullptr;
  WordUnit& w = files().unit[u];
  return w.fd < 0 ? nullptr : &w;
}

int32_t freeUnit() {
  for (int32_t u = 1; u <= kUnits; ++u)
    if (files().unit[u].fd < 0) return u;
  return 0;
}

// Files created and never closed are removed when the process ends.
void removePending() {
  for (auto& w : files().unit)
    if (w.fd >= 0 && !w.tmpName.empty()) {
      ::close(w.fd);
      ::unlink(w.tmpName.c_str());
      w = WordUnit{};
    }
}

// Reads the block at the offset: at least nbytes (when the file has them), more up to the block
// size. A short block is the end of the file.
int32_t fillBlock(WordUnit& w, std::size_t nbytes, off_t at) {
  bool through = w.blockLen > 0 && at >= w.blockAt && at <= w.blockAt + off_t(w.blockLen);
  std::size_t size = std::max(nbytes, through ? kReadAhead : kReadBlock);
  size = (size + 1) & ~std::size_t(1);
  if (w.block.size() * 2 < size) w.block.resize(size / 2);
  w.blockAt = at;
  w.blockLen = 0;
  char* p = reinterpret_cast<char*>(w.block.data());
  while (w.blockLen < nbytes) {
    ssize_t n = ::pread(w.fd, p + w.blockLen, size - w.blockLen, at + off_t(w.blockLen));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      w.blockLen = 0;
      return kWfIoError;
    }
    if (n == 0) break;
    w.blockLen += std::size_t(n);
  }
  return 0;
}

bool inBlock(const WordUnit& w, off_t at, std::size_t nbytes) {
  return at >= w.blockAt && at + off_t(nbytes) <= w.blockAt + off_t(w.blockLen);
}

// Reads through the unit's block: a read inside it is a copy, any other reads the block at
// the offset first.
int32_t readBlocked(WordUnit& w, char* p, std::size_t nbytes, off_t at) {
  if (nbytes >= kReadAhead && !inBlock(w, at, nbytes)) {
    // A read as large as a block goes straight into the caller's words.
    return readAll(w.fd, p, nbytes, at);
  }
  if (!inBlock(w, at, nbytes)) {
    if (int32_t st = fillBlock(w, nbytes, at); st != 0) return st;
    if (w.blockLen < nbytes) {
      // The words the file has are moved all the same, as a word-by-word read would.
      std::memcpy(p, w.block.data(), w.blockLen);
      return kWfEnd;
    }
  }
  std::memcpy(p, reinterpret_cast<const char*>(w.block.data()) + (at - w.blockAt), nbytes);
  return 0;
}

// Moves nbytes between the file and mem at the byte offset; short reads are end of file.
int32_t moveBytes(WordUnit& w, int32_t direction, void* mem, std::size_t nbytes, off_t at) {
  auto* p = static_cast<char*>(mem);
  if (direction == 2 && !w.writable) return readBlocked(w, p, nbytes, at);
  if (direction == 1) {
    bool follows = !w.pending.empty() && at == w.pendingAt + off_t(w.pending.size());
    if (!follows || w.pending.size() + nbytes > kWriteBlock) {
      if (int32_t st = flushPending(w); st != 0) return st;
      if (nbytes >= kWriteBlock) return writeAll(w.fd, p, nbytes, at);
      w.pendingAt = at;
    }
    w.pending.insert(w.pending.end(), p, p + nbytes);
    return 0;
  }
  if (int32_t st = flushPending(w); st != 0) return st;
  return direction == 2 ? readAll(w.fd, p, nbytes, at) : writeAll(w.fd, p, nbytes, at);
}

// The common part of every MXFER form: words are 2 bytes, file order equals memory order of
// the 16-bit values on this little-endian host (conversion is left to SWI2LN/SWI2NL).
void transfer(int32_t unit, int32_t word, int32_t direction, void* mem, std::size_t capWords,
              int32_t count, int32_t& status) {
  gvSignalCheck();
  WordUnit* w = find(unit);
  if (!w) {
    status = kWfNoUnit;
    return;
  }
  if ((direction != 1 && direction != 2) || word < 0 || count < 0 ||
      std::size_t(count) > capWords) {
    status = kWfBadArg;
    return;
  }
  if (direction == 1 && !w->writable) {
    status = kWfReadOnly;
    return;
  }
  int64_t first = word == 0 ? w->next : word;
  status = moveBytes(*w, direction, mem, std::size_t(count) * 2, off_t((first - 1) * 2));
  if (status == 0) w->next = first + count;
}

void openUnit(int32_t& unit, const std::string& path, int flags, bool writable,
              const std::string& tmp, int32_t& status) {
  int32_t u = freeUnit();
  if (u == 0) {
    status = kWfNoUnit;
    return;
  }
  int fd = ::open((tmp.empty() ? path : tmp).c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    status = kWfNoFile;
    return;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    status = kWfNoFile;
    return;
  }
  WordUnit& w = files().unit[u];
  w = WordUnit{};
  w.fd = fd, w.writable = writable, w.name = path, w.tmpName = tmp;
  unit = u;
  status = 0;
}
}  // namespace

void MOPEN(int32_t& unit, CText name, int32_t mode, int32_t& status) {
  std::string path = Field::str(name);
  if (path.empty() || (mode != 1 && mode != 2)) {
    status = path.empty() ? kWfNoFile : kWfBadArg;
    return;
  }
  openUnit(unit, path, mode == 1 ? O_RDONLY : O_RDWR, mode == 2, std::string(), status);
}

void MCREAT(int32_t& unit, CText name, int32_t& status) {
  std::string path = Field::str(name);
  if (path.empty()) {
    status = kWfNoFile;
    return;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    status = kWfNoFile;
    return;
  }
  if (!files().cleanupRegistered) {
    std::atexit(removePending);
    files().cleanupRegistered = true;
  }
  std::string tmp = gvExportTemp(path);
  if (tmp.empty()) {
    status = kWfNoFile;
    return;
  }
  // The temporary name is made afresh: nothing that has it already is followed or truncated.
  openUnit(unit, path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, true, tmp, status);
  if (status != 0) gvExportDrop(tmp);
}

void MXFER(int32_t unit, int32_t word, int32_t direction, std::span<uint16_t> buffer,
           int32_t count, int32_t& status) {
  transfer(unit, word, direction, buffer.data(), buffer.size(), count, status);
}
void MXFER(int32_t unit, int32_t word, int32_t direction, std::span<int16_t> buffer,
           int32_t count, int32_t& status) {
  transfer(unit, word, direction, buffer.data(), buffer.size(), count, status);
}
void MXFER(int32_t unit, int32_t word, int32_t direction, std::span<int32_t> buffer,
           int32_t count, int32_t& status) {
  if (count < 0 || std::size_t(count) > buffer.size()) {
    status = find(unit) ? kWfBadArg : kWfNoUnit;
    return;
  }
  transfer(unit, word, direction, buffer.data(), buffer.size() * 2, count * 2, status);
}

void MREWND(int32_t unit) {
  if (WordUnit* w = find(unit)) w->next = 1;
}

void MCLOSE(int32_t unit, int32_t& status) {
  WordUnit* w = find(unit);
  if (!w) {
    status = kWfNoUnit;
    return;
  }
  // A created file reaches the disk before it takes its name, so the name never means a
  // file that a power loss can leave short.
  status = flushPending(*w);
  if (status == 0 && !w->tmpName.empty() && ::fsync(w->fd) != 0 && errno != EINVAL) status = kWfIoError;
  if (::close(w->fd) != 0) status = kWfIoError;
  int err = errno;
  if (!w->tmpName.empty()) {
    if (status == 0 && (err = gvExportCommit(w->tmpName)) != 0) status = kWfNoFile;
    if (status != 0) gvExportDrop(w->tmpName);
  }
  *w = WordUnit{};
  // The reason of a failed close, not that of the clean-up after it, is left for the message.
  if (status != 0) errno = err;
}
void MCLOSE(int32_t unit) {
  int32_t status = 0;
  MCLOSE(unit, status);
}

void gvWordDrop(int32_t unit) {
  WordUnit* w = find(unit);
  if (!w) return;
  ::close(w->fd);
  if (!w->tmpName.empty()) gvExportDrop(w->tmpName);
  *w = WordUnit{};
}

void MDELET(CText name, int32_t& status) {
  std::string path = Field::str(name);
  status = !path.empty() && ::unlink(path.c_str()) == 0 ? 0 : kWfNoFile;
}

void MWORDB(int32_t unit, int32_t& words, int32_t& status) {
  WordUnit* w = find(unit);
  struct stat st;
  if (w && flushPending(*w) != 0) {
    words = 0;
    status = kWfIoError;
    return;
  }
  if (!w || ::fstat(w->fd, &st) != 0) {
    words = 0;
    status = kWfNoUnit;
    return;
  }
  words = int32_t(st.st_size / 2);
  status = 0;
}
