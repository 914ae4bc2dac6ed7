// File-bound memory channels. Records live in one byte buffer per channel (a large one in mapped
// memory that grows in place); the file is read whole when the channel opens and replaced whole
// when a changed channel is kept.
#include "platform/gvbase/filechan.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/gvbase/replacefile.h"
#include "platform/gvbase/vwords.h"

namespace {
// Channels are at most this large; a put beyond is refused rather than allocated.
constexpr int64_t kMaxBytes = int64_t{1} << 31;

int64_t recordCount(const MemChannel* c) {
  return static_cast<int64_t>(c->bytes.size()) / c->size;
}
bool holds(const MemChannel* c, int32_t n) { return memHolds(c, n); }

int32_t grow(MemChannel* c, int64_t records) {
  int64_t bytes = records * c->size;
  if (bytes > kMaxBytes) return -2;
  return c->bytes.resize(static_cast<std::size_t>(bytes)) ? 0 : -2;
}

// Storage of this many bytes or more is mapped, in whole huge pages, and asks for transparent
// huge pages: the records of a large channel are read all over, and with small pages much of
// that time goes to address translation. A length in whole huge pages keeps the mapping on a
// huge-page boundary through every remapping.
constexpr std::size_t kHuge = std::size_t{2} << 20;
constexpr std::size_t kMapFrom = 4 * kHuge;
bool mapped(std::size_t capacity) { return capacity >= kMapFrom; }
}  // namespace

ChannelBytes::ChannelBytes(const ChannelBytes& other) {
  if (other.empty()) return;
  if (!reserve(other.size_)) throw std::bad_alloc();
  std::memcpy(data_, other.data_, other.size_);
  size_ = touched_ = other.size_;
}

ChannelBytes& ChannelBytes::operator=(const ChannelBytes& other) {
  if (this != &other) *this = ChannelBytes(other);
  return *this;
}

ChannelBytes::ChannelBytes(ChannelBytes&& other) noexcept { *this = std::move(other); }

