// Spilled bytes: an unlinked scratch file (gone with the process however it ends) under
// $TMPDIR, written and read with pwrite/pread. A failed scratch read or write is reported and
// handed to the fault handler.
#include "platform/gvbase/spill.h"
#include "platform/gvbase/scratchfile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/gvbase/messages.h"

namespace {
constexpr std::size_t kCacheBlock = 16 * 1024;

std::size_t& limitRef() {
  static std::size_t v = [] {
    const char* s = std::getenv("GAV_SPILL_BYTES");
    if (s && *s) {
      char* end = nullptr;
      unsigned long long n = std::strtoull(s, &end, 10);
      if (end && *end == '\0') return static_cast<std::size_t>(n);
    }
    return static_cast<std::size_t>(8u << 20);
  }();
  return v;
}

void (*&faultRef())() {
  static void (*handler)() = nullptr;
  return handler;
}

}  // namespace

bool preadAll(int fd, char* p, std::size_t n, std::size_t at) {
  while (n > 0) {
    ssize_t k = ::pread(fd, p, n, static_cast<off_t>(at));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      // A file that ends early (cut short by another program while read in place) says so.
      if (k == 0) errno = ENODATA;
      return false;
    }
    p += k, at += static_cast<std::size_t>(k), n -= static_cast<std::size_t>(k);
  }
  return true;
}

bool pwriteAll(int fd, const char* p, std::size_t n, std::size_t at) {
  while (n > 0) {
    ssize_t k = ::pwrite(fd, p, n, static_cast<off_t>(at));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      if (k == 0) errno = ENOSPC;
      return false;
    }
    p += k, at += static_cast<std::size_t>(k), n -= static_cast<std::size_t>(k);
  }
  return true;
}

std::size_t SpillBytes::limit() { return limitRef(); }
void SpillBytes::setLimit(std::size_t bytes) { limitRef() = bytes; }
void SpillBytes::setFaultHandler(void (*handler)()) { faultRef() = handler; }

void startWriteback(int fd, std::size_t at, std::size_t n) {
#ifdef SYNC_FILE_RANGE_WRITE
  // Only a hint: the data is made durable by the fdatasync before the rename.
  (void)::sync_file_range(fd, static_cast<off_t>(at), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
#else
  (void)fd, (void)at, (void)n;
#endif
}

SpillBytes::SpillBytes(const SpillBytes& o) : hold_(o.hold_) {
  o.forEachBlock([&](const char* p, std::size_t n) {
    append(p, n);
    return true;
  });
}
SpillBytes& SpillBytes::operator=(const SpillBytes& o) {
  if (this != &o) {
    SpillBytes copy(o);
    *this = std::move(copy);
  }
  return *this;
}
SpillBytes::SpillBytes(SpillBytes&& o) noexcept { *this = std::move(o); }
SpillBytes& SpillBytes::operator=(SpillBytes&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    mem_ = std::move(o.mem_);
    fd_ = o.fd_;
    fileSize_ = o.fileSize_;
    inMemory_ = o.inMemory_;
    stream_ = o.stream_;
    view_ = o.view_;
    base_ = o.base_;
    hold_ = o.hold_;
    cache_ = std::move(o.cache_);
    clock_ = o.clock_;
    o.stream_ = false;
    o.view_ = false;
    o.base_ = 0;
    o.fd_ = -1;
    o.fileSize_ = 0;
    o.mem_.clear();
    o.dropCache();
  }
  return *this;
}
SpillBytes::~SpillBytes() {
  if (fd_ >= 0) ::close(fd_);
}

void SpillBytes::clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fileSize_ = 0;
  inMemory_ = false;
  stream_ = false;
  view_ = false;
  base_ = 0;
  mem_.clear();
  mem_.shrink_to_fit();
  dropCache();
}

bool SpillBytes::streamInto(int fd, std::size_t base) {
  if (!empty() || fd < 0) return false;
  clear();
  fd_ = fd;
  base_ = base;
  stream_ = true;
  return true;
}

bool SpillBytes::viewFile(int fd, std::size_t base, std::size_t n) {
  if (!empty() || fd < 0) return false;
  clear();
  fd_ = fd;
  base_ = base;
  fileSize_ = n;
  view_ = true;
  return true;
}

void SpillBytes::detach() {
  if (!view_) return;
  SpillBytes own;
  own.hold_ = hold_;
  forEachBlock([&](const char* p, std::size_t n) {
    own.append(p, n);
    return true;
  });
  *this = std::move(own);
}

bool SpillBytes::flushStream() {
  if (!stream_) return false;
  if (!inMemory_) flushTail(false);
  return !inMemory_ && mem_.empty();
}

bool SpillBytes::truncateTail(std::size_t n) {
  if (view_ || n < fileSize_ || n > size()) return false;
  mem_.resize(n - fileSize_);
  return true;
}

