// The library's own TIFF primitives: the header, directories of 12-byte entries held in
// memory, tags and field data, and the writing of header and directories at close. Fields are
// decoded in the file's order, so a file of the other byte order reads like a native one.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "gavlib/imginf/bytes.h"
#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/heap.h"

namespace {
constexpr uint16_t kValid = 0xBABE;
constexpr int kSlots = 32;

// The mark is set by tifOpen and cleared by tifFree; the public calls test it before they use the
// other fields.
bool valid(const TiffHandle* h) { return h && h->magic == kValid; }
bool bigFile(const TiffHandle* h) { return h->fileOrder == imgbytes::kBig; }
// Compares pointers only, so a directory that belongs to another handle is refused without being
// read.
bool owns(const TiffHandle* h, const TiffDirectory* d) {
  if (!d) return false;
  for (const TiffDirectory* x : h->directories)
    if (x == d) return true;
  return false;
}
TiffEntry* find(const TiffDirectory* d, uint16_t tag) {
  for (uint16_t i = 0; i < d->count; ++i)
    if (d->entries[i].tag == tag) return &d->entries[i];
  return nullptr;
}
// Slots fill from 0 upwards and are emptied only when the handle is freed, so the first free slot
// also tells how many directories there are.
int freeSlot(const TiffHandle* h) {
  for (int i = 0; i < kSlots; ++i)
    if (!h->directories[i]) return i;
  return -1;
}
TiffDirectory* newDirectory(uint16_t capacity) {
  auto* d = static_cast<TiffDirectory*>(CAllocate1(1, sizeof(TiffDirectory)));
  if (!d) return nullptr;
  // A capacity of 0 still asks for one entry, so that null can only mean a failed allocation.
  d->entries = static_cast<TiffEntry*>(CAllocate1(capacity ? capacity : 1, sizeof(TiffEntry)));
  if (!d->entries) {
    CFree1(d);
    return nullptr;
  }
  d->capacity = capacity;
  return d;
}
void freeDirectory(TiffDirectory* d) {
  if (!d) return;
  CFree1(d->entries);
  CFree1(d);
}
// Keeps the number and its four file bytes in step. A single SHORT fills the first two bytes
// whatever the order: 5 becomes 05 00 00 00 in a little-endian file and 00 05 00 00 in a
// big-endian one, where a LONG 5 is 00 00 00 05. The entry's type and count must be set before the
// call.
void setValue(TiffEntry& e, uint32_t value, bool big) {
  e.value = value;
  if (e.type == kTifShort && e.count == 1) {
    imgbytes::put16(e.raw, 0, uint16_t(value), big);
    e.raw[2] = e.raw[3] = 0;
  } else {
    imgbytes::put32(e.raw, 0, value, big);
  }
}
void decodeEntry(std::span<const unsigned char, 12> b, bool big, TiffEntry& e) {
  e.tag = imgbytes::u16(b, 0, big);
  e.type = imgbytes::u16(b, 2, big);
  e.count = imgbytes::u32(b, 4, big);
  std::memcpy(e.raw, b.data() + 8, 4);
  // A single SHORT is taken from the first two bytes; read as 32 bits, a big-endian 5 would come
  // out as 0x00050000. In other cases the word is a LONG, an offset or packed small values, which
  // callers take from raw.
  e.value = e.type == kTifShort && e.count == 1 ? imgbytes::u16(b, 8, big) : imgbytes::u32(b, 8, big);
}
// Elements of a type brought from the file's order into the machine's, in place.
void toMachine(unsigned char* p, std::size_t n, uint16_t type, bool big) {
  int32_t size = tifTypeSize(type);
  bool machineBig = imgbytes::machineOrder() == imgbytes::kBig;
  if (big == machineBig || size < 2) return;
  // A rational is two 4-byte words, each reversed by itself: three rationals are 3 * 8 / 4 = 6
  // items of 4 bytes. Reversing all 8 bytes at once would exchange numerator and denominator.
  std::size_t unit = type == kTifRational || type == 10 ? 4 : std::size_t(size);
  std::size_t items = n * std::size_t(size) / unit;
  if (type == 2 || type == 1 || type == 6 || type == 7) return;
  swapBytes(items, unit, p);
}
// The offset passes through long, which has 32 bits on some platforms, so offsets above 0x7fffffff
// are refused instead of turning negative.
bool seekTo(std::FILE* f, uint64_t off) { return off <= 0x7fffffff && std::fseek(f, long(off), SEEK_SET) == 0; }
// Notes which field the last transfer served. Modes 3 and 5 compare against it to decide whether
// to go on from where the stream stands or to seek first.
void remember(TiffHandle* h, const TiffDirectory* d, uint16_t tag, int32_t index) {
  h->lastDirectory = d;
  h->lastTag = tag;
  h->lastIndex = index;
}
bool samePosition(const TiffHandle* h, const TiffDirectory* d, uint16_t tag, int32_t index) {
  return h->lastDirectory == d && h->lastTag == tag && h->lastIndex == index;
}
}  // namespace

