// Formatted records: a format is parsed into a flat list of edit descriptors (repeats and
// groups expanded) with the index where it is taken up again once the list outruns it.
// Reads never look past the record they were given; missing columns read as blanks.
#include "platform/gvbase/format.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

#include "platform/gvbase/units.h"

namespace {

// A flat format never grows beyond this; a larger expansion is refused as a bad format.
constexpr std::size_t kMaxDescriptors = 1u << 20;

struct Desc {
  char code = 0;  // A I F D E X /
  int w = 0;      // width (X: columns to skip); 0 for A without a width
  int d = 0;      // decimals (I: minimum digits)
  int e = 0;      // exponent digits of E, 0 = default
  bool hasM = false;
  bool isData() const { return code == 'A' || code == 'I' || code == 'F' || code == 'D' || code == 'E'; }
};

struct Compiled {
  std::vector<Desc> flat;
  std::size_t revert = 0;      // where the format is taken up again on a new record
  bool revertHasData = false;  // a reused part without data would never consume the list
};

class Parser {
 public:
  explicit Parser(std::string_view f) {
    for (char c : f)
      if (c != ' ' && c != '\t') s_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }

  bool parse(Compiled& out) {
    if (s_.size() < 2 || s_.front() != '(' || s_.back() != ')') return false;
    i_ = 1;
    std::size_t lastGroupStart = 0;
    bool sawGroup = false;
    if (!list(out.flat, true, lastGroupStart, sawGroup)) return false;
    if (i_ != s_.size() - 1) return false;
    out.revert = sawGroup ? lastGroupStart : 0;
    for (std::size_t k = out.revert; k < out.flat.size(); ++k)
      if (out.flat[k].isData()) out.revertHasData = true;
    return true;
  }

 private:
  std::string s_;
  std::size_t i_ = 0;

  bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool number(int& v) {
    if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) return false;
    long n = 0;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      n = n * 10 + (s_[i_++] - '0');
      if (n > 1000000) return false;
    }
    v = static_cast<int>(n);
    return true;
  }

  // Items up to the closing parenthesis of the current group (not consumed).
  bool list(std::vector<Desc>& out, bool top, std::size_t& lastGroupStart, bool& sawGroup) {
    bool needSep = false;
    while (i_ < s_.size() && !peek(')')) {
      if (peek(',')) {
        ++i_;
        needSep = false;
        continue;
      }
      if (peek('/')) {
        ++i_;
        out.push_back(Desc{'/', 0, 0, 0, false});
        needSep = false;
        continue;
      }
      if (needSep) return false;
      int rep = 1;
      bool hasRep = number(rep);
      if (hasRep && rep == 0) return false;
      if (peek('/')) {  // n/ : n record ends
        ++i_;
        for (int k = 0; k < rep; ++k) out.push_back(Desc{'/', 0, 0, 0, false});
        continue;
      }
      if (peek('(')) {
        ++i_;
        std::vector<Desc> inner;
        std::size_t dummy = 0;
        bool dummySaw = false;
        if (!list(inner, false, dummy, dummySaw) || !peek(')')) return false;
        ++i_;
        if (top) {
          lastGroupStart = out.size();
          sawGroup = true;
        }
        if (out.size() + inner.size() * static_cast<std::size_t>(rep) > kMaxDescriptors) return false;
        for (int k = 0; k < rep; ++k) out.insert(out.end(), inner.begin(), inner.end());
        needSep = true;
        continue;
      }
      Desc d;
      if (!descriptor(d, hasRep, rep)) return false;
      std::size_t times = d.code == 'X' ? 1 : static_cast<std::size_t>(rep);
      if (out.size() + times > kMaxDescriptors) return false;
      for (std::size_t k = 0; k < times; ++k) out.push_back(d);
      needSep = true;
    }
    return true;
  }

  bool descriptor(Desc& d, bool hasRep, int rep) {
    if (i_ >= s_.size()) return false;
    d.code = s_[i_++];
    switch (d.code) {
      case 'X':
        d.w = hasRep ? rep : 1;
        return true;
      case 'A':
        if (!number(d.w)) d.w = 0;
        return true;
      case 'I':
        if (!number(d.w) || d.w == 0) return false;
        if (peek('.')) {
          ++i_;
          if (!number(d.d) || d.d > d.w) return false;
          d.hasM = true;
        }
        return true;
      case 'F':
      case 'D':
      case 'E':
        if (!number(d.w) || d.w == 0 || !peek('.')) return false;
        ++i_;
        if (!number(d.d)) return false;
        if (d.code != 'F' && d.d == 0) return false;
        if (d.code == 'E' && peek('E')) {
          ++i_;
          if (!number(d.e) || d.e == 0) return false;
        }
        return true;
      default:
        return false;
    }
  }
};

