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
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/hooks.h"
#include "zml/zml/iaclink.h"
#include "zml/zml/show.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tokens.h"
#include "zml/zml/userfiles.h"
#include "zml/zml/vocabulary.h"

namespace {
constexpr std::size_t kResult = kFunResultSize;  // characters a result may hold

// Returns a new string and leaves its argument alone; a handler that wants the unquoted form in
// args has to assign it back, as unquoteAll does.
std::string unq(const std::string& s) {
  // Without a quote, a mark or a NUL the unquoted text is the text.
  if (std::none_of(s.begin(), s.end(), [](char ch) { return ch == '\'' || ch == '\1' || ch == '\2' || ch == '\0'; }))
    return s;
  TokenRecord rec;
  tokscn(s, rec, false, true);
  return rec.text;
}
// Overwrites the arguments, so their quoted form is gone for the rest of the handler. Handlers
// whose bridge gets the text as it was written, such as fnQuote and fnCase, leave this call out.
void unquoteAll(std::vector<std::string>& args) {
  for (auto& a : args) a = unq(a);
}
// Decides both when a result needs quotes (ruleQ) and when an argument counts as empty
// (onlyBlanks), so a character added here changes both. Backspace counts as blank.
bool blankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\b'; }
// An empty string has no character that fails the test and so counts as blank too; fnNull and
// fnLength rely on this for an argument of no characters.
bool onlyBlanks(const std::string& s) { return std::all_of(s.begin(), s.end(), blankChar); }
bool hasBlank(const std::string& s) { return std::any_of(s.begin(), s.end(), blankChar); }
// Reads a whole number through DECINT. On false, v may be unset, so callers use it only after
// true.
bool decimal(const std::string& s, int32_t& v) {
  int32_t st = 0;
  // Empty text and text of spaces alone are refused here and never reach DECINT, so they count as
  // bad input and not as some number.
  if (s.find_first_not_of(' ') == std::string::npos) return false;
  DECINT(Field::of(s), v, st);
  return st == 0;
}
// Compares without regard to case, and lengths must agree: "Red" equals "RED" but not "REDS".
// keywordPosition gets its abbreviations by passing a keyword cut to the length of the word. The
// casts are needed because toupper is undefined for a negative char.
bool upperEqual(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}
// A name for which symrsv gives a non-zero handle may not be used as a status variable. fnRead and
// fnIacCall ask this before they do their work and answer -4, so a refused name causes no read and
// no request.
bool isReserved(const std::string& name) {
  int32_t handle = 0, n = static_cast<int32_t>(name.size());
  symrsv(Field::of(name), n, handle);
  return handle != 0;
}
void setVariable(const std::string& name, const std::string& value) { symset(Field::of(name), Field::of(value)); }

// Rule Q: a result holding a blank character is quoted (the quoting status is the status).
bool ruleQ(std::string& r, int32_t& status) {
  // Empty text holds no blank and passes unchanged, which is why ruleE is a step of its own and
  // must come after this one. In the other order the quoted blank from ruleE would itself hold a
  // blank and be quoted a second time.
  if (!hasBlank(r)) return true;
  char buf[kFunResultSize];
  int32_t len = 0;
  status = funquoC(r.c_str(), buf, len);
  // status is written only when quoting is tried; on failure r keeps its unquoted text and the
  // caller has to return false.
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
  // Callers write the bridge call and len in one argument list, and C++ does not fix which is
  // evaluated first. Taking len by reference delays the read until the bridge has returned; taken
  // by value it could still be the 0 it started with.
  status = st;
  if (st != 0) return false;
  // One character less than the buffer at most, since the bridges leave a NUL at the end: a length
  // of 1025 is cut to 1024 and a negative one to 0.
  result.assign(buf, static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kFunResultSize - 1)));
  return true;
}
// A bridge result that is a NUL-terminated text.
bool takeText(int32_t st, const char* buf, std::string& result, int32_t& status) {
  // strlen runs as soon as this is called, whatever st says. The bridge must therefore have run in
  // an earlier statement, and buf must hold a terminated text even after a failure, which is why
  // the callers start it as an empty string.
  return take(st, buf, static_cast<int32_t>(std::strlen(buf)), result, status);
}
// Past the last argument the answer is null, so a bridge with fixed parameters gets a null pointer
// where an argument was left out and nothing is read beyond the vector.
const char* text(const std::vector<std::string>& a, std::size_t i) { return i < a.size() ? a[i].c_str() : nullptr; }

// The arguments as the C routines take them.
std::vector<const char*> argvOf(const std::vector<std::string>& args) {
  // The pointers lead into the strings of args and own nothing. They hold only while args lives
  // unchanged, so arguments must be unquoted before this is called, not after.
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const auto& a : args) argv.push_back(a.c_str());
  return argv;
}

// Hands over to evlhlpC the functions that read their own options. Their rows allow from none to
// kAnyCount arguments, so the count and the options are judged there and not in fundsp, and the
// arguments go in with their quotes.
bool optionDriven(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  std::vector<const char*> argv = argvOf(args);
  char buf[kFunResultSize];
  // Goes in as the size of the buffer and is read afterwards as the length of the answer.
  int32_t len = kFunResultSize;
  status = evlhlpC(code, static_cast<int>(argv.size()), argv.data(), buf, len);
  return take(status, buf, len, result, status);
}

