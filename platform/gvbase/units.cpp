// Units over stdio streams. Reading keeps a running offset and the start offsets of the last
// few records, so that backspace can return to the ones before without a system call per
// record; a backspace past them finds the record again from the start of the file.
#include "platform/gvbase/units.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gvbase/failpath.h"

namespace {
constexpr int32_t kFirstUnit = 10;
constexpr int32_t kLastUnit = 299;

// Records a backspace can step back over without reading the file again.
constexpr std::size_t kHistory = 64;

// The start offsets of the last records read, newest last, in a ring of kHistory.
class Starts {
 public:
  void push(long start) {
    at_[head_] = start;
    head_ = (head_ + 1) % kHistory;
    if (size_ < kHistory) ++size_;
  }
  bool empty() const { return size_ == 0; }
  long back() const { return at_[(head_ + kHistory - 1) % kHistory]; }
  void pop() {
    head_ = (head_ + kHistory - 1) % kHistory;
    --size_;
  }
  void clear() { head_ = size_ = 0; }

 private:
  std::array<long, kHistory> at_{};
  std::size_t head_ = 0, size_ = 0;
};

struct Unit {
  std::FILE* fp = nullptr;
  std::string path;
  bool writing = false;
  int error = 0;  // the first write failure's errno: sticky, so a later check still sees it
  long pos = 0;    // offset of the next record; -1 unknown (after a write), asked of the stream
  long count = 0;  // records read since the start, less those stepped back over
  Starts starts;  // start offsets of the last records read
  // A file opened to read is read a block at a time: its bytes from bufAt to bufLen are the
  // next ones; atEnd is the stream's end-of-file state as the records have reached it.
  bool blocked = false;
  std::vector<char> buf;
  std::size_t bufAt = 0, bufLen = 0;
  bool atEnd = false;
  std::string line;  // a record that did not lie whole in the block, put together
  long unended = 0;  // the number (count) of a last record read without its line end; 0 none
};

constexpr std::size_t kReadBlock = 64 * 1024;

// The stream was moved (rewind, seek): what the block held is no longer next.
void dropBlock(Unit& u) {
  u.bufAt = u.bufLen = 0;
  u.atEnd = false;
}
bool atEnd(Unit& u) { return u.blocked ? u.atEnd : std::feof(u.fp) != 0; }

// The next record of a blocked unit: 0 read, 1 end of file, -1 error, as gvUnitRead.
int readBlocked(Unit& u, std::string& record, std::size_t& consumed) {
  bool any = false;
  consumed = 0;
  for (;;) {
    if (u.bufAt == u.bufLen) {
      if (u.buf.empty()) u.buf.resize(kReadBlock);
      u.bufAt = 0;
      u.bufLen = std::fread(u.buf.data(), 1, u.buf.size(), u.fp);
      if (u.bufLen == 0) {
        u.atEnd = true;
        if (!any) return std::ferror(u.fp) ? -1 : 1;
        return 0;  // a last record without its line end
      }
    }
    any = true;
    const char* p = u.buf.data() + u.bufAt;
    std::size_t avail = u.bufLen - u.bufAt;
    if (const char* nl = gvLineEnd(p, avail)) {
      std::size_t k = static_cast<std::size_t>(nl - p);
      record.append(p, k);
      u.bufAt += k + 1;
      consumed += k + 1;
      return 0;
    }
    record.append(p, avail);
    u.bufAt = u.bufLen;
    consumed += avail;
  }
}

// As readBlocked, but the record is a view: into the block when it lies whole in it, else
// into the unit's own line.
int readBlockedView(Unit& u, std::string_view& record, std::size_t& consumed) {
  if (u.bufAt < u.bufLen) {
    const char* p = u.buf.data() + u.bufAt;
    if (const char* nl = gvLineEnd(p, u.bufLen - u.bufAt)) {
      std::size_t k = static_cast<std::size_t>(nl - p);
      record = std::string_view(p, k);
      u.bufAt += k + 1;
      consumed = k + 1;
      return 0;
    }
  }
  u.line.clear();
  int rc = readBlocked(u, u.line, consumed);
  record = u.line;
  return rc;
}

void remember(Unit& u, long start) {
  u.starts.push(start);
  ++u.count;
}

// The start of record `k` (from 0) of a file read beyond the kept starts: the file is read
// again from its start, and the starts of the records before k are kept again.
long startOf(Unit& u, long k) {
  std::rewind(u.fp);
  u.starts.clear();
  long at = 0;
  for (long i = 0; i < k; ++i) {
    u.starts.push(at);
    int c;
    while ((c = getc_unlocked(u.fp)) != EOF && c != '\n') ++at;
    if (c == EOF) break;
    ++at;
  }
  return at;
}

struct Pool {
  std::map<int32_t, bool> taken;
  std::map<int32_t, Unit> open;
  // The unit found last: a file is mostly read or written on one unit a record at a time.
  int32_t lastUnit = 0;
  Unit* last = nullptr;
};
Pool& pool() {
  static Pool p;
  return p;
}
Unit* findOpen(int32_t unit);
inline Unit* find(int32_t unit) {
  Pool& p = pool();
  return p.last && p.lastUnit == unit ? p.last : findOpen(unit);
}
Unit* findOpen(int32_t unit) {
  Pool& p = pool();
  auto it = p.open.find(unit);
  if (it == p.open.end()) return nullptr;
  p.lastUnit = unit;
  p.last = &it->second;
  return p.last;
}
}  // namespace

