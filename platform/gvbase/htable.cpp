/*
 * Stores fixed-length records in ordered maps, one map per open table, and moves new records to a
 * scratch file once the memory shared by all tables is used up. Handles are indexes into a vector
 * of slots, which closed tables leave free for the next open. htsearch finds the entry by key, and
 * store and readRec hide whether its bytes lie in memory or on file. The byte count in gInMemory
 * must follow each record kept or dropped, or the limit drifts.
 */
#include "platform/gvbase/htable.h"

#include <sys/statvfs.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gvbase/resets.h"

namespace {
// Once on file, an entry stays there at its offset, and later stores overwrite it in place.
struct Entry {
  bool onFile = false;
  std::string rec;  // in memory
  long offset = 0;  // in the scratch file
};
struct Table {
  bool open = false;
  int32_t keylen = 0, reclen = 0;
  std::string scratch;
  std::FILE* file = nullptr;
  long fileEnd = 0;
  std::map<std::string, Entry> recs;
};
std::vector<Table> gTables;
int64_t gLimit = 64LL * 1024 * 1024;
int64_t gInMemory = 0;

void closeTable(Table& t) {
  // Only records held in memory were counted, so only those are given back.
  for (auto& [k, e] : t.recs)
    if (!e.onFile) gInMemory -= t.reclen;
  if (t.file) {
    std::fclose(t.file);
    std::remove(t.scratch.c_str());
  }
  t = Table();
}
void resetTables() {
  for (auto& t : gTables)
    if (t.open) closeTable(t);
  gTables.clear();
  gLimit = 64LL * 1024 * 1024;
  gInMemory = 0;
}
GAV_REGISTER_RESET("gvbasehtable", resetTables);

Table* find(int32_t h) {
  if (h < 0 || h >= static_cast<int32_t>(gTables.size()) || !gTables[h].open) return nullptr;
  return &gTables[h];
}
bool readRec(Table& t, const Entry& e, char* buf) {
  if (!e.onFile) {
    std::memcpy(buf, e.rec.data(), e.rec.size());
    return true;
  }
  return std::fseek(t.file, e.offset, SEEK_SET) == 0 &&
         std::fread(buf, 1, static_cast<std::size_t>(t.reclen), t.file) == static_cast<std::size_t>(t.reclen);
}
bool store(Table& t, Entry& e, const char* buf) {
  // A record already in memory is replaced without a limit check, since its size does not change.
  // With a limit of 36 and records of 12 bytes, three stay in memory; the fourth would make 48 and
  // goes to file offset 0, the fifth to 12.
  if (!e.onFile && (e.rec.size() > 0 || gInMemory + t.reclen <= gLimit)) {
    if (e.rec.empty()) gInMemory += t.reclen;
    e.rec.assign(buf, static_cast<std::size_t>(t.reclen));
    return true;
  }
  if (!t.file) {
    t.file = std::fopen(t.scratch.c_str(), "w+b");
    if (!t.file) return false;
  }
  if (!e.onFile) {
    e.onFile = true;
    e.offset = t.fileEnd;
    t.fileEnd += t.reclen;
  }
  // The seek is also what C requires between reading and writing on one update stream.
  return std::fseek(t.file, e.offset, SEEK_SET) == 0 &&
         std::fwrite(buf, 1, static_cast<std::size_t>(t.reclen), t.file) == static_cast<std::size_t>(t.reclen);
}
}  // namespace

int32_t htopen(const char* scratch, int32_t mode, int32_t keylen, int32_t reclen, int32_t expected) {
  if (!scratch || !*scratch || (mode != 1 && mode != 5) || keylen <= 0 || reclen < keylen || expected < 0)
    return -1;
  std::size_t slot = 0;
  while (slot < gTables.size() && gTables[slot].open) ++slot;
  if (slot == gTables.size()) gTables.emplace_back();
  Table& t = gTables[slot];
  t = Table();
  t.open = true;
  t.keylen = keylen;
  t.reclen = reclen;
  t.scratch = scratch;
  return static_cast<int32_t>(slot);
}

int32_t htsearch(int32_t handle, char* buf, int32_t mode) {
  Table* t = find(handle);
  if (!t || !buf) return -1;
  std::string key(buf, static_cast<std::size_t>(t->keylen));
  switch (mode) {
    case 0: return store(*t, t->recs[key], buf) ? 1 : -1;
    case 1: return t->recs.count(key) ? 1 : 0;
    case 2: {
      auto it = t->recs.find(key);
      if (it == t->recs.end()) return 0;
      return readRec(*t, it->second, buf) ? 1 : -1;
    }
    case 4: {
      // upper_bound finds the first key strictly greater, so the key in buf need not exist. The
      // record copied into buf brings its own key, so repeated calls walk the table in byte order.
      auto it = t->recs.upper_bound(key);
      if (it == t->recs.end()) return -2;
      return readRec(*t, it->second, buf) ? 1 : -1;
    }
    default: return -1;
  }
}

// Records already in memory stay there when the limit is lowered; only later stores see the new
// value.
void htlimit(int64_t bytes) { gLimit = bytes < 0 ? 0 : bytes; }

void htclose(int32_t handle) {
  if (Table* t = find(handle)) closeTable(*t);
}

int32_t prime(int32_t n) {
  if (n < 2) return 2;
  for (int64_t p = n;; ++p) {
    bool isPrime = p % 2 != 0 || p == 2;
    // Even numbers are ruled out above, so odd divisors up to the square root suffice; 64-bit
    // arithmetic keeps d * d from overflowing. From 125, 125 falls to 5, 126 is even and 127 is
    // returned.
    for (int64_t d = 3; isPrime && d * d <= p; d += 2)
      if (p % d == 0) isPrime = false;
    if (isPrime) return static_cast<int32_t>(p);
  }
}

int64_t kbavailable(const char* dir) {
  struct statvfs s{};
  if (!dir || statvfs(dir, &s) != 0) return -1;
  // f_bavail counts blocks of f_frsize bytes; widening before the product avoids overflow where
  // those types are narrower.
  return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize) / 1024;
}
