// ostsys: the output line. Appends past column 128 are cut; L never leaves 0..128.
#include <algorithm>
#include <string>

#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"

namespace {
// Holds one output line of 128 columns that callers build piece by piece and then write with
// OSTLIN or OSTMES. The routines share this single line and its length; moving the length back
// leaves the characters beyond it in place, so those that move it forward blank that stretch
// first. Writing does not clear the line: a caller starts the next one with OSTCLR.
struct OutputLine {
  Chars<128> line;
  int32_t length = 0;
  void reset() { *this = OutputLine(); }
};
OutputLine& ost() {
  static OutputLine o;
  return o;
}
void ostReset() { ost().reset(); }

void put(std::string_view s) {
  auto& o = ost();
  for (char c : s) {
    if (o.length >= 128) break;
    o.line.c[static_cast<std::size_t>(o.length++)] = c;
  }
}
}  // namespace
GAV_REGISTER_RESET("output line", ostReset);

void OSTCLR() { ost().length = 0; }

// The blank added here separates words; callers that need the next text to touch call OSTBCK(1).
void OSTSTR(CText text) {
  put(Field::view(text));
  put(" ");
}

void OSTBCK(int32_t n) { ost().length = std::clamp(ost().length - n, 0, 128); }

void OSTREL(float value) { OSTDBL(static_cast<double>(value)); }

void OSTDBL(double value) {
  Chars<10> f;
  CHRNUM(value, 3, f);
  OSTSTR(f);
}

void OSTINT(int32_t value) {
  Chars<10> f;
  CHRNUM(static_cast<double>(value), 0, f);
  OSTSTR(f);
}

void OSTSKP(int32_t n) {
  auto& o = ost();
  for (int32_t i = o.length; i < 128; ++i) o.line.c[static_cast<std::size_t>(i)] = ' ';
  o.length = std::clamp(o.length + n, 0, 128);
}

void OSTTRM(int32_t n) {
  auto& o = ost();
  // When the first n columns are blank the text slides left, otherwise the end is cut: five blanks
  // and "AB" trimmed by 5 become "AB", length 2.
  if (n >= 1 && n <= 128) {
    bool blank = true;
    for (int32_t i = 0; i < n; ++i) blank = blank && o.line.c[static_cast<std::size_t>(i)] == ' ';
    if (blank) {
      std::string s(o.line.c.data() + n, static_cast<std::size_t>(128 - n));
      o.line.set(s);
    }
  }
  o.length = std::max(o.length - n, 0);
}

void OSTCOL(int32_t n) {
  auto& o = ost();
  if (o.length == 0) o.line.set("");
  else if (o.length < n)
    for (int32_t i = o.length; i < 128; ++i) o.line.c[static_cast<std::size_t>(i)] = ' ';
  o.length = std::clamp(n, 0, 128);
}

void OSTLEN(int32_t& length) { length = ost().length; }

// Both write the line up to L: what lies beyond it is an older, longer line's end.
void OSTLIN() { MESLIN(CText(ost().line.c.data(), static_cast<std::size_t>(ost().length)), 0); }
void OSTMES() { MESSTR(CText(ost().line.c.data(), static_cast<std::size_t>(ost().length)), 0); }
