// CLIMAT and CLIVAL: the words of the command line against the decoded arguments, in order.
// Word 0 is the command name; a position is the index of the last word taken.
#include <string>
#include <vector>

#include "gavlib/clisys/match.h"
#include "gavlib/clisys/values.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"

namespace {
// Matches the words of a command line against the decoded arguments and stores the values found as
// records. CLIMAT walks the arguments in order and calls CLIVAL for one at a time, both sharing
// the position of the last word taken. CLIVAL picks the conversion by argument type and writes
// through cli::putRecord. Its status steers CLIMAT: -1 leaves the position alone, while -2 has
// moved it, by one word except for the types that take the rest of the line, and CLIMAT relies on
// that to give a word back.
bool isNumber(const std::string& s, double& v) {
  int32_t st = 0;
  DECSTR(Field::of(s), v, st);
  return st == 0 && !s.empty();
}
std::string unquoted(const std::string& s) {
  Chars<1024> out;
  int32_t len = 0;
  CHRUNQ(Field::of(s), out, len);
  return std::string(out.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 1024)));
}
// An empty string counts as blank too, since the search finds nothing in it.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

int32_t refuse(const char* message) {
  nonftlC(message);
  return -2;
}

bool pointType(int32_t t) {
  return t == kCliBox || t == kCliAngle || t == kCliXy || t == kCliValue || t == kCliPolygon;
}

// A full match wins at once, even after prefix hits; otherwise exactly one keyword may start with
// the word. With POINT and POLY, "POI" is taken and "PO" has two hits and fails. The code is
// overwritten on every hit, so it means something only when 0 is returned.
int32_t keyword(const CliArgument& a, const std::string& word, int32_t& code) {
  auto& c = clisys();
  std::string w = cli::upper(word);
  int32_t hits = 0;
  for (int32_t k = 1; k <= c.keyCount; ++k) {
    const CliKeyword& kw = c.keys[static_cast<std::size_t>(k)];
    if (kw.owner != a.origin) continue;
    std::string s = cli::upper(kw.word.str());
    if (s.size() < w.size() || s.compare(0, w.size(), w) != 0) continue;
    if (s.size() == w.size()) {
      code = kw.code;
      return 0;
    }
    ++hits;
    code = kw.code;
  }
  return hits == 1 ? 0 : -2;
}

// A polygon's points from the word at pos + 1 on: at least 3, at most 500, closed.
int32_t polygon(const CommandWords& cw, int32_t& pos, std::vector<double>& xy) {
  const auto& w = cw.words;
  int32_t p = pos;
  for (;;) {
    int32_t points = static_cast<int32_t>(xy.size() / 2);
    if (points == 500) break;
    if (p + 1 >= static_cast<int32_t>(w.size())) {
      if (points >= 3) break;
      return -1;
    }
    double x = 0, y = 0;
    if (!isNumber(w[static_cast<std::size_t>(p + 1)].text, x)) {
      // With three points read, a word that is no number ends the polygon and stays for the next
      // argument.
      if (points >= 3) break;
      pos = p + 1;
      return -2;
    }
    // An x without its y means the words ran out; pos is still where it was on entry.
    if (p + 2 >= static_cast<int32_t>(w.size())) return -1;
    if (!isNumber(w[static_cast<std::size_t>(p + 2)].text, y)) {
      pos = p + 2;
      return -2;
    }
    xy.push_back(x);
    xy.push_back(y);
    p += 2;
  }
  pos = p;
  std::size_t n = xy.size();
  // Three open points become four by repeating the first. An open polygon of 500 has no room for
  // that closing point and is refused.
  if (xy[0] != xy[n - 2] || xy[1] != xy[n - 1]) {
    if (n / 2 == 500) return -2;
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
  }
  return 0;
}
}  // namespace

