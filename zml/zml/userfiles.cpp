// The user-file table over C streams. A file's stream is opened on first use in a command, so
// a table received from the previous command is continued: a reading file after the records
// already read, a writing file at its end.
#include "zml/zml/userfiles.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "zml/zml/records.h"

namespace {
std::array<std::FILE*, 20>& streams() {
  static std::array<std::FILE*, 20> s{};
  return s;
}
void closeStreams() {
  for (auto& f : streams()) {
    if (f) std::fclose(f);
    f = nullptr;
  }
}
GAV_REGISTER_RESET("user-file streams", closeStreams);

bool answer(const std::string& a, Text result, int32_t& length, int32_t& status) {
  if (static_cast<int32_t>(a.size()) > length || a.size() > result.size()) {
    status = -1;
    return false;
  }
  Field::set(result, a);
  length = static_cast<int32_t>(a.size());
  status = 0;
  return true;
}
bool number(CText unit, int32_t& n) {
  int32_t st = 0;
  DECINT(unit, n, st);
  return st == 0 && n >= 1 && n <= 20;
}
bool exists(const std::string& path) {
  struct stat sb{};
  return ::stat(path.c_str(), &sb) == 0;
}
UserFile& file(int32_t n) { return ufltab().units[static_cast<std::size_t>(n - 1)]; }
std::FILE*& stream(int32_t n) { return streams()[static_cast<std::size_t>(n - 1)]; }

// One record of at most `max` characters; a longer line is continued by the next read.
// 0 read, -2 end of file, -1 error.
int readRecord(std::FILE* f, std::string& rec, std::size_t max) {
  rec.clear();
  int c = 0;
  while (rec.size() < max && (c = std::fgetc(f)) != EOF) {
    if (c == '\n') break;
    rec += static_cast<char>(c);
  }
  if (c == EOF && rec.empty()) return std::ferror(f) ? -1 : -2;
  if (!rec.empty() && rec.back() == '\r' && c == '\n') rec.pop_back();
  return 0;
}

// Opens the stream of a user file received without one.
bool reopen(int32_t n) {
  UserFile& u = file(n);
  std::string name(u.name.view());
  if (u.mode == 2 || u.mode == 3) {
    stream(n) = std::fopen(name.c_str(), "a");
    return stream(n) != nullptr;
  }
  if (u.mode != 1) return false;
  stream(n) = std::fopen(name.c_str(), "r");
  if (!stream(n)) return false;
  std::string rec;
  for (int32_t i = 0; i < u.records; ++i)
    if (readRecord(stream(n), rec, 1024) != 0) return false;
  return true;
}
void closeFile(int32_t n) {
  if (stream(n)) std::fclose(stream(n));
  stream(n) = nullptr;
  file(n) = UserFile();
}
}  // namespace

void ZMLUOP(CText fileName, const int32_t& mode, Text result, int32_t& length, int32_t& status) {
  if (mode < 1 || mode > 3) {
    status = -2;
    return;
  }
  Chars<128> full;
  ANAME(fileName, full, -17);
  std::string name(full.view());
  auto fail = [&](int32_t code) {
    answer("0", result, length, status);
    status = code;
  };
  int32_t slot = 0;
  for (int32_t i = 20; i >= 1; --i)
    if (file(i).mode == 0) slot = i;
  if (slot == 0) return fail(100);
  for (int32_t i = 1; i <= 20; ++i) {
    const UserFile& u = file(i);
    if (u.mode == 0 || u.name.view() != name) continue;
    if (mode == 1 && u.mode != 1) return fail(102);
    if (mode != 1) return fail(103);
  }
  std::FILE* f = nullptr;
  if (mode == 1) {
    if (!exists(name)) return fail(101);
    if (!(f = std::fopen(name.c_str(), "r"))) return fail(102);
  } else if (mode == 3 && exists(name)) {
    if (!(f = std::fopen(name.c_str(), "a"))) return fail(102);
  } else if (!(f = std::fopen(name.c_str(), "w"))) {
    return fail(103);
  }
  stream(slot) = f;
  UserFile& u = file(slot);
  u.mode = mode;
  u.records = 0;
  u.name.set(name);
  if (!answer(std::to_string(slot), result, length, status)) closeFile(slot);
}

void ZMLUCL(CText unit, Text result, int32_t& length, int32_t& status) {
  Chars<5> head(std::string_view(unit.data(), std::min<std::size_t>(unit.size(), 5)));
  CHRFCS8(head);
  std::string_view h = head.view();
  if (h == "-A" || h == "-AL" || h == "-ALL") {
    for (int32_t i = 1; i <= 20; ++i)
      if (file(i).mode != 0) closeFile(i);
    answer("0", result, length, status);
    return;
  }
  int32_t n = 0, st = 0;
  DECINT(unit, n, st);
  if (st != 0) {
    status = 1;
    return;
  }
  if (n < 1 || n > 20) return void(answer("101", result, length, status));
  if (file(n).mode == 0) return void(answer("102", result, length, status));
  closeFile(n);
  answer("0", result, length, status);
}

void ZMLURD(CText unit, Text result, int32_t& length, int32_t& status) {
  int32_t n = 0;
  if (!number(unit, n)) {
    status = 1;
    return;
  }
  if (file(n).mode != 1) {
    status = 100;
    return;
  }
  if (!stream(n) && !reopen(n)) {
    status = 103;
    return;
  }
  std::string rec;
  auto cap = static_cast<std::size_t>(std::max<int32_t>(std::min<int32_t>(length, static_cast<int32_t>(result.size())), 0));
  int r = readRecord(stream(n), rec, cap);
  if (r != 0) {
    status = r == -1 ? 101 : 102;
    return;
  }
  ++file(n).records;
  Field::set(result, rec);
  length = static_cast<int32_t>(rec.size());
  status = rec.size() < cap ? 0 : 104;
}

void ZMLUWR(CText unit, CText record, Text result, int32_t& length, int32_t& status) {
  int32_t n = 0;
  if (!number(unit, n)) {
    status = 1;
    return;
  }
  if (file(n).mode != 2 && file(n).mode != 3) return void(answer("100", result, length, status));
  if (!stream(n) && !reopen(n)) return void(answer("102", result, length, status));
  std::FILE* f = stream(n);
  std::size_t len = std::min<std::size_t>(record.size(), 1024);
  bool ok = std::fwrite(record.data(), 1, len, f) == len && std::fputc('\n', f) != EOF && std::fflush(f) == 0;
  if (!ok) return void(answer("101", result, length, status));
  ++file(n).records;
  answer("0", result, length, status);
}
