// Word files held in memory per unit. Units are table indexes from 1; closing frees the slot.
#include "platform/gvbase/vwords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gvbase/replacefile.h"

namespace {
// Keeps whole files in memory, one table slot per open unit, and hands out the slot's index as the
// handle. Creating or opening fills a slot, the read and write calls look it up through unitOf and
// work on memory alone, and closing replaces the file on disk if the unit was changed. A nonzero
// type selects the record form, in which header and records hold the contents; type 0 selects
// plain words held in bytes. Changes reach the disk only through the close, so a unit that is
// reset instead loses them.
struct WordUnit {
  bool open = false;
  bool writable = false;
  bool dirty = false;
  std::string path;
  // The contents of a word file. For a record file it is filled only at the close, from header and
  // records.
  std::string bytes;
  // A record file: its type code, header and records.
  int32_t type = 0;
  std::vector<int32_t> header;
  std::vector<std::vector<int32_t>> records;
};

constexpr char kMagic[4] = {'G', 'V', 'R', 'F'};
constexpr int32_t kVersion = 1;
constexpr int32_t kMaxHeader = 256;

void putWord(std::string& out, int32_t w) { out.append(reinterpret_cast<const char*>(&w), 4); }

// Lays out magic, version, type, header count, header words, record count, then each record as its
// length and words. With no header and no records that is 4 + 4 * 4 = 20 bytes, the least
// parseRecords accepts, so the two must change together.
std::string recordBytes(const WordUnit& u) {
  std::string out(kMagic, 4);
  putWord(out, kVersion);
  putWord(out, u.type);
  putWord(out, static_cast<int32_t>(u.header.size()));
  for (int32_t w : u.header) putWord(out, w);
  putWord(out, static_cast<int32_t>(u.records.size()));
  for (const auto& r : u.records) {
    putWord(out, static_cast<int32_t>(r.size()));
    for (int32_t w : r) putWord(out, w);
  }
  return out;
}

// Reads a record file's bytes; false when they are not one (wrong magic, version or type, or
// counts that do not match the file's size).
bool parseRecords(const std::string& b, WordUnit& u) {
  std::size_t pos = 0;
  // Takes the next word and moves pos on. pos never passes the end of b, so the unsigned
  // subtraction cannot wrap.
  auto word = [&](int32_t& w) {
    if (b.size() - pos < 4) return false;
    std::memcpy(&w, b.data() + pos, 4);
    pos += 4;
    return true;
  };
  int32_t version = 0, type = 0, n = 0;
  if (b.size() < 20 || std::memcmp(b.data(), kMagic, 4) != 0) return false;
  pos = 4;
  if (!word(version) || version != kVersion || !word(type) || type == 0 || !word(n) || n < 0 || n > kMaxHeader)
    return false;
  std::vector<int32_t> header(static_cast<std::size_t>(n));
  for (int32_t& w : header)
    if (!word(w)) return false;
  int32_t count = 0;
  // Each record takes at least its own length word, so a count above the words left cannot be
  // true. Testing it here keeps a bad count from causing a huge allocation.
  if (!word(count) || count < 0 || static_cast<std::size_t>(count) > (b.size() - pos) / 4) return false;
  std::vector<std::vector<int32_t>> records(static_cast<std::size_t>(count));
  for (auto& r : records) {
    int32_t len = 0;
    if (!word(len) || len < 0 || static_cast<std::size_t>(len) > (b.size() - pos) / 4) return false;
    r.resize(static_cast<std::size_t>(len));
    if (len) std::memcpy(r.data(), b.data() + pos, static_cast<std::size_t>(len) * 4);
    pos += static_cast<std::size_t>(len) * 4;
  }
  if (pos != b.size()) return false;
  // u is touched only once the whole file has been checked, so after a false return its type is
  // still 0 and VopenC can go on to treat it as a word file.
  u.type = type;
  u.header = std::move(header);
  u.records = std::move(records);
  return true;
}

// A word file is at most this many words: positions beyond it are refused, not allocated.
constexpr int64_t kMaxWords = int64_t{1} << 28;

// The table may move when freeUnit adds a slot, so a pointer from unitOf must not be kept across a
// create or open.
std::vector<WordUnit>& units() {
  static std::vector<WordUnit> u(1);  // slot 0 unused: units start at 1
  return u;
}

// Finds the lowest closed slot, or adds one. It does not mark the slot as taken: the caller must
// store an open unit there before asking again. The size counts slot 0, so the last unit handed
// out is 4096.
int32_t freeUnit() {
  auto& u = units();
  for (std::size_t i = 1; i < u.size(); ++i)
    if (!u[i].open) return static_cast<int32_t>(i);
  if (u.size() > 4096) return -1;
  u.emplace_back();
  return static_cast<int32_t>(u.size() - 1);
}

WordUnit* unitOf(int32_t unit) {
  auto& u = units();
  if (unit <= 0 || static_cast<std::size_t>(unit) >= u.size() || !u[unit].open) return nullptr;
  return &u[unit];
}
}  // namespace