bool compile(std::string_view format, Compiled& c) { return Parser(format).parse(c); }

// The formats parsed last, kept so that a format written or read once a record is parsed once:
// a small table, emptied when full (programs use a handful of formats). Null: a bad format.
const Compiled* compiled(std::string_view format) {
  struct Entry {
    std::string format;
    bool ok;
    Compiled c;
  };
  thread_local std::vector<std::unique_ptr<Entry>> cache;
  for (const auto& e : cache)
    if (e->format == format) return e->ok ? &e->c : nullptr;
  if (cache.size() >= 64) cache.clear();
  auto e = std::make_unique<Entry>();
  e->format.assign(format);
  e->ok = compile(format, e->c);
  cache.push_back(std::move(e));
  return cache.back()->ok ? &cache.back()->c : nullptr;
}

// Fields written as asterisks since the process started.
int64_t overflows = 0;

std::string asterisks(int w) {
  ++overflows;
  return std::string(static_cast<std::size_t>(w), '*');
}

// Text of n bytes at p right-justified in a field of width w, into out (its storage reused).
void justifyInto(std::string& out, const char* p, std::size_t n, int w) {
  if (static_cast<int>(n) > w) {
    out = asterisks(w);
    return;
  }
  out.assign(static_cast<std::size_t>(w) - n, ' ');
  out.append(p, n);
}

std::string rightJustify(const std::string& s, int w) {
  std::string out;
  justifyInto(out, s.data(), s.size(), w);
  return out;
}

void formatInt(int32_t v, const Desc& d, std::string& out) {
  char buf[64];
  char* digits = buf + 1;  // room for the sign
  char* end = std::to_chars(digits, buf + sizeof buf, std::llabs(static_cast<long long>(v))).ptr;
  if (d.hasM) {
    if (d.d == 0 && v == 0) end = digits;
    int have = static_cast<int>(end - digits);
    if (have < d.d) {
      std::string s(static_cast<std::size_t>(d.d - have), '0');
      s.append(digits, end);
      if (v < 0) s.insert(s.begin(), '-');
      justifyInto(out, s.data(), s.size(), d.w);
      return;
    }
  }
  if (v < 0) *--digits = '-';
  justifyInto(out, digits, static_cast<std::size_t>(end - digits), d.w);
}

std::string nonFinite(double v, int w) {
  std::string s = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
  if (static_cast<int>(s.size()) > w && !std::isnan(v)) s = v < 0 ? "-Inf" : "Inf";
  return rightJustify(s, w);
}

void formatFixed(double v, const Desc& d, std::string& out) {
  if (!std::isfinite(v)) {
    out = nonFinite(v, d.w);
    return;
  }
  double a = std::fabs(v);
  // The largest double has 309 digits before the point; 60 decimals are more than any field.
  char buf[400];
  char* s = buf + 1;  // room for the sign
  // to_chars rounds the exact value as printf's %.*f does, without its cost.
  auto r = std::to_chars(s, buf + sizeof buf - 1, a, std::chars_format::fixed, std::clamp(d.d, 0, 60));
  if (r.ec != std::errc()) {
    out.assign(static_cast<std::size_t>(std::max(d.w, 0)), '*');
    return;
  }
  char* end = r.ptr;
  if (d.d == 0) *end++ = '.';
  // A value that rounds to zero is written without a minus sign.
  bool neg = v < 0 && std::find_if(s, end, [](char c) { return c >= '1' && c <= '9'; }) != end;
  int need = static_cast<int>(end - s) + (neg ? 1 : 0);
  // The zero before the decimal point is optional: it goes when the field is too narrow.
  if (need > d.w && end - s > 1 && s[0] == '0' && s[1] == '.') ++s;
  if (neg) *--s = '-';
  justifyInto(out, s, static_cast<std::size_t>(end - s), d.w);
}

