// Bytes held in memory up to a bound and beyond it in an unlinked scratch file of the temporary
// directory, so that a conversion of any size keeps a bounded amount in memory: the bytes of an
// open feature file or table, the records of a memory channel. Reads and writes of any range,
// and appends, which collect in memory and go to the scratch file a large block at a time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>


// Writes n bytes at offset at, going on after short writes and interruptions; false with errno
// set on a failure (ENOSPC when nothing more could be written).
bool pwriteAll(int fd, const char* p, std::size_t n, std::size_t at);
// Reads n bytes at offset at, going on after short reads and interruptions; false at the end of
// the file (errno ENODATA) or on a failure.
bool preadAll(int fd, char* p, std::size_t n, std::size_t at);
// Starts the writing of a written range of a file to the disk without waiting for it.
void startWriteback(int fd, std::size_t at, std::size_t n);

class SpillBytes {
 public:
  SpillBytes() = default;
  SpillBytes(const SpillBytes& o);
  SpillBytes& operator=(const SpillBytes& o);
  SpillBytes(SpillBytes&& o) noexcept;
  SpillBytes& operator=(SpillBytes&& o) noexcept;
  ~SpillBytes();

  std::size_t size() const { return fileSize_ + mem_.size(); }
  bool empty() const { return size() == 0; }
  void clear();
  void append(const void* p, std::size_t n);
  void appendFill(char c, std::size_t n);
  // Copies n bytes from offset at (at + n <= size()).
  void read(std::size_t at, void* p, std::size_t n) const;
  // Replaces n bytes at offset at (at + n <= size()).
  void write(std::size_t at, const void* p, std::size_t n);
  // Visits every byte in order, a block at a time: f(const char*, size_t) gives false to stop.
  template <class F>
  bool forEachBlock(F&& f) const {
    std::vector<char> buf;
    for (std::size_t at = 0; at < fileSize_;) {
      std::size_t n = std::min(kBlock, fileSize_ - at);
      buf.resize(n);
      read(at, buf.data(), n);
      if (!f(static_cast<const char*>(buf.data()), n)) return false;
      at += n;
    }
    return mem_.empty() || f(static_cast<const char*>(mem_.data()), mem_.size());
  }

  // Streams into fd, which this object then owns (closed with it): byte 0 is the file's byte
  // base, appends reach the file a block at a time. Only while empty; false otherwise.
  bool streamInto(int fd, std::size_t base);
  bool streaming() const { return stream_; }
  // The file of a stream with every byte written to it: false when a write failed (the bytes
  // that did not reach it are still held, so reads give them all).
  bool flushStream();
  int fd() const { return fd_; }
  // Drops the bytes from n on (n <= size()); false, nothing changed, when some of them are in
  // the file already.
  bool truncateTail(std::size_t n);
  // Holds the n bytes of fd from base on without copying them, fd then owned by this object
  // (closed with it): for a file that is never changed in place (files here are replaced by
  // rename, so the descriptor keeps what was opened). The first change copies the bytes into
  // a store of this object's own, leaving the file as it is. Only while empty; false otherwise.
  bool viewFile(int fd, std::size_t base, std::size_t n);
  bool viewing() const { return view_; }

  // Bytes held in memory before the scratch file is used: GAV_SPILL_BYTES when set (tests set
  // it small to take the scratch path), else 8 MiB.
  static std::size_t limit();
  static void setLimit(std::size_t bytes);
  // Called after a failed read or write of a scratch file has been reported (the feature
  // library marks its run failed so).
  static void setFaultHandler(void (*handler)());
  // This object's own bound in memory instead of limit(), kept across clear(); kUnbounded:
  // everything stays in memory.
  static constexpr std::size_t kUnbounded = static_cast<std::size_t>(-2);
  void holdAtMost(std::size_t bytes) { hold_ = bytes; }

 private:
  static constexpr std::size_t kBlock = 1 << 20;  // the unit of scratch-file writes
  void spill();                // moves what is in memory to the scratch file
  void flushTail(bool hint = true);  // writes the collected appends to the scratch file
  bool ensureFile();
  void fault(const char* what) const;
  std::vector<char> mem_;      // all bytes while there is no file; after that the bytes past it
  int fd_ = -1;                // the scratch file, or -1
  std::size_t fileSize_ = 0;   // bytes in the scratch file
  bool inMemory_ = false;      // the scratch file could not be made or written: all stays here
  bool stream_ = false;        // fd_ is a stream's file given by streamInto
  bool view_ = false;          // fd_ is another's file given by viewFile: only read
  void detach();               // a view's bytes copied into a store of its own
  std::size_t base_ = 0;       // the file offset of byte 0
  std::size_t hold_ = static_cast<std::size_t>(-1);  // this object's bound, or none: limit()
  std::size_t bound() const { return hold_ == static_cast<std::size_t>(-1) ? limit() : hold_; }
  // A few blocks of the file read last, for reads of neighbouring records: aligned, so that
  // interleaved runs of reads (records of two regions of a file) each keep their own.
  struct Cached {
    std::size_t at = 0, used = 0;
    std::vector<char> bytes;  // empty: the slot holds nothing
  };
  static constexpr std::size_t kCacheSlots = 4;
  mutable std::array<Cached, kCacheSlots> cache_;
  mutable std::size_t clock_ = 0;
  // The cached block from start (a multiple of the block size) holding bytes up to end, read
  // from the file in place of the one used longest ago when none does; null when that failed.
  const char* block(std::size_t start, std::size_t end) const;
  void dropCache();
};