int32_t VcreatC(const char* path, int32_t type, int32_t, int32_t, int32_t, int32_t) {
  if (!path || !*path) return -2;
  WordUnit u;
  u.open = u.writable = u.dirty = true;
  u.path = path;
  u.type = type;
  // The file must be creatable now, not only when it is closed.
  std::string empty = type ? recordBytes(u) : std::string();
  if (gvReplaceFile(path, empty.data(), empty.size()) != 0) return -2;
  int32_t h = freeUnit();
  if (h < 0) return -1;
  units()[h] = std::move(u);
  return h;
}

int32_t VopenC(const char* path, int32_t& words, int32_t access, int32_t, int32_t&) {
  words = 0;
  if (!path || VexistC(path) == 0) return 0;
  if (access == 2 && ::access(path, W_OK) != 0) return -2;
  std::string bytes;
  if (gvReadWholeFile(path, bytes) != 0 || bytes.size() % 4 != 0) return -2;
  int32_t h = freeUnit();
  if (h < 0) return -1;
  WordUnit u;
  u.open = true;
  u.writable = access == 2;
  u.path = path;
  // Bytes that do not parse as a record file are held as plain words, and words then counts words
  // instead of records.
  if (parseRecords(bytes, u)) {
    words = static_cast<int32_t>(u.records.size());
  } else {
    words = static_cast<int32_t>(bytes.size() / 4);
    u.bytes = std::move(bytes);
  }
  units()[h] = std::move(u);
  return h;
}

int32_t VwritrC(int32_t unit, int32_t word, const int32_t* buffer, int32_t count) {
  WordUnit* u = unitOf(unit);
  if (!u) return -1;
  if (!u->writable) return -5;
  // The sum is made in 64 bits because word and count together can exceed the int32_t range, which
  // would let a bad position past the limit.
  if (word < 1 || count < 0 || (count > 0 && !buffer) || int64_t{word} - 1 + count > kMaxWords)
    return -3;
  if (u->type) {
    // Each record up to the highest number takes a vector even when empty, so record numbers have
    // a lower limit than word positions.
    if (word > (1 << 24)) return -3;
    // Writing record 5 to a file of two records adds 3 and 4 as empty ones. The assignment after
    // it replaces the old record whole, so its length becomes count.
    if (u->records.size() < static_cast<std::size_t>(word)) u->records.resize(static_cast<std::size_t>(word));
    u->records[static_cast<std::size_t>(word) - 1].assign(buffer, buffer + count);
    u->dirty = true;
    return 0;
  }
  // For word 3 and count 2 the end is (3 - 1 + 2) * 4 = 16 bytes; in an empty file words 1 and 2
  // become zero.
  std::size_t end = (static_cast<std::size_t>(word) - 1 + static_cast<std::size_t>(count)) * 4;
  if (u->bytes.size() < end) u->bytes.resize(end, '\0');
  if (count > 0) std::memcpy(u->bytes.data() + (static_cast<std::size_t>(word) - 1) * 4, buffer,
                             static_cast<std::size_t>(count) * 4);
  u->dirty = true;
  return 0;
}

