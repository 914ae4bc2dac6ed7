// The ASCII form: two lines a group, the code in the first eight columns of its line. The value
// text is kept for every kind; numbers are read from its first 24 characters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "general/dxfile/dxfile.h"
#include "general/dxfile/dxinternal.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/units.h"

namespace dxf {
namespace {

std::string_view trimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An integer field: blanks around it, an all-blank field reads as 0; no blanks inside.
bool readInteger(std::string_view field, int32_t& out) {
  std::string_view s = trimBlanks(field);
  if (s.empty()) {
    out = 0;
    return true;
  }
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  long long v = 0;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (!isDigit(s[k])) return false;
    if (v <= 2147483648LL) v = v * 10 + (s[k] - '0');
  }
  if (v > 2147483648LL) return false;
  if (s[0] == '-') v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Powers of ten that a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A real field as "(D24.0)" reads it: sign, digits with an optional point, an optional
// exponent with E or D. An all-blank field is 0; anything else, or a value that is not finite,
// is refused, so that a damaged coordinate never becomes a number.
bool readReal(std::string_view field, double& out) {
  std::string_view s = trimBlanks(field);
  if (s.empty()) {
    out = 0.0;
    return true;
  }
  // The syntax is checked first; on the way the digits are gathered as a whole number m and
  // a power of ten. When m and the power are exact as doubles (at most 19 digits, m up to
  // 2^53, the power up to 22), one multiplication or division rounds exactly as strtod does;
  // other numbers go to from_chars.
  std::size_t i = 0;
  bool negative = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') ++i;
  uint64_t m = 0;  // wraps beyond 19 digits, where it is not used
  std::size_t first = i;
  while (i < s.size() && isDigit(s[i])) m = m * 10 + static_cast<uint64_t>(s[i++] - '0');
  std::size_t digits = i - first, fraction = 0;
  if (i < s.size() && s[i] == '.') {
    std::size_t from = ++i;
    while (i < s.size() && isDigit(s[i])) m = m * 10 + static_cast<uint64_t>(s[i++] - '0');
    fraction = i - from;
    digits += fraction;
  }
  if (digits == 0) return false;
  std::size_t mantissaEnd = i;
  long exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    int edigits = 0;
    while (i < s.size() && isDigit(s[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i, ++edigits;
    }
    if (edigits == 0) return false;
    if (eneg) exponent = -exponent;
  }
  if (i != s.size()) return false;
  long power = exponent - static_cast<long>(fraction);
  if (digits <= 19 && m <= (uint64_t{1} << 53) && power >= -22 && power <= 22) {
    double v = static_cast<double>(m);
    v = power < 0 ? v / kExactTens[-power] : v * kExactTens[power];
    out = negative ? -v : v;
    return true;
  }
  // The number in C form (exponent letter e) in a small buffer: the field is at most 24 long.
  char t[64];
  std::size_t n = 0;
  for (std::size_t k = 0; k < s.size() && n < sizeof t - 1; ++k)
    t[n++] = k >= mantissaEnd && (s[k] == 'D' || s[k] == 'd' || s[k] == 'E') ? 'e' : s[k];
  if (n == sizeof t - 1) return false;
  t[n] = '\0';
  // from_chars rounds as strtod does; it takes no '+', and what it leaves (a value beyond the
  // range, either way) goes to strtod, whose answer stands as before.
  const char* from = t[0] == '+' ? t + 1 : t;
  double v = 0;
  auto r = std::from_chars(from, t + n, v);
  if (r.ec != std::errc() || r.ptr != t + n) {
    char* end = nullptr;
    v = std::strtod(t, &end);
    if (end != t + n) return false;
  }
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

int hexDigit(char c) {
  if (c == ' ') return 0;
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Binary chunk in text form: the count in the first digit pair, then the data pairs (at most
// 126); the count is cut to the pairs present. The result is [n, bytes], put into *bytes when
// it is asked for.
bool readChunk(std::string_view hex, std::string* bytes) {
  if (hex.size() < 2) return false;
  int hi = hexDigit(hex[0]), lo = hexDigit(hex[1]);
  if (hi < 0 || lo < 0) return false;
  std::size_t n = static_cast<std::size_t>(hi * 16 + lo);
  std::size_t pairs = hex.size() / 2 - 1;
  n = std::min({n, pairs, std::size_t{126}});
  if (bytes) bytes->push_back(static_cast<char>(n));
  for (std::size_t k = 0; k < n; ++k) {
    int a = hexDigit(hex[2 + 2 * k]), b = hexDigit(hex[3 + 2 * k]);
    if (a < 0 || b < 0) return false;
    if (bytes) bytes->push_back(static_cast<char>(a * 16 + b));
  }
  return true;
}

// The shortest text that reads back as the same double.
std::string shortestReal(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string rightJustified(long long v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}


}  // namespace

int32_t parseAsciiCode(std::string_view line, int32_t& code) {
  // The usual code line first: blanks, up to eight digits, blanks.
  std::size_t n = std::min<std::size_t>(line.size(), 8), i = 0;
  while (i < n && line[i] == ' ') ++i;
  std::size_t j = i;
  int32_t v = 0;
  while (j < n && isDigit(line[j])) v = v * 10 + (line[j++] - '0');
  if (j > i) {
    while (j < n && line[j] == ' ') ++j;
    if (j == n) {
      code = v;
      return 0;
    }
  }
  return readInteger(line.substr(0, std::min<std::size_t>(line.size(), 8)), code) ? 0
                                                                                    : kDxMalformed;
}

std::string_view keptValue(std::string_view text) { return trimBlanks(text); }

int32_t typeKeptValue(int32_t code, std::string_view v, double& real, int32_t& ivalue,
                      std::string* chunk) {
  std::string_view first24 = v.substr(0, std::min<std::size_t>(v.size(), 24));
  // The codes of most groups first (as asciiReadKind gives them), then the rest.
  Kind kind = code >= 0 && code <= 9     ? Kind::Text
              : code >= 10 && code <= 59 ? Kind::Real
                                         : asciiReadKind(code);
  switch (kind) {
    case Kind::Int2:
    case Kind::Int4:
    case Kind::Long:
      return readInteger(first24, ivalue) ? 0 : kDxMalformed;
    case Kind::Real:
      return readReal(first24, real) ? 0 : kDxMalformed;
    case Kind::Chunk:
      return readChunk(v, chunk) ? 0 : kDxMalformed;
    default:
      return 0;
  }
}

int32_t typeAsciiValue(Group& g, std::string_view text) {
  // The value text is kept left-justified (leading blanks removed), cut to the field.
  std::string_view v = keptValue(text);
  Field::set(g.value, v);
  v = v.substr(0, std::min(v.size(), g.value.size()));
  if (asciiReadKind(g.code) != Kind::Chunk) return typeKeptValue(g.code, v, g.real, g.ivalue);
  std::string bytes;
  if (typeKeptValue(g.code, v, g.real, g.ivalue, &bytes) != 0) return kDxMalformed;
  Field::set(g.value, bytes);
  return 0;
}

namespace {
std::string_view chopCr(std::string_view line) {
  // A CR left on a line (the line end was CR LF) is not part of the code or the value.
  std::size_t e = line.find_last_not_of(' ');
  if (e != std::string_view::npos && line[e] == '\r') line = line.substr(0, e);
  return line;
}

// The code and the value line of one group; the value is valid until the next read.
int32_t readLines(Channel& ch, int32_t& code, std::string_view& value) {
  std::string_view line;
  int rc = gvUnitReadView(ch.handle, line);
  if (rc != 0) {
    ch.fault = rc == 1 ? kDxEnd : kDxTruncated;
    return -1;
  }
  ++ch.where;
  if (ch.crflag) line = chopCr(line);
  if (parseAsciiCode(line, code) != 0) {
    ch.fault = kDxMalformed;
    return -1;
  }
  rc = gvUnitReadView(ch.handle, line);
  if (rc != 0) {
    ch.fault = kDxTruncated;
    return -1;
  }
  ++ch.where;
  if (ch.crflag) line = chopCr(line);
  value = line;
  return 0;
}
}  // namespace

int32_t asciiRead(Channel& ch, Group& g) {
  std::string_view line;
  if (readLines(ch, g.code, line) != 0) return -1;
  if (int32_t f = typeAsciiValue(g, line); f != 0) {
    ch.fault = f;
    return -1;
  }
  return 0;
}

int32_t asciiReadKept(Channel& ch, int32_t& code, std::string_view& value, double& real,
                      int32_t& ivalue, std::size_t width) {
  std::string_view line;
  if (readLines(ch, code, line) != 0) return -1;
  value = keptValue(line);
  value = value.substr(0, std::min(value.size(), width));
  if (int32_t f = typeKeptValue(code, value, real, ivalue); f != 0) {
    ch.fault = f;
    return -1;
  }
  return 0;
}

namespace {
// The usual code line read quickly: blanks, then up to eight digits to its end. false for any
// other line (parseAsciiCode reads those).
bool quickCode(std::string_view line, int32_t& code) {
  std::size_t n = line.size(), i = 0;
  if (n == 0 || n > 8) return false;
  while (i < n && line[i] == ' ') ++i;
  if (i == n) return false;
  int32_t v = 0;
  for (std::size_t j = i; j < n; ++j) {
    if (!isDigit(line[j])) return false;
    v = v * 10 + (line[j] - '0');
  }
  code = v;
  return true;
}

// The usual real value read quickly: a sign, digits and a point, no blanks, no exponent, few
// enough digits to be exact, and the result that readReal gives it. false for any other text
// (readReal reads those).
bool quickReal(std::string_view v, double& out) {
  std::size_t n = v.size(), i = 0;
  if (n == 0 || n > 24) return false;
  bool negative = v[0] == '-';
  if (negative) ++i;
  uint64_t m = 0;
  std::size_t digits = 0, fraction = 0;
  for (; i < n && isDigit(v[i]); ++i, ++digits) m = m * 10 + static_cast<uint64_t>(v[i] - '0');
  if (i < n && v[i] == '.') {
    for (++i; i < n && isDigit(v[i]); ++i, ++fraction) m = m * 10 + static_cast<uint64_t>(v[i] - '0');
    digits += fraction;
  }
  if (i != n || digits == 0 || digits > 19 || m > (uint64_t{1} << 53) || fraction > 22) return false;
  double d = static_cast<double>(m);
  if (fraction > 0) d /= kExactTens[fraction];
  out = negative ? -d : d;
  return true;
}

// A line of the block without its line end, and without a CR before it, as the unit gives it.
std::string_view lineOf(const char* from, const char* end) {
  std::size_t k = static_cast<std::size_t>(end - from);
  if (k > 0 && from[k - 1] == '\r') --k;
  return std::string_view(from, k);
}
}  // namespace

int32_t asciiCollect(Channel& ch, DxfEntity& e) {
  const std::size_t width = e.group.size();
  for (;;) {
    // The groups that lie whole in the unit's block are read from it in place; the block's
    // records are taken as read when the entity ends, or the block does.
    std::string_view rest = gvUnitBlockRest(ch.handle);
    const char* at = rest.data();
    const char* end = rest.data() + rest.size();
    long records = 0;
    auto take = [&] { gvUnitSkip(ch.handle, static_cast<std::size_t>(at - rest.data()), records); };
    while (at < end) {
      const char* nl1 = gvLineEnd(at, static_cast<std::size_t>(end - at));
      if (!nl1) break;
      const char* nl2 = gvLineEnd(nl1 + 1, static_cast<std::size_t>(end - nl1 - 1));
      if (!nl2) break;
      std::string_view codeLine = lineOf(at, nl1), line = lineOf(nl1 + 1, nl2);
      if (ch.crflag) codeLine = chopCr(codeLine), line = chopCr(line);
      int32_t code = 0, ivalue = 0;
      double real = 0.0;
      if (!quickCode(codeLine, code) && parseAsciiCode(codeLine, code) != 0) {
        // The code line is read, its value line not, as reading them one at a time leaves them.
        at = nl1 + 1;
        ++records;
        take();
        ++ch.where;
        ch.fault = kDxMalformed;
        Field::blank(e.group);
        return -1;
      }
      at = nl2 + 1;
      records += 2;
      ch.where += 2;
      std::string_view value = keptValue(line);
      value = value.substr(0, std::min(value.size(), width));
      // Texts (codes 0 to 9) need no typing; most reals are read quickly.
      bool typed = (code >= 0 && code <= 9) || (code >= 10 && code <= 59 && quickReal(value, real));
      if (int32_t f = typed ? 0 : typeKeptValue(code, value, real, ivalue); f != 0) {
        take();
        ch.fault = f;
        Field::blank(e.group);
        return -1;
      }
      if (code == 0) {
        take();
        e.group.set(value);
        return 0;
      }
      keepGroup(e, code, [&] { return keptText(value); }, real, ivalue);
    }
    take();
    // One group the usual way: across the end of the block, or at the end of the file.
    int32_t code = 0, ivalue = 0;
    double real = 0.0;
    std::string_view value;
    if (asciiReadKept(ch, code, value, real, ivalue, width) != 0) {
      Field::blank(e.group);
      return -1;
    }
    if (code == 0) {
      e.group.set(value);
      return 0;
    }
    keepGroup(e, code, [&] { return keptText(value); }, real, ivalue);
  }
}

void formatAscii(const Group& g, CText value, int32_t precision, std::string& codeLine,
                 std::string& valueLine) {
  codeLine = rightJustified(g.code, g.code >= 1000 ? 4 : 3);
  switch (asciiWriteKind(g.code)) {
    case Kind::Real: {
      Chars<24> f;
      if (precision < 0)
        f.set(shortestReal(g.real));
      else
        CHRNUM(g.real, precision, f);
      valueLine = f.str();
      break;
    }
    case Kind::Int2:
    case Kind::Int4:
      valueLine = rightJustified(g.ivalue, 6);
      break;
    case Kind::Long:
      valueLine = rightJustified(g.ivalue, 11);
      break;
    case Kind::Chunk: {
      // The count byte, then the data bytes, two upper-case hexadecimal digits each.
      std::size_t n = value.empty() ? 0 : static_cast<unsigned char>(value[0]);
      n = std::min(n, value.size() > 0 ? value.size() - 1 : 0);
      n = std::min<std::size_t>(n, 127);
      char buf[3];
      valueLine.clear();
      for (std::size_t k = 0; k <= n && k < value.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(value[k]));
        valueLine += buf;
      }
      if (value.empty()) valueLine = "00";
      break;
    }
    default:
      valueLine = Field::str(value);
      break;
  }
}

int32_t asciiWrite(Channel& ch, const Group& g, CText value) {
  std::string codeLine, valueLine;
  formatAscii(g, value, ch.precision, codeLine, valueLine);
  if (gvUnitWrite(ch.handle, codeLine) != 0) return -1;
  gvUnitWrite(ch.handle, valueLine);
  return 0;
}

}  // namespace dxf

void DXMWRG(const int32_t& code, CText value, const double& real, const int32_t& ivalue,
            const int32_t& length, Text codeText, Text valueText, int32_t& status) {
  dxf::Group g;
  g.code = code;
  g.real = real;
  g.ivalue = ivalue;
  std::size_t n = std::min(value.size(), static_cast<std::size_t>(std::max(length, 0)));
  std::string codeLine, valueLine;
  dxf::formatAscii(g, value.first(n), -1, codeLine, valueLine);
  Field::set(codeText, codeLine);
  Field::set(valueText, valueLine);
  status = 0;
}

void DXMRDG(CText codeText, CText valueText, int32_t& code, Text value, double& real,
            int32_t& ivalue, const int32_t& length, int32_t& status) {
  Text field = value.first(std::min(value.size(), static_cast<std::size_t>(std::max(length, 0))));
  Field::blank(value);
  code = 0;
  real = 0.0;
  ivalue = 0;
  status = -1;
  dxf::Group g;
  g.value = field;
  if (dxf::parseAsciiCode(Field::view(codeText), g.code) != 0) return;
  if (dxf::typeAsciiValue(g, Field::view(valueText)) != 0) return;
  code = g.code;
  real = g.real;
  ivalue = g.ivalue;
  status = 0;
}