// Gives the bytes of one element, and 0 for an unknown type, which the field calls take as a
// reason to refuse.
int32_t tifTypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// Rounds up to whole 4-byte words: 5 bytes become 2 words, thus 8 bytes.
void* imgCallocWords(std::size_t bytes) { return imgCalloc((bytes + 3) / 4, 4); }

int32_t tifNeedsSwap(const TiffHandle* h) { return valid(h) && h->fileOrder != imgbytes::machineOrder() ? 1 : 0; }

// Mode 1 prepares a new file and writes nothing yet, since the header goes out in tifClose; other
// modes read and check the header. When null is returned the stream is still open and stays the
// caller's to close.
TiffHandle* tifOpen(std::FILE* file, uint16_t hostOrder, uint16_t magic, int32_t mode) {
  if (!file) return nullptr;
  auto* h = static_cast<TiffHandle*>(CAllocate1(1, sizeof(TiffHandle)));
  if (!h) return nullptr;
  h->magic = kValid;
  h->hostOrder = hostOrder;
  h->writing = mode == 1 ? 1 : 0;
  h->file = file;
  // The first 8 bytes are kept for the header, so allocated space begins behind them.
  h->endOffset = 8;
  if (mode == 1) {
    h->fileOrder = hostOrder;
    h->fileMagic = magic;
    return h;
  }
  unsigned char b[8];
  if (!seekTo(file, 0) || std::fread(b, 1, 8, file) != 8) {
    CFree1(h);
    return nullptr;
  }
  // Both bytes of the order mark are equal, so it reads the same in either order; only after it is
  // known can the next fields be decoded.
  h->fileOrder = imgbytes::u16(b, 0, false);
  if (h->fileOrder != imgbytes::kLittle && h->fileOrder != imgbytes::kBig) {
    CFree1(h);
    return nullptr;
  }
  h->fileMagic = imgbytes::u16(b, 2, bigFile(h));
  h->firstDirectory = imgbytes::u32(b, 4, bigFile(h));
  if (h->fileMagic != magic) {
    CFree1(h);
    return nullptr;
  }
  return h;
}

// Each call reads the next directory of the chain: the first from the header's offset, later ones
// from the offset at the end of the one before. An offset of 0 ends the chain with null. The
// handle owns the result, and count is set only on success.
TiffDirectory* tifReadDirectory(TiffHandle* h, uint16_t& count) {
  if (!valid(h)) return nullptr;
  int slot = freeSlot(h);
  if (slot < 0) return nullptr;
  uint32_t off = slot == 0 ? h->firstDirectory : h->directories[slot - 1]->next;
  unsigned char b[12];
  if (off == 0 || !seekTo(h->file, off) || std::fread(b, 1, 2, h->file) != 2) return nullptr;
  bool big = bigFile(h);
  uint16_t n = imgbytes::u16(b, 0, big);
  // The capacity equals the number of entries read, so a directory from a file has no room for new
  // tags.
  TiffDirectory* d = newDirectory(n);
  if (!d) return nullptr;
  d->offset = off;
  d->count = n;
  for (uint16_t i = 0; i < n; ++i) {
    if (std::fread(b, 1, 12, h->file) != 12) {
      freeDirectory(d);
      return nullptr;
    }
    decodeEntry(std::span<const unsigned char, 12>(b, 12), big, d->entries[i]);
  }
  if (std::fread(b, 1, 4, h->file) != 4) {
    freeDirectory(d);
    return nullptr;
  }
  // The four bytes after the last entry hold the offset of the following directory.
  d->next = imgbytes::u32(b, 0, big);
  h->directories[slot] = d;
  count = n;
  return d;
}

