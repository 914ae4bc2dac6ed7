// Word files held in memory per unit. Units are table indexes from 1; closing frees the slot.
#include "platform/gvbase/vwords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/gvbase/replacefile.h"

namespace {
struct WordUnit {
  bool open = false;
  bool writable = false;
  bool dirty = false;
  std::string path;
  std::string bytes;
};

// A word file is at most this many words: positions beyond it are refused, not allocated.
constexpr int64_t kMaxWords = int64_t{1} << 28;

std::vector<WordUnit>& units() {
  static std::vector<WordUnit> u(1);  // slot 0 unused: units start at 1
  return u;
}

int32_t freeUnit() {
  auto& u = units();
  for (std::size_t i = 1; i < u.size(); ++i)
    if (!u[i].open) return static_cast<int32_t>(i);
  if (u.size() > 4096) return -1;
  u.emplace_back();
  return static_cast<int32_t>(u.size() - 1);
}

WordUnit* unitOf(int32_t unit) {
  auto& u = units();
  if (unit <= 0 || static_cast<std::size_t>(unit) >= u.size() || !u[unit].open) return nullptr;
  return &u[unit];
}
}  // namespace

int32_t VcreatC(const char* path, int32_t, int32_t, int32_t, int32_t, int32_t) {
  if (!path || !*path) return -2;
  // The file must be creatable now, not only when it is closed.
  if (gvReplaceFile(path, "", 0) != 0) return -2;
  int32_t h = freeUnit();
  if (h < 0) return -1;
  units()[h] = WordUnit{true, true, true, path, {}};
  return h;
}

int32_t VopenC(const char* path, int32_t& words, int32_t access, int32_t, int32_t&) {
  words = 0;
  if (!path || VexistC(path) == 0) return 0;
  if (access == 2 && ::access(path, W_OK) != 0) return -2;
  std::string bytes;
  if (gvReadWholeFile(path, bytes) != 0 || bytes.size() % 4 != 0) return -2;
  int32_t h = freeUnit();
  if (h < 0) return -1;
  words = static_cast<int32_t>(bytes.size() / 4);
  units()[h] = WordUnit{true, access == 2, false, path, std::move(bytes)};
  return h;
}

int32_t VwritrC(int32_t unit, int32_t word, const int32_t* buffer, int32_t count) {
  WordUnit* u = unitOf(unit);
  if (!u) return -1;
  if (!u->writable) return -5;
  if (word < 1 || count < 0 || (count > 0 && !buffer) || int64_t{word} - 1 + count > kMaxWords)
    return -3;
  std::size_t end = (static_cast<std::size_t>(word) - 1 + static_cast<std::size_t>(count)) * 4;
  if (u->bytes.size() < end) u->bytes.resize(end, '\0');
  if (count > 0) std::memcpy(u->bytes.data() + (static_cast<std::size_t>(word) - 1) * 4, buffer,
                             static_cast<std::size_t>(count) * 4);
  u->dirty = true;
  return 0;
}

int32_t VreadrC(int32_t unit, int32_t word, int32_t* buffer, int32_t count) {
  WordUnit* u = unitOf(unit);
  if (!u) return -1;
  if (word < 1 || count < 0 || (count > 0 && !buffer)) return -3;
  int64_t have = static_cast<int64_t>(u->bytes.size() / 4) - (word - 1);
  int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(have, count)));
  if (n > 0) std::memcpy(buffer, u->bytes.data() + (static_cast<std::size_t>(word) - 1) * 4,
                         static_cast<std::size_t>(n) * 4);
  return n;
}

int32_t VnwrdC(int32_t unit) {
  WordUnit* u = unitOf(unit);
  return u ? static_cast<int32_t>(u->bytes.size() / 4) : -1;
}

int32_t VtruncC(int32_t unit, int32_t count) {
  WordUnit* u = unitOf(unit);
  if (!u || !u->writable || count < 0) return -1;
  std::size_t end = static_cast<std::size_t>(count) * 4;
  if (end < u->bytes.size()) {
    u->bytes.resize(end);
    u->dirty = true;
  }
  return 0;
}

int32_t VcloseC(int32_t unit) {
  WordUnit* u = unitOf(unit);
  if (!u) return -1;
  int32_t status = 0;
  if (u->writable && u->dirty &&
      gvReplaceFile(u->path, u->bytes.data(), u->bytes.size()) != 0)
    status = -6;
  *u = WordUnit{};
  return status;
}

int32_t VdeletC(const char* path) {
  if (!path || VexistC(path) == 0) return -1;
  return ::unlink(path) == 0 ? 0 : -1;
}

int32_t VexistC(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

std::string gvWordUnitPath(int32_t unit) {
  WordUnit* u = unitOf(unit);
  return u ? u->path : std::string();
}

void vwordReset() { units().assign(1, WordUnit{}); }

#include "platform/gvbase/resets.h"
GAV_REGISTER_RESET("vwords", vwordReset);
