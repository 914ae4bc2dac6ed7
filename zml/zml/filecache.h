// KFLTAB, the ZML file cache: up to 24 ZML files held in memory record by record (decoded, their
// "/*" comments cut off) and up to 24 units reading them like files. Each file gets a routine
// index while it is loaded, so &CALL jumps straight to the routines it indexed.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gvbase/bitmaps.h"
#include "platform/gvbase/field.h"
#include "zml/zml/recform.h"

// The modification stamp of a file: changes whenever the file changes.
struct FileDate {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  int64_t size = 0;
  int64_t inode = 0;
  bool operator==(const FileDate&) const = default;
};

struct FileCache {
  static constexpr int32_t kBlocks = 4096;
  static constexpr int32_t kBlockSize = 32;
  static constexpr int32_t kUnits = 24;
  static constexpr int32_t kSlots = 24;
  static constexpr int32_t kRoutines = 35;
  struct Unit {
    int32_t next = 0;  // next record number (1-based); 0 = closed
    int32_t pos = 0;   // index of the record read next
    int32_t slot = 0;
  };
  // Where a record's blocks begin (the maps say the same; this finds record n at once), its
  // length without the padding, and its parsed form.
  struct Record {
    int32_t start = 0;
    int32_t length = 0;
    RecordForm form;
  };
  struct Slot {
    Chars<128> name;  // full path, upper-cased; blank = empty
    FileDate date;
    int32_t records = 0;
    int32_t units = 0;
    int32_t parent = 0;
    int64_t touched = 0;  // the read clock when last read, opened, skipped or rewound
    int32_t encoded = 0;
    BitMap<kBlocks> startMap;
    BitMap<kBlocks> endMap;
    int32_t routines = 0;
    std::array<Chars<24>, kRoutines> routineName;
    std::array<int32_t, kRoutines> routineRecord{};
    std::vector<Record> index;  // by record number - 1, made while the file is loaded
    uint64_t serial = 0;        // which load filled the slot: a new number for every load
  };
  int32_t cachingOff = 0;
  int64_t reads = 0;  // read clock: a slot's age is the reads since it was last touched
  std::array<char, static_cast<std::size_t>(kBlocks) * kBlockSize> blocks{};
  BitMap<kBlocks> freeMap;  // set: block in use
  std::array<Unit, kUnits> unit{};
  std::array<Slot, kSlots> slot{};
  void reset();
};
#if defined(__GNUC__)
#define KFL_INLINE [[gnu::always_inline]] inline
#else
#define KFL_INLINE inline
#endif
// Inline: every record read asks for it. At namespace scope, so that reaching it tests no guard
// (a local static would, to register its destructor).
inline constinit FileCache kfltabBlock;
KFL_INLINE FileCache& kfltab() { return kfltabBlock; }

// Opens a file on a free unit (parent 0 or an open unit). Status 0; -1 the file's date cannot be
// read or the encoded check failed; -2 refused (the caller reads the file itself); -3 read error.
void KOPEN(int32_t& unit, const int32_t& parent, CText name, int32_t& encoded, int32_t& status);
// The next record into the blank-padded text: 0, 1 at the end (nothing read), -1 cut to the text.
void KREAD(const int32_t& unit, Text text, int32_t& length, int32_t& status);
// The next record without copying it: a view of its text, valid until the cache next loads a
// file. Status as KREAD (never -1).
void kreadView(const int32_t& unit, const char*& text, int32_t& length, int32_t& status);
// kreadView with the record's parsed form for the current special characters (made again when
// they changed since it was made).
void kreadForm(const int32_t& unit, const char*& text, int32_t& length, const RecordForm*& form, int32_t& status);
// Reports a bad or closed unit of a KREAD (fatal).
void kbadUnit(int32_t unit);
// The record the unit reads next, without reading it (null at the end of the file), and the
// read of it: kreadView in two steps, for a reader that looks at a record before it decides
// how to read it.
KFL_INLINE FileCache::Record* kpeek(int32_t unit) {
  auto& k = kfltab();
  if (unit < 1 || unit > FileCache::kUnits || k.unit[static_cast<std::size_t>(unit - 1)].next == 0) kbadUnit(unit);
  const auto& u = k.unit[static_cast<std::size_t>(unit - 1)];
  auto& sl = k.slot[static_cast<std::size_t>(u.slot - 1)];
  if (u.next > sl.records || static_cast<uint32_t>(u.pos) >= static_cast<uint32_t>(sl.records)) return nullptr;
  return &sl.index[static_cast<std::size_t>(u.pos)];
}
KFL_INLINE void kconsume(int32_t unit) {
  auto& k = kfltab();
  auto& u = k.unit[static_cast<std::size_t>(unit - 1)];
  k.slot[static_cast<std::size_t>(u.slot - 1)].touched = ++k.reads;
  ++u.pos;
  ++u.next;
}
// The text of a cached record (its blocks run on, blank, to the next multiple of 32).
KFL_INLINE const char* ktext(const FileCache::Record& r) {
  return kfltab().blocks.data() + static_cast<std::size_t>(r.start - 1) * FileCache::kBlockSize;
}
// Moves on by count records: 0, -1 beyond the end.
void KSKIP(const int32_t& unit, const int32_t& count, int32_t& status);
// The next record read is record 1.
void KREWND(const int32_t& unit);
// KREWND, then KSKIP over record - 1 records: the unit reads the record next.
void KSEEK(const int32_t& unit, const int32_t& record, int32_t& status);
// The record number of the "&ROUTINE name" line from the routine index, -1 when not indexed.
void KLOC(const int32_t& unit, CText name, int32_t& record);
// Frees a slot (1 to 24).
void KREMOV(const int32_t& slot);
// Lowers the slot's count of open units; the file stays cached.
void KCLOSE(const int32_t& unit);
// The modification stamp of a file: status 0 or -1.
void KFLSDR(CText name, FileDate& date, int32_t& status);
// The stamp folded into 64 bits (FNV-1a over its four parts), for callers that keep a stamp
// in one word: any change of the stamp changes it.
uint64_t fileDateHash(const FileDate& date);
// The cached record count of a unit's file (0 when the unit is closed).
int32_t kcacheRecords(int32_t unit);
