// Quote scanner, tokeniser, quote removal and angle reader. The scanner keeps one open quote
// and a "closing quote seen" mark, so a doubled quote can be told from a closing one.
#include "platform/gvbase/tokens.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

namespace {
struct QuoteState {
  char open = 0;         // the quote character of the open text, 0 outside
  bool closing = false;  // a quote equal to `open` was just seen
};
QuoteState& qs() {
  static QuoteState s;
  return s;
}

bool isQuote(char c) { return c == '\'' || c == '"'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The column after the quoted text that opens at `i` (the closing quote included), or n.
std::size_t skipQuoted(std::string_view s, std::size_t i) {
  char q = s[i];
  std::size_t j = i + 1;
  while (j < s.size()) {
    if (s[j] == q) {
      if (j + 1 < s.size() && s[j + 1] == q) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return s.size();
}

void split(CText line, int32_t maxTokens, bool commas, int32_t overflow,
           std::vector<LineToken>& tokens, int32_t& status) {
  tokens.clear();
  status = 0;
  bool quotes = maxTokens >= 0;
  std::size_t limit = static_cast<std::size_t>(maxTokens < 0 ? -static_cast<int64_t>(maxTokens)
                                                             : maxTokens);
  std::string_view s = Field::view(line);
  auto separator = [&](char c) { return isBlank(c) || (commas && c == ','); };
  std::size_t i = 0;
  for (;;) {
    while (i < s.size() && separator(s[i])) ++i;
    if (i >= s.size()) return;
    if (tokens.size() >= limit) {
      status = overflow;
      return;
    }
    std::size_t b = i;
    if (quotes && isQuote(s[i])) i = skipQuoted(s, i);
    while (i < s.size() && !separator(s[i])) ++i;
    tokens.push_back({std::string(s.substr(b, i - b)), static_cast<int32_t>(b + 1),
                      static_cast<int32_t>(i)});
  }
}

// A run of digits with at most one decimal point, no sign.
std::optional<double> plainNumber(std::string_view s) {
  if (s.empty() || s == ".") return std::nullopt;
  double v = 0, scale = 0;
  for (char c : s) {
    if (c == '.') {
      if (scale != 0) return std::nullopt;
      scale = 1;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (scale == 0) {
      v = v * 10 + (c - '0');
    } else {
      scale /= 10;
      v += (c - '0') * scale;
    }
  }
  return v;
}
}  // namespace

int32_t AQUOTE(char c, int32_t mode) {
  auto& q = qs();
  if (mode == 0) {
    q = QuoteState{};
    return 0;
  }
  if (mode == 9) return q.open != 0 && !q.closing ? 1 : 0;
  if (mode == 1) {
    if (!isQuote(c)) return 1;
    q.open = c;
    q.closing = false;
    return 2;
  }
  if (q.closing) {
    q.closing = false;
    if (c == q.open) return 1;  // a doubled quote: one quote character of the text
    q.open = 0;
    return 0;
  }
  if (q.open != 0) {
    if (c != q.open) return 1;
    q.closing = true;
    return 2;
  }
  if (isQuote(c)) {
    q.open = c;
    return 2;
  }
  return 1;
}

void CHRTKN(CText line, int32_t maxTokens, std::vector<LineToken>& tokens, int32_t& status) {
  split(line, maxTokens, true, -1, tokens, status);
}

void CHRTKN_NOCOMMA(CText line, int32_t maxTokens, std::vector<LineToken>& tokens,
                    int32_t& status) {
  split(line, maxTokens, false, -2, tokens, status);
}

void CHRUNQ(CText text, Text out, int32_t& length) {
  std::string_view s = Field::view(text);
  std::string r;
  if (!s.empty() && isQuote(s[0])) {
    char q = s[0];
    std::size_t j = 1;
    for (; j < s.size(); ++j) {
      if (s[j] != q) {
        r += s[j];
      } else if (j + 1 < s.size() && s[j + 1] == q) {
        r += q;
        ++j;
      } else {
        break;
      }
    }
    if (j < s.size()) r.append(s.substr(j + 1));
  } else {
    r = std::string(s);
  }
  Field::set(out, r);
  length = static_cast<int32_t>(std::min(r.size(), out.size()));
}

namespace {
// The text (its first `length` characters when length is above 0) without surrounding blanks
// and without its sign, which goes to `sign` as 1 or -1.
std::string_view signedWord(CText text, int32_t length, double& sign) {
  std::string_view s = Field::view(text);
  if (length > 0 && static_cast<std::size_t>(length) < s.size()) s = s.substr(0, length);
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  sign = 1;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    if (s[0] == '-') sign = -1;
    s.remove_prefix(1);
  }
  return s;
}
}  // namespace

void CHRSAN(CText text, int32_t length, int32_t unit, int32_t /*format*/, double& angle,
            int32_t& status) {
  status = -1;
  double sign = 1;
  std::string_view s = signedWord(text, length, sign);
  if (s.empty()) return;
  // Degrees, minutes, seconds: separated by colons, or marked by d, m and s.
  double part[3] = {0, 0, 0};
  int parts = 0;
  bool marked = s.find_first_of("dD") != std::string_view::npos;
  std::size_t i = 0;
  while (i < s.size()) {
    if (parts == 3) return;
    std::size_t j = i;
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
    auto v = plainNumber(s.substr(i, j - i));
    if (!v) return;
    if (marked) {
      const char* marks = parts == 0 ? "dD" : parts == 1 ? "mM'" : "sS\"";
      bool last = j == s.size();
      if (last && parts == 0) return;  // "12d" needs its mark, not a bare number
      if (!last && std::string_view(marks).find(s[j]) == std::string_view::npos) return;
      if (!last) ++j;
    } else if (j < s.size()) {
      if (s[j] != ':') return;
      ++j;
      if (j == s.size()) return;
    }
    part[parts++] = *v;
    i = j;
  }
  if (parts == 0 || part[1] >= 60 || part[2] >= 60) return;
  double deg = sign * (part[0] + part[1] / 60 + part[2] / 3600);
  angle = unit == 1 ? deg : deg * M_PI / 180;
  status = 0;
}

void CHRSDI(CText text, int32_t length, double& metres, int32_t& status) {
  static const struct {
    const char* unit;
    double metres;
  } units[] = {{"M", 1},        {"CM", 0.01},   {"MM", 0.001},  {"KM", 1000},
               {"IN", 0.0254}, {"FT", 0.3048}, {"YD", 0.9144}, {"MI", 1609.344}};
  status = -1;
  double sign = 1;
  std::string_view s = signedWord(text, length, sign);
  std::size_t j = 0;
  while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
  auto v = plainNumber(s.substr(0, j));
  if (!v) return;
  std::string unit;
  for (char c : s.substr(j)) unit += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& u : units) {
    if (unit == u.unit) {
      metres = sign * *v * u.metres;
      status = 0;
      return;
    }
  }
}
