// The TABLO directory file ("gav.dir", 380-byte records: name 0-31, data-file field 32-39, user
// 40-47, free mark at 63, data-required mark at 71, external mark at 78-79) and the table data
// files ("GVTABLO1", version, item count, record length, row count, items, then the rows).
#include "platform/gvfeat/tabdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/gvfeat/internal.h"

namespace gvfeat {

namespace {
constexpr char kMagic[8] = {'G', 'V', 'T', 'A', 'B', 'L', 'O', '1'};
constexpr std::size_t kItem = 16 * 3 + 4 * 6;
constexpr std::size_t kHead = 8 + 4 * 4;

std::string field(const char* p, std::size_t n) {
  std::string s(p, n);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
// A name of printable characters (blanks only where allowed: inside alternate names).
bool printable(const std::string& s, bool mayBeEmpty) {
  if (s.empty()) return mayBeEmpty;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
  return true;
}
void setField(char* p, std::size_t n, const std::string& s) {
  for (std::size_t i = 0; i < n; ++i) p[i] = i < s.size() ? s[i] : ' ';
}
}  // namespace

std::string TabloDir::dataFile(int32_t number) const {
  char b[32];
  if (old) std::snprintf(b, sizeof b, "/gav%03ddat", number % 1000);
  else std::snprintf(b, sizeof b, "/gav%04d.dat", number % 10000);
  return dir + b;
}

namespace {
// Names equal but for case (ASCII: table names and users are printable ASCII).
bool sameName(const std::string& a, const std::string& b) {
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return up(x) == up(y); });
}

// One record's entry; empty, or what is wrong with the record on its own.
std::string parseRecord(const char* raw, bool old, DirEntry& e) {
  std::memcpy(e.raw.data(), raw, kDirRec);
  e.free = e.raw[kDirFreeMark] == 1;
  e.name = field(e.raw.data() + kDirName, kDirNameLen);
  e.user = field(e.raw.data() + kDirUser, kDirUserLen);
  e.number = 0;  // a free record's number is not read
  if (e.raw[kDirFreeMark] != 0 && e.raw[kDirFreeMark] != 1) return "bad free mark";
  if (e.free) return {};
  std::string num = field(e.raw.data() + kDirNumber, old ? 3 : 4);
  bool digits = !num.empty() && num.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::memcmp(e.raw.data() + kDirDataFile, "GAV", 3) != 0) return "bad data-file field";
  e.number = std::stoi(num);
  bool ext = e.raw[kDirExternal] == 'X' && e.raw[kDirExternal + 1] == 'X',
       plain = e.raw[kDirExternal] == ' ' && e.raw[kDirExternal + 1] == ' ';
  if (!printable(e.name, false) || !printable(e.user, true)) return "bad table name or user";
  if ((e.raw[kDirIndexMark] != 0 && e.raw[kDirIndexMark] != 1) || (!ext && !plain)) return "bad marks";
  return {};
}

// The entries of a directory file's bytes; false when damaged (reported when routine is given).
bool parseTabloDir(const Bytes& b, TabloDir& d, const char* routine) {
  auto damaged = [&](const std::string& why) {
    if (routine) reportDamage(routine, d.dirFile(), why);
    d.entries.clear();
    return false;
  };
  if (b.size() % kDirRec != 0) return damaged("size is not a whole number of records");
  d.entries.clear();
  d.entries.reserve(b.size() / kDirRec);
  std::set<int32_t> numbers;
  std::set<std::string> names;
  for (std::size_t at = 0; at < b.size(); at += kDirRec) {
    DirEntry e;
    std::string rec = " in record " + std::to_string(at / kDirRec + 1);
    if (std::string why = parseRecord(reinterpret_cast<const char*>(b.data()) + at, d.old, e); !why.empty())
      return damaged(why + rec);
    if (!e.free) {
      if (!numbers.insert(e.number).second) return damaged("data file shared by two tables" + rec);
      // Which of two records of one name a lookup found would depend on their order.
      if (!names.insert(upper(e.name) + '\t' + upper(e.user)).second)
        return damaged("two records of table " + e.name + rec);
    }
    d.entries.push_back(e);
  }
  return true;
}

