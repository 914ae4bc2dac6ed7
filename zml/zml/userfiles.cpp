// Stream units are buffered C streams; the user-file table only refers to them by unit number,
// so the table can travel to the next command with every unit 0 and be reopened there.
#include "zml/zml/userfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/gvbase/ctext.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "zml/zml/records.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"

namespace {
constexpr int32_t kUnits = 20;
constexpr std::size_t kMaxLine = 1024;

std::array<std::FILE*, kUnits>& units() {
  static std::array<std::FILE*, kUnits> u{};
  return u;
}
std::FILE*& slot(int32_t unit) { return units()[static_cast<std::size_t>(unit - 1)]; }
bool open(int32_t unit) { return unit >= 1 && unit <= kUnits && slot(unit) != nullptr; }

std::string pathOf(CText path) {
  char buf[1024];
  f772c(path, buf, sizeof buf);
  sub_env(buf, static_cast<int32_t>(sizeof buf));
  return buf;
}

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
  if (::stat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) std::setvbuf(f, nullptr, _IONBF, 0);
  slot(free) = f;
  unit = free;
  status = 0;
}

UserFile* userFile(int32_t n) {
  if (n < 1 || n > kUnits) return nullptr;
  return &ufltab().units[static_cast<std::size_t>(n - 1)];
}
// The unit argument of [READ] and [WRITE]: a decimal number 1 to 20, else 0.
int32_t unitNumber(CText text) {
  std::string s = Field::str(text);
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  s = s.substr(b);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return -1;
  return v;
}
// An answer text into the result: status -1 when the space is shorter.
void answer(const std::string& text, Text result, int32_t& length, int32_t& status) {
  Field::set(result, text);
  length = static_cast<int32_t>(std::min(text.size(), result.size()));
  status = result.size() < text.size() ? -1 : 0;
}
void closeUser(UserFile& f) {
  zmlcmn().ints.changed = 1;
  if (f.unit != 0 && open(f.unit)) zmlccl(f.unit);
  f = UserFile();
}
bool readable(const UserFile& f) { return f.mode == 1; }
bool writable(const UserFile& f) { return f.mode == 2 || f.mode == 3; }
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
  if (s.empty() && !ended) {
    status = std::ferror(f) ? -1 : -2;
    Field::blank(line);
    return;
  }
  // A piece that filled the record exactly: its line end belongs to it, not to a next record.
  if (!ended && s.size() == kMaxLine) {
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
  if (!s.empty() && s.back() == '\r' && (ended || std::feof(f))) s.pop_back();
  Field::set(line, s);
  length = static_cast<int32_t>(std::min(s.size(), line.size()));
  status = 0;
}

void zmlcwr(const int32_t& unit, CText text, const int32_t& length, int32_t& status) {
  if (!open(unit)) {
    fatalC("zmlcwr: tried to write to an unopened unit");
    status -= 1;
    return;
  }
  std::size_t n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size())));
  std::FILE* f = slot(unit);
  bool ok = std::fwrite(text.data(), 1, n, f) == n && std::fputc('\n', f) != EOF && std::fflush(f) == 0;
  if (ok) status = 0;
  else status -= 1;
}

void ZMLUOP(CText file, const int32_t& mode, Text result, int32_t& length, int32_t& status) {
  if (mode < 1 || mode > 3) {
    status = -2;
    return;
  }
  // The full path (when it fits), so that a next command started in another directory reopens
  // the same file.
  std::string full = gvExpandName(Field::view(file), -4);
  Chars<128> name(full.size() <= 128 ? full : gvExpandName(Field::view(file), -17));
  auto refuse = [&](int32_t code) {
    Field::set(result, "0");
    length = 1;
    status = code;
  };
  int32_t n = 0;
  for (int32_t k = 1; k <= kUnits && n == 0; ++k)
    if (userFile(k)->mode == 0) n = k;
  if (n == 0) return refuse(100);
  for (int32_t k = 1; k <= kUnits; ++k) {
    const UserFile& o = *userFile(k);
    if (o.mode == 0 || o.name.view() != name.view()) continue;
    if (mode == 1 && writable(o)) return refuse(102);
    if (mode != 1) return refuse(103);
  }
  int32_t unit = 0, st = 0;
  if (mode == 1) {
    zmlcex(name, st);
    if (st != 0) return refuse(101);
    zmlcop(unit, name, st);
    if (st != 0) return refuse(102);
  } else if (mode == 2) {
    zmlccr(unit, name, st);
    if (st != 0) return refuse(103);
  } else {
    zmlcex(name, st);
    if (st == 0) {
      zmlcap(unit, name, st);
      if (st != 0) return refuse(102);
    } else {
      zmlccr(unit, name, st);
      if (st != 0) return refuse(103);
    }
  }
  zmlcmn().ints.changed = 1;
  UserFile& u = *userFile(n);
  u.mode = mode;
  u.unit = unit;
  u.records = 0;
  u.name = name;
  answer(std::to_string(n), result, length, status);
}