// Space in the file is reserved for the full capacity at once, because entries are added later and
// written only at close. A capacity of 12 takes 2 + 144 + 4 = 150 bytes, even if fewer tags are
// set.
TiffDirectory* tifNewDirectory(TiffHandle* h, uint16_t capacity) {
  if (!valid(h) || !h->writing) return nullptr;
  int slot = freeSlot(h);
  if (slot < 0) return nullptr;
  TiffDirectory* d = newDirectory(capacity);
  if (!d) return nullptr;
  if (h->endOffset & 1) ++h->endOffset;  // directories start on a word boundary
  d->offset = uint32_t(tifAllocSpace(h, 2u + 12u * capacity + 4u));
  h->directories[slot] = d;
  // Without this flag tifClose would write neither header nor directories.
  h->writeFlag = 1;
  return d;
}

// For data that do not fit in the entry, value is their offset in the file. A bad handle or
// foreign directory prints a message, while a missing tag is an ordinary answer and stays silent;
// count and value are then left alone.
int32_t tifReadTag(TiffHandle* h, const TiffDirectory* d, uint16_t tag, uint32_t& count, uint32_t& value) {
  if (!valid(h)) {
    imgPrintf("tifReadTag: bad magic number\n");
    return 0;
  }
  if (!owns(h, d)) {
    imgPrintf("tifReadTag: invalid IFD\n");
    return 0;
  }
  const TiffEntry* e = find(d, tag);
  if (!e) return 0;
  count = e->count;
  value = e->value;
  return 1;
}

int32_t tifGetEntry(TiffHandle* h, const TiffDirectory* d, int32_t index, uint16_t& tag, uint16_t& type,
                    uint32_t& count, uint32_t& value) {
  if (!valid(h) || !owns(h, d) || index < 0 || index >= d->count) return 0;
  const TiffEntry& e = d->entries[index];
  tag = e.tag;
  type = e.type;
  count = e.count;
  value = e.value;
  return 1;
}

// The meaning of the result depends on the mode. Mode 0 copies the entry's value or offset and
// returns the field's count; mode 2 reads count elements from index on, in the machine's order,
// and returns 1; mode 3 reads raw bytes from the field's offset; mode 5 reads raw bytes of the
// strip whose offset is element index. Modes 3 and 5 return the bytes read, which may be fewer
// than asked at the end of the file. A refusal gives 0.
int32_t tifGetField(TiffHandle* h, const TiffDirectory* d, uint16_t tag, int32_t index,
                    std::span<unsigned char> buffer, int32_t count, int32_t mode) {
  if (!valid(h) || !owns(h, d)) return 0;
  const TiffEntry* e = find(d, tag);
  if (!e) return 0;
  bool big = bigFile(h);
  int32_t result = 0;
  if (mode == 0) {
    if (buffer.size() >= 4) std::memcpy(buffer.data(), &e->value, 4);
    result = int32_t(e->count);
  } else if (mode == 2) {
    int32_t size = tifTypeSize(e->type);
    if (index < 0 || uint32_t(index) >= e->count || count < 0 || size == 0) return 0;
    std::size_t bytes = std::size_t(count) * std::size_t(size);
    if (bytes > buffer.size()) return 0;
    if (!seekTo(h->file, uint64_t(e->value) + uint64_t(index) * uint64_t(size))) return 0;
    // A field cut off by the end of the file is a failure, not values left undefined.
    if (std::fread(buffer.data(), 1, bytes, h->file) != bytes) return 0;
    toMachine(buffer.data(), std::size_t(count), e->type, big);
    result = 1;
  } else if (mode == 3) {
    if (count < 0) return 0;
    std::size_t bytes = std::min(buffer.size(), std::size_t(count));
    // A repeated call with the same directory, tag and index does not seek, so two reads of 100
    // bytes give bytes 0 to 99 and then 100 to 199.
    if (!samePosition(h, d, tag, index) && !seekTo(h->file, e->value)) return 0;
    result = int32_t(std::fread(buffer.data(), 1, bytes, h->file));
  } else if (mode == 5) {
    if (index < 0 || uint32_t(index) >= e->count || count < 0) return 0;
    if (!samePosition(h, d, tag, index)) {
      uint64_t off;
      // One or two SHORT offsets fit in the entry's four bytes, the second at byte 2, so nothing
      // is fetched from the file.
      if (e->type == kTifShort && e->count <= 2) {
        off = imgbytes::u16(e->raw, 2 * index, big);
      } else if (e->count == 1) {
        off = e->value;  // one LONG offset lies in the entry itself
      } else {
        // A longer offset array lies in the file, and just the wanted element is read: for LONGs,
        // index 3 is 12 bytes past the array's start.
        int32_t size = e->type == kTifShort ? 2 : 4;
        unsigned char b[4];
        if (!seekTo(h->file, uint64_t(e->value) + uint64_t(index) * uint64_t(size)) ||
            std::fread(b, 1, std::size_t(size), h->file) != std::size_t(size))
          return 0;
        off = size == 2 ? imgbytes::u16(b, 0, big) : imgbytes::u32(b, 0, big);
      }
      if (!seekTo(h->file, off)) return 0;
    }
    std::size_t bytes = std::min(buffer.size(), std::size_t(count));
    result = int32_t(std::fread(buffer.data(), 1, bytes, h->file));
  } else {
    return 0;
  }
  remember(h, d, tag, index);
  return result;
}

