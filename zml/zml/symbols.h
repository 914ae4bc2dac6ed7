// ZML variables: one global table (names starting with "."), a stack of local scopes (one per
// running program or thread) and the read-only program variables (":"; only ":PROGRAM" here).
// Names are upper-cased before any use; values are string-pool handles.
#pragma once
#include <string_view>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/gvbase/field.h"
#include "zml/zml/nametab.h"
#include "zml/zml/strpool.h"
#include "zml/zml/linelimit.h"

struct ScopeNode {  // scopenode
  HashTable* table = nullptr;
  ScopeNode* next = nullptr;  // the next older scope
  int32_t refs = 0;
  int32_t id = 0;
};
struct SymbolStore {
  HashTable* global = nullptr;
  ScopeNode* head = nullptr;     // the most recent scope
  ScopeNode* current = nullptr;  // the scope in use
  int32_t nextId = 1;
};
namespace symbols_detail {
// Constant-initialised, so that reaching it costs no first-use guard.
inline constinit SymbolStore store{};
}  // namespace symbols_detail
inline SymbolStore& symstore() { return symbols_detail::store; }

// Start: the id counter 1, an empty global table and no scope.
void symini();
// Sets the variable; the stored length, or -1 when no table takes it.
int32_t symset(CText name, CText value);
// A stored variable remembered by its caller (a loop's index, set on every pass): its handle
// holds while its table is the one in use and has the stamp it had then.
// The value's pool entry is kept too, while the pool's entries stay where they were.
struct SymbolRef {
  HashTable* table = nullptr;
  uint64_t stamp = 0;
  StringEntry* entry = nullptr;
  uint64_t layout = ~0ull;
  int32_t handle = 0;
  bool global = false;
};
namespace symbols_detail {
// Whether n characters at a and b are the same, by word loads (no library call).
inline bool sameText(const char* a, const char* b, std::size_t n) {
  auto load8 = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  auto load4 = [](const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  };
  if (n >= 8) {
    for (std::size_t k = 0; k + 8 < n; k += 8)
      if (load8(a + k) != load8(b + k)) return false;
    return load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}
}  // namespace symbols_detail
// A reference kept for the last name of up to 32 characters a caller used (the loop index, the
// variable &SETVAR set last): `take` makes it the name's, starting from a new reference when the
// name is another, and tells whether it was.
struct NamedSymbolRef {
  std::array<char, 32> name{};
  std::size_t length = 0;
  SymbolRef ref;
  bool take(std::string_view n) {
    if (n.size() == length && symbols_detail::sameText(n.data(), name.data(), length)) return false;
    std::copy(n.begin(), n.begin() + static_cast<std::ptrdiff_t>(std::min(n.size(), name.size())), name.begin());
    length = std::min(n.size(), name.size());
    ref = SymbolRef();
    return true;
  }
};
// Whether the reference still gives its variable's handle: its table is the one in use and no
// entry has left it since the reference was filled.
[[gnu::always_inline]] inline bool symholds(const SymbolRef& ref) {
  const auto& s = symstore();
  const HashTable* t = ref.global ? s.global : s.current ? s.current->table : nullptr;
  return t && t == ref.table && t->stamp == ref.stamp;
}
namespace symbols_detail {
int32_t putAndRemember(SymbolRef& ref, CText name, CText value);
bool lookAndRememberRef(SymbolRef& ref, std::string_view name, std::string_view& value);
// The entry of the reference's handle taken anew after the pool's entries moved; false for a
// handle outside the pool.
bool takeEntry(SymbolRef& ref);
// The pool entry of a holding reference, or null for a handle outside the pool.
[[gnu::always_inline]] inline StringEntry* entryOf(SymbolRef& ref) {
  if (ref.layout == strpool().layout || takeEntry(ref)) [[likely]]
    return ref.entry;
  return nullptr;
}
}  // namespace symbols_detail
// symset of the name the reference belongs to, through the reference while it holds; the
// reference is filled anew otherwise. A caller whose name changes starts from a new reference.
[[gnu::always_inline]] inline int32_t symput(SymbolRef& ref, CText name, CText value) {
  if (!symholds(ref)) return symbols_detail::putAndRemember(ref, name, value);
  // A short value of the length held is written over it in place, as strput writes it.
  if (StringEntry* e = symbols_detail::entryOf(ref)) {
    const std::size_t n = value.size();
    if (n == e->text.size() && n <= 16) [[likely]] {
      e->hasText = true;
      strpool_detail::moveShort(e->text.data(), value.data(), n);
      return static_cast<int32_t>(n);
    }
  }
  return strput(ref.handle, value);
}
// symlook of the name the reference belongs to, through the reference while it holds; the
// reference is filled anew otherwise (and emptied for a name symlook does not answer).
[[gnu::always_inline]] inline bool symlookRef(SymbolRef& ref, std::string_view name, std::string_view& value) {
  if (!symholds(ref)) return symbols_detail::lookAndRememberRef(ref, name, value);
  // As strview reads the entry.
  const StringEntry* e = symbols_detail::entryOf(ref);
  value = e && e->next == -2 ? std::string_view(e->text) : std::string_view();
  if (value.size() > kZmlLine) value = value.substr(0, kZmlLine);
  return true;
}
// The value blank-padded into the field, its length and whether the variable exists.
void symget(CText name, Text value, int32_t& length, int32_t& found);
// The value of a stored global or local variable as symget gives it (cut to 1024 characters),
// without a copy; false for any other name (program variables, names answered by ZMLGCM, no
// such variable), for which symget is asked. The view is valid until the variable changes.
bool symlook(std::string_view name, std::string_view& value);
// The value handle of a global or local variable; 0 when it does not exist.
void symhdl(CText name, int32_t& handle);
// Deletes a variable or every variable a wild-card pattern matches; status -1 for a program
// variable, else 0.
void symdel(CText name, int32_t& status);
// Scope control: id > 0 selects that scope; 0 opens a new one; -1 shares the current one;
// -2 releases it; -4 clears the global table; other codes do nothing.
void symscp(const int32_t& code);
void symsid(int32_t& id);
void symnlc(int32_t& count);
void symngl(int32_t& count);
// Listings: type 1 local, 2 global, 3 program; symlsv by name or pattern; symfil fills a line
// template per variable into a file (appended) or onto the terminal.
void SYMLST(const int32_t& type);
void symlsv(CText name);
void symfil(const int32_t& type, CText pattern, CText templ, CText file);
void symdmp();
// A new string-pool handle and its reserved symbol "$$$nnnnn" (length 8); handle 0 and length
// 0 when every handle below StringPool::kMarkLimit is in use.
void symmrs(Text name, int32_t& length, int32_t& handle);
// The handle of a reserved symbol, else 0.
void symrsv(CText name, const int32_t& length, int32_t& handle);
// The store to and from the ZML environment section.
void symsnd();
void symrcv();
// Frees the global table, every scope and its table.
void symfre();