void ZMLUCL(CText unit, Text result, int32_t& length, int32_t& status) {
  std::string first = Field::str(unit).substr(0, 5);
  Chars<5> up(first);
  CHRFCS(up);
  std::string w = up.str();
  if (w == "-A" || w == "-AL" || w == "-ALL") {
    for (auto& f : ufltab().units)
      if (f.mode != 0) closeUser(f);
    return answer("0", result, length, status);
  }
  int32_t n = unitNumber(unit);
  if (n == -1 || Field::len(unit) == 0) {
    status = 1;
    return;
  }
  UserFile* f = userFile(n);
  if (!f) return answer("101", result, length, status);
  if (f->mode == 0) return answer("102", result, length, status);
  closeUser(*f);
  answer("0", result, length, status);
}

void ZMLURO(const int32_t& n, int32_t& status) {
  status = -1;
  UserFile* f = userFile(n);
  if (!f || f->mode < 1 || f->mode > 3) return;
  int32_t unit = 0, st = 0;
  if (f->mode != 1) {
    zmlcap(unit, f->name, st);
    if (st != 0) return;
    f->unit = unit;
    status = 0;
    return;
  }
  zmlcop(unit, f->name, st);
  if (st != 0) return;
  Chars<1024> rec;
  for (int32_t k = 0; k < f->records; ++k) {
    int32_t len = 0;
    zmlcrd(unit, rec, len, st);
    if (st != 0) {
      zmlccl(unit);
      return;
    }
  }
  f->unit = unit;
  status = 0;
}

void ZMLURD(CText unit, Text result, int32_t& length, int32_t& status) {
  int32_t n = unitNumber(unit);
  UserFile* f = userFile(n);
  if (!f) {
    status = 1;
    return;
  }
  if (!readable(*f)) {
    status = 100;
    return;
  }
  int32_t st = 0;
  if (f->unit == 0) {
    ZMLURO(n, st);
    if (st != 0) {
      status = 103;
      return;
    }
  }
  Chars<1024> rec;
  int32_t len = 0;
  zmlcrd(f->unit, rec, len, st);
  if (st == -2) {
    status = 102;
    return;
  }
  if (st != 0) {
    status = 101;
    return;
  }
  ++f->records;
  zmlcmn().ints.changed = 1;
  int32_t space = std::clamp<int32_t>(length, 0, static_cast<int32_t>(result.size()));
  Field::set(result, std::string_view(rec.data(), static_cast<std::size_t>(len)));
  length = std::min(space, len);
  status = len < space ? 0 : 104;
}

void ZMLUWR(CText unit, CText record, Text result, int32_t& length, int32_t& status) {
  int32_t n = unitNumber(unit);
  UserFile* f = userFile(n);
  if (!f) {
    status = 1;
    return;
  }
  if (!writable(*f)) return answer("100", result, length, status);
  int32_t st = 0;
  if (f->unit == 0) {
    ZMLURO(n, st);
    if (st != 0) return answer("102", result, length, status);
  }
  int32_t len = static_cast<int32_t>(record.size());
  zmlcwr(f->unit, record, len, st);
  if (st != 0) return answer("101", result, length, status);
  ++f->records;
  zmlcmn().ints.changed = 1;
  answer("0", result, length, status);
}

void ZMLULS() {
  bool any = false;
  for (int32_t k = 1; k <= kUnits; ++k) {
    const UserFile& f = *userFile(k);
    if (f.mode == 0) continue;
    any = true;
    MESINT(k);
    MESINT(f.records);
    meschrC(f.mode == 1 ? "R" : (f.mode == 2 ? "W" : "A"));
    meschrC(f.mode == 3 ? "+" : " ");
    MESCHR(f.name);
    informC("Unit %1,5% Record %4%%2,5% Access %3,5% File %5%");
  }
  if (!any) informC("No user-files open");
}

void ZMLUCA() {
  if (zmltrc()(kTrGen)) zmlmsgC(kZmlTrace, "Closing user-files");
  for (auto& f : ufltab().units) {
    if (f.mode == 0 || f.unit == 0) continue;
    if (open(f.unit)) zmlccl(f.unit);
    f.unit = 0;
  }
}
