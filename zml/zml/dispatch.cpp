// The function dispatcher. Functions computed here work on unquoted copies of their
// arguments; those with handlers go through the handlers' NUL-terminated bridges with a
// result buffer of 1025 characters. A handler that is not part of this system yet answers
// kFunNotBuilt, which the caller reports as an unknown error of the function.
#include "zml/zml/dispatch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "gavlib/dgsys/dgsys.h"
#include "platform/gvbase/casefold.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/cparse.h"
#include "platform/gvbase/formatdate.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/mesforms.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/strsubst.h"
#include "platform/gvbase/text.h"
#include "zml/funsys/choices.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/itemfns.h"
#include "zml/zml/hooks.h"
#include "zml/zml/iaclink.h"
#include "zml/zml/show.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tokens.h"
#include "zml/zml/userfiles.h"

namespace {
constexpr std::size_t kResult = kFunResultSize;  // characters a result may hold

std::string unq(const std::string& s) {
  TokenRecord rec;
  tokscn(s, rec, false, true);
  return rec.text;
}
void unquoteAll(std::vector<std::string>& args) {
  for (auto& a : args) a = unq(a);
}
bool blankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\b'; }
bool onlyBlanks(const std::string& s) { return std::all_of(s.begin(), s.end(), blankChar); }
bool hasBlank(const std::string& s) { return std::any_of(s.begin(), s.end(), blankChar); }
bool decimal(const std::string& s, int32_t& v) {
  int32_t st = 0;
  if (s.find_first_not_of(' ') == std::string::npos) return false;
  DECINT(Field::of(s), v, st);
  return st == 0;
}
bool upperEqual(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}
bool isReserved(const std::string& name) {
  int32_t handle = 0, n = static_cast<int32_t>(name.size());
  symrsv(Field::of(name), n, handle);
  return handle != 0;
}
void setVariable(const std::string& name, const std::string& value) { symset(Field::of(name), Field::of(value)); }

// Rule Q: a result holding a blank character is quoted (the quoting status is the status).
bool ruleQ(std::string& r, int32_t& status) {
  if (!hasBlank(r)) return true;
  char buf[kFunResultSize];
  int32_t len = 0;
  status = funquoC(r.c_str(), buf, len);
  if (status != 0) return false;
  r.assign(buf, static_cast<std::size_t>(len));
  return true;
}
// Rule E: an empty result is the quoted blank.
void ruleE(std::string& r) {
  if (r.empty()) r = "' '";
}

// A bridge result into the result text.
// len is read only here, after the bridge that sets it has run.
bool take(int32_t st, const char* buf, const int32_t& len, std::string& result, int32_t& status) {
  status = st;
  if (st != 0) return false;
  result.assign(buf, static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kFunResultSize - 1)));
  return true;
}
const char* text(const std::vector<std::string>& a, std::size_t i) { return i < a.size() ? a[i].c_str() : nullptr; }

bool optionDriven(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  char buf[kFunResultSize];
  int32_t len = kFunResultSize;
  status = evlhlpC(code, static_cast<int>(argv.size()), argv.data(), buf, len);
  return take(status, buf, len, result, status);
}

// After [GETCHOICE]: a list with values puts the selected value into its -VAR variable.
void storeChoiceValue() {
  if (!chcHasValues(-1, -1)) return;
  Chars<81> name;
  Chars<1025> value;
  GETVALVAR(-1, -1, name, 81);
  GETVALSEL(-1, -1, value, 1025);
  setVariable(name.str(), value.str());
  CHCFRE(-1, -1);
}

bool keywordPosition(std::vector<std::string>& args, std::string& result) {
  unquoteAll(args);
  const std::string& w = args[0];
  int exact = 0, exactAt = 0, abbr = 0, abbrAt = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& k = args[i];
    if (upperEqual(w, k)) {
      ++exact;
      exactAt = static_cast<int>(i);
    } else if (exact == 0 && !w.empty() && w.size() < k.size() && upperEqual(w, k.substr(0, w.size()))) {
      ++abbr;
      abbrAt = static_cast<int>(i);
    }
  }
  int r = 0;
  if (exact == 1) r = exactAt;
  else if (exact >= 2) r = -1;
  else if (abbr == 1) r = abbrAt;
  else if (abbr >= 2) r = -1;
  result = std::to_string(r);
  return true;
}

