// LINRST: free-text answers. The rest of the current line (or a whole new line) goes to the
// caller as one text and the line is then used up, so the next token request answers 9999.
#include "gavlib/lintrp/lntstate.h"
#include "platform/gvbase/messages.h"

using namespace lintrp_detail;

namespace {
void handOut(LntState& L, int32_t from, Text text, int32_t& length) {
  int32_t count = std::max(L.length - (from - 1), 0);
  Field::set(text, std::string_view(L.line.data() + (from - 1), static_cast<std::size_t>(count)));
  L.pos = kUsedUp;
  L.tokenStart = kUsedUp;
  length = static_cast<int32_t>(Field::len(text));
}
}  // namespace

void LINRST(int32_t mode, Text text, int32_t& length, int32_t& status) {
  LntState& L = lnt();
  length = 0;
  if ((mode == 1 && L.pos > kLineMax) || (mode == 2 && L.tokenStart > kLineMax)) {
    Field::blank(text);
    status = 1;
    return;
  }
  if (mode == 1 && L.pos != 0) {
    handOut(L, L.pos, text, length);
    status = 0;
    return;
  }
  if (mode == 2 && L.pos != 0 && L.tokenStart != 0) {
    handOut(L, L.tokenStart, text, length);
    status = 0;
    return;
  }
  if (!readLine(false)) {
    MESRTN(Field::of("LINRST"));
    FATAL(Field::of("END OF COMMAND FILE (LINRST)"));
  }
  L.eol = false;
  handOut(L, 1, text, length);
  status = 0;
}
