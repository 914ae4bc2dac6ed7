// The ZML file cache. Records live in runs of 32-character blocks of one store; a slot's start
// and end maps mark the first and last block of each of its records (and free them), and the
// record index made at load finds record n at once, with its parsed form. A file whose date
// changed is loaded again, unless units still read the old copy: those keep it and the new
// open is refused, so the caller reads the file directly.
#include "zml/zml/filecache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/blanktrim.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "zml/encsys/encsys.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/zmlmsg.h"

namespace {
using Slot = FileCache::Slot;
FileCache& K() { return kfltab(); }

Slot& slotOf(int32_t s) { return K().slot[static_cast<std::size_t>(s - 1)]; }
FileCache::Unit& unitOf(int32_t u) { return K().unit[static_cast<std::size_t>(u - 1)]; }
char* blockText(int32_t b) { return K().blocks.data() + static_cast<std::size_t>(b - 1) * FileCache::kBlockSize; }

void checkUnit(int32_t unit, const char* bad, const char* closed) {
  if (unit < 1 || unit > FileCache::kUnits) zmlmsgC(kZmlFatal, bad);
  if (unitOf(unit).next == 0) zmlmsgC(kZmlFatal, closed);
}

// The loader's file access: whole lines, the line feed and a carriage return before it dropped;
// a line longer than a record is cut to 1024 characters.
struct LoadFile {
  std::FILE* f = nullptr;
  ~LoadFile() { close(); }
  void close() {
    if (f) std::fclose(f);
    f = nullptr;
  }
};
// 0 a line, -1 end of file with nothing read, -2 a read error.
int kfgets(LoadFile& file, std::string& line) {
  line.clear();
  int ch = 0;
  bool any = false;
  while ((ch = std::getc(file.f)) != EOF) {
    any = true;
    if (ch == '\n') break;
    if (line.size() < kZmlLine) line.push_back(static_cast<char>(ch));
  }
  if (std::ferror(file.f)) return -2;
  if (!any) return -1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 0;
}

// The record as stored: trailing blanks dropped, a "/*" comment that no quote precedes cut off,
// an empty record one blank.
void prepare(std::string& rec) {
  std::size_t at = rec.find("/*");
  if (at != std::string::npos && rec.find('\'') > at) rec.resize(at);
  while (!rec.empty() && rec.back() == ' ') rec.pop_back();
  if (rec.empty()) rec = " ";
}

// An idle slot holding a file: greatest age first (the first when ages are equal).
int32_t oldestIdle(bool needRecords) {
  int32_t best = 0;
  for (int32_t s = 1; s <= FileCache::kSlots; ++s) {
    const Slot& sl = slotOf(s);
    if (sl.units != 0 || sl.parent != 0) continue;
    if (needRecords && sl.records < 1) continue;
    if (best == 0 || sl.touched < slotOf(best).touched) best = s;
  }
  return best;
}

void indexRoutine(Slot& sl, const std::string& rec, int32_t number) {
  if (rec.size() <= 10 || sl.routines >= FileCache::kRoutines) return;
  std::size_t p = rec.find_first_not_of(' ');
  if (p == std::string::npos || rec.size() - p < 9) return;
  static constexpr char kWord[] = "&ROUTINE ";
  for (std::size_t k = 0; k < 9; ++k)
    if (std::toupper(static_cast<unsigned char>(rec[p + k])) != kWord[k]) return;
  std::size_t b = rec.find_first_not_of(' ', p + 9);
  if (b == std::string::npos) return;
  std::size_t e = rec.find(' ', b);
  std::string name = rec.substr(b, e == std::string::npos ? std::string::npos : e - b);
  if (name.size() > 23) return;
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  auto k = static_cast<std::size_t>(sl.routines++);
  sl.routineName[k].set(name);
  sl.routineRecord[k] = number;
}

// Loads the open file into the slot. 0 complete, 1 no room (placed records freed; the count of
// the records of the file is in total), -3 a read error.
int loadInto(int32_t s, LoadFile& file, int32_t kind, int32_t& total) {
  auto& k = K();
  Slot& sl = slotOf(s);
  sl.startMap.clearAll();
  sl.endMap.clearAll();
  sl.routines = 0;
  sl.records = 0;
  sl.index.clear();
  // Never repeats, not even across resets: what was made from an earlier load never matches.
  static uint64_t loads = 0;
  sl.serial = ++loads;
  const uint32_t epoch = recformEpoch();
  int32_t candidate = k.freeMap.lowestClear();
  std::string rec;
  for (;;) {
    int rc = kfgets(file, rec);
    if (rc == -1) return 0;
    if (rc == -2) {
      KREMOV(s);
      return -3;
    }
    encDecodeLine(kind, rec);
    prepare(rec);
    auto len = static_cast<int32_t>(rec.size());
    int32_t needed = (len + FileCache::kBlockSize - 1) / FileCache::kBlockSize;
    int32_t first = 0;
    while (candidate != 0) {
      if (candidate + needed - 1 > FileCache::kBlocks) break;
      int32_t used = k.freeMap.nextSet(candidate - 1);
      int32_t runEnd = used == 0 ? FileCache::kBlocks : used - 1;
      if (runEnd - candidate + 1 >= needed) {
        first = candidate;
        break;
      }
      candidate = k.freeMap.nextClear(used);
    }
    if (first == 0) {
      total = sl.records + 1;
      KREMOV(s);
      for (;;) {
        int r2 = kfgets(file, rec);
        if (r2 == -1) break;
        if (r2 == -2) return -3;
        ++total;
      }
      return 1;
    }
    ++sl.records;
    int32_t last = first + needed - 1;
    for (int32_t b = first; b <= last; ++b) {
      k.freeMap.set(b);
      std::memset(blockText(b), ' ', FileCache::kBlockSize);
    }
    std::memcpy(blockText(first), rec.data(), rec.size());
    sl.startMap.set(first);
    sl.endMap.set(last);
    FileCache::Record& r = sl.index.emplace_back();
    r.start = first;
    r.length = static_cast<int32_t>(unpaddedLength(blockText(first), static_cast<std::size_t>(needed) * FileCache::kBlockSize));
    recformMake(r.form, std::string_view(blockText(first), static_cast<std::size_t>(r.length)), epoch);
    indexRoutine(sl, rec, sl.records);
    candidate = last + 1 > FileCache::kBlocks ? 0 : k.freeMap.nextClear(last);
  }
}

void attach(int32_t unit, int32_t s, int32_t parent) {
  auto& u = unitOf(unit);
  u.slot = s;
  u.next = 1;
  u.pos = 0;
  Slot& sl = slotOf(s);
  sl.touched = K().reads;
  ++sl.units;
  if (sl.parent == 0 && parent != 0) {
    int32_t ps = unitOf(parent).slot;
    if (ps != s) sl.parent = ps;
  }
}
}  // namespace

