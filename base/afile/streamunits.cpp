// Stream file units: twenty buffered C streams by unit number 1 to 20, for the interpreter's
// user files and the usage-text reader. Environment references in a path are expanded.
#include "base/afile/streamunits.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/gvbase/ctext.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"

namespace {
// Keeps C streams in a fixed table where a null slot means a free unit. The three open routines
// share openOn, which fills the lowest free slot; zmlccl empties it again. Reading, writing and
// closing check the unit first and report a fatal error when it is not open. The table is shared
// state without a lock.
constexpr int32_t kUnits = kStreamUnits;
constexpr std::size_t kMaxLine = 1024;

// The function-local static is built on first use, so it is ready whenever another static
// initializer asks for it.
std::array<std::FILE*, kUnits>& units() {
  static std::array<std::FILE*, kUnits> u{};
  return u;
}
// Does no range check: the unit must be 1 to 20, which open() tests before it indexes.
std::FILE*& slot(int32_t unit) { return units()[static_cast<std::size_t>(unit - 1)]; }
bool open(int32_t unit) { return unit >= 1 && unit <= kUnits && slot(unit) != nullptr; }

std::string pathOf(CText path) {
  char buf[1024];
  f772c(path, buf, sizeof buf);
  sub_env(buf, static_cast<int32_t>(sizeof buf));
  return buf;
}

// On failure status is -1 and the caller's unit keeps its value, since it is set only after fopen
// succeeds.
void openOn(int32_t& unit, CText path, const char* mode, const char* routine, int32_t& status) {
  status = -1;
  int32_t free = 0;
  for (int32_t u = 1; u <= kUnits && free == 0; ++u)
    if (!slot(u)) free = u;
  if (free == 0) {
    warnC((std::string(routine) + ": no more units").c_str());
    return;
  }
  std::string p = pathOf(path);
  if (mode[0] == 'w' && ::access(p.c_str(), F_OK) == 0 && ::access(p.c_str(), W_OK) != 0) return;
  std::FILE* f = std::fopen(p.c_str(), mode);
  if (!f) return;
  struct stat st{};
  // A named pipe gets no buffering, so bytes do not wait in the stream. setvbuf must come before
  // the first read or write.
  if (::stat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) std::setvbuf(f, nullptr, _IONBF, 0);
  slot(free) = f;
  unit = free;
  status = 0;
}

}  // namespace

void zmlUnitsReset() {
  for (auto& f : units()) {
    if (f) std::fclose(f);
    f = nullptr;
  }
}
GAV_REGISTER_RESET("stream file units", zmlUnitsReset);
bool zmlUnitOpen(int32_t unit) { return open(unit); }

void zmlcex(CText path, int32_t& status) {
  status = ::access(pathOf(path).c_str(), F_OK) == 0 ? 0 : -1;
}
void zmlcop(int32_t& unit, CText path, int32_t& status) { openOn(unit, path, "r", "zmlcop", status); }
void zmlccr(int32_t& unit, CText path, int32_t& status) { openOn(unit, path, "w", "zmlccr", status); }
void zmlcap(int32_t& unit, CText path, int32_t& status) { openOn(unit, path, "a", "zmlcap", status); }

void zmlccl(const int32_t& unit) {
  if (!open(unit)) {
    fatalC("zmlccl: tried to close an unopened unit");
    return;
  }
  std::fclose(slot(unit));
  slot(unit) = nullptr;
}

void zmlcrd(const int32_t& unit, Text line, int32_t& length, int32_t& status) {
  length = 0;
  if (!open(unit)) {
    fatalC("zmlcrd: tried to read from an unopened unit");
    status = -1;
    return;
  }
  std::FILE* f = slot(unit);
  std::string s;
  bool ended = false;
  int ch = 0;
  while (s.size() < kMaxLine && (ch = std::getc(f)) != EOF) {
    if (ch == '\n') {
      ended = true;
      break;
    }
    s.push_back(static_cast<char>(ch));
  }
  // An empty line has ended set and returns length 0 with status 0. A last line without a line
  // feed is returned normally, and the next call gives -2.
  if (s.empty() && !ended) {
    status = std::ferror(f) ? -1 : -2;
    Field::blank(line);
    return;
  }
  // A piece that filled the record exactly: its line end belongs to it, not to a next record.
  if (!ended && s.size() == kMaxLine) {
    // Without this look-ahead, a line of exactly 1024 characters would be followed by a false
    // empty line.
    int next = std::getc(f);
    if (next == '\r') {
      int after = std::getc(f);
      if (after == '\n') ended = true;
      else {
        if (after != EOF) std::ungetc(after, f);
        // The CR stays for the next piece.
        std::ungetc('\r', f);
      }
    } else if (next == '\n') {
      ended = true;
    } else if (next != EOF) {
      std::ungetc(next, f);
    }
  }
  // A CR is dropped only at a line end or the end of the file; elsewhere it is data.
  if (!s.empty() && s.back() == '\r' && (ended || std::feof(f))) s.pop_back();
  Field::set(line, s);
  // A line longer than the caller's field is cut: 100 characters read into a field of 80 give
  // length 80.
  length = static_cast<int32_t>(std::min(s.size(), line.size()));
  status = 0;
}

// Failure subtracts from the incoming status, so the caller must set it first: 0 becomes -1. A
// negative length writes just the line feed.
void zmlcwr(const int32_t& unit, CText text, const int32_t& length, int32_t& status) {
  if (!open(unit)) {
    fatalC("zmlcwr: tried to write to an unopened unit");
    status -= 1;
    return;
  }
  std::size_t n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size())));
  std::FILE* f = slot(unit);
  // Flushing each line lets a failed write show in this call's status, not at close.
  bool ok = std::fwrite(text.data(), 1, n, f) == n && std::fputc('\n', f) != EOF && std::fflush(f) == 0;
  if (ok) status = 0;
  else status -= 1;
}