std::string formatExp(double v, const Desc& d) {
  if (!std::isfinite(v)) return nonFinite(v, d.w);
  std::string digits;
  int exp = 0;
  if (v == 0.0) {
    digits.assign(static_cast<std::size_t>(d.d), '0');
  } else {
    char buf[64];
    int prec = std::min(d.d, 40) - 1;
    std::snprintf(buf, sizeof buf, "%.*e", prec, std::fabs(v));
    std::string t(buf);
    std::size_t epos = t.find('e');
    digits = t.substr(0, 1) + (prec > 0 ? t.substr(2, epos - 2) : std::string());
    exp = std::atoi(t.c_str() + epos + 1) + 1;
    while (static_cast<int>(digits.size()) < d.d) digits.push_back('0');
  }
  char letter = d.code == 'D' ? 'D' : 'E';
  int ae = std::abs(exp);
  std::string ex;
  if (d.e > 0) {
    std::string ed = std::to_string(ae);
    if (static_cast<int>(ed.size()) > d.e) return asterisks(d.w);
    ex = std::string(1, letter) + (exp < 0 ? '-' : '+') + std::string(static_cast<std::size_t>(d.e) - ed.size(), '0') + ed;
  } else if (ae <= 99) {
    char b[8];
    std::snprintf(b, sizeof b, "%c%c%02d", letter, exp < 0 ? '-' : '+', ae);
    ex = b;
  } else if (ae <= 999) {
    char b[8];
    std::snprintf(b, sizeof b, "%c%03d", exp < 0 ? '-' : '+', ae);
    ex = b;
  } else {
    return asterisks(d.w);
  }
  bool neg = v < 0;
  std::string s = "0." + digits + ex;
  if (static_cast<int>(s.size()) + (neg ? 1 : 0) > d.w) s.erase(0, 1);
  if (neg) s.insert(s.begin(), '-');
  return rightJustify(s, d.w);
}

std::string formatText(std::string_view t, const Desc& d) {
  if (d.w == 0) return std::string(t);
  if (static_cast<int>(t.size()) >= d.w) return std::string(t.substr(0, static_cast<std::size_t>(d.w)));
  return std::string(static_cast<std::size_t>(d.w) - t.size(), ' ') + std::string(t);
}

// One scalar of an output list.
struct OutSlot {
  FormatOut::Kind kind;
  int32_t i = 0;
  double v = 0.0;
  std::string_view t;
};

void flatten(std::span<const FormatOut> values, std::vector<OutSlot>& out) {
  out.clear();
  for (const FormatOut& f : values) {
    if (!f.array()) {
      out.push_back(OutSlot{f.kind(), f.intValue(), f.doubleValue(), f.text()});
    } else if (f.kind() == FormatOut::Kind::Int) {
      for (int32_t x : f.ints()) out.push_back(OutSlot{FormatOut::Kind::Int, x, 0.0, {}});
    } else {
      for (double x : f.doubles()) out.push_back(OutSlot{FormatOut::Kind::Double, 0, x, {}});
    }
  }
}

bool formatValue(const OutSlot& s, const Desc& d, std::string& field) {
  switch (d.code) {
    case 'I':
      if (s.kind != FormatOut::Kind::Int) return false;
      formatInt(s.i, d, field);
      return true;
    case 'F':
      if (s.kind != FormatOut::Kind::Double) return false;
      formatFixed(s.v, d, field);
      return true;
    case 'D':
    case 'E':
      if (s.kind != FormatOut::Kind::Double) return false;
      field = formatExp(s.v, d);
      return true;
    case 'A':
      if (s.kind != FormatOut::Kind::Str) return false;
      field = formatText(s.t, d);
      return true;
    default:
      return false;
  }
}

// One scalar of an input list.
struct InSlot {
  FormatIn::Kind kind;
  void* p;
  std::size_t len;  // characters of a field
};

