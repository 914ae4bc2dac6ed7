// One-token tests over the line tokeniser.
#include "platform/gvbase/onetoken.h"

#include <vector>

#include "platform/gvbase/tokens.h"

void CHRTKN(CText line, int32_t mode, Text token, int32_t& count, int32_t& status) {
  Field::blank(token);
  count = 0;
  if (mode != 2 && mode != 13) {
    status = -1;
    return;
  }
  std::vector<LineToken> words;
  int32_t st = 0;
  if (mode == 2) CHRTKN(line, 1, words, st);
  else CHRTKN_NOCOMMA(line, 1, words, st);
  // The tokeniser is asked for one word only; a nonzero status adds one, so "a b" stores a single
  // word yet counts 2.
  count = static_cast<int32_t>(words.size()) + (st != 0 ? 1 : 0);
  if (!words.empty()) {
    if (mode == 13) {
      int32_t n = 0;
      CHRUNQ(Field::of(words[0].text), token, n);
    } else {
      Field::set(token, words[0].text);
    }
  }
  status = 0;
}
