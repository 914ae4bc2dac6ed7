// The usage display: the decoded usage line as "Usage:" lines of at most 80 characters,
// continuation lines starting under the first argument.
#include <algorithm>
#include <string>
#include <vector>

#include "gavlib/clisys/values.h"
#include "platform/gvbase/messages.h"

namespace {
// Prints a command's usage from the argument and keyword tables held in clisys(). CLIUSG fetches
// up to ten usage texts through USGLOK and has CLIDEC decode them one at a time; CLIPRT prints
// whatever was decoded last, so a decode must come right before its print. The text is built in
// the output line shared by the OST routines, and its current length decides where a new line
// starts.
constexpr int32_t kWidth = 80;

int32_t length() {
  int32_t l = 0;
  OSTLEN(l);
  return l;
}

// The line has to be written before OSTCLR drops its length; OSTSKP then blanks the old characters
// while moving to the indent.
void newLine(int32_t indent) {
  OSTLIN();
  OSTCLR();
  OSTSKP(indent);
}

std::vector<std::string> keywordsOf(int32_t n) {
  auto& c = clisys();
  std::vector<std::string> k;
  for (int32_t i = 1; i <= c.keyCount; ++i)
    if (c.keys[static_cast<std::size_t>(i)].owner == n) k.push_back(c.keys[static_cast<std::size_t>(i)].word.str());
  return k;
}

// A label longer than the line is broken after a "}" or ">" (else a blank or "_") inside
// windows of 79 characters.
void label(std::string rest, int32_t indent) {
  // The first break found settles the kind for the rest of the label, so the two sets are not
  // mixed. With 20 columns used and a label of 90 characters, the window is 59 and the search runs
  // backwards from the 59th character.
  int mode = 0;  // 1 after "}" or ">", 2 after " " or "_", once chosen
  int32_t window = 79 - length();
  while (length() + static_cast<int32_t>(rest.size()) > 79 && window > 0) {
    std::size_t limit = std::min<std::size_t>(rest.size(), static_cast<std::size_t>(window));
    auto find = [&](const char* set) {
      for (std::size_t p = limit; p-- > 0;)
        if (std::string_view(set).find(rest[p]) != std::string_view::npos) return static_cast<long>(p);
      return -1L;
    };
    long at = -1;
    if (mode != 2) {
      at = find("}>");
      if (at >= 0) mode = 1;
    }
    if (at < 0 && mode != 1) {
      at = find(" _");
      if (at >= 0) mode = 2;
    }
    // With no place to break, the remainder is written whole below.
    if (at < 0) break;
    OSTSTR(Field::of(rest.substr(0, static_cast<std::size_t>(at) + 1)));
    newLine(indent);
    rest = rest.substr(static_cast<std::size_t>(at) + 1);
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
    if (rest.size() < 80) break;
    window = 79;
  }
  OSTSTR(Field::of(rest));
}
}  // namespace

