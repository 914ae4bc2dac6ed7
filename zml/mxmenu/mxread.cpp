// MXREAD: matrix menus. Labels are kept to 32 characters, the title's length to 80; an item
// without a line of its own returns its label.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/mxmenu/mxmenu.h"
#include "zml/zml/strpool.h"

namespace {
constexpr int32_t kItems = 100, kLabel = 32;

int32_t fail(const char* templ, int32_t status) {
  NONFTL(Field::of(templ));
  return status;
}
// The line number is queued before the message is issued, as the template's %1% takes it.
int32_t failAt(const char* templ, int32_t line, int32_t status) {
  MESINT(line);
  return fail(templ, status);
}

// Stops at the first failure and returns its status, leaving the unit open for MXREAD to close.
int32_t readMatrix(int32_t unit) {
  MxRecord& r = mxmenu().rec;
  int32_t counter = 1, error = 0, eof = 0;
  Chars<512> line;
  MNREAD(unit, counter, error, eof, line);
  if (error || eof) return fail("Error reading header record (record 1)", -3);
  std::vector<LineToken> tokens;
  int32_t st = 0;
  CHRTKN(line, 2, tokens, st);
  if (st != 0 || tokens.size() != 2) return failAt("Error reading menu file at line %1%", counter, -2);
  int32_t layout = 0, side = 0, s1 = -1, s2 = -1;
  DECINT(Field::of(tokens[0].text), layout, s1);
  DECINT(Field::of(tokens[1].text), side, s2);
  if (s1 != 0 || s2 != 0) return fail("Error reading header record (record 1)", -3);
  if (layout != 0 && layout != 1)
    return fail("Invalid layout value (record 2), must be/&   0 (single column) or/&   1 (multicolumn)", -3);
  if (side < -1 || side > 1)
    return fail("Invalid terminal side value, must be/&  -1 (left),/&   0 (centered), or/&   1 (right)", -3);
  r.layout = layout;
  r.side = side;

  Text title(r.menuTitle, 128);
  MNREAD(unit, counter, error, eof, title);
  if (error || eof) return fail("Unable to read menu title (record 3)", -3);
  // Only the length is capped, not the stored text: a 100-character title is kept whole with
  // length 80.
  r.titleLength = std::min<int32_t>(int32_t(Field::len(title)), 80);

  r.items = r.widest = 0;
  for (auto& l : r.labels) Field::blank(Text(l, kLabel));
  // The values of the last matrix belong to its stored record: none is carried into this one.
  for (int32_t& v : r.values) v = 0;
  for (;;) {
    MNREAD(unit, counter, error, eof, line);
    if (error) return failAt("Error reading menu file at line %1%", counter, -2);
    if (eof) return 0;
    tokens.clear();
    CHRTKN(line, 2, tokens, st);
    if (st == -1 && tokens.size() != 2) return failAt("Invalid menu line at line %1%", counter, -3);
    // A line without tokens takes no item slot.
    if (tokens.empty()) continue;
    // Tested before a slot is taken: once indexes 0 to 99 are filled, the next item fails.
    if (r.items >= kItems) {
      MESINT(kItems);
      return fail("Too many menu items, must be <= %1%", -3);
    }
    std::string label = tokens[0].text;
    if (!label.empty() && label[0] == '\'') {
      std::vector<char> out(label.size() + 1, ' ');
      int32_t n = 0;
      CHRUNQ(Field::of(label), out, n);
      label.assign(out.data(), std::size_t(std::max(n, 0)));
    }
    int i = r.items++;
    Field::set(Text(r.labels[i], kLabel), label);
    // Measured after unquoting and capped like the stored label, so a 40-character label counts as
    // 32.
    r.widest = std::min(std::max(r.widest, int32_t(label.size())), kLabel);
    // Token starts count from 1. The value is the raw line from the second token on, so a command
    // of several words stays whole: 'Two words' &run two gives &run two.
    std::string value = tokens.size() > 1
                            ? std::string(Field::view(CText(line).subspan(std::size_t(tokens[1].start - 1))))
                            : label;
    r.values[i] = strcre(Field::of(value));
  }
}
}  // namespace

// Every return of readMatrix leads back here, so the unit is closed on success and failure alike.
void MXREAD(const int32_t& unit, int32_t& status) {
  mxmenu().store.current = 0;
  mxmenu().title.set("");
  status = readMatrix(unit);
  MNCLOS(unit);
}
