// Wild-card matching of names with backtracking to the last "*": linear in the usual case and
// never recursive, so a long pattern of stars cannot exhaust the stack.
#include "platform/gvbase/wildcard.h"

#include <cctype>

bool gvWildMatch(const std::string& p, const std::string& n) {
  std::size_t i = 0, j = 0, star = std::string::npos, mark = 0;
  auto eq = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  while (j < n.size()) {
    if (i < p.size() && (p[i] == '?' || eq(p[i], n[j]))) ++i, ++j;
    else if (i < p.size() && p[i] == '*') star = i++, mark = j;
    else if (star != std::string::npos) i = star + 1, j = ++mark;
    else return false;
  }
  while (i < p.size() && p[i] == '*') ++i;
  return i == p.size();
}

int32_t chrmwdC(const char* pattern, const char* name) {
  return gvWildMatch(pattern ? pattern : "", name ? name : "") ? 0 : 1;
}

int32_t chrvwdC(const char* text) {
  if (!text) return 1;
  for (const char* p = text; *p; ++p)
    if (*p == '*' || *p == '?') return 0;
  return 1;
}