// The last good directory files read or written by this run, with their entries. Parsing is a
// function of the bytes alone, so bytes equal to those kept give the kept entries: no identity
// or time stamp has to be trusted, and a file changed by anyone (in place, in the same clock
// tick) is parsed anew. A few directories are kept; a workspace-wide run uses one or two.
struct ParsedDir {
  std::string file;  // the directory file, absolute: one file named two ways is kept once
  bool old = false;
  std::shared_ptr<const Bytes> bytes;
  std::shared_ptr<const TabloDir> parsed;  // its entries, base the bytes
};
constexpr std::size_t kParsedDirs = 4;
std::string keyOf(const std::string& file) {
  std::error_code ec;
  std::filesystem::path a = file.starts_with('/') ? std::filesystem::path(file) : std::filesystem::absolute(file, ec);
  return ec ? file : a.lexically_normal().string();
}
std::vector<ParsedDir>& parsedDirs() {
  static std::vector<ParsedDir> v;
  return v;
}
void keepParsed(TabloDir& d, Bytes b, bool moveEntries = false) {
  auto& v = parsedDirs();
  const std::string key = keyOf(d.dirFile());
  auto it = std::find_if(v.begin(), v.end(), [&](const ParsedDir& p) { return p.file == key; });
  if (it == v.end()) {
    if (v.size() >= kParsedDirs) v.erase(v.begin());
    v.emplace_back();
    it = v.end() - 1;
  }
  it->file = key;
  it->old = d.old;
  it->bytes = std::make_shared<const Bytes>(std::move(b));
  auto parsed = std::make_shared<TabloDir>();
  parsed->dir = d.dir, parsed->old = d.old, parsed->base = it->bytes;
  if (moveEntries) parsed->entries = std::move(d.entries);
  else parsed->entries = d.entries;
  it->parsed = std::move(parsed);
  d.base = it->bytes;
}