int32_t tifSetTag(TiffHandle* h, TiffDirectory* d, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  if (!valid(h)) {
    imgPrintf("bad magic number\n");
    return 0;
  }
  if (!owns(h, d)) return 0;
  // A tag already present is updated in place and needs no free entry, so this comes before the
  // test for room.
  if (TiffEntry* e = find(d, tag)) {
    e->count = count;
    setValue(*e, value, bigFile(h));
    return 1;
  }
  if (d->count >= d->capacity) {
    imgPrintf("no more room for new tags\n");
    return 0;
  }
  TiffEntry& e = d->entries[d->count++];
  e.tag = tag;
  e.type = type;
  e.count = count;
  // Comes last because setValue looks at the type and count to lay out the bytes.
  setValue(e, value, bigFile(h));
  return 1;
}

// Hands out space by moving the end mark; nothing is written and nothing is ever given back. With
// the mark at 8, a request for 150 returns 8 and leaves 158.
int64_t tifAllocSpace(TiffHandle* h, uint32_t bytes) {
  if (!valid(h)) return -1;
  uint32_t at = h->endOffset;
  h->endOffset += bytes;
  return at;
}

namespace {
// Writes n elements of a type in the file's order.
bool writeElements(TiffHandle* h, const unsigned char* data, std::size_t n, uint16_t type) {
  std::size_t bytes = n * std::size_t(tifTypeSize(type));
  // The swap is done in a copy, so the caller's data stay as they were.
  std::vector<unsigned char> out(data, data + bytes);
  toMachine(out.data(), n, type, bigFile(h));  // the reversal is its own inverse
  return std::fwrite(out.data(), 1, bytes, h->file) == bytes;
}
}  // namespace

// Mode 0 sets the entry's value; mode 2 with index -1 stores a whole field and with an index from
// 0 up replaces one element; mode 3 appends raw bytes to a field; mode 5 writes strip data and
// records its offset in element index. Whole-field and mode 0 calls return count, a replaced
// element returns 1, and modes 3 and 5 return the bytes written. A refusal gives 0.
int32_t tifPutField(TiffHandle* h, TiffDirectory* d, uint16_t tag, uint16_t type, int32_t index,
                    std::span<const unsigned char> data, int32_t count, int32_t mode) {
  if (!valid(h) || !owns(h, d) || count < 0) return 0;
  bool big = bigFile(h);
  int32_t result = 0;
  if (mode == 0) {
    if (data.size() < 4) return 0;
    uint32_t v;
    std::memcpy(&v, data.data(), 4);
    return tifSetTag(h, d, tag, type, uint32_t(count), v) ? count : 0;
  }
  if (mode == 2 && index == -1) {
    int32_t size = tifTypeSize(type);
    std::size_t bytes = std::size_t(size) * std::size_t(count);
    if (size == 0 || bytes > data.size()) return 0;
    int64_t off = tifAllocSpace(h, uint32_t(bytes));
    if (!tifSetTag(h, d, tag, type, uint32_t(count), uint32_t(off))) return 0;
    if (!seekTo(h->file, uint64_t(off))) return 0;
    return writeElements(h, data.data(), std::size_t(count), type) ? count : 0;
  }
  TiffEntry* e = find(d, tag);
  if (mode == 2) {
    int32_t size = e ? tifTypeSize(e->type) : 0;
    if (!e || index < 0 || uint32_t(index) >= e->count || size == 0 || data.size() < std::size_t(tifTypeSize(type)))
      return 0;
    if (!seekTo(h->file, uint64_t(e->value) + uint64_t(index) * uint64_t(size))) return 0;
    result = writeElements(h, data.data(), 1, type) ? 1 : 0;
  } else if (mode == 3) {
    if (std::size_t(count) > data.size()) return 0;
    // The first raw write to a missing tag creates it with value 0; its real offset is filled in
    // just below.
    if (!e) {
      if (!tifSetTag(h, d, tag, type, 1, 0)) return 0;
      e = find(d, tag);
    }
    int64_t off = tifAllocSpace(h, uint32_t(count));
    // Only the first write of a run records the offset. Later ones extend the same data, which
    // stay in one piece only if no other space is allocated between the calls.
    if (!samePosition(h, d, tag, index)) setValue(*e, uint32_t(off), big);
    if (!seekTo(h->file, uint64_t(off))) return 0;
    result = int32_t(std::fwrite(data.data(), 1, std::size_t(count), h->file));
  } else if (mode == 5) {
    if (!e) {
      imgPrintf("tag not found\n");
      return 0;
    }
    if (e->type != kTifLong || index < 0 || uint32_t(index) >= e->count) {
      imgPrintf("incorrect tag type or select is out of range");
      return 0;
    }
    if (std::size_t(count) > data.size()) return 0;
    int64_t off = tifAllocSpace(h, uint32_t(count));
    if (!samePosition(h, d, tag, index)) {
      // A lone offset lives in the entry and reaches the file at close. With more, the array is
      // already in the file, so its element is patched there, which is why the field must be
      // stored before its strips.
      if (e->count == 1) {
        setValue(*e, uint32_t(off), big);
      } else {
        unsigned char b[4];
        imgbytes::put32(b, 0, uint32_t(off), big);
        if (!seekTo(h->file, uint64_t(e->value) + 4u * uint64_t(index)) || std::fwrite(b, 1, 4, h->file) != 4) return 0;
      }
    }
    // Needed after the patch above, which leaves the stream inside the offset array.
    if (!seekTo(h->file, uint64_t(off))) return 0;
    result = int32_t(std::fwrite(data.data(), 1, std::size_t(count), h->file));
  } else {
    return 0;
  }
  remember(h, d, tag, index);
  return result;
}