int32_t VreadrC(int32_t unit, int32_t word, int32_t* buffer, int32_t count) {
  WordUnit* u = unitOf(unit);
  if (!u) return -1;
  if (word < 1 || count < 0 || (count > 0 && !buffer)) return -3;
  if (u->type) {
    if (static_cast<std::size_t>(word) > u->records.size()) return -4;
    const auto& r = u->records[static_cast<std::size_t>(word) - 1];
    int32_t n = static_cast<int32_t>(std::min<std::size_t>(r.size(), static_cast<std::size_t>(count)));
    if (n > 0) std::memcpy(buffer, r.data(), static_cast<std::size_t>(n) * 4);
    return n;
  }
  // In a file of 10 words, reading 5 from word 9 gives have = 10 - 8 = 2, so two are copied. From
  // word 12 have is -1, which the clamp turns into 0 words read, not an error.
  int64_t have = static_cast<int64_t>(u->bytes.size() / 4) - (word - 1);
  int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(have, count)));
  if (n > 0) std::memcpy(buffer, u->bytes.data() + (static_cast<std::size_t>(word) - 1) * 4,
                         static_cast<std::size_t>(n) * 4);
  return n;
}

int32_t VnwrdC(int32_t unit) {
  WordUnit* u = unitOf(unit);
  return u ? static_cast<int32_t>(u->bytes.size() / 4) : -1;
}

int32_t VheadwC(int32_t unit, const int32_t* buffer, int32_t count) {
  WordUnit* u = unitOf(unit);
  if (!u || !u->type) return -1;
  if (!u->writable) return -5;
  if (count < 0 || count > kMaxHeader || (count > 0 && !buffer)) return -3;
  // Replaces the header as a whole: a shorter one leaves none of the old words behind.
  u->header.assign(buffer, buffer + count);
  u->dirty = true;
  return 0;
}

int32_t VheadrC(int32_t unit, int32_t* buffer, int32_t count, int32_t& type) {
  WordUnit* u = unitOf(unit);
  type = 0;
  if (!u || !u->type || count < 0 || (count > 0 && !buffer)) return -1;
  type = u->type;
  int32_t n = static_cast<int32_t>(std::min<std::size_t>(u->header.size(), static_cast<std::size_t>(count)));
  if (n > 0) std::memcpy(buffer, u->header.data(), static_cast<std::size_t>(n) * 4);
  return n;
}

int32_t VnrecC(int32_t unit) {
  WordUnit* u = unitOf(unit);
  return u && u->type ? static_cast<int32_t>(u->records.size()) : -1;
}

int32_t VreclC(int32_t unit, int32_t rec) {
  WordUnit* u = unitOf(unit);
  if (!u || !u->type || rec < 1 || static_cast<std::size_t>(rec) > u->records.size()) return -1;
  return static_cast<int32_t>(u->records[static_cast<std::size_t>(rec) - 1].size());
}

int32_t VtruncC(int32_t unit, int32_t count) {
  WordUnit* u = unitOf(unit);
  if (!u || !u->writable || count < 0 || u->type) return -1;
  std::size_t end = static_cast<std::size_t>(count) * 4;
  // Only ever shortens: a count at or past the end changes nothing and does not mark the unit as
  // changed.
  if (end < u->bytes.size()) {
    u->bytes.resize(end);
    u->dirty = true;
  }
  return 0;
}

int32_t VcloseC(int32_t unit) {
  WordUnit* u = unitOf(unit);
  if (!u) return -1;
  // A failed write is reported but the slot is freed all the same, so the unit's changes are gone
  // and the close cannot be tried again.
  int32_t status = 0;
  if (u->type) u->bytes = recordBytes(*u);
  if (u->writable && u->dirty &&
      gvReplaceFile(u->path, u->bytes.data(), u->bytes.size()) != 0)
    status = -6;
  *u = WordUnit{};
  return status;
}

int32_t VdeletC(const char* path) {
  if (!path || VexistC(path) == 0) return -1;
  return ::unlink(path) == 0 ? 0 : -1;
}

int32_t VexistC(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

std::string gvWordUnitPath(int32_t unit) {
  WordUnit* u = unitOf(unit);
  return u ? u->path : std::string();
}

void vwordReset() { units().assign(1, WordUnit{}); }

#include "platform/gvbase/resets.h"
GAV_REGISTER_RESET("vwords", vwordReset);
