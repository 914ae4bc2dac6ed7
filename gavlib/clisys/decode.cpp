// CLIDEC: one usage line into the argument and keyword tables. The usage file has set the
// delimiters apart, so every delimiter is a word of its own; a refusal is a non-fatal message
// (with the argument and word it met, for the grammar's own errors) and status -1.
#include <string>
#include <vector>

#include "gavlib/clisys/values.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"

namespace {
// Position plus one is the type code, so the order must stay that of CliType in clisys.h.
constexpr const char* kTypes[14] = {"INTEGER", "REAL", "DOUBLE", "STRING", "KEYWORD", "EOL", "COVERAGE",
                                    "TIN",     "BOX",  "ANGLE",  "XY",     "VALUE",   "QUERY", "POLYGON"};

// Thrown after the message has been given, so it carries nothing; run turns it into status -1.
struct Refusal {};

// Walks the words from left to right with i_ and writes straight into clisys(), so a refused line
// can leave the tables there partly filled.
class Decoder {
 public:
  explicit Decoder(std::vector<std::string> words) : w_(std::move(words)) {}

  // For "(2) <INTEGER n>" the words are ( 2 ) < INTEGER n >: the first three give usageCode 2 and
  // the argument starts at index 3. A line with no code in front gets usageCode 0.
  int32_t run(int32_t& usageCode) {
    auto& c = clisys();
    c.argCount = c.keyCount = c.repeatFirst = c.repeatLast = 0;
    try {
      usageCode = 0;
      if (!w_.empty() && w_[0] == "(") {
        i_ = 1;
        int32_t v = 0;
        if (!integer(need(), v)) fail("invalid argument default, or incompatible with argument type");
        usageCode = v;
        ++i_;
        if (need() != ")") fail("expecting \")\" delimiter");
        ++i_;
      }
      bool opened = false, closed = false;
      while (i_ < w_.size()) {
        const std::string& t = w_[i_];
        if (t.size() > 1) fail("expecting \">\" or \"}\" as first delimiter");
        if (t == "[") {
          if (opened) plain("only one repeat sequence allowed");
          opened = true;
          c.repeatFirst = c.argCount + 1;
          ++i_;
          continue;
        }
        if (t == "]") {
          if (!opened) plain("no matching \"[\" delimiter");
          // The group must end the line because expandRepeat appends its copies straight after the
          // last argument.
          if (i_ + 1 != w_.size()) plain("expecting \"]\" as last delimiter");
          closed = true;
          c.repeatLast = c.argCount;
          ++i_;
          continue;
        }
        if (t != "<" && t != "{") fail("missing delimiter at beginning of argument");
        argument(t == "<" ? 1 : 2);
      }
      if (opened && !closed) plain("expecting \"]\" delimiter");
    } catch (const Refusal&) {
      return -1;
    }
    expandRepeat();
    return 0;
  }

