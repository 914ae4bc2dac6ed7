// [RESPONSE] and [GETCHAR]: a line or one key from the terminal, recorded in the watch file.
// EVLHLP has switched messages on around the call. While messages show in windows the
// question is asked in the response form instead.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gvbase/codepage.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/ttread.h"
#include "platform/gvbase/watch.h"
#include "zml/funsys/funsys.h"
#include "zml/smgsys/popup.h"
#include "zml/zml/hooks.h"
#include "zml/zml/zmlmsg.h"

namespace {
constexpr std::size_t kAnswer = 1024;
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
// Marks the answer in the watch file between brackets; an empty one gets the short form without
// inner blanks.
void record(const std::string& inside) {
  std::string line = inside.empty() ? std::string("|>><<|") : "|>> " + inside + " <<|";
  ECHLIN(Field::of(line), static_cast<int32_t>(line.size()));
}
// Cap serves both as the size of the view and as the starting length, so it must not exceed the
// 1024 characters of q. On failure the status is already set for the caller.
bool unquotePrompt(CText prompt, std::size_t cap, std::string& out, int32_t& status) {
  Chars<1024> q;
  int32_t qlen = static_cast<int32_t>(cap);
  FUNUNQ(prompt, static_cast<int32_t>(Field::len(prompt)), Text(q.data(), cap), qlen, status);
  if (status != 0) return false;
  int32_t dom = 2;
  I18NDOM(dom);
  I18NSUB(Text(q.data(), cap), qlen);
  out.assign(q.data(), static_cast<std::size_t>(std::clamp<int32_t>(qlen, 0, static_cast<int32_t>(cap))));
  return true;
}
}  // namespace

void FUNRSP(CText prompt, CText deflt, const int32_t& echo, Text result, int32_t& length, int32_t& status) {
  std::string p;
  if (!unquotePrompt(prompt, kAnswer, p, status)) return;
  MESFSH();
  // Read into more than the answer holds, so that an over-long line can be told.
  Chars<4096> line;
  int32_t n = 0, st = 0;
  // Read once, so that the form and the terminal branches below cannot disagree during one
  // question.
  const bool windowed = VALMES(3) == 1;
  if (windowed) {
    std::string_view d(deflt.data(), Field::len(deflt));
    SMGRSP(Field::of(p), Field::of(d), echo, line, n, st);
  }
  p += ": ";
  // Nothing is left to do here, since the form has already filled line, n and st.
  if (windowed) {
  } else if (echo) {
    int32_t plen = static_cast<int32_t>(p.size());
    ZMLSPR(Field::of(p), plen);
    PRMZML(Field::of(p), plen);
    TTREAD(line, n, st);
    // A failed read counts as an empty answer, so the default applies instead of an error.
    if (st != 0) {
      n = 0;
      informC("");
      st = 0;
    }
    // Undoes ZMLSPR after a failed read as well, because the error was cleared above without
    // returning.
    ZMLRPR();
  } else {
    PRMZML(Field::of(p), static_cast<int32_t>(p.size()));
    TTRSIL(line, n, st);
  }
  if (st != 0) n = 0;
  if (n > static_cast<int32_t>(kAnswer)) {
    zmlmsgC(kZmlWarning, "Input truncated to 1024 characters");
    n = static_cast<int32_t>(kAnswer);
  }
  std::string answer(line.data(), static_cast<std::size_t>(std::max(n, 0)));
  // The record is made before the default is put in, so it shows what was typed. Without echo it
  // holds one # for each byte, 128 at most.
  if (answer.empty()) record("");
  else if (echo) record(answer);
  else record(std::string(std::min<std::size_t>(answer.size(), 128), '#'));
  std::string r = answer;
  // A blank answer takes the default, and a blank default gives one blank, so the result is never
  // empty.
  if (blank(answer)) {
    std::string_view d(deflt.data(), Field::len(deflt));
    r = blank(d) ? std::string(" ") : std::string(d);
  }
  // An answer too long for the caller is refused whole and not cut.
  if (static_cast<int32_t>(r.size()) > length || r.size() > result.size()) {
    status = -1;
    return;
  }
  Field::set(result, r);
  length = static_cast<int32_t>(r.size());
  status = 0;
}

void FUNGCH(CText prompt, CText deflt, Text result, int32_t& length, int32_t& status) {
  // Checked before the prompt, so the user is not asked for a key that could not be returned.
  if (length < 1 || result.empty()) {
    status = -1;
    return;
  }
  std::string p;
  if (!unquotePrompt(prompt, 128, p, status)) return;
  p += ": ";
  MESFSH();
  PRMZML(Field::of(p), static_cast<int32_t>(p.size()));
  Chars<4> key;
  int32_t n = 0, st = 0;
  TT1IN(key, n, st);
  std::string r;
  // Enter, no key and a failed read all take the default and are recorded as an empty answer.
  if (st != 0 || n == 0 || key.c[0] == '\n' || key.c[0] == '\r') {
    gvEmitLine(Severity::Report, "");
    record("");
    std::string_view d(deflt.data(), std::min<std::size_t>(Field::len(deflt), 4));
    r = blank(d) ? std::string(" ") : std::string(d);
  } else {
    r.assign(key.data(), static_cast<std::size_t>(n));
    if (static_cast<unsigned char>(r[0]) <= 127) gvEmitLine(Severity::Report, r);
    record(r);
  }
  // One byte is enough in a single-byte code page. Otherwise the length runs to the last non-blank
  // byte, so a two-byte character is returned whole, and a lone blank still counts as 1.
  std::size_t len = 1;
  if (ceucchk() > 0) {
    len = r.find_last_not_of(' ');
    len = len == std::string::npos ? 1 : len + 1;
  }
  len = std::min({len, r.size(), result.size(), static_cast<std::size_t>(length)});
  Field::set(result, std::string_view(r.data(), len));
  length = static_cast<int32_t>(len);
  status = 0;
}
