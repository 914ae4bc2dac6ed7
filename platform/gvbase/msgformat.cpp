// Message settings kept by the base library for the interpreter's directives. The date
// settings are the six characters of MESRDF: order, year digits, separator, military code.
#include "platform/gvbase/msgformat.h"

#include <cctype>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"

namespace {
int32_t& decimals() {
  static int32_t d = 3;
  return d;
}
void decimalsReset() { decimals() = 3; }
bool validOrder(std::string_view o) { return o == "MDY" || o == "DMY" || o == "YMD"; }
std::string upperOf(CText f) {
  std::string s(Field::view(f));
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace
GAV_REGISTER_RESET("message decimals", decimalsReset);

void MESNDC(int32_t d) { decimals() = d; }
int32_t gvMessageDecimals() { return decimals(); }

void MESLOG(int32_t value) { meschrC(value ? ".TRUE." : ".FALSE."); }

// Walks the string left to right with one index, since the parts after the order are optional.
// "MDY4/Y" passes with 4 as year digits, / as separator and Y as military code; "MDY/N" passes
// without year digits.
void DTECHK(CText format, int32_t& status) {
  std::string f = upperOf(format);
  if (f.size() > 6) {
    status = -2;
    return;
  }
  if (f.size() < 3 || !validOrder(f.substr(0, 3))) {
    status = -3;
    return;
  }
  std::size_t at = 3;
  // A 2 or 4 here is taken as the year digits, never as the separator.
  if (at < f.size() && (f[at] == '2' || f[at] == '4')) ++at;
  if (at < f.size()) ++at;  // the separator
  if (at < f.size() && f[at] != 'Y' && f[at] != 'N') {
    status = -4;
    return;
  }
  status = 0;
}

// Expects a format that DTECHK passed: an order shorter than three letters would shift the later
// settings. Parts not given keep their old value, so "DMY-" applied to "MDY4/Y" gives "DMY4-Y".
void DTEUPD(Text settings, CText format) {
  std::string s(settings.data(), std::min<std::size_t>(settings.size(), 6));
  // Pads short settings with blanks so that positions 3 to 5 exist for the writes below.
  s.resize(6, ' ');
  std::string f = upperOf(format);
  s.replace(0, 3, f.substr(0, 3));
  std::size_t at = 3;
  if (at < f.size() && (f[at] == '2' || f[at] == '4')) s[3] = f[at++];
  if (at < f.size()) s[4] = Field::view(format)[at++];  // the separator keeps its case
  // N is stored as a blank, so only Y marks the 24-hour clock.
  if (at < f.size()) s[5] = f[at] == 'Y' ? 'Y' : ' ';
  Field::set(settings, s);
}

void MESREV(Text release, Text build, Text product) {
  Chars<64> v;
  int32_t st = 0;
  BASQRY(12, v, st);
  Field::set(release, v.view());
  Field::set(build, "linux");
  Field::set(product, "GAV conversion commands");
}