// After [GETCHOICE]: a list with values puts the selected value into its -VAR variable.
void storeChoiceValue() {
  // A choice list without values has nothing to store, so no variable is touched.
  if (!chcHasValues(-1, -1)) return;
  // The sizes of these two fields are repeated as numbers in the calls below and must be changed
  // together with them.
  Chars<81> name;
  Chars<1025> value;
  GETVALVAR(-1, -1, name, 81);
  GETVALSEL(-1, -1, value, 1025);
  setVariable(name.str(), value.str());
  // Comes last, after the name and the value have been copied into local fields and the variable
  // has been set from them.
  CHCFRE(-1, -1);
}

// Finds the first argument among the others and gives its position from 1, 0 when it is not there
// and -1 when it is ambiguous. For RE against RED and REST there are two abbreviations, so the
// result is -1; for RED against RED and REDDER the one exact match wins and gives 1. The same
// keyword given twice is ambiguous even when matched exactly.
bool keywordPosition(std::vector<std::string>& args, std::string& result) {
  unquoteAll(args);
  const std::string& w = args[0];
  int exact = 0, exactAt = 0, abbr = 0, abbrAt = 0;
  // The word itself is args[0], so the index of a keyword is already its position counted from 1.
  // With no keywords the loop does not run and the result is 0.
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
  // Exact matches are judged first, so abbreviations counted before an exact match turned up do
  // not matter.
  int r = 0;
  if (exact == 1) r = exactAt;
  else if (exact >= 2) r = -1;
  else if (abbr == 1) r = abbrAt;
  else if (abbr >= 2) r = -1;
  result = std::to_string(r);
  return true;
}

// Builds the text through the message routines: the arguments after the first are queued as
// message values, then the first is expanded with them. The kind of each value decides how it is
// queued: text, number with a point, or whole number.
bool format(std::vector<std::string>& args, std::string& result, int32_t& status) {
  // The queue is shared with other messages, so it is emptied first; values left in it would
  // otherwise come before the ones queued here.
  MESCLR();
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string v = unq(args[i]);
    double d = 0;
    // What does not read as a number is queued as text, exactly as it was given after unquoting.
    if (decstrC(v.c_str(), d) != 0) {
      meschrC(v.c_str());
    } else if (v.find('.') != std::string::npos) {
      // A number with a point is queued as a number in free form.
      char num[64];
      chrdblC(d, num, sizeof num);
      meschrC(num);
    } else if (std::abs(d) <= 2147483647.0) {
      // The range test above makes this conversion well defined. A whole number outside it, such
      // as 3000000000, goes to the branch below and is queued as text with its digits unchanged.
      mesintC(static_cast<int32_t>(d));
    } else {
      meschrC(v.c_str());
    }
  }
  // The message setting is shared by the whole program, so it is kept here and put back right
  // after the expansion. The restore has to stay ahead of the return below, or a failed quoting
  // would leave the changed setting behind.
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

// Reads a record from a user file and puts the read status into the variable named by the second
// argument. Statuses 0 and 100 to 104 give a result and set the variable; for the others the
// function itself fails and the variable keeps its old value.
bool read(std::vector<std::string>& args, std::string& result, int32_t& status) {
  // Tested before the read, so a refused variable name does not use up a record of the file.
  if (isReserved(args[1])) {
    status = -4;
    return false;
  }
  std::array<char, kFunResultSize> field;
  field.fill(' ');
  int32_t len = kZmlLine, st = 0;
  ZMLURD(Field::of(args[0]), Text(field.data(), kZmlLine), len, st);
  // Only status 0 trusts the returned length. For 100 to 103 the result is a blank whatever the
  // field holds, and for 104 the full kZmlLine characters are taken.
  if (st == 0) result.assign(field.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine)));
  else if (st >= 100 && st <= 103) result = " ";
  else if (st == 104) result.assign(field.data(), kZmlLine);
  else if (st == 1) {
    status = 1;  // the unit is not a user-file number
    return false;
  } else {
    status = -5;
    return false;
  }
  // An empty record becomes one blank, which ruleQ below then quotes, so the result is never
  // without characters.
  if (result.empty()) result = " ";
  // The status is stored as text, so a script compares the variable with 0 or 102. It is set
  // before the quoting and stays set even if the quoting fails.
  setVariable(args[1], std::to_string(st));
  return ruleQ(result, status);
}

// Runs an upper-case handler on a 1025-character result field.
template <typename Call>
bool handler(std::string& result, int32_t& status, Call call) {
  // The field is filled with blanks and has no NUL at its end; the length the call returns is what
  // marks the end of the text. That is also why the full field size is allowed below, where take
  // keeps one character back.
  std::array<char, kFunResultSize> field;
  field.fill(' ');
  int32_t len = kFunResultSize;
  // Cleared first, so a call that leaves status alone counts as a success.
  status = 0;
  call(Text(field.data(), field.size()), len, status);
  if (status != 0) return false;
  result.assign(field.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kFunResultSize)));
  return true;
}
// An argument that is missing or empty goes in as one blank, so the handler gets a field of at
// least one character. It cannot tell the two cases apart by the field, and handlers for which
// that matters are passed the argument count as well.
CText fieldOf(const std::vector<std::string>& a, std::size_t i) {
  return i < a.size() && !a[i].empty() ? Field::of(a[i]) : Field::of(" ");
}

// Returns true so that a handler can end with it. It does not set status, which fundsp has already
// made 0.
bool fixed(std::string& result, const char* answer) {
  result = answer;
  return true;
}


