// The plain-text ZML functions: [TOKEN], [QUOTEEXISTS], [ACCESS], [LOCASE], [UPCASE], [TYPE].
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"
#include "zml/funsys/funsys.h"

namespace {
// Answers questions about text and edits word lists, giving the reply as text and a status beside
// it. funToken, funQuoteExists and funAccess put a default in result first, so that an early
// return leaves a defined reply. They write through setResult, which cuts to kFunResultSize - 1
// bytes and terminates, so result must have kFunResultSize bytes. FUNLCS, FUNUCS and FUNTYP work
// on fields instead and return the length used.
bool sameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}
void setResult(char* result, const std::string& s) {
  std::size_t n = std::min<std::size_t>(s.size(), kFunResultSize - 1);
  std::memcpy(result, s.data(), n);
  result[n] = '\0';
}
const char* kBlank = "' '";
// A position: a decimal integer at the start of the argument.
bool position(const char* arg, int& pos) {
  char* end = nullptr;
  long v = std::strtol(arg, &end, 10);
  if (end == arg) return false;
  // Reading stops at the first character that is no digit, so 2junk gives 2. The clamp makes the
  // conversion to int exact even for a huge number.
  pos = static_cast<int>(std::clamp<long>(v, -1000000, 1000000));
  return true;
}
std::string unquoted(const std::string& w) {
  char buf[kFunResultSize];
  fununqC(w.c_str(), buf, sizeof buf);
  return buf;
}
bool blankSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\b'; }
}  // namespace

int32_t funToken(int argc, const char* const* argv, char* result) {
  setResult(result, kBlank);
  static const char* kOptions[] = {"-COUNT", "-FIND", "-MOVE", "-INSERT",
                                   "-DELETE", "-REPLACE", "-SWITCH"};
  static const int kArgs[] = {0, 1, 2, 2, 1, 2, 2};
  int opt = -1, at = 0;
  for (; at < argc && opt < 0; ++at)
    for (int k = 0; k < 7; ++k)
      if (sameNoCase(argv[at], kOptions[k])) opt = k;
  if (opt < 0) return -2;
  // at is one past the keyword here, so the words are argv[0] to argv[at - 2]; with the keyword in
  // front the list is empty.
  std::vector<std::string> words(argv, argv + (at - 1));
  if (argc - at < kArgs[opt]) return -2;
  const char* const* oa = argv + at;
  auto n = static_cast<int>(words.size());
  int p = 0, q = 0;
  switch (opt) {
    case 0:
      setResult(result, std::to_string(n));
      return 0;
    case 1: {
      std::string target = unquoted(oa[0]);
      int found = 0;
      // Both sides are compared unquoted, so 'A' is found by a. The answer is the first match
      // counted from 1, or 0.
      for (int i = 0; i < n && !found; ++i)
        if (sameNoCase(unquoted(words[static_cast<std::size_t>(i)]), target)) found = i + 1;
      setResult(result, std::to_string(found));
      return 0;
    }
    case 2:
    case 6:
      if (!position(oa[0], p) || !position(oa[1], q)) return -7;
      // A position outside the list is no error: status is 0 and the reply stays the quoted blank.
      if (p < 1 || p > n || q < 1 || q > n) return 0;
      if (opt == 6) {
        std::swap(words[static_cast<std::size_t>(p - 1)], words[static_cast<std::size_t>(q - 1)]);
      } else {
        std::string w = words[static_cast<std::size_t>(p - 1)];
        // q counts in the finished list. Moving 1 to 3 in a b c d erases a, leaving b c d, then
        // inserts at index 2: b c a d. After the erase q - 1 is at most the size, so the insert is
        // in range.
        words.erase(words.begin() + (p - 1));
        words.insert(words.begin() + (q - 1), w);
      }
      break;
    case 3:
      if (!position(oa[0], p)) return -7;
      // n + 1 is allowed and appends.
      if (p < 1 || p > n + 1) return 0;
      words.insert(words.begin() + (p - 1), oa[1]);
      break;
    case 4:
      if (!position(oa[0], p)) return -7;
      if (p < 1 || p > n) return 0;
      words.erase(words.begin() + (p - 1));
      if (words.empty()) return 0;
      break;
    default:
      if (!position(oa[0], p)) return -7;
      if (p < 1 || p > n) return 0;
      words[static_cast<std::size_t>(p - 1)] = oa[1];
      break;
  }
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) list += ' ';
    list += words[i];
  }
  // A list that is too long is given up rather than cut, and result keeps the quoted blank.
  if (list.size() > kFunResultSize - 1) return -1;
  setResult(result, list);
  return 0;
}

