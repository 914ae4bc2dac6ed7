/*
 * Small terminal helpers that pass their work to the message and call-table code; the only state
 * is the running total of MESBAK.
 */
#include "platform/gvbase/termecho.h"

#include <algorithm>
#include <cstdio>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"

namespace {
int g_back = 0;
}

void MESBAK(const int32_t& n) {
  for (int32_t k = 0; k < n; ++k) std::fputs("\b \b", stdout);
  // No newline follows, so buffered output could otherwise stay invisible.
  std::fflush(stdout);
  // A negative n writes nothing and must not lower the total.
  g_back += std::max(n, 0);
}
int gvBackCount() { return g_back; }

void TTRLIN(Text line, int32_t& length, int32_t& status) {
  gvTerminalRead(line, status);
  length = status == 0 ? static_cast<int32_t>(Field::len(line)) : 0;
}

void PRMLIN(CText text, int32_t length) { MESLIN(text, length); }

int32_t VALSMG(int32_t code) {
  if (auto fn = CALL_GetBase<kBaseZmlValSmg>()) return fn(code);
  return code == 0 ? 1 : 0;
}