void LUNGET(int32_t& unit, int32_t& status) {
  for (int32_t u = kFirstUnit; u <= kLastUnit; ++u) {
    if (!pool().taken[u]) {
      pool().taken[u] = true;
      unit = u;
      status = 0;
      return;
    }
  }
  status = -1;
}

void LUNGIV(int32_t unit) { pool().taken[unit] = false; }

int gvUnitOpen(int32_t unit, const std::string& path, UnitOpen how) {
  if (find(unit)) gvUnitClose(unit);
  const char* mode = how == UnitOpen::Old ? "rb" : how == UnitOpen::New ? "wb" : "r+b";
  std::FILE* fp = nullptr;
  if (how == UnitOpen::Fresh) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 && !(fp = ::fdopen(fd, "wb"))) ::close(fd);
  } else {
    fp = std::fopen(path.c_str(), mode);
  }
  if (!fp) return -1;
  Unit u;
  u.fp = fp;
  u.path = path;
  u.writing = how != UnitOpen::Old;
  if (how == UnitOpen::Old) u.blocked = true;
  else u.pos = -1;
  if (how == UnitOpen::Append) {
    // A last line without its line end gets one, so the next record starts a line.
    if (std::fseek(fp, 0, SEEK_END) == 0 && std::ftell(fp) > 0) {
      std::fseek(fp, -1, SEEK_END);
      int c = std::fgetc(fp);
      std::fseek(fp, 0, SEEK_END);
      if (c != '\n') std::fputc('\n', fp);
    }
  }
  pool().open[unit] = std::move(u);
  return 0;
}

namespace {
[[gnu::noinline]] int readViewSlow(int32_t unit, std::string_view& record);
}  // namespace

int gvUnitReadView(int32_t unit, std::string_view& record) {
  gvSignalCheck();
  // The common case kept small: the next record ends within the next eight bytes of the block
  // of the unit read last.
  Pool& p = pool();
  Unit* u = p.last;
  if (u && p.lastUnit == unit && u->blocked && u->pos >= 0 && u->bufLen - u->bufAt >= 8 &&
      u->bufAt < u->bufLen) {
    const char* at = u->buf.data() + u->bufAt;
    if (const char* nl = gvLineEndInWord(at)) {
      std::size_t k = static_cast<std::size_t>(nl - at);
      u->bufAt += k + 1;
      remember(*u, u->pos);
      u->pos += static_cast<long>(k + 1);
      if (k > 0 && at[k - 1] == '\r') --k;
      record = std::string_view(at, k);
      return 0;
    }
  }
  return readViewSlow(unit, record);
}

std::string_view gvUnitBlockRest(int32_t unit) {
  gvSignalCheck();
  Unit* u = find(unit);
  if (!u || !u->blocked || u->pos < 0 || u->bufAt >= u->bufLen) return {};
  return std::string_view(u->buf.data() + u->bufAt, u->bufLen - u->bufAt);
}

void gvUnitSkip(int32_t unit, std::size_t bytes, long records) {
  Unit* u = find(unit);
  if (!u || records <= 0 || u->pos < 0 || bytes > u->bufLen - u->bufAt) return;
  u->bufAt += bytes;
  u->pos += static_cast<long>(bytes);
  u->count += records;
  u->starts.clear();  // the starts of the records skipped are not kept
}

