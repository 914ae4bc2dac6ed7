// The list buffer shared by the list builders, sorts, choice lists and the base library
// (call-backs 60 and 61): entries of exactly 256 characters numbered from 1. The storage
// always holds exactly the count of entries.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "zml/funsys/funsys.h"

namespace {
using Entry = std::array<char, kListEntryWidth>;
std::vector<Entry>& entries() {
  static std::vector<Entry> e;
  return e;
}
void listReset() {
  entries().clear();
  entries().shrink_to_fit();
}
Entry blankEntry() {
  Entry e;
  e.fill(' ');
  return e;
}
std::size_t count() { return entries().size(); }
void store(Entry& e, const char* text, int32_t len) {
  e.fill(' ');
  if (text && len > 0) std::memcpy(e.data(), text, std::min<std::size_t>(static_cast<std::size_t>(len), e.size()));
}
}  // namespace
GAV_REGISTER_RESET("list buffer", listReset);

void LSTGET(Text text, const int32_t& n, const int32_t& len) {
  std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(std::max<int32_t>(len, 0)), text.size());
  std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(want), ' ');
  if (n < 1 || static_cast<std::size_t>(n) > count()) return;
  const Entry& e = entries()[static_cast<std::size_t>(n - 1)];
  std::memcpy(text.data(), e.data(), std::min(want, e.size()));
}

void LSTPUT(CText text, const int32_t& n, const int32_t& len) {
  if (n < 1) return;
  auto& es = entries();
  // Entries added below n are blank: nothing undefined can reach a reader.
  if (static_cast<std::size_t>(n) > es.size()) es.resize(static_cast<std::size_t>(n), blankEntry());
  int32_t l = std::min<int32_t>(len, static_cast<int32_t>(text.size()));
  store(es[static_cast<std::size_t>(n - 1)], text.data(), l);
}

void LSTINS(CText text, const int32_t& n, const int32_t& len) {
  auto& es = entries();
  if (n < 1 || static_cast<std::size_t>(n) > es.size()) return;
  Entry e;
  store(e, text.data(), std::min<int32_t>(len, static_cast<int32_t>(text.size())));
  es.insert(es.begin() + (n - 1), e);
}

void LSTDEL(const int32_t& n) {
  auto& es = entries();
  if (n < 1 || static_cast<std::size_t>(n) > es.size()) return;
  es.erase(es.begin() + (n - 1));
  if (es.empty()) listReset();
}

void LSTCLR() { listReset(); }

int32_t LSTCNT() { return static_cast<int32_t>(count()); }

void lstputC(const char* text, int32_t n, int32_t len) {
  if (n < 1) return;
  auto& es = entries();
  if (static_cast<std::size_t>(n) > es.size()) es.resize(static_cast<std::size_t>(n), blankEntry());
  int32_t l = text ? std::min<int32_t>(len, static_cast<int32_t>(std::strlen(text))) : 0;
  store(es[static_cast<std::size_t>(n - 1)], text, l);
}

void lstgetC(char* text, int32_t n, int32_t len) {
  if (!text || len < 0) return;
  LSTGET(Text(text, static_cast<std::size_t>(len)), n, len);
  text[len] = ' ';
  f772cee(text, len + 1);
}

// This system has no drive letters: nothing is added.
void LSTDRV(int32_t&) {}