// Reads the directory file: kept names the parsed directory of the same bytes (b is then left
// empty: the file is compared with those bytes a block at a time), else b holds the file.
bool readKnown(const TabloDir& d, Bytes& b, const ParsedDir*& kept) {
  kept = nullptr;
  b.clear();
  int fd = ::open(d.dirFile().c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0) return false;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  const ParsedDir* cand = nullptr;
  const std::string key = keyOf(d.dirFile());
  for (const ParsedDir& p : parsedDirs())
    if (p.file == key && p.old == d.old && p.bytes->size() == size) cand = &p;
  auto readAt = [&](uint8_t* to, std::size_t n, std::size_t at) {
    return preadAll(fd, reinterpret_cast<char*>(to), n, at);
  };
  bool ok = true;
  std::size_t at = 0;
  if (cand) {
    // While the file matches the kept bytes only a block at a time is held.
    thread_local std::vector<uint8_t> block(1 << 16);
    for (; ok && at < size; at += block.size()) {
      std::size_t n = std::min(block.size(), size - at);
      ok = readAt(block.data(), n, at);
      if (ok && std::memcmp(block.data(), cand->bytes->data() + at, n) != 0) break;
    }
    if (ok && at >= size) kept = cand;
    else if (ok) b.assign(cand->bytes->begin(), cand->bytes->begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (ok && !kept) {
    b.resize(size);
    ok = readAt(b.data() + at, size - at, at);
  }
  ::close(fd);
  if (!ok) b.clear();
  return ok;
}
}  // namespace

void forgetParsedTabloDirs() { parsedDirs().clear(); }

namespace {
// readTabloDir, and for a directory file whose bytes the run keeps parsed, those entries
// (shared, not copied) in kept.
bool readDir(const std::string& dir, TabloDir& d, const char* routine, std::shared_ptr<const TabloDir>* keptOut) {
  d.dir = dir;
  d.entries.clear();
  d.base.reset();
  bool hasNew = fileExists(dir + "/gav.dir"), hasOld = !hasNew && fileExists(dir + "/gavdr9");
  d.old = hasOld && !hasNew ? true : (hasNew ? false : !names83());
  if (!hasNew && !hasOld) return true;
  Bytes b;
  const ParsedDir* kept = nullptr;
  bool read = false;
  {
    // Records are changed in place: a change under way is waited for, never read half done.
    DirLock lock(dir, routine ? routine : "TBLOPN", true);
    read = readKnown(d, b, kept);
  }
  if (!read) {
    reportDamage(routine, d.dirFile(), "cannot be read");
    return false;
  }
  if (kept && keptOut && kept->parsed->dir == dir) {
    *keptOut = kept->parsed;
    return true;
  }
  if (kept) {
    d.entries = kept->parsed->entries;
    d.base = kept->bytes;
    return true;
  }
  if (!parseTabloDir(b, d, routine)) return false;
  keepParsed(d, std::move(b));
  return true;
}
}  // namespace

bool readTabloDir(const std::string& dir, TabloDir& d, const char* routine) { return readDir(dir, d, routine, nullptr); }

std::shared_ptr<const TabloDir> viewTabloDir(const std::string& dir, const char* routine) {
  auto d = std::make_shared<TabloDir>();
  std::shared_ptr<const TabloDir> kept;
  if (!readDir(dir, *d, routine, &kept)) return nullptr;
  if (kept) return kept;
  return d;
}

namespace {
constexpr std::size_t kSector = 512;  // what a disk writes whole at the least

// Writes the change from base (the file's bytes, read under the lock held now) to b in place:
// 1 done, 0 when it has to be written whole (see writeTabloDir), -1 failed (reported, the old
// records put back as far as they can be).
int patchTabloDir(const std::string& file, const Bytes& base, const Bytes& b) {
  if (base.empty() || base.size() % kDirRec != 0 || b.size() % kDirRec != 0 || b.size() < base.size()) return 0;
  // Only where a dead run's journal undoes the change: a torn record then goes at recovery.
  if (!journalCovers(file)) return 0;
  // In a workspace the run made, which its journal removes whole, no state of the file has to
  // survive the run's end: every change goes in place as it stands.
  const bool anyChange = journalRemovesWhole(file);
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // changed records: [from, to) bytes
  std::vector<std::size_t> lit;                            // records that become live
  for (std::size_t at = 0; at < b.size(); at += kDirRec) {
    const uint8_t* n = b.data() + at;
    bool appended = at >= base.size();
    const uint8_t* o = appended ? nullptr : base.data() + at;
    if (o && std::memcmp(o, n, kDirRec) == 0) continue;
    bool wasFree = appended || o[kDirFreeMark] == 1, nowFree = n[kDirFreeMark] == 1;
    if (!anyChange && !wasFree) {
      // A live record is only ever freed in place: its other bytes stay as they are.
      if (!nowFree || std::memcmp(o, n, kDirFreeMark) != 0 ||
          std::memcmp(o + kDirFreeMark + 1, n + kDirFreeMark + 1, kDirRec - kDirFreeMark - 1) != 0)
        return 0;
    } else if (!anyChange && !nowFree) {
      // A free record that becomes live across a sector boundary before its free mark could,
      // torn by a power loss, keep its old name with the new mark: written whole unless the
      // part before the boundary does not change.
      std::size_t into = kSector - at % kSector;
      if (o && into <= kDirFreeMark && std::memcmp(o, n, into) != 0) return 0;
      lit.push_back(at);
    }
    if (!runs.empty() && runs.back().second == at) runs.back().second = at + kDirRec;
    else runs.emplace_back(at, at + kDirRec);
  }
  if (runs.empty()) return 1;
  int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  // A file linked under another name as well (a workspace copied with hard links) is shared
  // with that copy: only a new file under this name leaves the other one as it was.
  struct stat st;
  if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) != base.size() || st.st_nlink != 1) {
    ::close(fd);
    return 0;
  }
  // First every changed record with the free mark of a record becoming live still set, then
  // those marks, one byte each (the marks are written at once in a workspace the run made).
  Bytes first(b);
  for (std::size_t at : lit) first[at + kDirFreeMark] = 1;
  bool ok = true;
  for (const auto& [from, to] : runs)
    ok = ok && pwriteAll(fd, reinterpret_cast<const char*>(first.data()) + from, to - from, from);
  const char live = 0;
  for (std::size_t at : lit) ok = ok && pwriteAll(fd, &live, 1, at + kDirFreeMark);
  ok = ok && syncBeforeRename(file, fd);
  int err = errno;
  if (!ok) {
    // A full disk stops an append: the records the file had go back, and nothing after them.
    for (const auto& [from, to] : runs)
      if (from < base.size())
        (void)pwriteAll(fd, reinterpret_cast<const char*>(base.data()) + from, std::min(to, base.size()) - from, from);
    (void)::ftruncate(fd, static_cast<off_t>(base.size()));
  }
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok) return 1;
  reportWriteFailure(file, err);
  return -1;
}
}  // namespace