namespace {
int readViewSlow(int32_t unit, std::string_view& record) {
  record = {};
  Unit* u = find(unit);
  if (!u) return -1;
  if (u->pos < 0) u->pos = std::ftell(u->fp);
  long start = u->pos;
  std::size_t consumed = 0;
  if (u->blocked) {
    if (int rc = readBlockedView(*u, record, consumed); rc != 0) {
      record = {};
      return rc;
    }
  } else {
    std::FILE* fp = u->fp;
    int c = getc_unlocked(fp);
    if (c == EOF) return std::ferror(fp) ? -1 : 1;
    u->line.clear();
    while (c != EOF && c != '\n') {
      u->line.push_back(static_cast<char>(c));
      c = getc_unlocked(fp);
    }
    consumed = u->line.size() + (c == '\n' ? 1 : 0);
    record = u->line;
  }
  if (start >= 0) u->pos = start + static_cast<long>(consumed);
  // Only here can a record lack its line end: the file ended inside it.
  bool unended = consumed == record.size();
  if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  remember(*u, start);
  if (unended) u->unended = u->count;
  return 0;
}
}  // namespace

int gvUnitRead(int32_t unit, std::string& record) {
  std::string_view view;
  int rc = gvUnitReadView(unit, view);
  if (rc != -1 || find(unit)) record.assign(view);  // a unit not open leaves the record alone
  return rc;
}

int gvUnitWrite(int32_t unit, std::string_view record) {
  gvSignalCheck();
  Unit* u = find(unit);
  if (!u || !u->writing) return -1;
  if (u->error != 0) return -1;
  // A read may have preceded (append mode): the stream is positioned before writing. After a
  // write (pos -1) it is already, and a seek would flush the stream's buffer every record.
  if (u->pos >= 0) std::fseek(u->fp, 0, SEEK_CUR);
  errno = 0;
  u->pos = -1;
  if (std::fwrite(record.data(), 1, record.size(), u->fp) != record.size() ||
      std::fputc('\n', u->fp) == EOF) {
    u->error = errno != 0 ? errno : EIO;
    return -1;
  }
  return 0;
}

int gvUnitFinish(int32_t unit, int& error) {
  error = 0;
  Unit* u = find(unit);
  if (!u || !u->writing) {
    error = EBADF;
    return -1;
  }
  if (u->error == 0) {
    errno = 0;
    if (std::fflush(u->fp) != 0 || std::ferror(u->fp)) u->error = errno != 0 ? errno : EIO;
  }
  if (u->error == 0 && ::fsync(::fileno(u->fp)) != 0 && errno != EINVAL) u->error = errno;
  error = u->error;
  return error == 0 ? 0 : -1;
}

void gvUnitRewind(int32_t unit) {
  if (Unit* u = find(unit)) {
    std::rewind(u->fp);
    dropBlock(*u);
    u->starts.clear();
    u->count = 0;
    u->unended = 0;
    u->pos = 0;
  }
}

void gvUnitBackspace(int32_t unit) {
  Unit* u = find(unit);
  if (!u) return;
  if (atEnd(*u) && u->count > 0) {
    // After end of file: go to the end of the last record.
    std::clearerr(u->fp);
    std::fseek(u->fp, 0, SEEK_END);
    dropBlock(*u);
    u->pos = -1;
    return;
  }
  dropBlock(*u);
  if (u->count > 0) {
    long at;
    if (!u->starts.empty()) {
      at = u->starts.back();
      u->starts.pop();
    } else {
      at = startOf(*u, u->count - 1);
    }
    std::clearerr(u->fp);
    std::fseek(u->fp, at, SEEK_SET);
    u->pos = at;
    --u->count;
  } else {
    std::clearerr(u->fp);
    std::rewind(u->fp);
    u->pos = 0;
  }
}

int gvUnitClose(int32_t unit) {
  auto it = pool().open.find(unit);
  if (it == pool().open.end()) return -1;
  if (pool().last == &it->second) pool().last = nullptr;
  bool failed = it->second.error != 0;
  if (std::fclose(it->second.fp) != 0) failed = true;
  pool().open.erase(it);
  return failed ? -1 : 0;
}

bool gvUnitIsOpen(int32_t unit) { return find(unit) != nullptr; }

bool gvUnitLastUnended(int32_t unit) {
  Unit* u = find(unit);
  return u && u->unended > 0 && u->unended == u->count;
}

std::string gvUnitName(int32_t unit) {
  Unit* u = find(unit);
  return u ? u->path : std::string();
}