 private:
  // A word inside an argument: missing gives "unexpected end of line".
  const std::string& need() {
    // i_ does not move here, so a failure afterwards still reports this word. The reference stays
    // valid when i_ moves on, since w_ is not changed after construction.
    if (i_ >= w_.size()) fail("unexpected end of line");
    return w_[i_];
  }
  [[noreturn]] void plain(const char* message) {
    nonftlC(message);
    throw Refusal();
  }
  // Reports the argument number reached and at most 20 characters of word i_, so the caller must
  // leave i_ on the word at fault. Past the end the word is empty.
  [[noreturn]] void fail(const char* message) {
    nonftlC(message);
    mesintC(clisys().argCount);
    std::string word = i_ < w_.size() ? w_[i_].substr(0, 20) : std::string();
    meschrC(word.c_str());
    nonftlC("argument: %1%   string: %2%");
    throw Refusal();
  }
  static bool integer(const std::string& s, int32_t& v) {
    int32_t st = 0;
    DECINT(Field::of(s), v, st);
    return st == 0;
  }
  static bool number(const std::string& s, double& v) {
    int32_t st = 0;
    DECSTR(Field::of(s), v, st);
    return st == 0;
  }
  static std::string unquoted(const std::string& s, std::size_t max) {
    Chars<1024> out;
    int32_t len = 0;
    CHRUNQ(Field::of(s), out, len);
    std::string r(out.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 1024)));
    return r.substr(0, max);
  }

  void argument(int32_t kind) {
    auto& c = clisys();
    if (c.argCount == CliCommon::kArgs) {
      mesintC(CliCommon::kArgs);
      fatalC("More arguments in usage than array limit %1%");
      throw Refusal();
    }
    // Counted before the type is checked, so that a refusal names this argument.
    int32_t n = ++c.argCount;
    CliArgument& a = c.args[static_cast<std::size_t>(n)];
    a = CliArgument();
    a.kind = kind;
    a.origin = n;
    ++i_;
    std::string typed = cli::upper(need());
    // Any leading part of a type name will do: "STR" gives 4. The 14 names start with different
    // letters, so no part fits two of them.
    for (int k = 0; k < 14; ++k)
      if (!typed.empty() && std::string(kTypes[k]).compare(0, typed.size(), typed) == 0) a.type = k + 1;
    if (a.type == 0) fail("invalid argument type");
    ++i_;
    std::vector<int32_t> deflt;
    if (a.type == kCliKeyword) {
      keywords(a, n, deflt);
    } else {
      a.label.set(unquoted(need(), 128));
      ++i_;
      if (kind == 2) {
        // One character is expected: "(" opens a default, and anything else is left for the
        // closing check below, with emptyDefault supplying the record.
        const std::string& d = need();
        if (d.size() != 1) fail("expecting \"(\" delimiter");
        if (d == "(") {
          if (a.type == kCliPolygon) plain("polygons may not have default values");
          ++i_;
          deflt = defaultValue(a.type);
          if (need() != ")") fail("expecting \")\" delimiter");
          ++i_;
        } else {
          deflt = cli::emptyDefault(a.type);
        }
      }
    }
    const std::string& close = need();
    if (close != (kind == 1 ? ">" : "}")) fail("expecting \">\" or \"}\" as last delimiter");
    ++i_;
    // Stored last, once the closing bracket is known to match the opening one.
    if (kind == 2) cli::putRecord(n, deflt);
  }

  // The first keyword's code becomes the default: "ALL (1) | NONE (2)" gives 1. On return i_ is on
  // the closing bracket, which argument() checks.
  void keywords(CliArgument& a, int32_t n, std::vector<int32_t>& deflt) {
    auto& c = clisys();
    if (need() == ">" || need() == "}") fail("no keywords in keyword list");
    if (need() == "\\") {
      ++i_;
      a.label.set(need().substr(0, 128));
      ++i_;
      if (need() != "\\") fail("expecting \"\\\" delimiter");
      ++i_;
    } else {
      a.label.set("** KEYWORD **");
    }
    bool first = true;
    for (;;) {
      const std::string& word = need();
      // The limit of 25 is for the whole usage line, as keyCount runs on from one keyword argument
      // to the next; owner tells them apart.
      if (c.keyCount == CliCommon::kKeywords) {
        mesintC(CliCommon::kKeywords);
        fail("more than %1% keywords in the usage line");
      }
      CliKeyword& k = c.keys[static_cast<std::size_t>(++c.keyCount)];
      k.word.set(word.substr(0, 16));
      k.owner = n;
      ++i_;
      if (need() != "(") fail("expecting \"(\" delimiter");
      ++i_;
      const std::string& num = need();
      if (!integer(num, k.code))
        fail(num.find('.') != std::string::npos ? "invalid non-integer keyword code number"
                                                  : "unable to decode keyword code number");
      ++i_;
      if (need() != ")") fail("expecting \")\" delimiter");
      ++i_;
      if (first) deflt = cli::intRecord(kCliKeyword, k.code);
      first = false;
      const std::string& next = need();
      if (next == ">" || next == "}") return;
      if (next != "|") fail("expecting \"|\" as keyword separator");
      ++i_;
    }
  }

  // Entered on the word after "(" and left on the word after the last value, which must be ")". A
  // box takes four words, a point two.
  std::vector<int32_t> defaultValue(int32_t type) {
    auto bad = [&] { fail("invalid argument default, or incompatible with argument type"); };
    auto word = [&]() -> const std::string& {
      if (i_ >= w_.size()) bad();
      return w_[i_++];
    };
    auto num = [&] {
      double v = 0;
      if (!number(word(), v)) {
        // word() has already moved on; the step back makes fail report the bad word.
        --i_;
        bad();
      }
      return v;
    };
    switch (type) {
      case kCliInteger: {
        int32_t v = 0;
        if (!integer(word(), v)) {
          --i_;
          bad();
        }
        return cli::intRecord(type, v);
      }
      case kCliReal: return cli::realRecord(type, static_cast<float>(num()));
      case kCliDouble:
      case kCliValue: return cli::doubleRecord(type, num());
      case kCliAngle: {
        const std::string& s = word();
        double v = 0;
        int32_t st = 0;
        CHRSAN(Field::of(s), 0, 1, 0, v, st);
        if (st != 0) {
          --i_;
          bad();
        }
        return cli::realRecord(type, static_cast<float>(v));
      }
      case kCliBox: {
        std::vector<double> b;
        for (int k = 0; k < 4; ++k) b.push_back(num());
        return cli::doublesRecord(type, b);
      }
      case kCliXy: {
        // Declarators are evaluated from left to right, so x gets the first word.
        double x = num(), y = num();
        return cli::doublesRecord(type, {x, y});
      }
      default: return cli::textRecord(type, unquoted(word(), cli::kTextChars));
    }
  }

  // Copies of the repeat group are appended while they fit the table.
  void expandRepeat() {
    auto& c = clisys();
    // "[" followed at once by "]" leaves repeatLast one below repeatFirst; both go to 0, as in a
    // line with no group.
    if (c.repeatFirst == 0 || c.repeatLast < c.repeatFirst) {
      c.repeatFirst = c.repeatLast = 0;
      return;
    }
    int32_t g = c.repeatLast - c.repeatFirst + 1;
    std::vector<int32_t> rec;
    // Whole copies only: a group of 3 after 1 other argument goes from 4 to 49 arguments, since 52
    // would pass the limit of 50.
    while (c.argCount + g <= CliCommon::kArgs) {
      for (int32_t m = c.repeatFirst; m <= c.repeatLast; ++m) {
        int32_t n = ++c.argCount;
        c.args[static_cast<std::size_t>(n)] = c.args[static_cast<std::size_t>(m)];
        // The keywords are not copied; their owner stays m, which origin keeps.
        c.args[static_cast<std::size_t>(n)].origin = m;
        if (c.values >= 0 && cli::getRecord(m, rec) && !rec.empty() && rec[0] != 0) cli::putRecord(n, rec);
      }
    }
  }

  std::vector<std::string> w_;
  std::size_t i_ = 0;
};
}  // namespace

void CLIDEC(CText command, CText usage, int32_t& usageCode, int32_t& status) {
  clisys().command.set(Field::view(command).substr(0, 16));
  std::vector<LineToken> tokens;
  int32_t st = 0;
  CHRTKN(usage, 200, tokens, st);
  // A refusal here comes before Decoder runs, so the argument and keyword tables still hold the
  // line decoded before.
  if (st != 0) {
    nonftlC("Usage line holds more than 200 words");
    status = st;
    return;
  }
  std::vector<std::string> words;
  for (auto& t : tokens) words.push_back(t.text);
  status = Decoder(std::move(words)).run(usageCode);
}