int32_t CLIVAL(const CommandWords& cw, int32_t& pos, int32_t n) {
  auto& c = clisys();
  const CliArgument& a = c.args[static_cast<std::size_t>(n)];
  const auto& w = cw.words;
  if (pos + 1 >= static_cast<int32_t>(w.size())) return -1;
  const LineToken& first = w[static_cast<std::size_t>(pos + 1)];
  const std::string& word = first.text;
  // "#" skips an optional argument: the word is taken and no record is written, so whatever the
  // value set holds for it stays. The rest-of-line types take "#" as ordinary text.
  if (word == "#" && a.type != kCliEol && a.type != kCliQuery) {
    ++pos;
    if (a.kind == 2) return 0;
    return refuse("# invalid with required parameter.");
  }
  if (word == "*" && pointType(a.type)) {
    ++pos;
    if (!VALUSG(3)) return -2;
    // The negated type marks a "*" record apart from one with coordinates.
    cli::putRecord(n, cli::textRecord(-a.type, "*"));
    return 0;
  }
  double v = 0;
  switch (a.type) {
    case kCliInteger: {
      ++pos;
      int32_t i = 0, st = 0;
      DECINT(Field::of(word), i, st);
      if (st != 0) return -2;
      cli::putRecord(n, cli::intRecord(a.type, i));
      return 0;
    }
    case kCliReal:
    case kCliDouble:
    case kCliValue:
      ++pos;
      if (!isNumber(word, v)) return -2;
      cli::putRecord(n, a.type == kCliReal ? cli::realRecord(a.type, static_cast<float>(v))
                                            : cli::doubleRecord(a.type, v));
      return 0;
    case kCliString:
    case kCliCoverage:
    case kCliTin: {
      ++pos;
      std::string s = unquoted(word);
      if (blank(s) && a.kind == 1)
        return refuse(a.type == kCliString ? "String expected" : a.type == kCliCoverage ? "Cover expected"
                                                                                          : "Tin expected");
      cli::putRecord(n, cli::textRecord(a.type, s));
      return 0;
    }
    case kCliEol:
    case kCliQuery: {
      // The text comes from the raw line, not from the words, so quotes and spacing are kept;
      // start counts from 1. Moving pos to the last word leaves nothing over for CLIMAT to
      // complain about.
      std::string line = cw.line.substr(std::min(cw.line.size(), static_cast<std::size_t>(first.start - 1)));
      pos = static_cast<int32_t>(w.size()) - 1;
      if (blank(line) && a.kind == 1) return refuse(a.type == kCliEol ? "String expected" : "Equation expected");
      cli::putRecord(n, cli::textRecord(a.type, line));
      return 0;
    }
    case kCliKeyword: {
      ++pos;
      std::string s = unquoted(word);
      if (blank(s) && a.kind == 1) return refuse("Keyword expected");
      int32_t code = 0;
      if (keyword(a, s, code) != 0) return refuse("Keyword token expected.");
      cli::putRecord(n, cli::intRecord(a.type, code));
      return 0;
    }
    case kCliBox:
    case kCliXy: {
      int32_t count = a.type == kCliBox ? 4 : 2;
      std::vector<double> vals;
      for (int32_t k = 1; k <= count; ++k) {
        // pos is not moved until the numbers are complete, so running out halfway leaves it
        // unchanged.
        if (pos + k >= static_cast<int32_t>(w.size())) return -1;
        if (!isNumber(w[static_cast<std::size_t>(pos + k)].text, v)) {
          ++pos;
          return -2;
        }
        vals.push_back(v);
      }
      pos += count;
      cli::putRecord(n, cli::doublesRecord(a.type, vals));
      return 0;
    }
    case kCliAngle: {
      ++pos;
      int32_t st = 0;
      CHRSAN(Field::of(word), 0, 1, 0, v, st);
      if (st != 0) return -2;
      cli::putRecord(n, cli::realRecord(a.type, static_cast<float>(v)));
      return 0;
    }
    case kCliPolygon: {
      std::vector<double> xy;
      int32_t start = pos;
      int32_t st = polygon(cw, pos, xy);
      // Brings a failure deep inside the point list back to one word taken, as CLIMAT expects.
      if (st == -2) pos = start + 1;
      if (st != 0) return st;
      cli::putRecord(n, cli::polygonRecord(xy));
      return 0;
    }
    default:
      ++pos;
      return -2;
  }
}

int32_t CLIMAT(const CommandWords& cw) {
  auto& c = clisys();
  int32_t pos = 0;
  for (int32_t n = 1; n <= c.argCount; ++n) {
    int32_t st = CLIVAL(cw, pos, n);
    if (st == 0) continue;
    const CliArgument& a = c.args[static_cast<std::size_t>(n)];
    if (st == -1 && n == 1 && a.kind == 1) return -1;
    if (c.repeatFirst > 0 && n >= c.repeatFirst) {
      // The words ended exactly where a further copy of the group would begin: that is a complete
      // match, and argCount shrinks to the copies filled. With a group of arguments 2 to 3,
      // stopping at 4 leaves 3.
      if (st == -1 && a.origin == c.repeatFirst && n > c.repeatFirst) {
        c.argCount = n - 1;
        return 0;
      }
      // Kinds are looked up in the original group from this member on; one required member there
      // makes the failure final.
      for (int32_t m = a.origin; m <= c.repeatLast; ++m)
        if (c.args[static_cast<std::size_t>(m)].kind == 1) return n;
      // For group 2 to 3, a failure at argument 4 (origin 2) moves n to 5, and the loop goes on
      // with the next copy at 6.
      n += c.repeatLast - a.origin;  // to the end of this copy of the group
      if (st == -1) {
        c.argCount = std::min(n, c.argCount);
        return 0;
      }
      // The refused word is given back so that the next copy can try it.
      --pos;
      continue;
    }
    if (a.kind == 1) return n;
    if (st == -1) continue;
    return n;
  }
  if (pos + 1 < static_cast<int32_t>(cw.words.size())) {
    nonftlC("Too many arguments entered");
    return c.argCount + 1;
  }
  return 0;
}