ChannelBytes& ChannelBytes::operator=(ChannelBytes&& other) noexcept {
  if (this == &other) return *this;
  release();
  data_ = std::exchange(other.data_, none_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  touched_ = std::exchange(other.touched_, 0);
  return *this;
}

ChannelBytes::~ChannelBytes() { release(); }

void ChannelBytes::release() {
  if (capacity_ == 0) return;
  if (mapped(capacity_))
    munmap(data_, capacity_);
  else
    std::free(data_);
  data_ = none_;
  size_ = capacity_ = touched_ = 0;
}

// Room for want bytes, twice the room as a string would take (but no more than a channel may
// hold). Small storage moves to new zeroed storage; mapped storage is remapped, its new pages
// zero, so that nothing past the size is copied or cleared.
bool ChannelBytes::reserve(std::size_t want) {
  std::size_t room = std::max(want, std::min(2 * capacity_, static_cast<std::size_t>(kMaxBytes)));
  if (mapped(room)) room = (room + kHuge - 1) / kHuge * kHuge;
  if (mapped(room) && mapped(capacity_)) {
    void* p = mremap(data_, capacity_, room, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    madvise(p, room, MADV_HUGEPAGE);
    data_ = static_cast<char*>(p);
    capacity_ = room;
    return true;
  }
  void* p = nullptr;
  if (mapped(room)) {
    p = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    madvise(p, room, MADV_HUGEPAGE);
  } else if (!(p = std::calloc(room, 1))) {
    return false;
  }
  std::memcpy(p, data_, size_);
  const std::size_t size = size_;
  release();
  data_ = static_cast<char*>(p);
  size_ = touched_ = size;
  capacity_ = room;
  return true;
}

bool ChannelBytes::resize(std::size_t n) {
  if (n > capacity_ && !reserve(n)) return false;
  if (n > size_) {
    // Only bytes written before a shrink need clearing; the rest are still as they came.
    const std::size_t written = std::min(n, touched_);
    if (written > size_) std::memset(data_ + size_, 0, written - size_);
    touched_ = std::max(touched_, n);
  }
  size_ = n;
  return true;
}

bool operator==(const ChannelBytes& a, const ChannelBytes& b) {
  return a.size_ == b.size_ && std::memcmp(a.data_, b.data_, a.size_) == 0;
}

MemChannel* MEM_OpenChannel(const char* name, int32_t mode, int32_t recordSize) {
  if (recordSize <= 0 || mode < 0 || mode > 4) return nullptr;
  auto* c = new (std::nothrow) MemChannel;
  if (!c) return nullptr;
  c->name = name ? name : "";
  c->mode = mode;
  c->size = recordSize;
  if (c->name.empty() || mode == 0) return c;
  c->bound = true;
  c->existed = VexistC(c->name.c_str()) == 1;
  bool load = mode == 2 || mode == 3 || (mode == 4 && c->existed);
  if ((mode == 2 || mode == 3) && !c->existed) {
    delete c;
    return nullptr;
  }
  auto room = [c](std::size_t n) { return c->bytes.resize(n) ? c->bytes.data() : nullptr; };
  if (load && (gvReadWholeFile(c->name, room) != 0 || c->bytes.size() % recordSize != 0)) {
    delete c;
    return nullptr;
  }
  return c;
}

int32_t MEM_Get(MemChannel* c, int32_t n, void* buffer, int32_t) {
  if (!c || !buffer) return -1;
  if (n < 1 || !holds(c, n)) {
    std::memset(buffer, 0, static_cast<std::size_t>(c->size));
    return -1;
  }
  std::memcpy(buffer, c->bytes.data() + static_cast<std::size_t>(n - 1) * c->size,
              static_cast<std::size_t>(c->size));
  return 0;
}

int32_t MEM_Put(MemChannel* c, int32_t n, const void* buffer, int32_t) {
  if (!c || !buffer || n < 1) return -1;
  if (!holds(c, n))
    if (int32_t s = grow(c, n); s != 0) return s;
  std::memcpy(c->bytes.data() + static_cast<std::size_t>(n - 1) * c->size, buffer,
              static_cast<std::size_t>(c->size));
  c->dirty = true;
  ++c->changes;
  return 0;
}

void* memRecordGrown(MemChannel* c, int32_t n) {
  if (!c || n < 1) return nullptr;
  if (!holds(c, n) && grow(c, n) != 0) return nullptr;
  c->dirty = true;
  ++c->changes;
  return c->bytes.data() + static_cast<std::size_t>(n - 1) * c->size;
}

int32_t MEM_ReSizeChannel(MemChannel* c, int32_t count) {
  if (!c || count < 0) return -1;
  if (count == recordCount(c)) return 0;
  c->dirty = true;
  ++c->changes;
  return grow(c, count);
}

int32_t MEM_SaveChannel(MemChannel* c, const char* name, int32_t) {
  if (!c || !name || !*name) return -1;
  if (gvReplaceFile(name, c->bytes.data(), c->bytes.size()) != 0) return -1;
  if (c->bound && c->unit == 0 && c->name == name) c->dirty = false, c->existed = true;
  return 0;
}

int32_t MEM_CloseChannel(MemChannel* c, int32_t mode) {
  if (!c) return -1;
  int32_t status = 0;
  if (mode == 3 && c->bound) {
    if (c->unit != 0) {
      if (c->mode == 3 && c->dirty) status = MEM_SaveVrecord(c, c->unit, c->firstWord) < 0 ? -1 : 0;
    } else if (c->mode == 1 || ((c->mode == 3 || c->mode == 4) && (c->dirty || !c->existed))) {
      // A new channel replaces whatever file was there, changed or not.
      status = gvReplaceFile(c->name, c->bytes.data(), c->bytes.size()) == 0 ? 0 : -1;
    }
  }
  delete c;
  return status;
}

const char* MEM_ChannelName(const MemChannel* c) { return c ? c->name.c_str() : ""; }
int32_t MEM_ChannelUnit(const MemChannel* c) { return c ? c->unit : 0; }
int64_t MEM_ChannelBytes(const MemChannel* c) {
  return c ? static_cast<int64_t>(c->bytes.size()) : 0;
}
bool MEM_ChannelBound(const MemChannel* c) { return c && c->bound; }
int32_t MEM_ChannelCount(const MemChannel* c) {
  return c ? static_cast<int32_t>(recordCount(c)) : 0;
}

namespace {
int32_t changeBit(MemChannel* c, int32_t bit, bool on) {
  if (!c || bit < 1 || c->size != 4) return -1;
  int32_t wordNo = (bit - 1) / 32 + 1;
  uint32_t w = 0;
  MEM_Get(c, wordNo, &w, 0);  // a word never stored reads as 0
  uint32_t mask = uint32_t{1} << ((bit - 1) % 32);
  w = on ? (w | mask) : (w & ~mask);
  return MEM_Put(c, wordNo, &w, 0);
}
}  // namespace

int32_t MEM_SetBit(MemChannel* c, int32_t bit) { return changeBit(c, bit, true); }
int32_t MEM_ReSetBit(MemChannel* c, int32_t bit) {
  if (!c || bit < 1) return -1;
  if ((bit - 1) / 32 + 1 > recordCount(c)) return 0;  // a bit never set stays clear
  return changeBit(c, bit, false);
}
int32_t MEM_GetBit(MemChannel* c, int32_t bit) {
  if (!c || bit < 1 || c->size != 4) return 0;
  uint32_t w = 0;
  if (MEM_Get(c, (bit - 1) / 32 + 1, &w, 0) != 0) return 0;
  return (w >> ((bit - 1) % 32)) & 1u;
}

MemChannel* MEM_OpenVrecord(int32_t unit, int32_t firstWord, int32_t mode, int32_t recordSize) {
  int32_t words = VnwrdC(unit);
  if (words < 0 || firstWord < 1 || recordSize <= 0 || recordSize % 4 != 0) return nullptr;
  auto* c = new (std::nothrow) MemChannel;
  if (!c) return nullptr;
  c->name = gvWordUnitPath(unit);
  c->mode = mode;
  c->size = recordSize;
  c->unit = unit;
  c->firstWord = firstWord;
  c->bound = true;
  c->existed = true;
  int32_t n = std::max(0, words - (firstWord - 1));
  n -= n % (recordSize / 4);  // whole records only
  if (!c->bytes.resize(static_cast<std::size_t>(n) * 4) ||
      (n > 0 && VreadrC(unit, firstWord, reinterpret_cast<int32_t*>(c->bytes.data()), n) != n)) {
    delete c;
    return nullptr;
  }
  return c;
}

int32_t MEM_SaveVrecord(MemChannel* c, int32_t unit, int32_t firstWord) {
  if (!c || firstWord < 1) return -1;
  int32_t n = static_cast<int32_t>(c->bytes.size() / 4);
  int32_t s = VwritrC(unit, firstWord, reinterpret_cast<const int32_t*>(c->bytes.data()), n);
  if (s < 0) return s;
  if (VtruncC(unit, firstWord - 1 + n) != 0) return -1;
  if (c->unit == unit) c->dirty = false;
  return 0;
}