// The plain form of a function with one bridge: the arguments go in as they were written, take
// copies the text, and a bridge status other than 0 becomes the status of the function.
bool fnMod(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  return take(funmodC(text(args, 0), text(args, 1), buf, len), buf, len, result, status);
}
bool fnLength(int32_t, std::vector<std::string>& args, std::string& result, int32_t&) {
  const auto n = static_cast<int32_t>(args.size());
  // With a class of 1 or more the characters are counted by funLength, because a character may
  // then take more than one byte; otherwise the bytes are the characters.
  const int32_t cls = ceucchk();
  std::string t = n ? unq(args[0]) : "";
  // Text of blanks alone has length 0, but blanks beside other characters count: three spaces give
  // 0, while a space and an A give 2.
  int32_t l = onlyBlanks(t) ? 0 : cls >= 1 ? funLength(t.c_str(), cls) : static_cast<int32_t>(t.size());
  result = std::to_string(l);
  return true;
}
// Characters count from 1. For ABCDEF, start 3 and count 2 give CD; start 3 without a count takes
// 6 - 3 + 1 = 4 characters, CDEF. A start past the end is no error: the result stays empty and
// ruleE makes it the quoted blank. The statuses 2 and 3 are the numbers of the argument that was
// wrong.
bool fnSubstr(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  char buf[kFunResultSize] = "";
  const int32_t cls = ceucchk();
  int32_t start = 0, many = 0;
  if (!decimal(args[1], start) || start < 1) return status = 2, false;
  if (n == 3 && (!decimal(args[2], many) || many < 0)) return status = 3, false;
  std::string t = unq(args[0]);
  int32_t length = cls >= 1 ? funLength(t.c_str(), cls) : static_cast<int32_t>(t.size());
  if (start <= length) {
    // A count of 0 means the rest of the text, whether it was left out or written as 0. The count
    // is compared with what is left instead of being added to start, so a very large count cannot
    // overflow.
    int32_t take = many == 0 ? length - start + 1 : std::min(many, length - start + 1);
    if (cls >= 1) {
      // funSubstr counts its start from 0, hence the - 1.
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
// Positions count from 1, with 0 for not found. INDEX looks for the second text as a whole, SEARCH
// for the first character that is in it, and the remaining case, VERIFY, for the first that is
// not. For ABC and CB that gives 0, 2 and 1.
bool fnPosition(int32_t code, std::vector<std::string>& args, std::string& result, int32_t&) {
  const int32_t cls = ceucchk();
  unquoteAll(args);
  const std::string &a = args[0], &b = args[1];
  std::size_t at = std::string::npos;
  if (code == fun::kIndex) {
    if (cls >= 1) return result = std::to_string(funIndex(a.c_str(), b.c_str(), cls)), true;
    // find would report an empty text at the very start, giving 1; the test keeps the answer at 0,
    // not found.
    if (!b.empty()) at = a.find(b);
  } else if (code == fun::kSearch) {
    if (cls >= 1) return result = std::to_string(funSearch(a.c_str(), b.c_str(), cls)), true;
    at = a.find_first_of(b);
  } else {
    at = a.find_first_not_of(b);
  }
  // npos must be turned into 0 before 1 is added, since npos + 1 would wrap round.
  result = std::to_string(at == std::string::npos ? 0 : at + 1);
  return true;
}
// Cuts at the first occurrence: A.B.C with a point gives A before and B.C after. When the second
// text is empty or not found, BEFORE gives the whole first text and AFTER the quoted blank.
bool fnBeforeAfter(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  unquoteAll(args);
  const std::string &a = args[0], &b = args[1];
  std::size_t at = b.empty() ? std::string::npos : a.find(b);
  if (code == fun::kBefore) result = at == std::string::npos ? a : a.substr(0, at);
  else result = at == std::string::npos ? "" : a.substr(at + b.size());
  if (!ruleQ(result, status)) return false;
  ruleE(result);
  return true;
}
bool fnNull(int32_t, std::vector<std::string>& args, std::string& result, int32_t&) {
  return fixed(result, onlyBlanks(unq(args[0])) ? ".TRUE." : ".FALSE.");
}
bool fnTranslate(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  // The row allows one to three arguments, but two have no meaning here: either the case is folded
  // (one) or characters are replaced (three).
  if (n != 1 && n != 3) return status = -2, false;
  unquoteAll(args);
  // Both calls below edit this copy where it stands, so its size stays that of the argument.
  // strsub is given the third argument ahead of the second.
  std::string t = args[0];
  if (n == 1) chrfcs8C(t.data());
  else strsub(t.data(), args[2].c_str(), args[1].c_str());
  result = t;
  if (!ruleQ(result, status)) return false;
  ruleE(result);
  return true;
}
bool fnQuote(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  return take(funquoC(text(args, 0), buf, len), buf, len, result, status);
}
bool fnUnquote(int32_t, std::vector<std::string>& args, std::string& result, int32_t&) {
  result = unq(args[0]);
  return true;
}
bool fnEntryName(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  args[0] = unq(args[0]);
  // A blank name is answered here with the quoted blank and never reaches FUNENT.
  if (onlyBlanks(args[0])) return fixed(result, "' '");
  return handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
    FUNENT(n, fieldOf(args, 0), fieldOf(args, 1), fieldOf(args, 2), r, l, st);
  });
}
bool fnCalc(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  return take(funclcC(text(args, 0), buf, len), buf, len, result, status);
}
bool fnSubst(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  unquoteAll(args);
  // Without a third argument the replacement is empty, which removes the text searched for.
  char* r = strrpl(args[0].c_str(), args[1].c_str(), n == 3 ? args[2].c_str() : "");
  // Status 98 stands for a null return, where there is no text to copy or to give back.
  if (!r) return status = 98, false;
  result = r;
  // The text belongs to strrpl and has to go back through its own release routine, after it has
  // been copied into result. A new early return must not come between the call and this line.
  strrpl_mem_free(r);
  // Replacing can make the text much longer than the argument was, so it is cut to what a result
  // may hold before the quotes are added.
  if (result.size() > kResult) result.resize(kResult);
  if (!ruleQ(result, status)) return false;
  ruleE(result);
  return true;
}
bool fnRead(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  return read(args, result, status);
}
bool fnWrite(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  // Only the text to be written is unquoted; the unit goes to ZMLUWR as it stands.
  args[1] = unq(args[1]);
  std::array<char, kFunResultSize> field;
  field.fill(' ');
  int32_t l = kFunResultSize;
  ZMLUWR(Field::of(args[0]), Field::of(args[1]), Text(field.data(), field.size()), l, status);
  if (status != 0) return false;
  result.assign(field.data(), static_cast<std::size_t>(std::clamp<int32_t>(l, 0, kFunResultSize)));
  return true;
}
bool fnClose(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  std::array<char, kFunResultSize> field;
  field.fill(' ');
  int32_t l = kFunResultSize;
  ZMLUCL(Field::of(args[0]), Text(field.data(), field.size()), l, status);
  if (status != 0) return false;
  result.assign(field.data(), static_cast<std::size_t>(std::clamp<int32_t>(l, 0, kFunResultSize)));
  return true;
}
bool fnTruncRound(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  int32_t st = code == fun::kTruncate ? funtctC(text(args, 0), buf, len) : funrndC(text(args, 0), buf, len);
  // A bridge status of 2 is reported as -6; the others pass through unchanged.
  return take(st == 2 ? -6 : st, buf, len, result, status);
}
// VARIABLE asks only whether the name exists, so a variable with an empty value still gives .TRUE.
// VALUE gives its contents, and a name that is no variable is looked up in the environment, so a
// variable hides an environment entry of the same name.
bool fnValueOf(int32_t code, std::vector<std::string>& args, std::string& result, int32_t&) {
  Chars<kZmlLine> v;
  int32_t vl = 0, found = 0;
  symget(Field::of(args[0]), v, vl, found);
  if (code == fun::kVariable) return fixed(result, found ? ".TRUE." : ".FALSE.");
  if (found) {
    result.assign(v.data(), static_cast<std::size_t>(std::clamp<int32_t>(vl, 0, kZmlLine)));
  } else if (auto env = QUOR_getenv(args[0].c_str())) {
    result = env->substr(0, kResult);
  }
  // A variable that is empty and a name found nowhere both give one unquoted blank; VARIABLE is
  // the way to tell them apart.
  if (result.empty()) result = " ";
  return true;
}
bool fnUserName(int32_t, std::vector<std::string>&, std::string& result, int32_t&) {
  char buf[kFunResultSize] = "";
  chrusrC(buf, kFunResultSize);
  result = buf;
  return true;
}
bool fnMinMax(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  // Three functions share this bridge, told apart by its first argument: 1 for ATAN2, 2 for MIN
  // and 3 for MAX.
  return take(funmt2C(code == fun::kMin ? 2 : code == fun::kMax ? 3 : 1, text(args, 0), text(args, 1), buf, len), buf, len,
              result, status);
}
bool fnShow(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  // The interpreter's settings, else the command's own SHOW answer.
  status = zmlShowValue(args.empty() ? std::string() : args[0], result);
  return status == 0;
}
bool fnMath(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  // funMath knows an operation by its place in this list counted from 1, so the order is fixed:
  // SQRT stands seventh and is passed as 7. A function routed here by its row must also be in the
  // list, or it would be passed as 12.
  static constexpr std::array<int32_t, 11> kCodes = {fun::kSin, fun::kCos, fun::kTan, fun::kAsin, fun::kAcos, fun::kAtan,
                                                     fun::kSqrt, fun::kAbs, fun::kExp, fun::kLog, fun::kLog10};
  auto op = static_cast<int32_t>(std::find(kCodes.begin(), kCodes.end(), code) - kCodes.begin()) + 1;
  status = funMath(op, args[0].c_str(), buf, kFunResultSize);
  return takeText(status, buf, result, status);
}
bool fnType(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  return take(funtypC(text(args, 0), buf, len), buf, len, result, status);
}
bool fnOkValue(int32_t code, std::vector<std::string>& args, std::string& result, int32_t&) {
  double v = 0;
  // Only the status of the conversion counts; the number is dropped. Text that cannot be read is
  // therefore an answer, .FALSE., and not a failure of the function.
  bool ok = code == fun::kOkDistance ? chrsdiC(args[0].c_str(), 0, v) == 0 : chrsanC(args[0].c_str(), 1, 0, v) == 0;
  return fixed(result, ok ? ".TRUE." : ".FALSE.");
}
bool fnAngRad(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  return take(funanrC(text(args, 0), buf, len), buf, len, result, status);
}
bool fnInverse(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  return take(funxy2C(code == fun::kInvDistance ? 1 : 2, text(args, 0), text(args, 1), text(args, 2), text(args, 3), buf, len),
              buf, len, result, status);
}
bool fnCvtDistance(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  double v = 0;
  // The same conversion as in OKDISTANCE, so a text for which that function answers .TRUE. gets
  // through here. Status 1 names the first argument as the wrong one.
  if (chrsdiC(args[0].c_str(), 0, v) != 0) return status = 1, false;
  chrdblC(v, buf, kFunResultSize);
  result = buf;
  return true;
}
// The first argument is the number of the element and the elements follow it, so the number serves
// as the index: for 2 A B C there are four arguments and args[2] is B. A number beyond the last
// element gives the quoted blank, while one below 1 is an error. The element keeps the quotes it
// was written with.
bool fnExtract(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  int32_t k = 0;
  if (!decimal(args[0], k) || k < 1) return status = 1, false;
  result = k < n ? args[static_cast<std::size_t>(k)] : "' '";
  return true;
}
bool fnDigNum(int32_t, std::vector<std::string>&, std::string& result, int32_t& status) {
  // Without a digitizer the line is emptied without a message.
  if (VALDG(1) == 0) return status = -3, false;
  int32_t v = 0;
  DGNUMB(v);
  result = std::to_string(v);
  return true;
}
bool fnKeyword(int32_t, std::vector<std::string>& args, std::string& result, int32_t&) {
  return keywordPosition(args, result);
}
bool fnFormat(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  return format(args, result, status);
}
bool fnCase(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  int32_t len = 0;
  return take(code == fun::kLoCase ? funlcsC(text(args, 0), buf, len) : funucsC(text(args, 0), buf, len), buf, len, result,
              status);
}
bool fnFileLists(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  // The spec and the output file are names; the keywords are matched unquoted anyway.
  unquoteAll(args);
  // A blank file spec is answered at once, before an output file could be made. FILELIST answers
  // with a plain blank and LISTFILE with the quoted one.
  if (onlyBlanks(args[0])) return fixed(result, code == fun::kFileList ? " " : "' '");
  status = code == fun::kFileList ? funFileList(args, result) : funListFile(args, result);
  // An option status beyond the arguments given is a count error.
  if (status > n) status = -2;
  if (status != 0) return false;
  ruleE(result);
  return true;
}
bool fnIacCall(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  // The client functions: the status goes to the variable, the result text is the value.
  if (code == fun::kIacConnect ? n != 2 && n != 4 : n != 4 && n != 5) return status = -2, false;
  // The status variable is the last argument of IACCONNECT but always the fourth of IACREQUEST,
  // where a fifth may follow it. The reference points into args, so args must not be changed while
  // var is in use.
  const std::string& var = code == fun::kIacConnect ? args.back() : args[3];
  if (isReserved(var)) return status = -4, false;
  std::vector<std::string> a;
  // Passes on the arguments except the status variable, which is recognised by its address and not
  // by its text. Another argument that happens to be spelled like the variable is therefore still
  // passed on.
  for (int32_t k = 0; k < n; ++k)
    if (&args[static_cast<std::size_t>(k)] != &var) a.push_back(unq(args[static_cast<std::size_t>(k)]));
  std::string text;
  int32_t st = code == fun::kIacConnect ? iacConnect(a, text) : iacRequest(a, text);
  // A failed connection or request does not fail the function; the script learns of it only from
  // this variable, which is set on success as well.
  setVariable(var, std::to_string(st));
  return fixed(result, text.empty() ? " " : text.c_str());
}
bool fnIacDisconnect(int32_t, std::vector<std::string>& args, std::string& result, int32_t&) {
  // The status of the disconnection is the result text, so the function itself succeeds whatever
  // it is; IACOPEN and IACCLOSE answer in the same way.
  result = std::to_string(iacDisconnectConnection(unq(args[0])));
  return true;
}
bool fnIacOpen(int32_t, std::vector<std::string>& args, std::string& result, int32_t&) {
  std::vector<std::string> a;
  for (auto& x : args) a.push_back(unq(x));
  result = std::to_string(iacOpen(a));
  return true;
}
bool fnIacClose(int32_t, std::vector<std::string>&, std::string& result, int32_t&) {
  result = std::to_string(iacClose());
  return true;
}
bool fnToken(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  char buf[kFunResultSize] = "";
  std::vector<const char*> argv = argvOf(args);
  status = funToken(n, argv.data(), buf);
  return takeText(status, buf, result, status);
}
bool fnAccess(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  char buf[kFunResultSize] = "";
  const char* argv[] = {args[0].c_str(), args[1].c_str()};
  status = funAccess(2, argv, buf);
  return takeText(status, buf, result, status);
}
bool fnFormatDate(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  char buf[kFunResultSize] = "";
  // Without a format the name DEFAULT is passed and gv_formatdate settles what it means.
  std::string fmt = n == 2 ? unq(args[1]) : "DEFAULT";
  if (gv_formatdate(unq(args[0]).c_str(), fmt.c_str(), buf, kFunResultSize) != 0) return status = 1, false;
  result = buf;
  ruleE(result);
  return true;
}
bool fnRandom(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  char buf[kFunResultSize] = "";
  std::vector<const char*> argv = argvOf(args);
  status = funRandom(n, argv.data(), buf, kFunResultSize);
  return takeText(status, buf, result, status);
}
bool fnQuoteExists(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  char buf[kFunResultSize] = "";
  if (funQuoteExists(n ? args[0].c_str() : "", buf) != 0) return status = 1, false;
  result = buf;
  return true;
}
bool fnOptionDriven(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  if (!optionDriven(code, args, result, status)) return false;
  // Runs only after a successful choice, so a failed [GETCHOICE] leaves the variable as it was.
  if (code == fun::kGetChoice) storeChoiceValue();
  return true;
}
bool fnDir(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  args[0] = unq(args[0]);
  return handler(result, status, [&](Text r, int32_t& l, int32_t& st) { FUNDIR(fieldOf(args, 0), r, l, st); });
}
bool fnPathName(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  args[0] = unq(args[0]);
  return handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
    FUNPTH(n, fieldOf(args, 0), fieldOf(args, 1), r, l, st);
  });
}
bool fnTask(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  // A program path with blanks is written quoted, as any name; it is still never a shell line.
  args[0] = unq(args[0]);
  args[1] = unq(args[1]);
  bool ok = handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
    FUNTSK(fieldOf(args, 0), fieldOf(args, 1), r, l, st);
  });
  // The statuses of FUNTSK are turned into dispatcher statuses: 2 becomes -10 and other failures
  // -8. This must come after handler, which writes the raw status into the same variable.
  if (!ok) status = status == 2 ? -10 : -8;
  return ok;
}
bool fnFileCopy(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  args[0] = unq(args[0]);
  args[1] = unq(args[1]);
  // The three file routines take the same arguments. n goes along because fieldOf gives a blank
  // for a third argument that was left out.
  return handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
    if (code == fun::kCopy) FUNCOP(n, fieldOf(args, 0), fieldOf(args, 1), fieldOf(args, 2), r, l, st);
    else if (code == fun::kJoinFile) FUNJOIN(n, fieldOf(args, 0), fieldOf(args, 1), fieldOf(args, 2), r, l, st);
    else FUNREN(n, fieldOf(args, 0), fieldOf(args, 1), fieldOf(args, 2), r, l, st);
  });
}
bool fnScratchName(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  const auto n = static_cast<int32_t>(args.size());
  return handler(result, status, [&](Text r, int32_t& l, int32_t& st) { FUNSCR(n, args, r, l, st); });
}
bool fnSort(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  unquoteAll(args);
  return handler(result, status, [&](Text r, int32_t& l, int32_t& st) {
    l = kFunResultSize;
    FUNSOR(args, r, l, st);
  });
}
bool fnExists(int32_t, std::vector<std::string>& args, std::string& result, int32_t& status) {
  std::string name, option;
  int32_t objCls = 0, sub = 0;
  // The name is a name: quoted (as one with blanks must be) it is the same name.
  args[0] = unq(args[0]);
  // Splits the arguments into the name, the option and the two numbers that FUNEXI needs; a bad
  // option ends the function here with the status that FUNEXA sets.
  FUNEXA(args, name, option, objCls, sub, status);
  if (status != 0) return false;
  // Only the lowest bit of the answer counts: 1 and 3 give .TRUE., 0 and 2 give .FALSE.
  return fixed(result, FUNEXI(name, option, objCls, sub) & 1 ? ".TRUE." : ".FALSE.");
}
// LISTITEM, ITEMINFO and LISTUNIQUE: the item routines fill the result and status themselves.
bool fnItems(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  if (code == fun::kListItem) FUNITL(args, result, status);
  else if (code == fun::kItemInfo) FUNITI(args, result, status);
  else FUNLUN(args, result, status);
  return status == 0;
}