// A read or write of bytes already in the scratch file failed: the data is not what was put.
void SpillBytes::fault(const char* what) const {
  MESRTN(Field::of("SPILL"));
  MESCHR(Field::of(what));
  MESCHR(Field::of(std::strerror(errno)));
  NONFTL(Field::of("Unable to %1% the scratch file of a large feature file or table (%2%)"));
  if (faultRef()) faultRef()();
}

bool SpillBytes::ensureFile() {
  if (fd_ >= 0) return true;
  fd_ = gvOpenAnonymousScratch();
  if (fd_ < 0) {
    inMemory_ = true;  // nothing is lost: the bytes stay in memory
    return false;
  }
  return true;
}

void SpillBytes::spill() {
  if (inMemory_ || !ensureFile()) return;
  bool first = fileSize_ == 0;
  flushTail();
  // What grew to the bound goes: from now on only a block's worth is collected.
  if (first && mem_.empty() && mem_.capacity() > 2 * kBlock) std::vector<char>().swap(mem_);
}

void SpillBytes::flushTail(bool hint) {
  if (mem_.empty()) return;
  if (!pwriteAll(fd_, mem_.data(), mem_.size(), base_ + fileSize_)) {
    inMemory_ = true;  // the bytes stay in memory: nothing is lost
    return;
  }
  // A stream's blocks start for the disk now, so that the close waits for little. Its last
  // block is left to the close: the file may still go before it is ever put on disk.
  if (stream_ && hint) startWriteback(fd_, base_ + fileSize_, mem_.size());
  fileSize_ += mem_.size();
  mem_.clear();
}

void SpillBytes::append(const void* p, std::size_t n) {
  if (n == 0) return;
  detach();
  const char* c = static_cast<const char*>(p);
  mem_.insert(mem_.end(), c, c + n);
  if (fd_ < 0 ? mem_.size() > bound() : mem_.size() >= kBlock) spill();
}

void SpillBytes::appendFill(char c, std::size_t n) {
  if (n > 0) detach();
  while (n > 0) {
    std::size_t k = std::min(n, kBlock);
    mem_.insert(mem_.end(), k, c);
    n -= k;
    if (fd_ < 0 ? mem_.size() > bound() : mem_.size() >= kBlock) spill();
  }
}

void SpillBytes::dropCache() {
  for (Cached& c : cache_) std::vector<char>().swap(c.bytes);
}

const char* SpillBytes::block(std::size_t start, std::size_t end) const {
  Cached* slot = nullptr;  // an empty slot, else the one used longest ago
  for (Cached& c : cache_) {
    if (!c.bytes.empty() && c.at == start && end <= start + c.bytes.size()) {
      c.used = ++clock_;
      return c.bytes.data();
    }
    bool better = !slot || (!slot->bytes.empty() && (c.bytes.empty() || c.used < slot->used));
    if (better) slot = &c;
  }
  slot->at = start;
  slot->used = ++clock_;
  slot->bytes.resize(std::min(kCacheBlock, fileSize_ - start));
  if (!preadAll(fd_, slot->bytes.data(), slot->bytes.size(), base_ + start)) {
    slot->bytes.clear();
    return nullptr;
  }
  return slot->bytes.data();
}

void SpillBytes::read(std::size_t at, void* p, std::size_t n) const {
  char* out = static_cast<char*>(p);
  if (at < fileSize_) {
    std::size_t k = std::min(n, fileSize_ - at);
    if (k > 2 * kCacheBlock) {
      if (!preadAll(fd_, out, k, base_ + at)) {
        std::memset(out, 0, k);
        fault("read");
      }
    } else {
      // Served a cached block at a time.
      for (std::size_t done = 0; done < k;) {
        std::size_t from = at + done, start = from - from % kCacheBlock;
        std::size_t piece = std::min(k - done, start + kCacheBlock - from);
        const char* b = block(start, from + piece);
        if (!b) {
          std::memset(out + done, 0, k - done);
          fault("read");
          break;
        }
        std::memcpy(out + done, b + (from - start), piece);
        done += piece;
      }
    }
    out += k, at += k, n -= k;
  }
  if (n > 0) std::memcpy(out, mem_.data() + (at - fileSize_), n);
}

void SpillBytes::write(std::size_t at, const void* p, std::size_t n) {
  if (n > 0) detach();
  const char* in = static_cast<const char*>(p);
  if (at < fileSize_) {
    std::size_t k = std::min(n, fileSize_ - at);
    if (!pwriteAll(fd_, in, k, base_ + at)) fault("write");
    // The cached blocks keep what the file now holds.
    for (Cached& c : cache_) {
      if (c.bytes.empty() || at >= c.at + c.bytes.size() || at + k <= c.at) continue;
      std::size_t from = std::max(at, c.at), to = std::min(at + k, c.at + c.bytes.size());
      std::memcpy(c.bytes.data() + (from - c.at), in + (from - at), to - from);
    }
    in += k, at += k, n -= k;
  }
  if (n > 0) std::memcpy(mem_.data() + (at - fileSize_), in, n);
}