void flatten(std::span<const FormatIn> values, std::vector<InSlot>& out) {
  out.clear();
  for (const FormatIn& f : values) {
    if (f.kind() == FormatIn::Kind::Field) {
      out.push_back(InSlot{f.kind(), f.ptr(), f.size()});
    } else if (!f.array()) {
      out.push_back(InSlot{f.kind(), f.ptr(), 0});
    } else {
      for (std::size_t k = 0; k < f.size(); ++k) {
        void* p = nullptr;
        if (f.kind() == FormatIn::Kind::Int) p = static_cast<int32_t*>(f.ptr()) + k;
        else if (f.kind() == FormatIn::Kind::Real) p = static_cast<float*>(f.ptr()) + k;
        else p = static_cast<double*>(f.ptr()) + k;
        out.push_back(InSlot{f.kind(), p, 0});
      }
    }
  }
}

// An integer field: blanks and tabs anywhere are passed over, as if the field had none.
bool parseInt(std::string_view s, int32_t& v) {
  std::size_t k = 0;
  auto blanks = [&] {
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
  };
  blanks();
  if (k == s.size()) {
    v = 0;
    return true;
  }
  bool neg = false;
  if (s[k] == '+' || s[k] == '-') {
    neg = s[k] == '-';
    ++k;
    blanks();
  }
  if (k == s.size()) return false;
  long long n = 0;
  for (; k < s.size(); ++k) {
    if (s[k] == ' ' || s[k] == '\t') continue;
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    n = n * 10 + (s[k] - '0');
    if (n > 2147483648LL) return false;
  }
  if (neg) n = -n;
  if (n > std::numeric_limits<int32_t>::max()) return false;
  v = static_cast<int32_t>(n);
  return true;
}

// A real field: sign, digits, an optional point, an optional exponent (E, D, Q or a bare sign).
// Without a point the last `decimals` digits are the fraction. Blanks and tabs anywhere are
// passed over. The number is rewritten as sign, digits and a decimal exponent in `text` (room
// for the field's characters and 24 more) and decoded from there.
bool parseRealInto(std::string_view field, int decimals, double& v, char* text) {
  std::size_t k = 0;
  auto blanks = [&] {
    while (k < field.size() && (field[k] == ' ' || field[k] == '\t')) ++k;
  };
  auto at = [&] { return field[k]; };
  blanks();
  if (k == field.size()) {
    v = 0.0;
    return true;
  }
  char* t = text;
  if (at() == '+' || at() == '-') {
    if (at() == '-') *t++ = '-';
    ++k;
  }
  const char* digits = t;
  long fracDigits = 0;
  bool point = false;
  for (blanks(); k < field.size(); ++k, blanks()) {
    char c = at();
    if (std::isdigit(static_cast<unsigned char>(c))) {
      *t++ = c;
      if (point) ++fracDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (t == digits) return false;
  long exp = 0;
  if (k < field.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(at())));
    if (c == 'E' || c == 'D' || c == 'Q') ++k;
    else if (c != '+' && c != '-') return false;
    blanks();
    bool eneg = false;
    if (k < field.size() && (at() == '+' || at() == '-')) {
      eneg = at() == '-';
      ++k;
    }
    blanks();
    if (k == field.size()) return false;
    for (; k < field.size(); ++k, blanks()) {
      if (!std::isdigit(static_cast<unsigned char>(at()))) return false;
      if (exp < 100000) exp = exp * 10 + (at() - '0');
    }
    if (eneg) exp = -exp;
  }
  exp -= point ? fracDigits : decimals;
  *t++ = 'e';
  t = std::to_chars(t, t + 22, exp).ptr;
  *t = '\0';
  // from_chars rounds as strtod does, without its locale; values out of range (where it leaves
  // the result alone) go through strtod for its infinity or zero.
  double parsed = 0.0;
  auto r = std::from_chars(text, t, parsed);
  v = r.ec == std::errc() && r.ptr == t ? parsed : std::strtod(text, nullptr);
  return true;
}

