// The translation settings and the domain table; entry 1 is the system's own domain "gav" in
// the installation's "locale" directory.
#include "platform/gvbase/i18n.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gvbase/codepage.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"

namespace {
struct Domain {
  std::string name, directory;
};
// Holds the two off switches, the current domain name and the bound domains. The position in bound
// fixes an entry's number, so the order matters.
struct Translation {
  int32_t gavOff = 0, zmlOff = 0;
  std::string current;
  std::vector<Domain> bound;
};
Translation& tr() {
  static Translation t;
  return t;
}
void translationReset() { tr() = Translation(); }
}  // namespace
GAV_REGISTER_RESET("message translation", translationReset);

void I18NDOM(const int32_t&) {}
namespace {
// The hook lives apart from the translation settings and has its own reset, so clearing one leaves
// the other alone.
I18nSubstitute& subHook() {
  static I18nSubstitute h;
  return h;
}
void subHookReset() { subHook() = nullptr; }
}  // namespace
GAV_REGISTER_RESET("message substitution hook", subHookReset);

void I18NSUB(Text text, int32_t& length) {
  if (!subHook()) return;
  // The length is held between 0 and the field size, so a negative length gives an empty text.
  std::size_t n = std::min(text.size(), std::size_t(std::max(length, 0)));
  std::string s(text.data(), n);
  subHook()(s);
  Field::set(text, s);
  // The hook may lengthen the text beyond the field, so the reported length is cut to what the
  // field can hold.
  length = int32_t(std::min(s.size(), text.size()));
}
void gvSetI18nSubstitute(I18nSubstitute hook) { subHook() = std::move(hook); }
int32_t EUCCHK() { return ceucchk(); }

void I18NGAV(int32_t off) { tr().gavOff = off != 0 ? 1 : 0; }
void I18NZML(int32_t off) { tr().zmlOff = off != 0 ? 1 : 0; }

void I18NSET(int32_t code, CText name) {
  if (code == 2) tr().current = Field::str(name);
}

void I18NBIND(int32_t code, CText name, CText path) {
  if (code != 2) return;
  std::string n = Field::str(name);
  // Dropping the name first keeps one entry per name. A domain bound again moves to the end, and
  // the entries that stood behind it move down one number.
  I18NDROP(code, name);
  tr().bound.push_back({n, Field::str(path)});
}

void I18NDROP(int32_t code, CText name) {
  if (code != 2) return;
  auto& b = tr().bound;
  std::string n = Field::str(name);
  std::erase_if(b, [&](const Domain& d) { return d.name == n; });
}

int32_t I18NVAL(int32_t code) {
  switch (code) {
    case 1: return tr().gavOff;
    case 2: return tr().zmlOff;
    // The extra one is the built-in entry 1, which is not in bound.
    case 3: return static_cast<int32_t>(tr().bound.size()) + 1;
    default: return 0;
  }
}

void I18NGET(int32_t code, Text name) { Field::set(name, code == 2 ? tr().current : std::string()); }

void I18NSTAT(int32_t entry, Text name, Text directory, int32_t& status) {
  status = 0;
  if (entry == 1) {
    Field::set(name, "gav");
    Field::set(directory, gvHome() + "/locale");
    return;
  }
  auto& b = tr().bound;
  // Bound domains are numbered from 2: with two of them, entries 2 and 3 are valid and map to
  // indexes 0 and 1.
  if (entry < 2 || entry > static_cast<int32_t>(b.size()) + 1) {
    Field::blank(name);
    Field::blank(directory);
    status = -1;
    return;
  }
  const Domain& d = b[static_cast<std::size_t>(entry - 2)];
  Field::set(name, d.name);
  Field::set(directory, d.directory);
}

void i18ndomC(int32_t domain) { I18NDOM(domain); }

// Works on a C string in place; size is the whole buffer including the NUL. Without a hook the
// text is only terminated.
void i18nsubC(char* text, int32_t size) {
  if (!text || size <= 0) return;
  std::size_t capacity = static_cast<std::size_t>(size);
  // The scan stops one byte short of the buffer, so a text with no NUL still leaves room for one:
  // size 8 takes at most 7 characters.
  std::size_t n = strnlen(text, capacity - 1);
  if (!subHook()) {
    text[n] = '\0';
    return;
  }
  std::string s(text, n);
  subHook()(s);
  // The hook may return a longer text, so the copy is cut to leave room for the NUL.
  std::size_t m = std::min(s.size(), capacity - 1);
  std::memcpy(text, s.data(), m);
  text[m] = '\0';
}
