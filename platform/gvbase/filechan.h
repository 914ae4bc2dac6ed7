// Memory channels of the lower-case family: numbered records (from 1) of a fixed size in bytes,
// held in memory and bound to a file or to a word file. A channel file holds record n at byte
// (n - 1) x size with no framing; records are kept as the caller stores them (no conversion).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A channel's record bytes. Small storage is on the heap; large storage is anonymous mapped
// memory that grows by remapping (the page tables move, never the bytes) and comes from the
// kernel zeroed, so that a large channel growing record by record neither copies nor clears
// its storage and touches each page once. Bytes beyond the size read as zero on a later growth.
class ChannelBytes {
 public:
  ChannelBytes() = default;
  ChannelBytes(const ChannelBytes& other);
  ChannelBytes& operator=(const ChannelBytes& other);
  ChannelBytes(ChannelBytes&& other) noexcept;
  ChannelBytes& operator=(ChannelBytes&& other) noexcept;
  ~ChannelBytes();

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  // Never null; at least 16-byte aligned, so that words can be read and written in place.
  char* data() { return data_; }
  const char* data() const { return data_; }
  // Sets the size, new bytes zero: false, nothing changed, when memory is exhausted.
  bool resize(std::size_t n);

  friend bool operator==(const ChannelBytes& a, const ChannelBytes& b);

 private:
  bool reserve(std::size_t want);
  void release();

  alignas(16) inline static char none_[16] = {};  // the storage of an empty channel
  char* data_ = none_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // Bytes from here to the capacity have never been written since the storage came zeroed.
  std::size_t touched_ = 0;
};

// Defined here so that the record lookups below compile inline in the hot loops of readers.
struct MemChannel {
  std::string name;
  int32_t mode = 0;
  int32_t size = 0;  // bytes of one record
  int32_t unit = 0;  // word-file unit, 0 for none
  int32_t firstWord = 0;
  bool bound = false;
  bool dirty = false;
  bool existed = false;
  // Raised by every store, extension and size change, so that a reader caching decoded
  // records can tell that nothing changed since it read them.
  uint64_t changes = 0;
  ChannelBytes bytes;
};

// Whether record n (>= 1) exists, without a division.
inline bool memHolds(const MemChannel* c, int32_t n) {
  return static_cast<std::size_t>(n) * static_cast<std::size_t>(c->size) <= c->bytes.size();
}
// MEM_RecordForWrite for a record beyond the end or a bad call.
void* memRecordGrown(MemChannel* channel, int32_t n);

// Opens a channel of records of recordSize bytes over the file name. Modes: 0 no file (empty),
// 1 new (empty; the file is written at close), 2 read (the file must exist; never written),
// 3 update (the file must exist; written back at close), 4 update or create. An empty or
// missing name gives an anonymous channel whatever the mode. None when the file is missing
// for 2 or 3, unreadable, or not a whole number of records long.
MemChannel* MEM_OpenChannel(const char* name, int32_t mode, int32_t recordSize);
// Copies record n into buffer (recordSize bytes): 0, or -1 for no channel or a record that
// does not exist (the buffer is then zero-filled).
int32_t MEM_Get(MemChannel* channel, int32_t n, void* buffer, int32_t flags);
// Record n in place (recordSize bytes), or none when it does not exist; valid until the
// channel next changes size. For readers that decode a record without copying it.
inline const void* MEM_RecordAt(const MemChannel* c, int32_t n) {
  if (!c || n < 1 || !memHolds(c, n)) return nullptr;
  return c->bytes.data() + static_cast<std::size_t>(n - 1) * c->size;
}
// Stores record n from buffer, extending the channel with zero records as needed: 0, -1 for no
// channel or n < 1, -2 when memory is exhausted.
int32_t MEM_Put(MemChannel* channel, int32_t n, const void* buffer, int32_t flags);
// Record n in place for an encoder to fill (recordSize bytes), the channel extended and marked
// changed as by MEM_Put; none for no channel, n < 1 or exhausted memory. Valid as MEM_RecordAt.
inline void* MEM_RecordForWrite(MemChannel* c, int32_t n) {
  if (!c || n < 1 || !memHolds(c, n)) return memRecordGrown(c, n);
  c->dirty = true;
  ++c->changes;
  return c->bytes.data() + static_cast<std::size_t>(n - 1) * c->size;
}
// Sets the number of records (new ones zero): 0, or -1 / -2 as for MEM_Put.
int32_t MEM_ReSizeChannel(MemChannel* channel, int32_t count);
// Writes every record to the file name (replaced whole; mode 1 or 4): 0, or -1.
int32_t MEM_SaveChannel(MemChannel* channel, const char* name, int32_t mode);
// Releases the channel. Mode 3 first writes a file-bound channel opened with mode 1 (always),
// 3 or 4 (when changed or new) back to its file (a word-file channel of mode 3 from its first
// word on); mode 2 discards. 0, or -1 when the write failed (the channel is released all the
// same).
int32_t MEM_CloseChannel(MemChannel* channel, int32_t mode);
// Properties: the file name ("" anonymous), the word-file unit (0 none), the size in bytes,
// whether it is bound to a file or word file, its record count.
const char* MEM_ChannelName(const MemChannel* channel);
int32_t MEM_ChannelUnit(const MemChannel* channel);
int64_t MEM_ChannelBytes(const MemChannel* channel);
bool MEM_ChannelBound(const MemChannel* channel);
int32_t MEM_ChannelCount(const MemChannel* channel);

// Bit channels: bit b (from 1) is bit (b - 1) mod 32 of native word (b - 1) / 32 + 1 of a
// channel of 4-byte words. Set and reset give 0 or a put's status; get gives 0 or 1 (0 for
// a word never stored).
int32_t MEM_SetBit(MemChannel* channel, int32_t bit);
int32_t MEM_ReSetBit(MemChannel* channel, int32_t bit);
int32_t MEM_GetBit(MemChannel* channel, int32_t bit);

// Binds a channel of recordSize-byte records to the words of an open word-file unit from word
// firstWord on (loaded now). Mode 3 writes them back on a close with 3; other modes never do.
MemChannel* MEM_OpenVrecord(int32_t unit, int32_t firstWord, int32_t mode, int32_t recordSize);
// Writes the channel's records into the unit from word firstWord on and cuts the file after
// them: 0, or the word file's negative status.
int32_t MEM_SaveVrecord(MemChannel* channel, int32_t unit, int32_t firstWord);