bool format(std::vector<std::string>& args, std::string& result, int32_t& status) {
  MESCLR();
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string v = unq(args[i]);
    double d = 0;
    if (decstrC(v.c_str(), d) != 0) {
      meschrC(v.c_str());
    } else if (v.find('.') != std::string::npos) {
      // A number with a point is queued as a number in free form.
      char num[64];
      chrdblC(d, num, sizeof num);
      meschrC(num);
    } else if (std::abs(d) <= 2147483647.0) {
      mesintC(static_cast<int32_t>(d));
    } else {
      meschrC(v.c_str());
    }
  }
  int32_t saved = valmesC(4);
  mesoffC(2);
  char buf[kFunResultSize];
  int32_t n = mesamlC(unq(args[0]).c_str(), buf, kFunResultSize);
  mesoffC(saved);
  result.assign(buf, static_cast<std::size_t>(n));
  if (!ruleQ(result, status)) return false;
  ruleE(result);
  return true;
}

bool read(std::vector<std::string>& args, std::string& result, int32_t& status) {
  if (isReserved(args[1])) {
    status = -4;
    return false;
  }
  std::array<char, kFunResultSize> field;
  field.fill(' ');
  int32_t len = 1024, st = 0;
  ZMLURD(Field::of(args[0]), Text(field.data(), 1024), len, st);
  if (st == 0) result.assign(field.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 1024)));
  else if (st >= 100 && st <= 103) result = " ";
  else if (st == 104) result.assign(field.data(), 1024);
  else if (st == 1) {
    status = 1;  // the unit is not a user-file number
    return false;
  } else {
    status = -5;
    return false;
  }
  if (result.empty()) result = " ";
  setVariable(args[1], std::to_string(st));
  return ruleQ(result, status);
}

// Runs an upper-case handler on a 1025-character result field.
template <typename Call>
bool handler(std::string& result, int32_t& status, Call call) {
  std::array<char, kFunResultSize> field;
  field.fill(' ');
  int32_t len = kFunResultSize;
  status = 0;
  call(Text(field.data(), field.size()), len, status);
  if (status != 0) return false;
  result.assign(field.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kFunResultSize)));
  return true;
}
CText fieldOf(const std::vector<std::string>& a, std::size_t i) {
  return i < a.size() && !a[i].empty() ? Field::of(a[i]) : Field::of(" ");
}

bool fixed(std::string& result, const char* answer) {
  result = answer;
  return true;
}
}  // namespace

