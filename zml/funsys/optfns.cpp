// EVLHLP: the option-driven functions. It checks the argument count, matches the keyword
// options, runs the work routine (with messages fully on around any talk with the user) and
// brings the result into the form that is spliced back into the line.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/gvbase/codepage.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/messcope.h"
#include "platform/gvbase/messwitch.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getfns.h"
#include "zml/zml/blocks.h"
#include "zml/zml/hooks.h"
#include "zml/zml/menufn.h"
#include "zml/zml/records.h"
#include "zml/zml/symbols.h"
#include "zml/zml/userfiles.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
// A view of the caller's argument block, which it does not own. Arguments sit in slots of equal
// width, and lengths gives the used part of each.
struct Args {
  const char* block;
  int32_t width;
  const int32_t* lengths;
  int32_t count;
  CText at(int32_t i) const {
    // An argument that was not given reads as one blank, so callers may ask for it without
    // checking count.
    if (i >= count) return Field::of(" ");
    auto w = static_cast<std::size_t>(width);
    // Slot i starts at i times width: with a width of 10, the third argument starts at byte 20.
    // The length is held between 0 and the width, so the view cannot run into the next slot.
    return CText(block + static_cast<std::size_t>(i) * w,
                 std::min<std::size_t>(static_cast<std::size_t>(std::max(lengths[i], 0)), w));
  }
};

// The argument without its ZML quoting; false when it does not fit.
bool unquote(CText a, std::string& out) {
  Chars<1024> u;
  // n goes in as the capacity and comes back as the length of the unquoted text.
  int32_t n = 1024, st = 0;
  FUNUNQ(a, static_cast<int32_t>(a.size()), u, n, st);
  if (st != 0) return false;
  out.assign(u.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 1024)));
  return true;
}
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

int32_t keyword(const std::string& word, std::initializer_list<const char*> list) {
  return funKeyword(word, list);
}
// A keyword argument, unquoted first; -1 ambiguous, 0 no match, -2 blank.
int32_t option(CText a, std::initializer_list<const char*> list) {
  std::string w;
  // An argument that cannot be unquoted is reported like one that matches no keyword.
  if (!unquote(a, w)) return 0;
  if (blank(w)) return -2;
  return keyword(w, list);
}

// The result tail of the questions and of [TRIM]: an empty result is "' '", and a result
// with a blank outside its quoted strings is quoted as a whole.
void tail(Text result, int32_t& length, int32_t capacity, int32_t& status) {
  if (length <= 0) {
    Field::set(result, "' '");
    length = 3;
    return;
  }
  // r keeps the result as it was, because the check below works on a separate copy and the quoting
  // needs the unchanged text.
  std::string r(result.data(), static_cast<std::size_t>(std::min<int32_t>(length, static_cast<int32_t>(result.size()))));
  Chars<1024> parked(r);
  int32_t n = static_cast<int32_t>(std::min<std::size_t>(r.size(), 1024)), st = 0, allow = 1;
  ZMLCRV(parked, n, allow, st);
  bool hasBlank = std::string_view(parked.data(), static_cast<std::size_t>(std::max(n, 0))).find(' ') != std::string_view::npos;
  int32_t release = 1;
  // The release comes before the early return, so it follows ZMLCRV whether or not a blank was
  // found.
  ZMLRRV(parked, n, release, st);
  if (!hasBlank) return;
  Chars<1025> q;
  // Capacity is the room the caller had before length was overwritten. Quoting makes the text
  // longer, so a result that fitted can still fail here with -1.
  int32_t qn = std::min<int32_t>(capacity, 1025);
  FUNQUO(Field::of(r), static_cast<int32_t>(r.size()), Text(q.data(), static_cast<std::size_t>(qn)), qn, st);
  if (st != 0) {
    status = -1;
    return;
  }
  Field::set(result, std::string_view(q.data(), static_cast<std::size_t>(qn)));
  length = qn;
}

