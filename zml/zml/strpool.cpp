// The pool grows in memory, keeping every handle's number and text and the free lists' order
// (increasing). It writes no dump file: that would put every variable value on disk in clear.
// It grows as long as memory lasts; a failed allocation is the fatal message of its step.
#include "zml/zml/strpool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/streamc.h"
#include "zml/zml/zmlmsg.h"

namespace {
bool inUse(int32_t h) {
  auto& p = strpool();
  return h > 0 && h < static_cast<int32_t>(p.entries.size()) &&
         p.entries[static_cast<std::size_t>(h)].next == -2;
}
StringEntry* entry(int32_t h) {
  auto& p = strpool();
  if (h <= 0 || h >= static_cast<int32_t>(p.entries.size())) return nullptr;
  return &p.entries[static_cast<std::size_t>(h)];
}
// The free list a handle goes on: the low one while a reserved symbol can carry it.
int32_t& listOf(int32_t h) {
  auto& p = strpool();
  return h < StringPool::kMarkLimit ? p.freeHead : p.freeHigh;
}
// The free lists from the highest index down to 1, so that they run in increasing order.
void rebuildFreeList() {
  auto& p = strpool();
  p.freeHead = p.freeHigh = -1;
  for (int32_t h = static_cast<int32_t>(p.entries.size()) - 1; h >= 1; --h) {
    auto& e = p.entries[static_cast<std::size_t>(h)];
    if (e.next == -2) continue;
    int32_t& head = listOf(h);
    e.next = head;
    head = h;
  }
}
[[noreturn]] void outOfMemory(const char* text) {
  zmlmsgC(kZmlFatal, text);
  FATAL(Field::of(text));  // not reached: the fatal level ends the command
}
void grow() {
  auto& p = strpool();
  auto size = static_cast<int32_t>(p.entries.size());
  int32_t grown = static_cast<int32_t>(std::min<double>(size * 1.6, p.growthLimit));
  if (grown <= size) outOfMemory("Not enough memory for string pool");
  try {
    p.entries.resize(static_cast<std::size_t>(grown));
  } catch (const std::bad_alloc&) {
    outOfMemory("Not enough memory for string pool");
  }
  ++p.layout;
  rebuildFreeList();
}
int32_t take(int32_t& head) {
  auto& p = strpool();
  int32_t handle = head;
  auto& e = p.entries[static_cast<std::size_t>(handle)];
  head = e.next;
  e.next = -2;
  e.text.clear();
  e.hasText = false;
  return handle;
}
// Out of line: the common in-place write of strput needs no stack frame.
[[gnu::noinline]] int32_t assignText(std::string& t, CText text) {
  try {
    t.assign(text.data(), text.size());
  } catch (const std::bad_alloc&) {
    outOfMemory("Not enough memory to create string");
  }
  return static_cast<int32_t>(text.size());
}
// A text no longer than the one held, written over it; the new text may be a part of the old.
[[gnu::noinline]] int32_t overwriteText(std::string& t, CText text) {
  std::size_t n = text.size();
  if (n > 0) std::memmove(t.data(), text.data(), n);
  t.resize(n);
  return static_cast<int32_t>(n);
}
[[noreturn]] void damaged() {
  mesrtnC("strrcv");
  FATAL(Field::of("Cannot read from string environment file"));
}
}  // namespace

namespace {
void poolReset() {
  strfre();
  strpool().growthLimit = INT32_MAX;
}
}  // namespace
GAV_REGISTER_RESET("string pool", poolReset);

void strini() {
  auto& p = strpool();
  p.entries.assign(StringPool::kStartSize, StringEntry());
  ++p.layout;
  p.entries[0].next = -2;  // entry 0 is never handed out
  rebuildFreeList();
}

void strfre() {
  auto& p = strpool();
  p.entries.clear();
  p.entries.shrink_to_fit();
  ++p.layout;
  p.freeHead = p.freeHigh = -1;
}

void strnew(int32_t& handle) {
  auto& p = strpool();
  if (p.entries.empty()) strini();
  if (p.freeHigh < 0 && p.freeHead < 0) grow();
  handle = take(p.freeHigh >= 0 ? p.freeHigh : p.freeHead);
}

void strnewMarked(int32_t& handle) {
  auto& p = strpool();
  if (p.entries.empty()) strini();
  while (p.freeHead < 0 && static_cast<int32_t>(p.entries.size()) < StringPool::kMarkLimit) grow();
  handle = p.freeHead < 0 ? 0 : take(p.freeHead);
}

int32_t strpool_detail::putText(int32_t handle, CText text) {
  StringEntry* e = entry(handle);
  if (!e) return 0;
  std::string& t = e->text;
  std::size_t n = text.size();
  e->hasText = true;
  // A text no longer than the one held is written over it: no allocation. The move allows the
  // new text to be a part of the old one.
  if (n > t.size()) [[unlikely]]
    return assignText(t, text);
  // (A short text of the same length was written over by strput itself.)
  return overwriteText(t, text);
}

int32_t strcre(CText text) {
  int32_t h = 0;
  strnew(h);
  strput(h, text);
  return h;
}

