// The TABLO directory file ("gav.dir", 380-byte records: name 0-31, data-file field 32-39, user
// 40-47, free mark at 63, data-required mark at 71, external mark at 78-79) and the table data
// files ("GVTABLO1", version, item count, record length, row count, items, then the rows).
#include "platform/gvfeat/tabdir.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
    std::memcpy(e.raw.data(), b.data() + at, kDirRec);
    e.free = e.raw[kDirFreeMark] == 1;
    e.name = field(e.raw.data() + kDirName, kDirNameLen);
    e.user = field(e.raw.data() + kDirUser, kDirUserLen);
    std::string num = field(e.raw.data() + kDirNumber, d.old ? 3 : 4);
    std::string rec = " in record " + std::to_string(at / kDirRec + 1);
    if (e.raw[kDirFreeMark] != 0 && e.raw[kDirFreeMark] != 1) return damaged("bad free mark" + rec);
    if (!e.free) {
      bool digits = !num.empty() && num.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::memcmp(e.raw.data() + kDirDataFile, "GAV", 3) != 0)
        return damaged("bad data-file field" + rec);
      e.number = std::stoi(num);
      bool ext = e.raw[kDirExternal] == 'X' && e.raw[kDirExternal + 1] == 'X',
           plain = e.raw[kDirExternal] == ' ' && e.raw[kDirExternal + 1] == ' ';
      if (!printable(e.name, false) || !printable(e.user, true)) return damaged("bad table name or user" + rec);
      if ((e.raw[kDirIndexMark] != 0 && e.raw[kDirIndexMark] != 1) || (!ext && !plain))
        return damaged("bad marks" + rec);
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
  std::string file;
  bool old = false;
  Bytes bytes;
  std::vector<DirEntry> entries;
};
constexpr std::size_t kParsedDirs = 4;
std::vector<ParsedDir>& parsedDirs() {
  static std::vector<ParsedDir> v;
  return v;
}
const ParsedDir* parsedAs(const TabloDir& d, const Bytes& b) {
  for (const ParsedDir& p : parsedDirs())
    if (p.file == d.dirFile() && p.old == d.old && p.bytes == b) return &p;
  return nullptr;
}
void keepParsed(const TabloDir& d, Bytes b) {
  auto& v = parsedDirs();
  auto it = std::find_if(v.begin(), v.end(), [&](const ParsedDir& p) { return p.file == d.dirFile(); });
  if (it == v.end()) {
    if (v.size() >= kParsedDirs) v.erase(v.begin());
    v.emplace_back();
    it = v.end() - 1;
  }
  it->file = d.dirFile();
  it->old = d.old;
  it->bytes = std::move(b);
  it->entries = d.entries;
}
}  // namespace

void forgetParsedTabloDirs() { parsedDirs().clear(); }

bool readTabloDir(const std::string& dir, TabloDir& d, const char* routine) {
  d.dir = dir;
  d.entries.clear();
  bool hasNew = fileExists(dir + "/gav.dir"), hasOld = fileExists(dir + "/gavdr9");
  d.old = hasOld && !hasNew ? true : (hasNew ? false : !names83());
  if (!hasNew && !hasOld) return true;
  Bytes b;
  if (!readWhole(d.dirFile(), b)) {
    reportDamage(routine, d.dirFile(), "cannot be read");
    return false;
  }
  if (const ParsedDir* p = parsedAs(d, b)) {
    d.entries = p->entries;
    return true;
  }
  if (!parseTabloDir(b, d, routine)) return false;
  keepParsed(d, std::move(b));
  return true;
}

bool writeTabloDir(const TabloDir& d) {
  if (!journalTabloBefore(d.dirFile())) return false;
  Bytes b;
  b.reserve(d.entries.size() * kDirRec);
  for (DirEntry e : d.entries) {
    setField(e.raw.data() + kDirName, kDirNameLen, e.name);
    char num[16];
    std::snprintf(num, sizeof num, d.old ? "GAV%03d  " : "GAV%04d ", e.number % (d.old ? 1000 : 10000));
    std::memcpy(e.raw.data() + kDirDataFile, num, 8);
    setField(e.raw.data() + kDirUser, kDirUserLen, e.user);
    e.raw[kDirFreeMark] = e.free ? 1 : 0;
    b.insert(b.end(), e.raw.begin(), e.raw.end());
  }
  if (!writeAtomic(d.dirFile(), b)) return false;
  // The next read of this run finds these bytes: they are parsed once here, silently (a
  // directory that would read as damaged is not kept, and its reader reports it).
  TabloDir w;
  w.dir = d.dir, w.old = d.old;
  if (parseTabloDir(b, w, nullptr)) keepParsed(w, std::move(b));
  return true;
}

void restoreTabloDir(const std::string& file, const std::string& original) {
  DirLock lock(std::filesystem::path(file).parent_path().string(), "JOURNAL");
  Bytes cur;
  if (!fileExists(file) || !readWhole(file, cur)) return;
  if (cur.size() % kDirRec != 0 || original.size() % kDirRec != 0) return;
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
  if (out != cur) writeAtomic(file, out);
}

int findEntry(const TabloDir& d, const std::string& name, const std::string& user) {
  std::string n = upper(name), u = upper(user);
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    const DirEntry& e = d.entries[i];
    if (!e.free && upper(e.name) == n && (u.empty() || upper(e.user) == u)) return static_cast<int>(i);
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