void FileCache::reset() {
  cachingOff = 0;
  reads = 0;
  blocks.fill(' ');
  freeMap.clearAll();
  unit.fill(Unit{});
  for (auto& s : slot) s = Slot{};
}

void KFLSDR(CText name, FileDate& date, int32_t& status) {
  struct stat st {};
  std::string path(Field::view(name));
  if (::stat(path.c_str(), &st) != 0) {
    status = -1;
    return;
  }
  date.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  date.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  date.size = static_cast<int64_t>(st.st_size);
  date.inode = static_cast<int64_t>(st.st_ino);
  status = 0;
}

uint64_t fileDateHash(const FileDate& date) {
  uint64_t h = 1469598103934665603ull;
  for (int64_t v : {date.seconds, date.nanoseconds, date.size, date.inode})
    h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
  return h;
}

void KOPEN(int32_t& unit, const int32_t& parent, CText name, int32_t& encoded, int32_t& status) {
  auto& k = K();
  unit = 0;
  encoded = 0;
  if (k.cachingOff) {
    status = -2;
    return;
  }
  if (parent < 0 || parent > FileCache::kUnits) zmlmsgC(kZmlFatal, "Invalid PARLUN (KOPEN)");
  if (parent != 0 && unitOf(parent).next == 0) zmlmsgC(kZmlFatal, "Parent unit closed (KOPEN)");
  // The path as opened, and the upper-cased full path the slots are known by.
  std::string path = gvExpandName(Field::view(name), -17);
  std::string key = path;
  for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  Chars<128> keyField(key);
  for (int attempt = 0;; ++attempt) {
    int32_t free = 0;
    for (int32_t u = 1; u <= FileCache::kUnits && free == 0; ++u)
      if (unitOf(u).next == 0) free = u;
    if (free == 0) {
      status = -2;
      return;
    }
    int32_t s = 0;
    for (int32_t t = 1; t <= FileCache::kSlots && s == 0; ++t)
      if (slotOf(t).name.len() != 0 && slotOf(t).name.view() == keyField.view()) s = t;
    FileDate date;
    int32_t st = 0;
    if (s != 0) {
      KFLSDR(Field::of(path), date, st);
      if (st != 0) {
        status = -1;
        return;
      }
      if (date == slotOf(s).date) {
        attach(free, s, parent);
        unit = free;
        encoded = slotOf(s).encoded;
        status = 0;
        return;
      }
      // Units still reading the old copy would read wrong records after a reload.
      if (slotOf(s).units != 0) {
        status = -2;
        return;
      }
      KREMOV(s);
    }
    int32_t kind = 0, probe = 0, est = 0;
    ENCOPN(Field::of(path), 1, probe, kind, est);
    if (est != 0) {
      status = -1;
      return;
    }
    LoadFile file;
    file.f = std::fopen(path.c_str(), "rb");
    if (!file.f) {
      status = -2;
      return;
    }
    std::string header;
    if (kind > 0) {
      // The header record is no line of the file.
      int hr = kfgets(file, header);
      if (hr == -2) {
        status = -3;
        return;
      }
    }
    if (s == 0) {
      KFLSDR(Field::of(path), date, st);
      if (st != 0) {
        status = -2;
        return;
      }
      s = oldestIdle(false);
      if (s == 0) {
        status = -2;
        return;
      }
      if (slotOf(s).name.len() != 0) KREMOV(s);
    }
    int32_t total = 0;
    int rc = loadInto(s, file, kind, total);
    file.close();
    if (rc == -3) {
      status = -3;
      return;
    }
    if (rc == 0) {
      Slot& sl = slotOf(s);
      sl.name = keyField;
      sl.date = date;
      sl.encoded = kind;
      sl.parent = 0;
      attach(free, s, parent);
      unit = free;
      encoded = kind;
      status = 0;
      return;
    }
    // No room: evict idle files, the least recently read first.
    int32_t freed = 0;
    bool any = false;
    for (;;) {
      int32_t victim = oldestIdle(true);
      if (victim == 0) break;
      any = true;
      freed += slotOf(victim).records;
      KREMOV(victim);
      if (attempt > 0 || freed >= total) break;
    }
    if (!any) {
      status = -2;
      return;
    }
  }
}