void trim(const Args& a, Text result, int32_t& length, int32_t& status) {
  if (a.count < 1 || a.count > 3) {
    status = -2;
    return;
  }
  std::string text;
  if (!unquote(a.at(0), text)) {
    status = 1;
    return;
  }
  // An empty text is answered before the options are read, so a wrong option next to it is not
  // reported.
  if (text.empty()) {
    Field::set(result, "' '");
    length = 3;
    status = 0;
    return;
  }
  int32_t side = 1;
  if (a.count >= 2) {
    side = option(a.at(1), {"-BOTH", "-LEFT", "-RIGHT"});
    // A blank option is not the same as a missing one: it selects -LEFT, while leaving it out
    // trims both sides.
    if (side == -2) side = 2;
    if (side <= 0) {
      status = 2;
      return;
    }
  }
  std::string c = " ";
  if (a.count == 3) {
    if (!unquote(a.at(2), c)) {
      status = 3;
      return;
    }
    if (c.empty()) c = " ";
  }
  // Length arrives as the room available and leaves as the length used, so the room is saved now
  // for the tail.
  int32_t capacity = length;
  FUNTRM(Field::of(text), static_cast<int32_t>(text.size()), side, Field::of(c), static_cast<int32_t>(c.size()),
         result, length, status);
  if (status == 0) tail(result, length, capacity, status);
}

void date(const Args& a, Text result, int32_t& length, int32_t& status) {
  if (a.count > 1) {
    status = -2;
    return;
  }
  int32_t format = 1;
  if (a.count == 1) {
    // The position in this list is the format number handed to FUNDAT, so -USA is 3. Reordering
    // the keywords would change what each one prints.
    format = option(a.at(0), {"-DEFAULT", "-FULL", "-USA", "-UFULL", "-VFULL", "-DAY", "-MONTH",
                              "-YEAR", "-VIS", "-TIME", "-AMPM", "-DOW", "-CAL", "-TAG", "-FTAG",
                              "-VMSDATE", "-VMSTIME", "-VMSFULL", "-TABLO", "-DFMT"});
    if (format == -2) format = 1;
    // Refuses both an unknown keyword (0) and an ambiguous abbreviation (-1).
    if (format <= 0) {
      status = 1;
      return;
    }
  }
  FUNDAT(format, result, length, status);
}

void query(const Args& a, Text result, int32_t& length, int32_t& status) {
  if (a.count < 1 || a.count > 2) {
    status = -2;
    return;
  }
  int32_t capacity = length;
  {
    // The inner block ends the switch right after the question, before the result is quoted.
    MessagesOn on;
    FUNQRY(a.at(0), a.count == 2 ? a.at(1) : Field::of(" "), result, length, status);
  }
  if (status == 0) tail(result, length, capacity, status);
}

void response(const Args& a, Text result, int32_t& length, int32_t& status) {
  if (a.count < 1 || a.count > 3) {
    status = -2;
    return;
  }
  int32_t echo = 1;
  CText deflt = Field::of(" ");
  std::string d;
  if (a.count >= 2) {
    // Only the last argument is tried as -NOECHO. With two arguments, anything else in that place
    // is the default answer; with three, it is an error.
    bool last = option(a.at(a.count - 1), {"-NOECHO"}) == 1;
    if (a.count == 3 && !last) {
      status = 3;
      return;
    }
    if (last) echo = 0;
    if (a.count == 3 || !last) {
      if (!unquote(a.at(1), d)) {
        status = 2;
        return;
      }
      // deflt only points into d, so d is declared outside this block to live until FUNRSP has
      // run.
      deflt = Field::of(d);
    }
  }
  int32_t capacity = length;
  {
    MessagesOn on;
    FUNRSP(a.at(0), deflt, echo, result, length, status);
  }
  if (status == 0) tail(result, length, capacity, status);
}

void getchar(const Args& a, Text result, int32_t& length, int32_t& status) {
  if (a.count < 1 || a.count > 2) {
    status = -2;
    return;
  }
  std::string d = " ";
  if (a.count == 2) {
    if (!unquote(a.at(1), d)) {
      status = 2;
      return;
    }
    std::size_t chars = d.size();
    // In a multibyte code page the limit is one character, not one byte. Trailing blanks are cut
    // first, so a two-byte character followed by a blank still counts as one.
    if (EUCCHK() > 0) {
      std::string t = d.substr(0, d.find_last_not_of(' ') + 1);
      chars = static_cast<std::size_t>(funLength(t.c_str(), EUCCHK()));
    }
    if (chars > 1) {
      status = 2;
      return;
    }
    if (d.empty()) d = " ";
  }
  int32_t capacity = length;
  {
    MessagesOn on;
    FUNGCH(a.at(0), Field::of(d), result, length, status);
  }
  if (status == 0) tail(result, length, capacity, status);
}

