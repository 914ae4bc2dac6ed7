// Units over stdio streams. Reading keeps a running offset and the start offsets of the last
// few records, so that backspace can return to the ones before without a system call per
// record; a backspace past them finds the record again from the start of the file.
#include "platform/gvbase/units.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/gvbase/failpath.h"

namespace {
constexpr int32_t kFirstUnit = 10;
constexpr int32_t kLastUnit = 299;

struct Unit {
  std::FILE* fp = nullptr;
  std::string path;
  bool writing = false;
  int error = 0;  // the first write failure's errno: sticky, so a later check still sees it
  long pos = 0;    // offset of the next record; -1 unknown (after a write), asked of the stream
  long count = 0;  // records read since the start, less those stepped back over
  std::deque<long> starts;  // start offsets of the last records read (at most kHistory)
  // A file opened to read is read a block at a time: its bytes from bufAt to bufLen are the
  // next ones; atEnd is the stream's end-of-file state as the records have reached it.
  bool blocked = false;
  std::vector<char> buf;
  std::size_t bufAt = 0, bufLen = 0;
  bool atEnd = false;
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
    if (const void* nl = std::memchr(p, '\n', avail)) {
      std::size_t k = static_cast<std::size_t>(static_cast<const char*>(nl) - p);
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

// Records a backspace can step back over without reading the file again.
constexpr std::size_t kHistory = 64;

void remember(Unit& u, long start) {
  u.starts.push_back(start);
  if (u.starts.size() > kHistory) u.starts.pop_front();
  ++u.count;
}

// The start of record `k` (from 0) of a file read beyond the kept starts: the file is read
// again from its start, and the starts of the records before k are kept again.
long startOf(Unit& u, long k) {
  std::rewind(u.fp);
  u.starts.clear();
  long at = 0;
  for (long i = 0; i < k; ++i) {
    u.starts.push_back(at);
    if (u.starts.size() > kHistory) u.starts.pop_front();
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
};
Pool& pool() {
  static Pool p;
  return p;
}
Unit* find(int32_t unit) {
  auto it = pool().open.find(unit);
  return it == pool().open.end() ? nullptr : &it->second;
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
  std::FILE* fp = std::fopen(path.c_str(), mode);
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

int gvUnitRead(int32_t unit, std::string& record) {
  gvSignalCheck();
  Unit* u = find(unit);
  if (!u) return -1;
  if (u->pos < 0) u->pos = std::ftell(u->fp);
  long start = u->pos;
  record.clear();
  std::size_t consumed = 0;
  if (u->blocked) {
    if (int rc = readBlocked(*u, record, consumed); rc != 0) return rc;
  } else {
    std::FILE* fp = u->fp;
    int c = getc_unlocked(fp);
    if (c == EOF) return std::ferror(fp) ? -1 : 1;
    while (c != EOF && c != '\n') {
      record.push_back(static_cast<char>(c));
      c = getc_unlocked(fp);
    }
    consumed = record.size() + (c == '\n' ? 1 : 0);
  }
  if (start >= 0) u->pos = start + static_cast<long>(consumed);
  if (!record.empty() && record.back() == '\r') record.pop_back();
  remember(*u, start);
  return 0;
}

int gvUnitWrite(int32_t unit, std::string_view record) {
  gvSignalCheck();
  Unit* u = find(unit);
  if (!u || !u->writing) return -1;
  if (u->error != 0) return -1;
  std::fseek(u->fp, 0, SEEK_CUR);  // a read may have preceded (append mode)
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
      u->starts.pop_back();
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
  bool failed = it->second.error != 0;
  if (std::fclose(it->second.fp) != 0) failed = true;
  pool().open.erase(it);
  return failed ? -1 : 0;
}

bool gvUnitIsOpen(int32_t unit) { return find(unit) != nullptr; }

std::string gvUnitName(int32_t unit) {
  Unit* u = find(unit);
  return u ? u->path : std::string();
}