// In FUNTAB order: name, code, fewest and most arguments, argument kind, handler, flags, usage.
constexpr FunctionRow kRows[] = {
    {"ABS", fun::kAbs, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"ACCESS", fun::kAccess, 2, 2, FunctionArgs::kWords, fnAccess, 0, nullptr},
    {"ACOS", fun::kAcos, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"AFTER", fun::kAfter, 2, 2, FunctionArgs::kText, fnBeforeAfter, FunctionRow::kQuiet, nullptr},
    {"ANGRAD", fun::kAngRad, 1, 1, FunctionArgs::kWords, fnAngRad, 0, nullptr},
    {"ASIN", fun::kAsin, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"ATAN", fun::kAtan, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"ATAN2", fun::kAtan2, 2, 2, FunctionArgs::kWords, fnMinMax, 0, nullptr},
    {"BEFORE", fun::kBefore, 2, 2, FunctionArgs::kText, fnBeforeAfter, FunctionRow::kQuiet, nullptr},
    {"CALC", fun::kCalc, 1, 1, FunctionArgs::kJoined, fnCalc, 0, nullptr},
    {"CLOSE", fun::kClose, 1, 2, FunctionArgs::kWords, fnClose, 0, nullptr},
    {"COPY", fun::kCopy, 2, 3, FunctionArgs::kWords, fnFileCopy, 0, nullptr},
    {"COS", fun::kCos, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"CVTDISTANCE", fun::kCvtDistance, 1, 1, FunctionArgs::kWords, fnCvtDistance, 0, nullptr},
    {"DATE", fun::kDate, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"DELETE", fun::kDelete, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"DIGNUM", fun::kDigNum, 0, 0, FunctionArgs::kWords, fnDigNum, 0, "[DIGNUM]\t "},
    {"DIR", fun::kDir, 1, 1, FunctionArgs::kWords, fnDir, 0, nullptr},
    {"ENTRYNAME", fun::kEntryName, 1, 3, FunctionArgs::kWords, fnEntryName, 0, nullptr},
    {"EXISTS", fun::kExists, 1, 5, FunctionArgs::kWords, fnExists, 0, nullptr},
    {"EXP", fun::kExp, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"EXTRACT", fun::kExtract, 1, kAnyCount, FunctionArgs::kWords, fnExtract, FunctionRow::kQuiet, nullptr},
    {"FILELIST", fun::kFileList, 3, kAnyCount, FunctionArgs::kWords, fnFileLists, 0, nullptr},
    {"FORMAT", fun::kFormat, 1, 11, FunctionArgs::kText, fnFormat, 0, nullptr},
    {"FORMATDATE", fun::kFormatDate, 1, 2, FunctionArgs::kWords, fnFormatDate, 0, nullptr},
    {"GETCHAR", fun::kGetChar, 0, kAnyCount, FunctionArgs::kText, fnOptionDriven, 0, nullptr},
    {"GETCHOICE", fun::kGetChoice, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETCOVER", fun::kGetCover, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETDATABASE", fun::kGetDatabase, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETDATALAYER", fun::kGetDataLayer, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETDEFLAYERS", fun::kGetDefLayers, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETFILE", fun::kGetFile, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETGRID", fun::kGetGrid, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETIMAGE", fun::kGetImage, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETITEM", fun::kGetItem, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETLAYERCOLS", fun::kGetLayerCols, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETLIBRARY", fun::kGetLibrary, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETSTACK", fun::kGetStack, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETSYMBOL", fun::kGetSymbol, 0, kAnyCount, FunctionArgs::kText, fnOptionDriven, 0, nullptr},
    {"GETTIN", fun::kGetTin, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"GETUNIQUE", fun::kGetUnique, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"IACCLOSE", fun::kIacClose, 0, 0, FunctionArgs::kWords, fnIacClose, 0, "[IACCLOSE]\t "},
    {"IACCONNECT", fun::kIacConnect, 2, 4, FunctionArgs::kWords, fnIacCall, 0, "[IACCONNECT\t<hostname> <program_number> <version_number> <status_variable>]\n" "[IACCONNECT\t<connect_file> <status_variable>]"},
    {"IACDISCONNEC", fun::kIacDisconnect, 1, 1, FunctionArgs::kWords, fnIacDisconnect, 0, nullptr},
    {"IACOPEN", fun::kIacOpen, 0, kAnyCount, FunctionArgs::kWords, fnIacOpen, 0, "[IACOPEN\t{connect_file} {-AUTH <authentication_file>}]\n" "[IACOPEN\t-DISPATCH <connect_file>]\n" "[IACOPEN\t-DISPATCH <hostname> <program_number>]"},
    {"IACREQUEST", fun::kIacRequest, 4, 5, FunctionArgs::kText, fnIacCall, 0, nullptr},
    {"INDEX", fun::kIndex, 2, 2, FunctionArgs::kText, fnPosition, FunctionRow::kQuiet, nullptr},
    {"INVANGLE", fun::kInvAngle, 4, 4, FunctionArgs::kWords, fnInverse, 0, nullptr},
    {"INVDISTANCE", fun::kInvDistance, 4, 4, FunctionArgs::kWords, fnInverse, 0, nullptr},
    {"ITEMINFO", fun::kItemInfo, 3, 4, FunctionArgs::kWords, fnItems, 0, nullptr},
    {"JOINFILE", fun::kJoinFile, 2, 3, FunctionArgs::kWords, fnFileCopy, 0, nullptr},
    {"KEYWORD", fun::kKeyword, 1, kAnyCount, FunctionArgs::kWords, fnKeyword, FunctionRow::kQuiet, nullptr},
    {"LENGTH", fun::kLength, 0, 1, FunctionArgs::kText, fnLength, FunctionRow::kQuiet, nullptr},
    {"LISTFILE", fun::kListFile, 2, kAnyCount, FunctionArgs::kWords, fnFileLists, 0, nullptr},
    {"LISTITEM", fun::kListItem, 2, kAnyCount, FunctionArgs::kWords, fnItems, 0, nullptr},
    {"LISTUNIQUE", fun::kListUnique, 3, kAnyCount, FunctionArgs::kWords, fnItems, 0, nullptr},
    {"LOCASE", fun::kLoCase, 1, 1, FunctionArgs::kText, fnCase, FunctionRow::kQuiet, nullptr},
    {"LOCK", fun::kLock, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"LOG", fun::kLog, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"LOG10", fun::kLog10, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"MAX", fun::kMax, 2, 2, FunctionArgs::kWords, fnMinMax, 0, nullptr},
    {"MENU", fun::kMenu, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, "[MENU\t<menu_file> {-PULLDOWN | -SIDEBAR | -MATRIX | -KEY | -FORM}\n" "            {-FORCE} {-NOCLEAR}]\n" "[MENU\t-CLEAR]"},
    {"MIN", fun::kMin, 2, 2, FunctionArgs::kWords, fnMinMax, 0, nullptr},
    {"MOD", fun::kMod, 2, 2, FunctionArgs::kWords, fnMod, 0, "[MOD\t<integer1> <integer2>]"},
    {"NULL", fun::kNull, 0, kAnyCount, FunctionArgs::kJoined, fnNull, FunctionRow::kQuiet, nullptr},
    {"OKANGLE", fun::kOkAngle, 1, 1, FunctionArgs::kWords, fnOkValue, 0, nullptr},
    {"OKDISTANCE", fun::kOkDistance, 1, 1, FunctionArgs::kWords, fnOkValue, 0, nullptr},
    {"OPEN", fun::kOpen, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"PATHNAME", fun::kPathName, 1, 2, FunctionArgs::kText, fnPathName, 0, nullptr},
    {"QUERY", fun::kQuery, 0, kAnyCount, FunctionArgs::kText, fnOptionDriven, 0, nullptr},
    {"QUOTE", fun::kQuote, 0, kAnyCount, FunctionArgs::kJoined, fnQuote, 0, nullptr},
    {"QUOTEEXISTS", fun::kQuoteExists, 0, 1, FunctionArgs::kJoined, fnQuoteExists, 0, nullptr},
    {"RADANG", fun::kRadAng, 0, kAnyCount, FunctionArgs::kWords, fnOptionDriven, 0, nullptr},
    {"RANDOM", fun::kRandom, 0, 3, FunctionArgs::kWords, fnRandom, 0, "[RANDOM\t{seed}]\n" "[RANDOM\t{begin} {end}]\n" "[RANDOM\t{seed} {begin} {end}]"},
    {"READ", fun::kRead, 2, 2, FunctionArgs::kWords, fnRead, 0, nullptr},
    {"RENAME", fun::kRename, 2, 3, FunctionArgs::kWords, fnFileCopy, 0, nullptr},
    {"RESPONSE", fun::kResponse, 0, kAnyCount, FunctionArgs::kText, fnOptionDriven, 0, nullptr},
    {"ROUND", fun::kRound, 1, 1, FunctionArgs::kWords, fnTruncRound, 0, nullptr},
    {"SCRATCHNAME", fun::kScratchName, 0, 6, FunctionArgs::kWords, fnScratchName, 0, nullptr},
    {"SEARCH", fun::kSearch, 2, 2, FunctionArgs::kText, fnPosition, FunctionRow::kQuiet, nullptr},
    {"SHOW", fun::kShow, 0, kAnyCount, FunctionArgs::kJoined, fnShow, 0, nullptr},
    {"SIN", fun::kSin, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"SORT", fun::kSort, 1, kAnyCount, FunctionArgs::kWords, fnSort, 0, nullptr},
    {"SQRT", fun::kSqrt, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"SUBST", fun::kSubst, 2, 3, FunctionArgs::kText, fnSubst, 0, nullptr},
    {"SUBSTR", fun::kSubstr, 2, 3, FunctionArgs::kText, fnSubstr, FunctionRow::kQuiet, nullptr},
    {"TAN", fun::kTan, 1, 1, FunctionArgs::kWords, fnMath, 0, nullptr},
    {"TASK", fun::kTask, 2, 2, FunctionArgs::kWords, fnTask, 0, nullptr},
    {"TOKEN", fun::kToken, 1, kAnyCount, FunctionArgs::kWords, fnToken, 0, nullptr},
    {"TRANSLATE", fun::kTranslate, 1, 3, FunctionArgs::kText, fnTranslate, FunctionRow::kQuiet, nullptr},
    {"TRIM", fun::kTrim, 0, kAnyCount, FunctionArgs::kText, fnOptionDriven, 0, nullptr},
    {"TRUNCATE", fun::kTruncate, 1, 1, FunctionArgs::kWords, fnTruncRound, 0, nullptr},
    {"TYPE", fun::kType, 1, 1, FunctionArgs::kText, fnType, 0, nullptr},
    {"UNQUOTE", fun::kUnquote, 0, kAnyCount, FunctionArgs::kJoined, fnUnquote, FunctionRow::kQuiet, nullptr},
    {"UPCASE", fun::kUpCase, 1, 1, FunctionArgs::kText, fnCase, FunctionRow::kQuiet, nullptr},
    {"USERNAME", fun::kUserName, 0, 0, FunctionArgs::kWords, fnUserName, 0, "[USERNAME]\t "},
    {"VALUE", fun::kValue, 1, 1, FunctionArgs::kWords, fnValueOf, 0, nullptr},
    {"VARIABLE", fun::kVariable, 1, 1, FunctionArgs::kWords, fnValueOf, 0, nullptr},
    {"VERIFY", fun::kVerify, 2, 2, FunctionArgs::kText, fnPosition, FunctionRow::kQuiet, nullptr},
    {"WRITE", fun::kWrite, 2, 2, FunctionArgs::kText, fnWrite, 0, nullptr},
};
// Compares the number of rows only, so a new function needs its row at the right alphabetical
// place and a larger kEntries. Lookup by code does not depend on the order, since ByCode makes its
// own index.
static_assert(std::size(kRows) == FunctionTable::kEntries);

