// Variables and scopes. A scope shared by several holders lives until the last releases it,
// and only the most recent scope can go: an older one stays even when its count reaches 0.
#include "zml/zml/linelimit.h"
#include "zml/zml/symbols.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gavlib/mapsys/mapsys.h"
#include "platform/gvbase/casefold.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/streamc.h"
#include "platform/gvbase/wildcard.h"
#include "zml/zml/describevars.h"
#include "zml/zml/setvar.h"
#include "zml/zml/strpool.h"
#include "zml/zml/zmlmsg.h"

namespace {
// A variable name as the tables keep it: without leading blanks, in upper case.
std::string nameKey(CText name) { return gvtext::upper(gvtext::ltrim(Field::view(name))); }
std::string programName() {
  char buf[64];
  meswhoC(buf, sizeof buf);
  return buf;
}
bool isProgram(const std::string& n) { return !n.empty() && n[0] == ':'; }
bool isGlobal(std::string_view n) { return !n.empty() && n[0] == '.'; }
HashTable* tableFor(std::string_view n) {
  auto& s = symstore();
  if (isGlobal(n)) return s.global;
  return s.current ? s.current->table : nullptr;
}
using gvtext::padded;
void variableLine(const char* name, const std::string& v) {
  std::string n = padded(name, 32);
  if (v.size() >= 44) {
    meschrC(n.c_str());
    informC("  %1%");
    meschrC(v.c_str());
    informC("    %1%");
  } else {
    meschrC(n.c_str());
    meschrC(v.c_str());
    informC("  %1%  %2%");
  }
}
void listTable(HashTable* t, const char* none) {
  HashCursor c;
  if (!t || !hshfst(t, &c)) {
    informC(none);
    return;
  }
  do variableLine(c.name, strtext(c.value));
  while (hshnxt(t, &c));
}
void dropEntries(HashTable* t) {
  if (!t) return;
  for (auto& b : t->bucket) {
    for (HashNode* h = b; h;) {
      HashNode* hn = h->next;
      delete h;
      h = hn;
    }
    b = nullptr;
  }
}
void freeScopes(bool releaseHandles) {
  auto& s = symstore();
  for (ScopeNode* n = s.head; n;) {
    ScopeNode* next = n->next;
    if (!releaseHandles) dropEntries(n->table);
    hshfre(n->table);
    delete n;
    n = next;
  }
  s.head = s.current = nullptr;
}
void sendTable(HashTable* t) {
  int32_t count = hshcnt(t);
  swriteC(&count, 1);
  HashCursor c;
  if (!t || !hshfst(t, &c)) return;
  do {
    int32_t len = static_cast<int32_t>(std::strlen(c.name));
    std::vector<int32_t> words(static_cast<std::size_t>(len / 4 + 1), 0);
    std::memcpy(words.data(), c.name, static_cast<std::size_t>(len));
    swriteC(&c.value, 1);
    swriteC(&len, 1);
    swriteC(words.data(), static_cast<int32_t>(words.size()));
  } while (hshnxt(t, &c));
}
// Frees every table and scope without releasing the values' handles.
void dropTables() {
  auto& s = symstore();
  freeScopes(false);
  dropEntries(s.global);
  hshfre(s.global);
  s.global = nullptr;
}
[[noreturn]] void unreadable() {
  mesrtnC("symrcv");
  FATAL(Field::of("Cannot read from symbol environment file"));
}
void readWord(int32_t& w) {
  if (sreadC(&w, 1) != 0) unreadable();
}
// Reads a table; the entries keep their order of the sender's scan, newest first in a bucket
// coming last, so each bucket is rebuilt in reverse.
HashTable* receiveTable() {
  int32_t count = 0;
  readWord(count);
  if (count < 0 || count > 1000000) unreadable();
  std::vector<std::pair<std::string, int32_t>> entries;
  for (int32_t i = 0; i < count; ++i) {
    int32_t handle = 0, len = 0;
    readWord(handle);
    readWord(len);
    if (len < 0 || len > 4096) unreadable();
    std::vector<int32_t> words(static_cast<std::size_t>(len / 4 + 1));
    if (sreadC(words.data(), static_cast<int32_t>(words.size())) != 0) unreadable();
    entries.emplace_back(std::string(reinterpret_cast<const char*>(words.data()),
                                     static_cast<std::size_t>(len)),
                         handle);
  }
  HashTable* t = hshnew();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (hshadd(t, it->first.c_str()) < 0) continue;
    hshfnd(t, it->first.c_str())->value = it->second;
  }
  return t;
}
}  // namespace