void KREMOV(const int32_t& s) {
  if (s < 1 || s > FileCache::kSlots) return;
  auto& k = K();
  Slot& sl = slotOf(s);
  int32_t a = 0, b = 0;
  for (int32_t n = 0; n < sl.records; ++n) {
    a = sl.startMap.nextSet(a);
    b = sl.endMap.nextSet(b);
    if (a == 0 || b == 0) break;
    for (int32_t x = a; x <= b; ++x) k.freeMap.clear(x);
  }
  sl.startMap.clearAll();
  sl.endMap.clearAll();
  sl.index.clear();
  sl.name.set("");
  sl.records = 0;
  sl.routines = 0;
  sl.parent = 0;
  for (auto& other : k.slot)
    if (other.parent == s) other.parent = 0;
}

namespace {
// The next record read, with its text and length; null with status 1 at the end of the file.
FileCache::Record* readRecord(const int32_t& unit, const char*& text, int32_t& length, int32_t& status) {
  FileCache::Record* r = kpeek(unit);
  if (r) kconsume(unit);
  text = r ? blockText(r->start) : nullptr;
  length = r ? r->length : 0;
  status = r ? 0 : 1;
  return r;
}
}  // namespace

void kbadUnit(int32_t unit) { checkUnit(unit, "Invalid LUN (KREAD)", "Unit closed (KREAD)"); }