// The rows by code, made once from the rows themselves.
struct ByCode {
  // Indexed by the code itself, so slot 0 goes unused. A code that has no row keeps the null it
  // starts with, which fundsp turns into kFunNotBuilt.
  std::array<const FunctionRow*, fun::kLast + 1> row{};
  ByCode() {
    for (const auto& r : kRows) row[static_cast<std::size_t>(r.code)] = &r;
  }
};
const ByCode& byCode() {
  // Built at the first call; the language guarantees that this happens once even if several
  // threads arrive together. After that the index is only read.
  static const ByCode b;
  return b;
}
}  // namespace

// Null has two sources: a code outside 1 to fun::kLast, and a code inside the range without a row.
// Callers have to test for it in both cases.
const FunctionRow* zmlFunctionRow(int32_t code) {
  if (code < 1 || code > fun::kLast) return nullptr;
  return byCode().row[static_cast<std::size_t>(code)];
}
std::span<const FunctionRow> zmlFunctionRows() { return kRows; }

// Runs the function with the given code and gives true with its text in result, or false with the
// reason in status. The handlers may unquote or replace entries of args where they stand, so the
// caller must not count on finding the arguments as they were.
bool fundsp(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  // Handlers build on this start: fixed returns true without setting status, and fnSubstr leaves
  // result as it is when the start lies past the end.
  status = 0;
  result.clear();
  // Ambiguous and unknown names are answered before the row lookup, which would give null for a
  // code outside the table and so report them as kFunNotBuilt.
  if (code == fun::kAmbiguous) return status = -11, false;
  if (code == fun::kUnknown) return status = -9, false;
  const FunctionRow* row = zmlFunctionRow(code);
  if (!row || !row->handler) return status = kFunNotBuilt, false;
  const auto n = static_cast<int32_t>(args.size());
  // Both limits are inclusive: SUBSTR allows 2 to 3, so one argument or four give -2. This check
  // is what lets handlers such as fnSubstr and fnInverse read their required arguments by index
  // without testing the count again, so lowering a minimum in a row means looking at its handler
  // too.
  if (n < row->minArgs || n > row->maxArgs) return status = -2, false;
  return row->handler(code, args, result, status);
}