namespace {
// The entries of b, a change of base whose unchanged records keep the entries in w: as
// parseTabloDir gives them, checking only the records that changed; false when b would read as
// damaged.
bool parseChanged(const Bytes& base, const Bytes& b, TabloDir& w) {
  if (b.size() % kDirRec != 0 || w.entries.size() != b.size() / kDirRec) return false;
  std::vector<std::size_t> changed;
  for (std::size_t at = 0; at < b.size(); at += kDirRec) {
    if (at < base.size() && std::memcmp(base.data() + at, b.data() + at, kDirRec) == 0) continue;
    DirEntry& e = w.entries[at / kDirRec];
    if (!parseRecord(reinterpret_cast<const char*>(b.data()) + at, w.old, e).empty()) return false;
    if (!e.free) changed.push_back(at / kDirRec);
  }
  for (std::size_t i : changed) {
    const DirEntry& c = w.entries[i];
    for (std::size_t j = 0; j < w.entries.size(); ++j) {
      const DirEntry& o = w.entries[j];
      if (j == i || o.free) continue;
      if (o.number == c.number || (sameName(o.name, c.name) && sameName(o.user, c.user))) return false;
    }
  }
  return true;
}
}  // namespace

bool writeTabloDir(const TabloDir& d) {
  TabloDir w(d);
  return writeTabloDir(std::move(w));
}

bool writeTabloDir(TabloDir&& d) {
  if (!journalTabloBefore(d.dirFile())) return false;
  Bytes b;
  b.reserve(d.entries.size() * kDirRec);
  for (DirEntry& e : d.entries) {
    setField(e.raw.data() + kDirName, kDirNameLen, e.name);
    // "GAVnnnn " or "GAVnnn  ": the number's last four (three) digits.
    char num[8] = {'G', 'A', 'V', ' ', ' ', ' ', ' ', ' '};
    const int digits = d.old ? 3 : 4;
    for (int k = digits - 1, v = std::abs(e.number); k >= 0; --k, v /= 10) num[3 + k] = static_cast<char>('0' + v % 10);
    std::memcpy(e.raw.data() + kDirDataFile, num, 8);
    setField(e.raw.data() + kDirUser, kDirUserLen, e.user);
    e.raw[kDirFreeMark] = e.free ? 1 : 0;
    b.insert(b.end(), e.raw.begin(), e.raw.end());
  }
  int patched = d.base ? patchTabloDir(d.dirFile(), *d.base, b) : 0;
  if (patched < 0 || (patched == 0 && !writeAtomic(d.dirFile(), b))) return false;
  // The next read of this run finds these bytes: they are parsed once here, silently (a
  // directory that would read as damaged is not kept, and its reader reports it). The entries
  // are those bytes parsed: they move into what the run keeps.
  std::shared_ptr<const Bytes> base = d.base;
  if (base ? parseChanged(*base, b, d) : parseTabloDir(b, d, nullptr)) keepParsed(d, std::move(b), true);
  return true;
}

bool restoreTabloDir(const std::string& file, const std::string& original) {
  DirLock lock(std::filesystem::path(file).parent_path().string(), "JOURNAL");
  Bytes cur;
  if (!fileExists(file)) return true;
  if (!readWhole(file, cur)) return false;
  if (cur.size() % kDirRec != 0 || original.size() % kDirRec != 0) return true;
  auto freeAt = [](const char* rec) { return rec[63] == 1; };
  Bytes out(cur);
  std::size_t n = std::min(cur.size(), original.size());
  for (std::size_t at = 0; at < n; at += kDirRec) {
    const char* c = reinterpret_cast<const char*>(cur.data()) + at;
    const char* o = original.data() + at;
    if (freeAt(c) && freeAt(o)) std::memcpy(out.data() + at, o, kDirRec);
  }
  while (out.size() > original.size() &&
         freeAt(reinterpret_cast<const char*>(out.data()) + out.size() - kDirRec))
    out.resize(out.size() - kDirRec);
  return out == cur || writeAtomic(file, out);
}