namespace {
// The tables go without releasing their handles: the string pool has its own reset.
void symstoreReset() {
  dropTables();
  symstore().nextId = 1;
}
}  // namespace
GAV_REGISTER_RESET("symbol tables", symstoreReset);

void symini() {
  symfre();
  auto& s = symstore();
  s.nextId = 1;
  s.global = hshnew();
}

namespace {
// The significant part of a name as written: up to a NUL, without leading or trailing blanks.
std::string_view significant(CText name) {
  std::size_t end = 0;
  while (end < name.size() && name[end] != '\0') ++end;
  while (end > 0 && name[end - 1] == ' ') --end;
  std::size_t b = 0;
  while (b < end && name[b] == ' ') ++b;
  return std::string_view(name.data() + b, end - b);
}
// Names found, as written, with their tables and handles, while the table keeps its stamp: a
// loop sets and reads the same few variables on every pass, and a name found once needs no
// upper-casing or hashing again. A spelling in another case is an entry of its own. Each name
// has one place, chosen by its first character and length, and takes it over from another.
struct FoundMemo {
  static constexpr std::size_t kSize = 16;
  static constexpr std::size_t kLongest = 32;
  struct Entry {
    HashTable* table = nullptr;
    uint64_t stamp = 0;
    int32_t handle = 0;
    uint32_t length = 0;
    std::array<char, kLongest> name{};
  };
  std::array<Entry, kSize> entry{};
  static std::size_t place(std::string_view n) {
    return (static_cast<unsigned char>(n[0]) * 7u + n.size()) % kSize;
  }
};
FoundMemo& found() {
  static FoundMemo m;
  return m;
}
bool sameName(const FoundMemo::Entry& e, std::string_view n) {
  return e.length == n.size() && symbols_detail::sameText(e.name.data(), n.data(), n.size());
}
// A name not remembered: upper-cased and looked up in its table, and remembered when found.
// Kept out of line, so that the remembered case needs no stack frame.
[[gnu::noinline]] int32_t lookUp(HashTable* t, std::string_view n) {
  auto& m = found();
  char small[FoundMemo::kLongest + 1];
  std::string large;
  char* u = small;
  if (n.size() > FoundMemo::kLongest) {
    large.resize(n.size());
    u = large.data();
  }
  for (std::size_t k = 0; k < n.size(); ++k) {
    char ch = n[k];
    u[k] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  if (u == small) small[n.size()] = '\0';
  HashNode* node = hshfnd(t, u);
  if (!node) return 0;
  if (n.size() <= FoundMemo::kLongest) {
    auto& e = m.entry[FoundMemo::place(n)];
    e.table = t;
    e.stamp = t->stamp;
    e.handle = node->value;
    e.length = static_cast<uint32_t>(n.size());
    std::memcpy(e.name.data(), n.data(), n.size());
  }
  return node->value;
}
// The handle remembered for a significant name (not empty) in the table it belongs to, else 0.
inline int32_t rememberedHandle(std::string_view n) {
  HashTable* t = tableFor(n);
  if (!t) return 0;
  const auto& e = found().entry[FoundMemo::place(n)];
  return e.table == t && e.stamp == t->stamp && sameName(e, n) ? e.handle : 0;
}
// The handle of a stored (not program) variable by its significant name (not empty, upper-case
// or not); 0 when it does not exist.
int32_t storedHandle(std::string_view n) {
  if (int32_t h = rememberedHandle(n)) return h;
  HashTable* t = tableFor(n);
  if (!t) return 0;
  return lookUp(t, n);
}
// symhdl on a name already upper-cased.
int32_t handleOf(const std::string& n) {
  int32_t handle = 0;
  if (isProgram(n)) {
    DUMPV1(Field::of(n), handle);
    return handle;
  }
  return n.empty() ? 0 : storedHandle(n);
}
}  // namespace

void symhdl(CText name, int32_t& handle) { handle = handleOf(nameKey(name)); }

namespace {
// symset of a program variable or a variable that does not exist yet.
[[gnu::noinline]] int32_t setSlowly(CText name, CText value) {
  std::string_view written = significant(name);
  if (!written.empty() && written[0] != ':') {
    if (int32_t h = storedHandle(written)) return strput(h, value);
  }
  std::string n = nameKey(name);
  if (isProgram(n)) {
    meschrC(n.c_str());
    if (n == ":PROGRAM") {
      zmlmsgC(kZmlWarning, "Program variable %1% is read-only");
      return 0;
    }
    int32_t h = 0;
    DUMPV1(Field::of(n), h);
    if (h == 0) {
      zmlmsgC(kZmlWarning, "Program variable %1% does not exist");
      return 0;
    }
    MESCLR();
    DUMPV3(Field::of(n), value);
    return static_cast<int32_t>(value.size());
  }
  int32_t h = handleOf(n);
  if (h == 0) {
    HashTable* t = tableFor(n);
    if (!t || hshadd(t, n.c_str()) < 0) return -1;
    strnew(h);
    hshfnd(t, n.c_str())->value = h;
  }
  return strput(h, value);
}
}  // namespace

int32_t symset(CText name, CText value) {
  // A variable that exists takes the value at once.
  std::string_view written = significant(name);
  if (!written.empty() && written[0] != ':') {
    if (int32_t h = rememberedHandle(written)) return strput(h, value);
  }
  return setSlowly(name, value);
}

namespace {
// The reference of a significant name filled anew (empty for no stored variable).
void remember(SymbolRef& ref, std::string_view n) {
  ref = SymbolRef();
  if (n.empty() || n[0] == ':') return;
  ref.handle = storedHandle(n);
  ref.table = ref.handle ? tableFor(n) : nullptr;
  ref.global = isGlobal(n);
  ref.stamp = ref.table ? ref.table->stamp : 0;
  symbols_detail::takeEntry(ref);
}
}  // namespace

bool symbols_detail::takeEntry(SymbolRef& ref) {
  auto& p = strpool();
  if (ref.handle <= 0 || ref.handle >= static_cast<int32_t>(p.entries.size())) {
    ref.entry = nullptr;
    ref.layout = ~0ull;
    return false;
  }
  ref.entry = &p.entries[static_cast<std::size_t>(ref.handle)];
  ref.layout = p.layout;
  return true;
}

// symlookRef when the reference does not hold.
bool symbols_detail::lookAndRememberRef(SymbolRef& ref, std::string_view name, std::string_view& value) {
  bool answered = symlook(name, value);
  remember(ref, significant(CText(name.data(), name.size())));
  if (!answered) ref = SymbolRef();
  return answered;
}
// symput when the reference does not hold: symset, then the reference filled anew.
int32_t symbols_detail::putAndRemember(SymbolRef& ref, CText name, CText value) {
  int32_t stored = symset(name, value);
  remember(ref, significant(name));
  return stored;
}

void symget(CText name, Text value, int32_t& length, int32_t& found) {
  std::string n = nameKey(name);
  Field::blank(value);
  length = 0;
  found = 0;
  if (n == ":PROGRAM") {
    std::string p = programName();
    Field::set(value, p);
    length = static_cast<int32_t>(std::min(p.size(), value.size()));
    found = 1;
    return;
  }
  int32_t h = handleOf(n);
  if (isProgram(n)) {
    if (h != 0) {
      DUMPV2(Field::of(n), value);
      length = 0;
      found = 1;
    }
    return;
  }
  if (h == 0) {
    ZMLGCM(Field::of(n), value, length, found);
    return;
  }
  // The field is blank already: only the text goes in.
  std::string_view v = strview(h);
  std::size_t size = std::min(value.size(), v.size());
  std::memcpy(value.data(), v.data(), size);
  length = static_cast<int32_t>(size);
  found = 1;
}

namespace {
// symlook of a name not remembered.
[[gnu::noinline]] bool lookAndRemember(std::string_view n, std::string_view& value) {
  int32_t h = storedHandle(n);
  if (h == 0) return false;
  value = strview(h);
  if (value.size() > kZmlLine) value = value.substr(0, kZmlLine);
  return true;
}
}  // namespace

bool symlook(std::string_view name, std::string_view& value) {
  std::string_view n = significant(CText(name.data(), name.size()));
  if (n.empty() || n[0] == ':') return false;
  int32_t h = rememberedHandle(n);
  if (h == 0) return lookAndRemember(n, value);
  value = strview(h);
  if (value.size() > kZmlLine) value = value.substr(0, kZmlLine);
  return true;
}

void symdel(CText name, int32_t& status) {
  std::string n = nameKey(name);
  status = 0;
  if (isProgram(n)) {
    zmlmsgC(kZmlWarning, "Cannot delete program symbols");
    status = -1;
    return;
  }
  HashTable* t = tableFor(n);
  if (!t) return;
  if (chrvwdC(n.c_str()) != 0) {
    if (HashNode* e = hshfnd(t, n.c_str())) {
      strrel(e->value);
      hshdel(t, n.c_str());
    }
    return;
  }
  WildNode* list = hshwld(t, n.c_str());
  std::vector<std::string> names;
  for (WildNode* w = list; w; w = w->next) {
    strrel(w->value);
    names.emplace_back(w->name);
  }
  hshwfr(list);
  for (const auto& nm : names) hshdel(t, nm.c_str());
}

void symscp(const int32_t& code) {
  auto& s = symstore();
  if (code > 0) {
    for (ScopeNode* n = s.head; n; n = n->next)
      if (n->id == code) s.current = n;
    return;
  }
  switch (code) {
    case 0: {
      auto* n = new ScopeNode();
      n->table = hshnew();
      n->refs = 1;
      n->id = s.nextId++;
      n->next = s.head;
      s.head = s.current = n;
      break;
    }
    case -1:
      if (s.current) ++s.current->refs;
      break;
    case -2: {
      ScopeNode* c = s.current;
      if (!c) break;
      --c->refs;
      if (c->refs > 0 || c != s.head) break;
      hshfre(c->table);
      s.head = s.current = c->next;
      delete c;
      break;
    }
    case -4:
      hshclr(s.global);
      break;
    default:
      break;
  }
}

void symsid(int32_t& id) { id = symstore().current ? symstore().current->id : 0; }
void symnlc(int32_t& count) {
  count = symstore().current ? hshcnt(symstore().current->table) : 0;
}
void symngl(int32_t& count) { count = hshcnt(symstore().global); }

void SYMLST(const int32_t& type) {
  auto& s = symstore();
  switch (type) {
    case 1:
      informC("Local:");
      listTable(s.current ? s.current->table : nullptr, "   No local variables defined");
      break;
    case 2:
      informC("Global:");
      listTable(s.global, "   No global variables defined");
      break;
    case 3:
      informC("Program:");
      variableLine(":PROGRAM", programName());
      DUMPV4();
      break;
    default:
      zmlmsgC(kZmlFatal, "invalid symbol type (SYMLST)");
  }
}

void symlsv(CText name) {
  std::string n = nameKey(name);
  if (n == "*") {
    for (int32_t t : {1, 2, 3}) SYMLST(t);
    return;
  }
  if (n == ".*") return SYMLST(2);
  if (n == ":*") return SYMLST(3);
  std::string p = programName();
  if (chrvwdC(n.c_str()) != 0) {
    int32_t len = 0, found = 0;
    Chars<kZmlLine> v;
    symget(Field::of(n), v, len, found);
    const char* kind = isProgram(n) ? "Program:" : isGlobal(n) ? "Global: " : "Local:  ";
    meschrC(kind);
    meschrC(padded(n, 32).c_str());
    meschrC(found ? std::string(v.data(), static_cast<std::size_t>(len)).c_str()
                  : "undefined variable");
    informC("%1%  %2%  %3%");
    return;
  }
  if (isProgram(n)) {
    if (chrmwdC(n.c_str(), ":PROGRAM") == 0) {
      meschrC("Program:");
      meschrC(padded(":PROGRAM", 32).c_str());
      meschrC(p.c_str());
      informC("%1%  %2%  %3%");
    }
    DUMPV5(Field::of(n));
    return;
  }
  const char* templ = isGlobal(n) ? "Global:   %1%  %2%" : "Local:    %1%  %2%";
  WildNode* list = hshwld(tableFor(n), n.c_str());
  if (!list) {
    meschrC(padded(n, 32).c_str());
    meschrC("undefined variable");
    informC(templ);
    return;
  }
  for (WildNode* w = list; w; w = w->next) {
    meschrC(padded(w->name, 32).c_str());
    meschrC(strtext(w->value).c_str());
    informC(templ);
  }
  hshwfr(list);
}

void symfil(const int32_t& type, CText pattern, CText templ, CText file) {
  std::string fname(Field::view(file));
  std::FILE* f = nullptr;
  if (!fname.empty()) {
    f = std::fopen(fname.c_str(), "a+");
    if (!f) {
      meschrC(fname.c_str());
      zmlmsgC(kZmlWarning, "Cannot open file %1%");
      return;
    }
  }
  std::string pat = nameKey(pattern);
  std::string tpl(Field::view(templ));
  auto& s = symstore();
  HashTable* local = s.current ? s.current->table : nullptr;
  std::vector<std::pair<HashTable*, std::string>> passes;
  if (pat.empty()) {
    if (type == 1) passes.emplace_back(local, "*");
    else if (type == 2) passes.emplace_back(s.global, ".*");
    else if (type >= 3) {
      passes.emplace_back(s.global, ".*");
      passes.emplace_back(local, "*");
    }
  } else {
    passes.emplace_back(isGlobal(pat) ? s.global : local, pat);
  }
  for (auto& [table, p] : passes) {
    WildNode* list = hshwld(table, p.c_str());
    for (WildNode* w = list; w; w = w->next) {
      std::string v = strtext(w->value);
      meschrC(w->name);
      meschrC(v.empty() ? " " : v.c_str());
      char line[1025];
      messubC(tpl.c_str(), line, sizeof line);
      if (f) {
        std::fputs(line, f);
        std::fputc('\n', f);
      } else {
        informC(line);
      }
    }
    hshwfr(list);
  }
  if (f) std::fclose(f);
}

void symdmp() {
  auto& s = symstore();
  zmlmsgC(kZmlTrace, "\nDumping global symbols\n");
  if (!hshdmp(s.global)) zmlmsgC(kZmlTrace, "   No global variables defined");
  zmlmsgC(kZmlTrace, "Dumping local symbols\n");
  for (ScopeNode* n = s.head; n; n = n->next) {
    zmlmsgC(kZmlTrace, "contents of a hash table\n");
    if (!hshdmp(n->table)) zmlmsgC(kZmlTrace, "   No local variables defined");
  }
}

void symmrs(Text name, int32_t& length, int32_t& handle) {
  strnewMarked(handle);
  if (handle <= 0) {  // every handle five digits can carry is in use
    Field::blank(name);
    length = 0;
    return;
  }
  char buf[16];
  // "$$$" and the handle in five digits, without the formatter.
  std::memcpy(buf, "$$$", 3);
  for (int32_t k = 7, v = handle; k >= 3; --k, v /= 10) buf[k] = static_cast<char>('0' + v % 10);
  buf[8] = '\0';
  Field::set(name, buf);
  length = 8;
}

void symrsv(CText name, const int32_t& length, int32_t& handle) {
  handle = 0;
  if (length != 8 || name.size() < 8) return;
  if (name[0] != '$' || name[1] != '$' || name[2] != '$') return;
  int32_t v = 0;
  for (std::size_t i = 3; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return;
    v = v * 10 + (name[i] - '0');
  }
  handle = v;
}

void symsnd() {
  auto& s = symstore();
  int32_t id = 0;
  symsid(id);
  swriteC(&s.nextId, 1);
  swriteC(&id, 1);
  sendTable(s.global);
  int32_t scopes = 0;
  for (ScopeNode* n = s.head; n; n = n->next) ++scopes;
  swriteC(&scopes, 1);
  for (ScopeNode* n = s.head; n; n = n->next) {
    swriteC(&n->refs, 1);
    swriteC(&n->id, 1);
    sendTable(n->table);
  }
}

void symrcv() {
  // The string pool arrives in its own section after this one and replaces the whole pool,
  // so the entries are dropped here without releasing their handles.
  auto& s = symstore();
  dropTables();
  int32_t counter = 0, currentId = 0, scopes = 0;
  readWord(counter);
  readWord(currentId);
  s.nextId = counter;
  s.global = receiveTable();
  readWord(scopes);
  if (scopes < 0 || scopes > 100000) unreadable();
  ScopeNode** tail = &s.head;
  for (int32_t i = 0; i < scopes; ++i) {
    int32_t refs = 0, id = 0;
    readWord(refs);
    readWord(id);
    HashTable* table = receiveTable();
    auto* n = new ScopeNode();
    n->refs = refs;
    n->id = id;
    n->table = table;
    *tail = n;
    tail = &n->next;
  }
  s.current = nullptr;
  if (currentId > 0) symscp(currentId);
}

void symfre() {
  auto& s = symstore();
  freeScopes(true);
  hshfre(s.global);
  s.global = nullptr;
}

IndexStore& zmlIndexStore(std::string_view name) {
  static IndexStore r;
  if (r.take(name)) r.whole = -1;
  return r;
}

void setvar_detail::putWhole(IndexStore& r, std::string_view name, long long v) {
  char* t = r.text.data();
  if (r.whole >= 0 && v == r.whole + 1) {
    std::size_t k = r.textLength;
    while (k > 0 && t[k - 1] == '9') t[--k] = '0';
    if (k > 0) {
      ++t[k - 1];
    } else {
      std::memmove(t + 1, t, r.textLength);
      t[0] = '1';
      ++r.textLength;
    }
  } else {
    auto end = std::to_chars(t, t + r.text.size(), v);
    r.textLength = static_cast<std::size_t>(end.ptr - t);
  }
  r.whole = v >= 0 ? v : -1;
  symput(r.ref, CText(name.data(), name.size()), CText(t, r.textLength));
}

void symputText(IndexStore& r, std::string_view name, std::string_view value) {
  r.whole = -1;
  symput(r.ref, CText(name.data(), name.size()), CText(value.data(), value.size()));
}