int32_t funQuoteExists(const char* text, char* result) {
  setResult(result, ".FALSE.");
  std::string t = text ? text : "";
  if (t.empty()) return 0;
  int mode = 1;
  // A keyword counts only if a blank follows it; -STRING alone is text to be examined.
  auto sp = std::find_if(t.begin(), t.end(), blankSpace);
  if (sp != t.end()) {
    std::string head(t.begin(), sp);
    int m = sameNoCase(head, "-BOUND") ? 1 : sameNoCase(head, "-STRING") ? 2
            : sameNoCase(head, "-CHAR")                                ? 3
                                                                       : 0;
    if (m) {
      mode = m;
      auto rest = std::find_if(sp, t.end(), [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\b'; });
      t.assign(rest, t.end());
      if (t.empty()) return 0;
    }
  }
  int q = 0, closed = 0, doubled = 0;
  bool open = false;
  // Inside a section two quotes in a row are one doubled quote; outside, the first opens and the
  // second closes. So 'a''b' has doubled = 1, but it''s has closed = 1 and doubled = 0.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\'') continue;
    ++q;
    if (!open) {
      open = true;
    } else if (i + 1 < t.size() && t[i + 1] == '\'') {
      ++q;
      ++doubled;
      ++i;
    } else {
      open = false;
      ++closed;
    }
  }
  bool bounded = t.front() == '\'' && t.back() == '\'';
  bool answer = false;
  if (q == 0) {
    answer = false;
  } else if (q == 1) {
    answer = mode == 3;
  } else if (!open) {
    // One closed section must reach from the first character to the last; 'a' 'b' has two and
    // fails.
    bool one = closed == 1 && bounded;
    answer = mode == 1 ? one : mode == 2 ? closed >= 1 : doubled > 0;
  } else {
    answer = mode == 1 ? false : mode == 2 ? closed > 0 : true;
  }
  setResult(result, answer ? ".TRUE." : ".FALSE.");
  return 0;
}

int32_t funAccess(int argc, const char* const* argv, char* result) {
  setResult(result, kBlank);
  int mode = 0;
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    int m = 0;
    if (sameNoCase(a, "-READ") || sameNoCase(a, "-R")) m = R_OK;
    else if (sameNoCase(a, "-WRITE") || sameNoCase(a, "-W")) m = W_OK;
    else if (sameNoCase(a, "-EXECUTE") || sameNoCase(a, "-E")) m = X_OK;
    // Only the first option sets the mode, so a file named like an option can still be given after
    // it.
    if (m && !mode) {
      mode = m;
      continue;
    }
    if (path) return -2;
    path = a;
  }
  if (!mode || !path) return -2;
  char full[129];
  anameC(path, full, sizeof full, -4);
  // euidaccess checks with the effective user, not the real one as access does. A missing file
  // answers .FALSE. with status 0.
  setResult(result, euidaccess(full, mode) == 0 ? ".TRUE." : ".FALSE.");
  return 0;
}

namespace {
void changeCase(CText arg, Text result, int32_t& length, int32_t& status, bool up) {
  std::size_t n = Field::len(arg);
  status = 0;
  length = 0;
  // Text that does not fit leaves result untouched, with length 0.
  if (n > result.size()) {
    status = -1;
    return;
  }
  Field::set(result, std::string_view(arg.data(), n));
  if (up) CHRFCS8(result);
  else CHRFLW8(result);
  length = static_cast<int32_t>(Field::len(result));
}
}  // namespace

void FUNLCS(CText arg, Text result, int32_t& length, int32_t& status) {
  changeCase(arg, result, length, status, false);
}
void FUNUCS(CText arg, Text result, int32_t& length, int32_t& status) {
  changeCase(arg, result, length, status, true);
}

void FUNTYP(CText arg, Text result, int32_t& length, int32_t& status) {
  // Only the first 24 characters decide the type.
  Chars<24> f(std::string_view(arg.data(), std::min<std::size_t>(arg.size(), 24)));
  CHRCAS(f);
  CHRJST(f, 24, -1);
  const char* answer = "1";
  int32_t iv = 0, st = 0;
  double dv = 0;
  if (f.view() == ".TRUE." || f.view() == ".FALSE.") {
    answer = "2";
  } else if (DECINT(f, iv, st), st == 0) {
    answer = "-1";
  } else if (DECSTR(f, dv, st), st == 0) {
    answer = "-2";
  }
  Field::set(result, answer);
  length = static_cast<int32_t>(std::strlen(answer));
  status = 0;
}