void open(const Args& a, Text result, int32_t& length, int32_t& status) {
  if (a.count != 3) {
    status = -2;
    return;
  }
  int32_t mode = option(a.at(2), {"-READ", "-WRITE", "-APPEND"});
  if (mode <= 0) {
    status = 3;
    return;
  }
  CText var = a.at(1);
  int32_t handle = 0, vlen = static_cast<int32_t>(Field::len(var));
  symrsv(var, vlen, handle);
  // A handle other than 0 means the name cannot be used. This is checked before the file is
  // opened, so nothing is opened without a variable to take the status.
  if (handle != 0) {
    meschrC(std::string(Field::view(var)).c_str());
    zmlmsgC(kZmlError, "Invalid variable name:  %1%");
    status = 99;
    return;
  }
  std::string file;
  if (!unquote(a.at(0), file)) {
    status = 1;
    return;
  }
  ZMLUOP(Field::of(file), mode, result, length, status);
  // The outcome of the opening goes into the variable, and the function itself then succeeds. A
  // status of 102 leaves "102" there and returns 0, while other values stay failures of the call.
  if (status == 0 || status > 99) {
    std::string code = std::to_string(status);
    symset(var, Field::of(code));
    status = 0;
  }
}

void radang(const Args& a, Text result, int32_t& length, int32_t& status) {
  if (a.count < 1 || a.count > 3) {
    status = -2;
    return;
  }
  // These stand when the options are left out: units 1 is -DD, and direction 0 means that none was
  // named.
  int32_t units = 1, direction = 0;
  if (a.count >= 2) {
    units = option(a.at(1), {"-DD", "-DMS", "-GRAD", "-GCC"});
    // A blank option gives -2 and is refused here, unlike in trim and date, where it selects a
    // default.
    if (units <= 0) {
      status = 2;
      return;
    }
  }
  if (a.count == 3) {
    direction = option(a.at(2), {"-BEARING", "-NBEARING", "-AZIMUTH", "-SAZIMUTH"});
    if (direction <= 0) {
      status = 3;
      return;
    }
  }
  FUNRAN(a.at(0), units, direction, result, length, status);
}

void remove(const Args& a, Text result, int32_t& length, int32_t& status) {
  if (a.count < 1 || a.count > 2) {
    status = -2;
    return;
  }
  int32_t type = 1;
  if (a.count == 2) {
    type = option(a.at(1), {"-FILE", "-DIRECTORY", "-WORKSPACE", "-TABLO"});
    if (type <= 0) {
      status = 2;
      return;
    }
  }
  std::string name;
  // Starts as a failure, so a blank or unreadable name answers "100" without FUNDEL being called.
  int32_t st = -1;
  if (unquote(a.at(0), name) && !blank(name)) FUNDEL(Field::of(name), type, st);
  // A failed deletion is told through the result text; the function status is still 0.
  const char* answer = st == 0 ? "0" : "100";
  auto n = static_cast<int32_t>(std::strlen(answer));
  if (n > length) {
    status = -1;
    return;
  }
  Field::set(result, answer);
  length = n;
  status = 0;
}
}  // namespace

void EVLHLP(const int32_t& code, const char* args, const int32_t& width, const int32_t* lengths,
            const int32_t& count, Text result, int32_t& length, int32_t& status) {
  Args a{args, std::max<int32_t>(width, 1), lengths, std::max<int32_t>(count, 0)};
  status = 0;
  // Length is the room the caller offers. Cutting it to the real size of result lets the functions
  // below rely on it as their limit.
  if (length > static_cast<int32_t>(result.size())) length = static_cast<int32_t>(result.size());
  switch (code) {
    case fun::kTrim: trim(a, result, length, status); return;
    case fun::kDate: date(a, result, length, status); return;
    case fun::kQuery: query(a, result, length, status); return;
    case fun::kResponse: response(a, result, length, status); return;
    case fun::kGetChar: getchar(a, result, length, status); return;
    case fun::kOpen: open(a, result, length, status); return;
    case fun::kMenu: FUNMNU(args, a.width, lengths, a.count, result, length, status); return;
    case fun::kRadAng: radang(a, result, length, status); return;
    case fun::kDelete: remove(a, result, length, status); return;
    // [LOCK] has no evaluation of its own.
    case fun::kLock: status = 98; return;
    default: {
      // The GET functions; all but [GETSYMBOL] get the result tail.
      int32_t capacity = length;
      // False means that the code does not belong to the GET functions either.
      if (!getEvaluate(code, args, a.width, lengths, a.count, result, length, status)) {
        status = kFunNotBuilt;
        return;
      }
      if (status == 0 && code != fun::kGetSymbol) tail(result, length, capacity, status);
      return;
    }
  }
}
