// Paged report lines go out as report-class lines; a console listing never asks to stop. In
// the windowed display class (2) the listing goes through the interpreter's text-page
// call-backs instead: 48 opens the page window, 44 writes a line and answers the user's Quit,
// 45 waits at the end.
#include "platform/gvbase/report.h"

#include <algorithm>
#include <string>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/termecho.h"

namespace {
// Listings nest (a usage listing inside a report): only the outermost opens and ends the page
// window. A line written outside any listing has no end that would wait for the user: it goes
// to the console as in class 1.
struct Paging {
  int32_t depth = 0;
};
Paging& paging() {
  static Paging p;
  return p;
}
void pagingReset() { paging() = Paging(); }
bool windowed() { return VALSMG(0) == 2; }
void openWindow() {
  if (auto fn = CALL_GetBase<kBaseSmgTextOpen>()) fn();
}
}  // namespace
GAV_REGISTER_RESET("paged report", pagingReset);

void P23INI() {
  if (paging().depth++ == 0 && windowed()) openWindow();
}

void P23WRT(CText text, int32_t length, int32_t& status) {
  std::size_t n = length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), text.size())
                             : Field::len(text);
  status = 0;
  if (paging().depth > 0 && windowed()) {
    if (auto fn = CALL_GetBase<kBaseSmgText>()) {
      int32_t st = 0;
      fn(text.first(n), st);
      status = st != 0 ? 1 : 0;
      return;
    }
  }
  gvEmitLine(Severity::Report, std::string(text.data(), n));
}

void P23END() {
  Paging& p = paging();
  if (p.depth == 0 || --p.depth > 0) return;
  if (!windowed()) return;
  if (auto fn = CALL_GetBase<kBaseSmgTextEnd>()) fn();
}

bool gvReportLine(const char* templ) {
  Chars<79> out;
  MESSUB(Field::of(templ), out);
  int32_t status = 0;
  P23WRT(out, 0, status);
  return status == 0;
}