bool parseReal(std::string_view field, int decimals, double& v) {
  if (field.size() <= 64) {
    char text[64 + 24];
    return parseRealInto(field, decimals, v, text);
  }
  std::string text(field.size() + 24, '\0');
  return parseRealInto(field, decimals, v, text.data());
}

// Column access that treats everything beyond the record as blanks.
std::string columns(const std::string& rec, std::size_t pos, std::size_t w) {
  std::string f;
  if (pos < rec.size()) f = rec.substr(pos, w);
  f.resize(w, ' ');
  return f;
}

int32_t readValue(const InSlot& s, const Desc& d, const std::string& rec, std::size_t& pos) {
  if (d.code == 'A') {
    if (s.kind == FormatIn::Kind::Field) {
      std::size_t w = d.w ? static_cast<std::size_t>(d.w) : s.len;
      std::string f = columns(rec, pos, w);
      pos += w;
      // A field narrower than the columns keeps their rightmost characters.
      std::string_view take = f;
      if (w > s.len) take = take.substr(w - s.len);
      Field::set(Text(static_cast<char*>(s.p), s.len), take);
      return kFmtOk;
    }
    if (s.kind == FormatIn::Kind::String) {
      auto& out = *static_cast<std::string*>(s.p);
      if (d.w == 0) {
        out = pos < rec.size() ? rec.substr(pos) : std::string();
        pos = std::max(pos, rec.size());
      } else {
        out = columns(rec, pos, static_cast<std::size_t>(d.w));
        pos += static_cast<std::size_t>(d.w);
      }
      return kFmtOk;
    }
    return kFmtBadFormat;
  }
  // A number's columns: blanks beyond the record are passed over as those inside it are.
  std::string_view f = pos < rec.size() ? std::string_view(rec).substr(pos, static_cast<std::size_t>(d.w))
                                        : std::string_view();
  pos += static_cast<std::size_t>(d.w);
  if (d.code == 'I') {
    if (s.kind != FormatIn::Kind::Int) return kFmtBadFormat;
    int32_t v = 0;
    if (!parseInt(f, v)) return kFmtData;
    *static_cast<int32_t*>(s.p) = v;
    return kFmtOk;
  }
  if (s.kind != FormatIn::Kind::Real && s.kind != FormatIn::Kind::Double) return kFmtBadFormat;
  double v = 0.0;
  if (!parseReal(f, d.d, v)) return kFmtData;
  if (s.kind == FormatIn::Kind::Real) *static_cast<float*>(s.p) = static_cast<float>(v);
  else *static_cast<double*>(s.p) = v;
  return kFmtOk;
}

using NextRecord = std::function<int32_t(std::string&)>;  // kFmtOk, kFmtEnd or kFmtData

int32_t readRecords(std::string_view format, std::span<const FormatIn> values, const NextRecord& next) {
  const Compiled* found = compiled(format);
  if (!found) return kFmtBadFormat;
  const Compiled& c = *found;
  // The list's scalars, in storage kept from call to call (a record is read at a time).
  thread_local std::vector<InSlot> slots;
  flatten(values, slots);
  std::string rec;
  if (int32_t st = next(rec); st != kFmtOk) return st;
  std::size_t pos = 0, vi = 0, i = 0;
  for (;;) {
    if (i == c.flat.size()) {
      if (vi == slots.size()) return kFmtOk;
      if (!c.revertHasData) return kFmtBadFormat;
      if (int32_t st = next(rec); st != kFmtOk) return st;
      pos = 0;
      i = c.revert;
      continue;
    }
    const Desc& d = c.flat[i++];
    if (d.isData()) {
      if (vi == slots.size()) return kFmtOk;
      if (int32_t st = readValue(slots[vi++], d, rec, pos); st != kFmtOk) return st;
    } else if (d.code == 'X') {
      pos += static_cast<std::size_t>(d.w);
    } else {  // '/'
      if (int32_t st = next(rec); st != kFmtOk) return st;
      pos = 0;
    }
  }
}

}  // namespace

int64_t gvFormatOverflows() { return overflows; }

