// KYREAD: key menus bind single characters to input lines; the help text is the help lines
// joined by "/&". Letters bound in one case only answer in both, sharing one handle.
#include <string>
#include <vector>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"
#include "zml/kymenu/kymenu.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/strpool.h"

namespace {
constexpr int32_t kHelp = 2048;

int32_t fail(const char* templ, int32_t line, int32_t status) {
  MESINT(line);
  NONFTL(Field::of(templ));
  return status;
}

int32_t readKeys(int32_t unit) {
  KyRecord& r = kymenu().rec;
  for (int32_t& k : r.keys) k = 0;
  Field::blank(Text(r.help, kHelp));
  r.helpLength = 0;
  int32_t counter = 1, error = 0, eof = 0;
  Chars<256> line;
  MNREAD(unit, counter, error, eof, line);
  if (eof) return fail("End of file while reading second line", counter, -3);
  std::vector<LineToken> tokens;
  int32_t st = 0, n = 0, dst = -1;
  if (!error) {
    CHRTKN(line, 1, tokens, st);
    if (st == 0 && tokens.size() == 1) DECINT(Field::of(tokens[0].text), n, dst);
  }
  if (error || dst != 0) return fail("Error reading menu file at line %1%", counter, -2);

  if (n > 0) {
    int32_t p = 1;
    for (int32_t i = 0; i < n; ++i) {
      Text rest = p <= kHelp ? Text(r.help + (p - 1), std::size_t(kHelp - p + 1)) : Text();
      MNREAD(unit, counter, error, eof, rest);
      if (error) return fail("Error reading menu file at line %1%", counter, -2);
      if (eof) return fail("Fewer lines of help than the declared number", counter, -3);
      int32_t L = int32_t(Field::len(CText(r.help, kHelp)));
      // The separator is written only where it fits.
      for (int32_t k = 1; k <= 2; ++k)
        if (L + k <= kHelp) r.help[L + k - 1] = k == 1 ? '/' : '&';
      p = L + 3;
    }
    r.helpLength = std::min(p - 3, kHelp);
  }

  for (;;) {
    MNREAD(unit, counter, error, eof, line);
    if (error) return fail("Error reading menu file at line %1%", counter, -2);
    if (eof) break;
    tokens.clear();
    CHRTKN(line, 2, tokens, st);
    if (tokens.empty()) continue;
    if (tokens[0].text.size() != 1)
      return fail("First token on line contains too many characters on line %1%", counter, -3);
    if (tokens.size() < 2) return fail("No key return value on line %1%", counter, -3);
    int32_t code = static_cast<unsigned char>(tokens[0].text[0]);
    // Characters above 128 fold onto the table's codes as typed keys do; 128 itself has no
    // place in the table.
    if (code > 128) code -= 128;
    if (code < 1 || code > 127) return fail("Key character out of range on line %1%", counter, -3);
    std::string value(Field::view(CText(line).subspan(std::size_t(tokens[1].start - 1))));
    r.keys[code - 1] = strcre(Field::of(value));
  }
  for (int32_t up = 'A'; up <= 'Z'; ++up) {
    int32_t& u = r.keys[up - 1];
    int32_t& l = r.keys[up + 32 - 1];
    if (!u && l) u = l;
    else if (!l && u) l = u;
  }
  return 0;
}
}  // namespace

void KYREAD(const int32_t& unit, int32_t& status) {
  kymenu().store.current = 0;
  status = readKeys(unit);
  MNCLOS(unit);
}