bool repairTabloDir(const std::string& file) {
  DirLock lock(std::filesystem::path(file).parent_path().string(), "JOURNAL");
  Bytes cur;
  if (!fileExists(file)) return true;
  if (!readWhole(file, cur)) return false;
  bool old = std::filesystem::path(file).filename() == "gavdr9";
  Bytes out(cur.begin(), cur.end() - static_cast<std::ptrdiff_t>(cur.size() % kDirRec));
  DirEntry e;
  for (std::size_t at = 0; at < out.size(); at += kDirRec)
    if (!parseRecord(reinterpret_cast<const char*>(out.data()) + at, old, e).empty()) out[at + kDirFreeMark] = 1;
  return out == cur || writeAtomic(file, out);
}

bool dropNewTabloDir(const std::string& dir, bool madeDir) {
  {
    DirLock lock(dir, "JOURNAL");
    for (const char* name : {"/gav.dir", "/gavdr9"}) {
      const std::string file = dir + name;
      Bytes cur;
      if (!fileExists(file)) continue;
      if (!readWhole(file, cur)) return false;
      bool live = cur.size() % kDirRec != 0;
      for (std::size_t at = 0; !live && at < cur.size(); at += kDirRec) live = cur[at + kDirFreeMark] != 1;
      if (!live && !removeFile(file)) return false;
    }
  }
  // Anything else in it (a settings file, another run's table) keeps it: the removal fails.
  if (madeDir) ::rmdir(dir.c_str());
  return true;
}

int findEntry(const TabloDir& d, const std::string& name, const std::string& user) {
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    const DirEntry& e = d.entries[i];
    if (!e.free && sameName(e.name, name) && (user.empty() || sameName(e.user, user))) return static_cast<int>(i);
  }
  return -1;
}