bool fundsp(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  status = 0;
  result.clear();
  if (code == -1) return status = -11, false;
  if (code == 0) return status = -9, false;
  const auto n = static_cast<int32_t>(args.size());
  auto count = [&](int32_t lo, int32_t hi) {
    if (n < lo || n > hi) status = -2;
    return status == 0;
  };
  constexpr int32_t kAny = 1 << 20;
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  int32_t cls = ceucchk();
  switch (code) {
    case 1:
      if (!count(2, 2)) return false;
      return take(funmodC(text(args, 0), text(args, 1), buf, len), buf, len, result, status);
    case 2: {
      if (!count(0, 1)) return false;
      std::string t = n ? unq(args[0]) : "";
      int32_t l = onlyBlanks(t) ? 0 : cls >= 1 ? funLength(t.c_str(), cls) : static_cast<int32_t>(t.size());
      result = std::to_string(l);
      return true;
    }
    case 3: {
      if (!count(2, 3)) return false;
      int32_t start = 0, many = 0;
      if (!decimal(args[1], start) || start < 1) return status = 2, false;
      if (n == 3 && (!decimal(args[2], many) || many < 0)) return status = 3, false;
      std::string t = unq(args[0]);
      int32_t length = cls >= 1 ? funLength(t.c_str(), cls) : static_cast<int32_t>(t.size());
      if (start <= length) {
        int32_t take = many == 0 ? length - start + 1 : std::min(many, length - start + 1);
        if (cls >= 1) {
          funSubstr(buf, t.c_str(), start - 1, std::max(take, 1), cls);
          result = buf;
        } else {
          result = t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(take));
        }
      }
      if (!ruleQ(result, status)) return false;
      ruleE(result);
      return true;
    }
    case 4: case 5: case 6: {
      if (!count(2, 2)) return false;
      unquoteAll(args);
      const std::string &a = args[0], &b = args[1];
      std::size_t at = std::string::npos;
      if (code == 4) {
        if (cls >= 1) return result = std::to_string(funIndex(a.c_str(), b.c_str(), cls)), true;
        if (!b.empty()) at = a.find(b);
      } else if (code == 5) {
        if (cls >= 1) return result = std::to_string(funSearch(a.c_str(), b.c_str(), cls)), true;
        at = a.find_first_of(b);
      } else {
        at = a.find_first_not_of(b);
      }
      result = std::to_string(at == std::string::npos ? 0 : at + 1);
      return true;
    }
    case 7: case 8: {
      if (!count(2, 2)) return false;
      unquoteAll(args);
      const std::string &a = args[0], &b = args[1];
      std::size_t at = b.empty() ? std::string::npos : a.find(b);
      if (code == 7) result = at == std::string::npos ? a : a.substr(0, at);
      else result = at == std::string::npos ? "" : a.substr(at + b.size());
      if (!ruleQ(result, status)) return false;
      ruleE(result);
      return true;
    }
    case 9:
      return fixed(result, onlyBlanks(unq(args[0])) ? ".TRUE." : ".FALSE.");
    case 10: {
      if (n != 1 && n != 3) return status = -2, false;
      unquoteAll(args);
      std::string t = args[0];
      if (n == 1) chrfcs8C(t.data());
      else strsub(t.data(), args[2].c_str(), args[1].c_str());
      result = t;
      if (!ruleQ(result, status)) return false;
      ruleE(result);
      return true;
    }
    case 12:
      return take(funquoC(text(args, 0), buf, len), buf, len, result, status);
    case 13:
      result = unq(args[0]);
      return true;
    case 15: {
      if (!count(1, 3)) return false;
      args[0] = unq(args[0]);
      if (onlyBlanks(args[0])) return fixed(result, "' '");
      return handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
        FUNENT(n, fieldOf(args, 0), fieldOf(args, 1), fieldOf(args, 2), r, l, st);
      });
    }
    case 20:
      if (!count(1, 1)) return false;
      return take(funclcC(text(args, 0), buf, len), buf, len, result, status);
    case 22: {
      if (!count(2, 3)) return false;
      unquoteAll(args);
      char* r = strrpl(args[0].c_str(), args[1].c_str(), n == 3 ? args[2].c_str() : "");
      if (!r) return status = 98, false;
      result = r;
      strrpl_mem_free(r);
      if (result.size() > kResult) result.resize(kResult);
      if (!ruleQ(result, status)) return false;
      ruleE(result);
      return true;
    }
    case 25:
      if (!count(2, 2)) return false;
      return read(args, result, status);
    case 26: {
      if (!count(2, 2)) return false;
      args[1] = unq(args[1]);
      std::array<char, kFunResultSize> field;
      field.fill(' ');
      int32_t l = kFunResultSize;
      ZMLUWR(Field::of(args[0]), Field::of(args[1]), Text(field.data(), field.size()), l, status);
      if (status != 0) return false;
      result.assign(field.data(), static_cast<std::size_t>(std::clamp<int32_t>(l, 0, kFunResultSize)));
      return true;
    }
    case 27: {
      if (!count(1, 2)) return false;
      std::array<char, kFunResultSize> field;
      field.fill(' ');
      int32_t l = kFunResultSize;
      ZMLUCL(Field::of(args[0]), Text(field.data(), field.size()), l, status);
      if (status != 0) return false;
      result.assign(field.data(), static_cast<std::size_t>(std::clamp<int32_t>(l, 0, kFunResultSize)));
      return true;
    }
    case 28: case 29: {
      if (!count(1, 1)) return false;
      int32_t st = code == 28 ? funtctC(text(args, 0), buf, len) : funrndC(text(args, 0), buf, len);
      return take(st == 2 ? -6 : st, buf, len, result, status);
    }
    case 30: case 31: {
      if (!count(1, 1)) return false;
      Chars<1024> v;
      int32_t vl = 0, found = 0;
      symget(Field::of(args[0]), v, vl, found);
      if (code == 31) return fixed(result, found ? ".TRUE." : ".FALSE.");
      if (found) {
        result.assign(v.data(), static_cast<std::size_t>(std::clamp<int32_t>(vl, 0, 1024)));
      } else if (auto env = QUOR_getenv(args[0].c_str())) {
        result = env->substr(0, kResult);
      }
      if (result.empty()) result = " ";
      return true;
    }
    case 36:
      if (!count(0, 0)) return false;
      chrusrC(buf, kFunResultSize);
      result = buf;
      return true;
    case 37: case 38: case 46:
      if (!count(2, 2)) return false;
      return take(funmt2C(code == 37 ? 2 : code == 38 ? 3 : 1, text(args, 0), text(args, 1), buf, len), buf, len,
                  result, status);
    case 39:
      // The interpreter's settings, else the command's own SHOW answer.
      status = zmlShowValue(args.empty() ? std::string() : args[0], result);
      return status == 0;
    case 40: case 41: case 42: case 43: case 44: case 45: case 47: case 48: case 93: case 94: case 95: {
      static constexpr std::array<int32_t, 11> kCodes = {40, 41, 42, 43, 44, 45, 47, 48, 93, 94, 95};
      if (!count(1, 1)) return false;
      auto op = static_cast<int32_t>(std::find(kCodes.begin(), kCodes.end(), code) - kCodes.begin()) + 1;
      status = funMath(op, args[0].c_str(), buf, kFunResultSize);
      return take(status, buf, static_cast<int32_t>(std::strlen(buf)), result, status);
    }
    case 49:
      if (!count(1, 1)) return false;
      return take(funtypC(text(args, 0), buf, len), buf, len, result, status);
    case 50: case 51: {
      if (!count(1, 1)) return false;
      double v = 0;
      bool ok = code == 50 ? chrsdiC(args[0].c_str(), 0, v) == 0 : chrsanC(args[0].c_str(), 1, 0, v) == 0;
      return fixed(result, ok ? ".TRUE." : ".FALSE.");
    }
    case 53:
      if (!count(1, 1)) return false;
      return take(funanrC(text(args, 0), buf, len), buf, len, result, status);
    case 54: case 55:
      if (!count(4, 4)) return false;
      return take(funxy2C(code == 54 ? 1 : 2, text(args, 0), text(args, 1), text(args, 2), text(args, 3), buf, len),
                  buf, len, result, status);
    case 57: {
      if (!count(1, 1)) return false;
      double v = 0;
      if (chrsdiC(args[0].c_str(), 0, v) != 0) return status = 1, false;
      chrdblC(v, buf, kFunResultSize);
      result = buf;
      return true;
    }
    case 61: {
      if (!count(1, kAny)) return false;
      int32_t k = 0;
      if (!decimal(args[0], k) || k < 1) return status = 1, false;
      result = k < n ? args[static_cast<std::size_t>(k)] : "' '";
      return true;
    }
    case 62: {
      // Without a digitizer the line is emptied without a message.
      if (!count(0, 0)) return false;
      if (VALDG(1) == 0) return status = -3, false;
      int32_t v = 0;
      DGNUMB(v);
      result = std::to_string(v);
      return true;
    }
    case 64:
      if (!count(1, kAny)) return false;
      return keywordPosition(args, result);
    case 66:
      if (!count(1, 11)) return false;
      return format(args, result, status);
    case 68: case 85:
      if (!count(1, 1)) return false;
      return take(code == 68 ? funlcsC(text(args, 0), buf, len) : funucsC(text(args, 0), buf, len), buf, len, result,
                  status);
    case 70: case 88: {
      if (!count(code == 70 ? 3 : 2, kAny)) return false;
      // The spec and the output file are names; the keywords are matched unquoted anyway.
      unquoteAll(args);
      if (onlyBlanks(args[0])) return fixed(result, code == 70 ? " " : "' '");
      status = code == 70 ? funFileList(args, result) : funListFile(args, result);
      // An option status beyond the arguments given is a count error.
      if (status > n) status = -2;
      if (status != 0) return false;
      ruleE(result);
      return true;
    }
    case 80: case 81: {
      // The client functions: the status goes to the variable, the result text is the value.
      if (code == 80 ? n != 2 && n != 4 : n != 4 && n != 5) return status = -2, false;
      const std::string& var = code == 80 ? args.back() : args[3];
      if (isReserved(var)) return status = -4, false;
      std::vector<std::string> a;
      for (int32_t k = 0; k < n; ++k)
        if (&args[static_cast<std::size_t>(k)] != &var) a.push_back(unq(args[static_cast<std::size_t>(k)]));
      std::string text;
      int32_t st = code == 80 ? iacConnect(a, text) : iacRequest(a, text);
      setVariable(var, std::to_string(st));
      return fixed(result, text.empty() ? " " : text.c_str());
    }
    case 82:
      if (!count(1, 1)) return false;
      result = std::to_string(iacDisconnectConnection(unq(args[0])));
      return true;
    case 83: {
      std::vector<std::string> a;
      for (auto& x : args) a.push_back(unq(x));
      result = std::to_string(iacOpen(a));
      return true;
    }
    case 91:
      if (!count(0, 0)) return false;
      result = std::to_string(iacClose());
      return true;
    case 89: {
      if (!count(1, kAny)) return false;
      std::vector<const char*> argv;
      for (auto& a : args) argv.push_back(a.c_str());
      status = funToken(n, argv.data(), buf);
      return take(status, buf, static_cast<int32_t>(std::strlen(buf)), result, status);
    }
    case 90: {
      if (!count(2, 2)) return false;
      const char* argv[] = {args[0].c_str(), args[1].c_str()};
      status = funAccess(2, argv, buf);
      return take(status, buf, static_cast<int32_t>(std::strlen(buf)), result, status);
    }
    case 92: {
      if (!count(1, 2)) return false;
      std::string fmt = n == 2 ? unq(args[1]) : "DEFAULT";
      if (gv_formatdate(unq(args[0]).c_str(), fmt.c_str(), buf, kFunResultSize) != 0) return status = 1, false;
      result = buf;
      ruleE(result);
      return true;
    }
    case 96: {
      if (!count(0, 3)) return false;
      std::vector<const char*> argv;
      for (auto& a : args) argv.push_back(a.c_str());
      status = funRandom(n, argv.data(), buf, kFunResultSize);
      return take(status, buf, static_cast<int32_t>(std::strlen(buf)), result, status);
    }
    case 100:
      if (!count(0, 1)) return false;
      if (funQuoteExists(n ? args[0].c_str() : "", buf) != 0) return status = 1, false;
      result = buf;
      return true;
    // The option-driven functions.
    case 11: case 17: case 18: case 19: case 23: case 24: case 32: case 33: case 34: case 52:
    case 56: case 58: case 59: case 60: case 67: case 69: case 71: case 72: case 73: case 74:
    case 75: case 84: case 97: case 98: case 99:
      if (!optionDriven(code, args, result, status)) return false;
      if (code == 60) storeChoiceValue();
      return true;
    case 14:
      if (!count(1, 1)) return false;
      args[0] = unq(args[0]);
      return handler(result, status, [&](Text r, int32_t& l, int32_t& st) { FUNDIR(fieldOf(args, 0), r, l, st); });
    case 16:
      if (!count(1, 2)) return false;
      args[0] = unq(args[0]);
      return handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
        FUNPTH(n, fieldOf(args, 0), fieldOf(args, 1), r, l, st);
      });
    case 63: {
      if (!count(2, 2)) return false;
      // A program path with blanks is written quoted, as any name; it is still never a shell line.
      args[0] = unq(args[0]);
      args[1] = unq(args[1]);
      bool ok = handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
        FUNTSK(fieldOf(args, 0), fieldOf(args, 1), r, l, st);
      });
      if (!ok) status = status == 2 ? -10 : -8;
      return ok;
    }
    case 76: case 77: case 78: {
      if (!count(2, 3)) return false;
      args[0] = unq(args[0]);
      args[1] = unq(args[1]);
      return handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
        if (code == 76) FUNCOP(n, fieldOf(args, 0), fieldOf(args, 1), fieldOf(args, 2), r, l, st);
        else if (code == 77) FUNJOIN(n, fieldOf(args, 0), fieldOf(args, 1), fieldOf(args, 2), r, l, st);
        else FUNREN(n, fieldOf(args, 0), fieldOf(args, 1), fieldOf(args, 2), r, l, st);
      });
    }
    case 79:
      if (!count(0, 6)) return false;
      return handler(result, status, [&](Text r, int32_t& l, int32_t& st) { FUNSCR(n, args, r, l, st); });
    case 86: {
      if (!count(1, kAny)) return false;
      unquoteAll(args);
      return handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
        l = kFunResultSize;
        FUNSOR(args, r, l, st);
      });
    }
    // Functions whose handlers are not part of this system yet: their counts are checked.
    case 21: {
      if (!count(1, 5)) return false;
      std::string name, option;
      int32_t objCls = 0, sub = 0;
      // The name is a name: quoted (as one with blanks must be) it is the same name.
      args[0] = unq(args[0]);
      FUNEXA(args, name, option, objCls, sub, status);
      if (status != 0) return false;
      return fixed(result, FUNEXI(name, option, objCls, sub) & 1 ? ".TRUE." : ".FALSE.");
    }
    case 35: return count(2, kAny) && (FUNITL(args, result, status), status == 0);
    case 65: return count(3, 4) && (FUNITI(args, result, status), status == 0);
    case 87: return count(3, kAny) && (FUNLUN(args, result, status), status == 0);
    default:
      status = kFunNotBuilt;
      return false;
  }
}
