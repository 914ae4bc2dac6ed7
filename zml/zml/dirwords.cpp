/*
 * Reads words off the current directive line for the directive handlers and finds them in
 * fixed-width keyword lists. The line and its length are shared state in zmlcmn(), while the
 * position belongs to the caller, who passes the same pos to successive reads to walk along the
 * line.
 */
#include "zml/zml/dirwords.h"

#include <algorithm>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/tokens.h"

namespace dirword {
// The length is held between 0 and kZmlLine, so a bad stored length cannot make the view reach
// outside the line buffer.
std::string_view lineView() {
  const auto& c = zmlcmn();
  return {c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine))};
}
bool nextWord(int32_t& pos, std::string& tok) {
  std::string_view t = toknxtView(lineView(), pos);
  tok.assign(t);
  return !t.empty();
}
int32_t fieldWord(int32_t& pos, std::string& tok, std::size_t size) {
  auto& c = zmlcmn();
  Chars<kZmlLine> t;
  int32_t len = 0, st = 0;
  TOKNXT(c.text.line, c.ints.lineLength, pos, Text(t.data(), size), len, st);
  // The reported length is held to the field, so a word longer than size yields its first size
  // characters, with the status telling the two cases apart.
  tok.assign(t.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, static_cast<int32_t>(size))));
  return st;
}
int32_t findWord(std::string_view word, const char* list, int32_t width, int32_t count) {
  int32_t e = 0;
  FNDLST(Field::of(word), static_cast<int32_t>(word.size()), Field::of(list), width, count, width, e);
  return e;
}
int32_t findKeyword(std::string_view word, const char* list, int32_t width, int32_t count) {
  return findWord(gvtext::upper(std::string(word)), list, width, count);
}
}  // namespace dirword