bool readTableData(const std::string& path, TableData& t, std::string& why) {
  // The head and the items are read first; the rows follow a block at a time into the table's
  // row store.
  ReadFile file;
  if (!file.open(path, why)) return false;
  std::FILE* in = file.in;
  const std::size_t size = file.size;
  Bytes b(std::min(size, kHead));
  if (std::fread(b.data(), 1, b.size(), in) != b.size()) {
    why = "cannot be read";
    return false;
  }
  if (b.size() < kHead || std::memcmp(b.data(), kMagic, 8) != 0) {
    why = "not a table data file";
    return false;
  }
  Get head(b.data() + 8, b.size() - 8);
  int32_t version = head.i32(), nitems = head.i32(), reclen = head.i32(), count = head.i32();
  if (version != 1) {
    why = "unknown version";
    return false;
  }
  if (nitems < 0 || reclen < 0 || count < 0 || static_cast<std::size_t>(nitems) > (size - kHead) / kItem) {
    why = "bad item count";
    return false;
  }
  Bytes items(static_cast<std::size_t>(nitems) * kItem);
  if (std::fread(items.data(), 1, items.size(), in) != items.size()) {
    why = "cannot be read";
    return false;
  }
  const std::size_t rowBytes = size - kHead - items.size();
  Get g(items);
  t.items.clear();
  int64_t itemsEnd = 0;  // the record as far as its items reach; a written table ends there
  for (int32_t i = 0; i < nitems; ++i) {
    TblItemDef it;
    auto text = [&](std::size_t n) {
      std::string s = field(reinterpret_cast<const char*>(g.p + g.at), n);
      g.at += n;
      return s;
    };
    it.name = text(16), it.alt1 = text(16), it.alt2 = text(16);
    it.type = g.i32(), it.width = g.i32(), it.outWidth = g.i32(), it.decimals = g.i32();
    it.start = g.i32(), it.redefined = g.i32();
    // Every field in its range: a damaged width or decimals would size buffers beyond reason.
    if (!printable(it.name, false) || !printable(it.alt1, true) || !printable(it.alt2, true)) {
      why = "item " + std::to_string(i + 1) + " has a bad name";
      return false;
    }
    if (!itemWidthFits(it.type, it.width)) {
      why = "item " + it.name + " has a bad type or width";
      return false;
    }
    if (it.outWidth < 0 || it.outWidth > kMaxOutWidth) {
      why = "item " + it.name + " has a bad output width";
      return false;
    }
    if (it.decimals < -1 || it.decimals > kMaxDecimals) {
      why = "item " + it.name + " has bad decimals";
      return false;
    }
    if (it.redefined != 0 && it.redefined != 1) {
      why = "item " + it.name + " has a bad redefined flag";
      return false;
    }
    if (it.start < 1 || it.width < 1 || static_cast<int64_t>(it.start) - 1 + it.width > reclen) {
      why = "item " + it.name + " lies outside the record";
      return false;
    }
    itemsEnd = std::max<int64_t>(itemsEnd, static_cast<int64_t>(it.start) - 1 + it.width);
    t.items.push_back(it);
  }
  // Without rows nothing else bounds the record length, and readers size a row buffer by it.
  if (reclen > itemsEnd) {
    why = "record length exceeds its items";
    return false;
  }
  if (reclen > 0 && static_cast<std::size_t>(count) > rowBytes / static_cast<std::size_t>(reclen)) {
    why = "row count exceeds the file";
    return false;
  }
  std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(reclen);
  if (rowBytes != bytes) {
    why = "row count does not match the file size";
    return false;
  }
  t.reclen = reclen;
  t.count = count;
  t.rows.clear();
  if (t.viewRows && bytes > SpillBytes::limit() / 8) {
    // The data file is only ever replaced by rename: its descriptor keeps these rows.
    int fd = ::fcntl(::fileno(in), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && t.rows.viewFile(fd, kHead + items.size(), bytes)) return true;
    if (fd >= 0) ::close(fd);
  }
  std::vector<char> block(std::min<std::size_t>(bytes, 1 << 20));
  for (std::size_t left = bytes; left > 0;) {
    std::size_t n = std::min(left, block.size());
    if (std::fread(block.data(), 1, n, in) != n) {
      t.rows.clear();
      why = "cannot be read";
      return false;
    }
    t.rows.append(block.data(), n);
    left -= n;
  }
  return true;
}

namespace {
// The head and the items, as a data file starts.
Bytes tableHead(const TableData& t) {
  Bytes b(kMagic, kMagic + 8);
  b.reserve(kHead + t.items.size() * kItem);
  Put p{b};
  p.i32(1), p.i32(static_cast<int32_t>(t.items.size())), p.i32(t.reclen), p.i32(t.count);
  for (const auto& it : t.items) {
    char f[16];
    for (const std::string* s : {&it.name, &it.alt1, &it.alt2}) {
      setField(f, 16, *s);
      p.raw(f, 16);
    }
    for (int32_t v : {it.type, it.width, it.outWidth, it.decimals, it.start, it.redefined}) p.i32(v);
  }
  return b;
}
}  // namespace

bool writeTableData(const std::string& path, const TableData& t) {
  Bytes b = tableHead(t);
  AtomicWriter w(path);
  w.put(b.data(), b.size());
  t.rows.forEachBlock([&](const char* rows, std::size_t n) {
    w.put(rows, n);
    return true;
  });
  return w.commit();
}

void streamTableData(const std::string& path, TableData& t) {
  if (t.count != 0 || !t.rows.empty()) return;
  int fd = openStreamFile(path);
  if (fd < 0) return;
  if (!t.rows.streamInto(fd, kHead + t.items.size() * kItem)) {
    ::close(fd);
    return;
  }
  t.streamPath = path;
  t.streamItems = t.items.size();
}

int commitTableStream(const std::string& path, TableData& t) {
  std::size_t rows = static_cast<std::size_t>(t.count) * static_cast<std::size_t>(t.reclen);
  if (!t.rows.streaming() || t.streamPath != path || t.streamItems != t.items.size() ||
      t.rows.size() != rows || !t.rows.flushStream())
    return 0;
  Bytes head = tableHead(t);
  return commitStreamFile(t.rows.fd(), path, head.data(), head.size());
}

}  // namespace gvfeat