void kreadView(const int32_t& unit, const char*& text, int32_t& length, int32_t& status) {
  readRecord(unit, text, length, status);
}

void kreadForm(const int32_t& unit, const char*& text, int32_t& length, const RecordForm*& form, int32_t& status) {
  FileCache::Record* r = readRecord(unit, text, length, status);
  form = nullptr;
  if (!r) return;
  uint32_t epoch = recformEpoch();
  if (r->form.epoch != epoch) recformMake(r->form, std::string_view(text, static_cast<std::size_t>(length)), epoch);
  form = &r->form;
}

void KREAD(const int32_t& unit, Text text, int32_t& length, int32_t& status) {
  const char* rec = nullptr;
  int32_t n = 0;
  kreadView(unit, rec, n, status);
  Field::blank(text);
  length = 0;
  if (status != 0) return;
  auto cap = static_cast<int32_t>(text.size());
  if (n > cap) {
    n = cap;
    status = -1;
  }
  if (n > 0) std::memcpy(text.data(), rec, static_cast<std::size_t>(n));
  length = n;
}

void KSKIP(const int32_t& unit, const int32_t& count, int32_t& status) {
  checkUnit(unit, "Invalid LUN (KSKIP)", "Unit closed (KSKIP)");
  auto& u = unitOf(unit);
  Slot& sl = slotOf(u.slot);
  sl.touched = K().reads;
  int32_t from = u.next;
  u.next += count;
  if (u.next > sl.records + 1) {
    status = -1;
    return;
  }
  status = 0;
  // A count below zero moves the record number only, never the read position.
  if (u.next == sl.records + 1) u.pos = sl.records;
  else if (u.next > from) u.pos += u.next - from;
}

void KREWND(const int32_t& unit) {
  checkUnit(unit, "Invalid LUN (KREWND)", "Unit closed (KREWND)");
  auto& u = unitOf(unit);
  u.next = 1;
  u.pos = 0;
  slotOf(u.slot).touched = K().reads;
}

void KSEEK(const int32_t& unit, const int32_t& record, int32_t& status) {
  // KREWND, then KSKIP over record - 1 records, in one step.
  checkUnit(unit, "Invalid LUN (KSEEK)", "Unit closed (KSEEK)");
  auto& k = K();
  auto& u = k.unit[static_cast<std::size_t>(unit - 1)];
  Slot& sl = k.slot[static_cast<std::size_t>(u.slot - 1)];
  sl.touched = k.reads;
  u.next = 1;
  u.pos = 0;
  status = 0;
  if (record <= 1) return;
  u.next = record;
  if (record > sl.records + 1) {
    status = -1;
    return;
  }
  u.pos = record - 1;
}

void KLOC(const int32_t& unit, CText name, int32_t& record) {
  record = -1;
  if (Field::len(name) > 24) return;
  checkUnit(unit, "Invalid LUN (KLOC)", "Unit closed (KLOC)");
  const Slot& sl = slotOf(unitOf(unit).slot);
  Chars<24> want(Field::view(name));
  for (int32_t r = 0; r < sl.routines; ++r)
    if (sl.routineName[static_cast<std::size_t>(r)].view() == want.view()) {
      record = sl.routineRecord[static_cast<std::size_t>(r)];
      return;
    }
}

void KCLOSE(const int32_t& unit) {
  if (unit < 1 || unit > FileCache::kUnits) zmlmsgC(kZmlFatal, "Invalid LUN (KCLOSE)");
  auto& u = unitOf(unit);
  if (u.next == 0) zmlmsgC(kZmlFatal, "Unit already closed (KCLOSE)");
  Slot& sl = slotOf(u.slot);
  if (sl.units > 0 && --sl.units == 0) sl.parent = 0;
  u = FileCache::Unit{};
}

int32_t kcacheRecords(int32_t unit) {
  if (unit < 1 || unit > FileCache::kUnits || unitOf(unit).next == 0) return 0;
  return slotOf(unitOf(unit).slot).records;
}