int32_t gvFormatRecords(std::string_view format, std::span<const FormatOut> values,
                        std::vector<std::string>& records) {
  const Compiled* found = compiled(format);
  if (!found) return kFmtBadFormat;
  const Compiled& c = *found;
  // The list's scalars, in storage kept from call to call (a record is written at a time).
  thread_local std::vector<OutSlot> slots;
  flatten(values, slots);
  // Records go straight to the caller's list; a format found bad part way takes them back.
  std::size_t had = records.size();
  auto bad = [&] {
    records.resize(had);
    return kFmtBadFormat;
  };
  std::string rec, field;
  std::size_t pos = 0, vi = 0, i = 0;
  for (;;) {
    if (i == c.flat.size()) {
      records.push_back(std::move(rec));
      if (vi == slots.size()) break;
      if (!c.revertHasData) return bad();
      rec.clear();
      pos = 0;
      i = c.revert;
      continue;
    }
    const Desc& d = c.flat[i++];
    if (d.isData()) {
      if (vi == slots.size()) {
        records.push_back(std::move(rec));
        break;
      }
      if (!formatValue(slots[vi++], d, field)) return bad();
      // Columns skipped by X become blanks only when something is written after them.
      if (rec.size() < pos) rec.resize(pos, ' ');
      rec.replace(pos, std::min(field.size(), rec.size() - pos), field);
      pos += field.size();
    } else if (d.code == 'X') {
      pos += static_cast<std::size_t>(d.w);
    } else {
      records.push_back(std::move(rec));
      rec.clear();
      pos = 0;
    }
  }
  return kFmtOk;
}

int32_t gvFormatParse(std::string_view format, std::span<const std::string> records,
                      std::span<const FormatIn> values, std::size_t& used) {
  used = 0;
  return readRecords(format, values, [&](std::string& rec) -> int32_t {
    if (used >= records.size()) return kFmtEnd;
    rec = records[used++];
    return kFmtOk;
  });
}

int32_t gvFormatRead(int32_t unit, std::string_view format, std::span<const FormatIn> values) {
  return readRecords(format, values, [unit](std::string& rec) -> int32_t {
    int st = gvUnitRead(unit, rec);
    return st == 0 ? kFmtOk : st == 1 ? kFmtEnd : kFmtData;
  });
}

int32_t gvFormatRead(int32_t unit, std::string_view format, FormatInList values) {
  return gvFormatRead(unit, format, std::span<const FormatIn>(values.begin(), values.size()));
}

int32_t gvFormatWrite(int32_t unit, std::string_view format, std::span<const FormatOut> values) {
  std::vector<std::string> recs;
  if (int32_t st = gvFormatRecords(format, values, recs); st != kFmtOk) return st;
  for (const std::string& r : recs)
    if (gvUnitWrite(unit, r) != 0) return kFmtData;
  return kFmtOk;
}

int32_t gvFormatWrite(int32_t unit, std::string_view format, FormatOutList values) {
  return gvFormatWrite(unit, format, std::span<const FormatOut>(values.begin(), values.size()));
}

int32_t gvFormatReadText(std::string_view record, std::string_view format, FormatInList values) {
  bool given = false;
  return readRecords(format, std::span<const FormatIn>(values.begin(), values.size()),
                     [&](std::string& rec) -> int32_t {
                       if (given) return kFmtEnd;
                       given = true;
                       rec.assign(record);
                       return kFmtOk;
                     });
}

int32_t gvFormatWriteText(Text field, std::string_view format, FormatOutList values) {
  std::vector<std::string> recs;
  int32_t st = gvFormatRecords(format, std::span<const FormatOut>(values.begin(), values.size()), recs);
  if (st != kFmtOk) return st;
  if (recs.size() != 1 || recs[0].size() > field.size()) return kFmtData;
  Field::set(field, recs[0]);
  return kFmtOk;
}

int32_t gvFormatString(std::string& out, std::string_view format, FormatOutList values) {
  std::vector<std::string> recs;
  int32_t st = gvFormatRecords(format, std::span<const FormatOut>(values.begin(), values.size()), recs);
  if (st != kFmtOk) return st;
  out.clear();
  for (std::size_t k = 0; k < recs.size(); ++k) {
    if (k) out.push_back('\n');
    out += recs[k];
  }
  return kFmtOk;
}