// Releases memory only; the stream is left open and nothing is written.
void tifFree(TiffHandle* h) {
  if (!h) return;
  for (TiffDirectory*& d : h->directories) {
    freeDirectory(d);
    d = nullptr;
  }
  h->magic = 0;
  CFree1(h);
}

// Writes header and directories if any were created, then releases the handle whether or not the
// writing succeeded. The result is 0 if a write or the closing of the stream failed.
int32_t tifClose(TiffHandle* h, int32_t closeStream) {
  if (!valid(h)) {
    imgPrintf("bad magic number\n");
    return 0;
  }
  bool ok = true;
  if (h->writeFlag) {
    bool big = bigFile(h);
    unsigned char b[12];
    imgbytes::put16(b, 0, h->fileOrder, false);
    imgbytes::put16(b, 2, h->fileMagic, big);
    ok = seekTo(h->file, 0) && std::fwrite(b, 1, 4, h->file) == 4;
    for (int i = 0; i < kSlots && h->directories[i] && ok; ++i) {
      TiffDirectory* d = h->directories[i];
      // The stream stands at byte 4 of the header on the first turn and just behind the previous
      // directory's entries on later ones. Both are the place for the next directory's offset, so
      // this one write links the whole chain.
      imgbytes::put32(b, 0, d->offset, big);
      ok = std::fwrite(b, 1, 4, h->file) == 4 && seekTo(h->file, d->offset);
      imgbytes::put16(b, 0, d->count, big);
      ok = ok && std::fwrite(b, 1, 2, h->file) == 2;
      // TIFF wants entries in ascending tag order, while tags may have been set in any order.
      std::stable_sort(d->entries, d->entries + d->count,
                       [](const TiffEntry& x, const TiffEntry& y) { return x.tag < y.tag; });
      for (uint16_t k = 0; k < d->count && ok; ++k) {
        const TiffEntry& e = d->entries[k];
        imgbytes::put16(b, 0, e.tag, big);
        imgbytes::put16(b, 2, e.type, big);
        imgbytes::put32(b, 4, e.count, big);
        // The raw bytes are already in the file's order and placed to the left for a SHORT, so
        // they are copied rather than encoded again from value.
        std::memcpy(b + 8, e.raw, 4);
        ok = std::fwrite(b, 1, 12, h->file) == 12;
      }
    }
    // A next offset of 0 ends the chain behind the last directory.
    imgbytes::put32(b, 0, 0, big);
    ok = ok && std::fwrite(b, 1, 4, h->file) == 4 && std::fflush(h->file) == 0;
  }
  // The stream is saved first because tifFree releases the handle that holds it.
  std::FILE* f = h->file;
  tifFree(h);
  // Buffered output can still fail here, so the result of fclose counts.
  if (closeStream && std::fclose(f) != 0) ok = false;
  return ok ? 1 : 0;
}
