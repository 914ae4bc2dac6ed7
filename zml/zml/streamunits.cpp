// Stream units are stdio streams; a unit's slot is its number less one.
#include "zml/zml/streamunits.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/gvbase/ctext.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
// Keeps the open streams in one static table of 20 slots, where a null pointer marks a free unit.
// zmlcop fills the lowest free slot, zmlcrd reads from it and zmlccl empties it again; the
// registered reset closes whatever is still open.
std::array<std::FILE*, 20>& units() {
  static std::array<std::FILE*, 20> u{};
  return u;
}
void unitsReset() {
  for (auto& f : units()) {
    if (f) std::fclose(f);
    f = nullptr;
  }
}
std::FILE* openUnit(int32_t unit) {
  if (unit < 1 || unit > 20) return nullptr;
  return units()[static_cast<std::size_t>(unit - 1)];
}
}  // namespace
GAV_REGISTER_RESET("zml stream units", unitsReset);

void zmlcop(int32_t& unit, CText path, int32_t& status) {
  status = -1;
  std::size_t slot = 0;
  while (slot < 20 && units()[slot]) ++slot;
  if (slot == 20) {
    warnC("zmlcop: no more units");
    return;
  }
  std::string p = gvSubEnv(Field::str(path));
  std::FILE* f = std::fopen(p.c_str(), "r");
  if (!f) return;
  units()[slot] = f;
  unit = static_cast<int32_t>(slot + 1);
  status = 0;
}

void zmlcrd(const int32_t& unit, Text line, int32_t& length, int32_t& status) {
  std::FILE* f = openUnit(unit);
  if (!f) fatalC("zmlcrd: tried to read from an unopened unit");
  Field::blank(line);
  length = 0;
  if (!f) {
    status = -1;
    return;
  }
  std::string s;
  int c = 0;
  // The size is tested before a character is taken, so nothing is lost at the limit: a line of
  // 1500 characters comes as 1024 and then 476.
  while (s.size() < 1024 && (c = std::fgetc(f)) != EOF) {
    if (c == '\n') break;
    s += static_cast<char>(c);
  }
  // A last line without LF still comes back with status 0; the end is reported by the next call.
  if (c == EOF && s.empty()) {
    status = std::ferror(f) ? -1 : -2;
    return;
  }
  if (c == '\n' && !s.empty() && s.back() == '\r') s.pop_back();
  Field::set(line, s);
  length = static_cast<int32_t>(std::min(s.size(), line.size()));
  status = 0;
}

void zmlccl(const int32_t& unit) {
  std::FILE* f = openUnit(unit);
  if (!f) {
    fatalC("zmlccl: tried to close an unopened unit");
    return;
  }
  std::fclose(f);
  // Cleared so that the reset does not close the same stream twice.
  units()[static_cast<std::size_t>(unit - 1)] = nullptr;
}