void CLIPRT() {
  auto& c = clisys();
  // Arguments after repeatLast are further copies of the repeated group, so the display stops at
  // the first copy.
  int32_t last = c.repeatLast > 0 ? c.repeatLast : c.argCount;
  bool star = VALUSG(3) != 0;
  std::string name = c.command.str();
  // "Usage:" and its blank fill 7 columns, the name and its blank size + 1; a name of 6 letters
  // gives an indent of 14.
  int32_t indent = static_cast<int32_t>(name.size()) + 8;
  OSTCLR();
  OSTSTR(Field::of("Usage:"));
  OSTSTR(c.command);
  for (int32_t n = 1; n <= last; ++n) {
    const CliArgument& a = c.args[static_cast<std::size_t>(n)];
    bool required = a.kind == 1;
    std::vector<std::string> keys = a.type == kCliKeyword ? keywordsOf(a.origin) : std::vector<std::string>{};
    bool bare = a.type == kCliKeyword && required && keys.size() == 1;
    int32_t w = 0;
    if (a.type == kCliKeyword) {
      for (const auto& k : keys) w += static_cast<int32_t>(k.size());
      // Three columns for each " | " and two for the brackets: ON and OFF give 5 + 3 + 2 = 10, the
      // width of "{ON | OFF}". A bare keyword has no brackets, so its two are taken off again.
      w += 3 * static_cast<int32_t>(keys.empty() ? 0 : keys.size() - 1) + 2;
      if (n == c.repeatFirst || n == c.repeatLast) w += 2;
      if (bare) w -= 2;
    } else {
      w = static_cast<int32_t>(a.label.len()) + 2;
    }
    if (length() + w > kWidth) {
      // At length 90 and w of 9 or more this trims 9 columns and leaves 81.
      if (length() > kWidth) OSTTRM(std::min(w, length() - 81));
      newLine(indent);
    }
    if (n == c.repeatFirst) {
      OSTSTR(Field::of("["));
      OSTBCK(1);
    }
    if (!bare) {
      OSTSTR(Field::of(required ? "<" : "{"));
      OSTBCK(1);
    }
    // The same types for which CLIVAL accepts "*", there too under usage flag 3.
    bool pointKind = a.type == kCliBox || a.type == kCliAngle || a.type == kCliXy || a.type == kCliValue ||
                     a.type == kCliPolygon;
    if (a.type == kCliKeyword) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k > 0) OSTSTR(Field::of("|"));
        OSTSTR(Field::of(keys[k]));
      }
    } else if (pointKind && star) {
      OSTSTR(Field::of("*"));
      OSTSTR(Field::of("|"));
      OSTSTR(a.label);
    } else {
      label(a.label.str(), indent);
    }
    // OSTSTR left a blank after the last word; stepping back puts the bracket directly against it.
    OSTBCK(1);
    if (!bare) OSTSTR(Field::of(required ? ">" : "}"));
    if (n == c.repeatLast) {
      OSTBCK(1);
      OSTSTR(Field::of("]"));
    }
  }
  OSTLIN();
}

namespace cli {
std::vector<int32_t> usageOrder(const std::vector<int32_t>& codes) {
  std::vector<int32_t> order;
  for (std::size_t k = 0; k < codes.size(); ++k) order.push_back(static_cast<int32_t>(k));
  // An exchange sort on indexes, not stable: codes 2, 2, 1 give the order 2, 1, 0.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j)
      if (codes[static_cast<std::size_t>(order[j])] < codes[static_cast<std::size_t>(order[i])])
        std::swap(order[i], order[j]);
  return order;
}
}  // namespace cli

void CLIUSG(CText command) {
  std::vector<char> texts(10 * 600, ' ');
  Chars<16> name;
  int32_t code = 0, count = 0, st = 0;
  USGLOK(command, name, Text(texts.data(), texts.size()), 600, code, count, st);
  if (st != 0) {
    MESSTR(command, 0);
    MESCHR(command);
    nonftlC("%1% not found");
    return;
  }
  // A negative handle makes putRecord return at once, so no values are stored while decoding for
  // display.
  clisys().values = -1;
  auto text = [&](int32_t k) { return Field::str(CText(texts.data() + static_cast<std::size_t>(k) * 600, 600)); };
  std::vector<int32_t> codes;
  for (int32_t k = 0; k < count; ++k) {
    int32_t u = 0;
    CLIDEC(name, Field::of(text(k)), u, st);
    if (st != 0) return;
    codes.push_back(u);
  }
  if (count == 1) {
    CLIPRT();
    return;
  }
  // The first pass was needed for the codes; each text is decoded again because the tables now
  // hold the last one.
  for (int32_t k : cli::usageOrder(codes)) {
    int32_t u = 0;
    CLIDEC(name, Field::of(text(k)), u, st);
    if (st != 0) return;
    CLIPRT();
  }
}
