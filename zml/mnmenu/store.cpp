// The generic menu store: records are stored in the lowest free record number, found again by
// file name while the file's date is unchanged, and freed by the kind's own routine, which
// releases the string-pool handles the record holds.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/filecache.h"
#include "zml/zml/records.h"
#include "zml/zml/zmlmsg.h"

namespace {
void trace(const char* templ) { zmlTrace(kTrMenu, kZmlTrace, templ); }
void traceInt(const char* templ, int32_t a) {
  MESINT(a);
  trace(templ);
}

bool readRecord(const MenuStore& s, int32_t record, const WorkRecord& w) {
  std::vector<int32_t> words(std::size_t(w.words));
  int32_t st = 0;
  MEMGET(s.channel, record, words, st);
  if (st != 0) return false;
  std::memcpy(w.data, words.data(), words.size() * 4);
  return true;
}
void writeRecord(const MenuStore& s, int32_t record, const WorkRecord& w) {
  std::vector<int32_t> words(std::size_t(w.words));
  std::memcpy(words.data(), w.data, words.size() * 4);
  MEMPUT(s.channel, record, words);
}
std::string upperName(CText file) {
  std::string n(Field::view(file.first(std::min<std::size_t>(file.size(), 128))));
  for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
  return n;
}
// The date word of the menu file now, 0 when it cannot be had: the file's modification stamp
// (time to the nanosecond, size, inode) folded into the one word a record head keeps, so an
// edit within the same second still changes it.
int32_t dateOf(CText file) {
  FileDate d;
  int32_t st = 0;
  std::string name(Field::view(file.first(std::min<std::size_t>(file.size(), 128))));
  KFLSDR(Field::of(name), d, st);
  if (st != 0) return 0;
  uint64_t h = fileDateHash(d);
  int32_t w = int32_t(uint32_t(h ^ (h >> 32)));
  return w ? w : 1;
}
}  // namespace

void MNINI(const int32_t& length, MenuStore& s) {
  int32_t st = 0;
  MEMCRE(length, s.channel, st);
  if (st != 0) {
    mesrtnC("MNINI");
    FATAL(Field::of("~ create channel (MNINI)"));
  }
  BITCRE(s.stored);
  BITCRE(s.inUse);
  s.highest = 0;
  s.current = 0;
}

void MNQIT(MenuStore& s) {
  MEMDEL(s.channel);
  BITCLS(s.stored);
  BITCLS(s.inUse);
  s = MenuStore{};
}

void MNSTOR(CText file, CText owner, int32_t& record, MenuStore& s, const WorkRecord& w) {
  int32_t r = BITLOW(s.stored);
  BITSET(s.stored, r);
  s.highest = std::max(s.highest, r);
  MenuHead& h = w.head();
  h.date = Field::len(file) ? dateOf(file) : 0;
  Field::set(Text(h.file, 128), Field::view(file.first(std::min<std::size_t>(file.size(), 128))));
  Field::set(Text(h.owner, 16), Field::view(owner.first(std::min<std::size_t>(owner.size(), 16))));
  writeRecord(s, r, w);
  record = r;
  s.current = r;
  MESCHR(file);
  MESINT(r);
  trace("mnstor - stored file %1%, menuid %2%");
}

void MNLOAD(const int32_t& record, MenuStore& s, const WorkRecord& w) {
  if (!BITTST(s.stored, record)) {
    mesrtnC("MNLOAD");
    FATAL(Field::of("bad record (MNLOAD)"));
  }
  if (!readRecord(s, record, w)) {
    mesrtnC("MNLOAD");
    FATAL(Field::of("~ read record (MNLOAD)"));
  }
  s.current = record;
  MESINT(s.channel);
  MESINT(record);
  trace("loaded from common - channel %1%  menuid %2%");
}

void MNSAVE(const int32_t& record, MenuStore& s, const WorkRecord& w) {
  writeRecord(s, record, w);
  MESINT(record);
  zmlTrace(kTrThr, kZmlTrace, "mnsave - saved %1%");
}

void MNCOPY(CText file, CText owner, int32_t& record, MenuStore& s, const WorkRecord& w) {
  MESINT(record);
  MESCHR(owner);
  MESCHR(file);
  trace("mncopy - copying record %1%, name %2%, file %3%");
  MNLOAD(record, s, w);
  MNSTOR(file, owner, record, s, w);
  traceInt("mncopy - copied to record %1%", record);
}

void MNUSED(const int32_t& code, const int32_t& record, int32_t& result, MenuStore& s) {
  switch (code) {
    case 1:
      BITSET(s.inUse, record);
      result = 0;
      traceInt("mnused - setting record %1% - in use", record);
      return;
    case -1:
      BITOFF(s.inUse, record);
      result = 0;
      traceInt("mnused - setting record %1% - not in use", record);
      return;
    case 0:
      result = BITTST(s.inUse, record) ? 1 : -1;
      MESINT(record);
      MESINT(result);
      trace("mnused - query record %1%, in use %2%");
      return;
    default:
      mesrtnC("MNUSED");
      FATAL(Field::of("Invalid CODE (MNUSED)"));
  }
}

void MNQLOA(CText file, int32_t& result, MenuStore& s, const WorkRecord& w, void (*release)(const int32_t&)) {
  std::string wanted = upperName(file);
  meschrC(wanted.c_str());
  trace("mnqloa - looking for menu %1%");
  result = 0;
  for (s.current = 1; s.current <= s.highest; ++s.current) {
    int32_t r = s.current;
    if (!BITTST(s.stored, r)) continue;
    if (!readRecord(s, r, w)) {
      mesrtnC("MNQLOA");
      FATAL(Field::of("~ read record (MNQLOA)"));
    }
    if (upperName(CText(w.head().file, 128)) != wanted) continue;
    // Names match without case, but a Linux file system keeps case: when the name as asked
    // has no date, the date is that of the file the record was read from.
    int32_t now = dateOf(file);
    if (now == 0) now = dateOf(CText(w.head().file, 128));
    if (now == w.head().date) {
      result = r;
      traceInt("mnqloa - found in memsys, record %1%", r);
      return;
    }
    // The file changed since it was stored: an outdated copy nobody shows is freed.
    if (!BITTST(s.inUse, r)) release(r);
    s.current = r;
  }
  trace("mnqloa - not in common");
  s.current = 0;
}