void strget(const int32_t& handle, Text field, int32_t& length) {
  Field::blank(field);
  length = 0;
  if (!inUse(handle)) return;
  const auto& t = entry(handle)->text;
  std::size_t n = std::min(field.size(), t.size());
  std::memcpy(field.data(), t.data(), n);
  length = static_cast<int32_t>(n);
}

int32_t strlng(const int32_t& handle) {
  return inUse(handle) ? static_cast<int32_t>(entry(handle)->text.size()) : 0;
}

void strcph(const int32_t& source, const int32_t& target) {
  if (source == target) return;
  StringEntry* s = entry(source);
  StringEntry* t = entry(target);
  if (!s || !t) return;
  t->text = s->text;
  t->hasText = true;
}

int32_t strapp(const int32_t& source, const int32_t& target) {
  StringEntry* s = entry(source);
  StringEntry* t = entry(target);
  if (!t) return 0;
  try {
    if (s) t->text += std::string(s->text);  // a copy: source and target may be one entry
  } catch (const std::bad_alloc&) {
    outOfMemory("No memory for string concatenation operation");
  }
  t->hasText = true;
  return static_cast<int32_t>(t->text.size());
}

void strblk(const int32_t& handle) {
  if (StringEntry* e = entry(handle)) {
    e->text = " ";
    e->hasText = true;
  }
}

int32_t strqbl(const int32_t& handle) {
  if (handle == 0) return 1;
  StringEntry* e = entry(handle);
  if (!e || !e->hasText) {
    informC("Empty string passed to strqbl()");
    return 0;
  }
  return e->text.empty() || e->text[0] == ' ' ? 1 : 0;
}

void strrel(const int32_t& handle) {
  if (!inUse(handle)) {
    informC("Attempt to release an unallocated string handle.");
    return;
  }
  StringEntry* e = entry(handle);
  e->text.clear();
  e->text.shrink_to_fit();
  e->hasText = false;
  int32_t& head = listOf(handle);
  e->next = head;
  head = handle;
}

std::string strtext(int32_t handle) { return inUse(handle) ? entry(handle)->text : std::string(); }


void strsnd() {
  auto& p = strpool();
  int32_t size = static_cast<int32_t>(p.entries.size());
  int32_t count = 0;
  for (int32_t h = 1; h < size; ++h)
    if (inUse(h)) ++count;
  swriteC(&size, 1);
  swriteC(&count, 1);
  for (int32_t h = 1; h < size; ++h) {
    if (!inUse(h)) continue;
    const std::string& t = entry(h)->text;
    int32_t len = static_cast<int32_t>(t.size());
    std::vector<int32_t> words(static_cast<std::size_t>(len / 4 + 1), 0);
    std::memcpy(words.data(), t.data(), t.size());
    swriteC(&h, 1);
    swriteC(&len, 1);
    swriteC(words.data(), static_cast<int32_t>(words.size()));
  }
}

void strrcv() {
  strfre();
  auto& p = strpool();
  int32_t size = 0, count = 0;
  if (sreadC(&size, 1) != 0 || sreadC(&count, 1) != 0) damaged();
  // Every entry takes three words at least: a count the section cannot hold is damage.
  if (size < 1 || count < 0 || count >= size || static_cast<int64_t>(count) * 3 > gvStreamRemaining()) damaged();
  std::vector<std::pair<int32_t, std::string>> texts(static_cast<std::size_t>(count));
  int32_t last = 0;
  for (auto& [h, text] : texts) {
    int32_t len = 0;
    if (sreadC(&h, 1) != 0 || sreadC(&len, 1) != 0) damaged();
    // The handles come in increasing order; a length past what the section still holds is
    // damage, found before any allocation.
    if (h <= last || h >= size || len < 0 || len > (1 << 24) || len / 4 + 1 > gvStreamRemaining()) damaged();
    last = h;
    std::vector<int32_t> words(static_cast<std::size_t>(len / 4 + 1));
    if (sreadC(words.data(), static_cast<int32_t>(words.size())) != 0) damaged();
    text.assign(reinterpret_cast<const char*>(words.data()), static_cast<std::size_t>(len));
  }
  // The entries above the last one in use are free: the pool holds them only up to its start
  // size, so that a damaged size allocates nothing, and grows again when they are needed.
  int32_t made = std::min(size, std::max(last + 1, StringPool::kStartSize));
  try {
    p.entries.assign(static_cast<std::size_t>(made), StringEntry());
  } catch (const std::bad_alloc&) {
    mesrtnC("strrcv");
    FATAL(Field::of("No memory to load string environment from file"));
  }
  ++p.layout;
  p.entries[0].next = -2;
  for (auto& [h, text] : texts) {
    auto& e = p.entries[static_cast<std::size_t>(h)];
    e.text = std::move(text);
    e.hasText = true;
    e.next = -2;
  }
  rebuildFreeList();
}

void strdmp() {
  auto& p = strpool();
  if (p.entries.empty()) {
    informC("The string pool is not initialized.");
    return;
  }
  bool any = false;
  for (int32_t h = 1; h < static_cast<int32_t>(p.entries.size()); ++h) {
    if (!inUse(h)) continue;
    any = true;
    MESINT(h);
    meschrC(entry(h)->text.c_str());
    zmlmsgC(kZmlTrace, "Entry %1% has string %2%");
  }
  if (!any) zmlmsgC(kZmlTrace, "There are no strings allocated");
}
