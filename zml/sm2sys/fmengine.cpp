// The form-menu engine's lifecycle: the dialog of a loaded form, its begin with values and
// variables in line, the analysis of every pick and the line a completed form gives back.
#include "zml/sm2sys/fmengine.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/funsys/choices.h"
#include "zml/funsys/funsys.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/fmintern.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/records.h"
#include "zml/zml/strpool.h"
#include "zml/zml/threads.h"
#include "zml/zml/zmlmsg.h"

using namespace fme;

namespace {
void engineReset() { fmengine().reset(); }
GAV_REGISTER_RESET("form engine", engineReset);

constexpr const char* kFillFirst = "This field must be filled in first";

void fatal(const char* routine, const char* message) {
  mesrtnC(routine);
  FATAL(Field::of(message));
}

bool typein(int32_t i) { return i >= 1 && i <= fields() && kind(i) == kFldInput && opt(i, 12); }
bool hasNext(int32_t i) { return i >= 1 && i <= fields() && !fmmenu().NXTNAM[static_cast<std::size_t>(i)].view().empty(); }

void answer(Text line, int32_t& length, std::string_view text) {
  Field::blank(line);
  Field::set(line, text);
  length = static_cast<int32_t>(std::min(text.size(), line.size()));
}

// The control kind of a field, with its list height; FLDTY2 is adjusted as the kind demands.
int32_t controlKind(int32_t i, int32_t& rows) {
  FmMenu& f = fmmenu();
  const auto s = static_cast<std::size_t>(i);
  const bool terminal9999 = true;  // the window terminal is the only one with windows
  rows = f.FLDNRW[s];
  switch (f.FLDTYP[s]) {
    case kFldLabel: return 3;
    case kFldDisplay:
      if (opt(i, 14)) return f.FLDTY2[s] = 1, 12;
      if (opt(i, 16)) {
        if (f.LSTLIN[s] <= 0) store(f.LSTLIN[s], " "), f.LSTDAT[s] = 0;
        return terminal9999 ? (f.FLDTY2[s] = 2, 30) : (f.FLDTY2[s] = 0, 2);
      }
      f.FLDTY2[s] = 0;
      return 2;
    case kFldButton: case kFldSetButton: return f.ICONAM[s] > 0 ? 8 : 4;
    case kFldSlider: return 6;
    case kFldChoice: return 7;
    case kFldCheckbox: return 13;
    case kFldInput:
      if (opt(i, 10)) return 5;
      if (f.FLDTY2[s] == -8 || f.FLDTY2[s] == -88) {
        if (!opt(i, 13)) return 1;
        // The window terminal shows a scrolling symbol list as the bitmap list of its symbols.
        // The "Symbols" chooser's own field (the only INPUT marked 16) keeps a list of the
        // numbers: the map display that draws the bitmaps is absent here, and the chooser must
        // still let the user pick one.
        if (terminal9999 && !opt(i, 16)) return f.FLDTY2[s] = -8, 20;
        f.FLDTY2[s] = -88;
        return 10;
      }
      if (opt(i, 13)) {
        if (opt(i, 12)) fatal("FM2INI", "Invalid SCROLL+TYPEIN");
        return 10;
      }
      return 1;
    default: return 9;  // nothing to make
  }
}

// A field's RETURN text, empty when it has none.
std::string returnText(int32_t i) {
  const FmMenu& f = fmmenu();
  const auto s = static_cast<std::size_t>(i);
  return f.RETTXT[s] > 0 ? trimmed(text(f.RETTXT[s])) : std::string();
}
// The line a completed field gives. Field values never go into it: they reach their
// variables by assignment, so a typed ";", [function] or %variable% stays data.
std::string fieldLine(int32_t i) {
  const FmMenu& f = fmmenu();
  const auto s = static_cast<std::size_t>(i);
  if (kind(i) == kFldButton) return trimmed(text(f.INIVAL[s]));
  if (!opt(i, 5)) return std::string();
  // A RETURN field without a RETURN text answers its value.
  std::string r = returnText(i);
  return r.empty() ? trimmed(text(kind(i) == kFldSetButton ? f.INIVAL[s] : f.FLDVAL[s])) : r;
}
// The "&SET" line of a field that only sets its variable: the answer of a pick that gives no
// line of its own. It is handed back as text only ([MENU] over a form); the value already
// reached the variable and is never run.
std::string setLine(int32_t i) {
  const FmMenu& f = fmmenu();
  const auto s = static_cast<std::size_t>(i);
  if (i < 1 || i > fields() || var(i).empty()) return std::string();
  const std::string v = text(kind(i) == kFldSetButton ? f.INIVAL[s] : f.FLDVAL[s]);
  return "&SET " + trimmed(std::string(var(i))) + " " + (v.empty() ? std::string(" ") : v);
}

std::string joined(std::string a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "; " + b;
}
// The value without ZML quoting (as it stands when it is not quoted).
std::string unquoted(const std::string& v) {
  Chars<1024> out;
  int32_t length = 0, st = 0;
  const auto n = static_cast<int32_t>(std::min<std::size_t>(v.size(), 1024));
  FUNUNQ(Field::of(v), n, out.span(), length, st);
  if (st != 0) return v;
  return std::string(out.c.data(), static_cast<std::size_t>(std::clamp(length, 0, 1024)));
}
// Sets a CHOICE field to the first of its choices whose value is the text; a blank text or
// one matching none shows the first choice.
void setChoice(int32_t i, const std::string& v, int32_t& st) {
  const FmMenu& f = fmmenu();
  const auto k = static_cast<std::size_t>(i);
  int32_t pick = std::clamp(f.CHCFST[k] + 1, 1, kFmChoices);
  if (!blank(v))
    for (int32_t n = f.CHCCNT[k]; n >= 1; --n) {
      int32_t slot = std::clamp(f.CHCFST[k] + n, 1, kFmChoices);
      if (trimmed(text(f.CHCVAL[static_cast<std::size_t>(slot)])) == trimmed(v)) pick = slot;
    }
  if (f.CHCCNT[k] > 0) FL2SET(i, text(f.CHCVAL[static_cast<std::size_t>(pick)]), st);
}
}  // namespace

void FL2NXT(const int32_t& from, const int32_t& direction, int32_t& result) {
  const FmMenu& f = fmmenu();
  const int32_t n = fields();
  int32_t i = from, count = 1, rejected = 0;
  auto giveUp = [&] {
    if (typein(f.STRFLD)) return f.STRFLD;
    for (int32_t k = 1; k <= n; ++k)
      if (typein(k)) return k;
    return int32_t{1};
  };
  if (n <= 0) {
    result = 1;
    return;
  }
  for (;;) {
    if (direction == 0 || i == 0) {
      if (i == 0 && direction != 0) fatal("FL2NXT", "Invalid FIELD");
      i = f.STRFLD;
      ++count;
    } else if (!rejected && hasNext(i) && direction != -1) {
      for (int32_t k = 1; k <= n; ++k)
        if (f.FLDNAM[static_cast<std::size_t>(k)].view() == f.NXTNAM[static_cast<std::size_t>(i)].view()) {
          i = k;
          break;
        }
      ++count;
    } else {
      int32_t next = 1;
      FLDNXT(i, direction, next);
      i = next;
      ++count;
    }
    if (typein(i)) {
      result = i;
      return;
    }
    if (rejected == 0) rejected = i;
    else if (i == rejected) break;
    if (count > n) break;
    if (i < 1 || i > n) break;
  }
  result = giveUp();
}

void FLDFUL(const int32_t& field, int32_t& result) {
  const FmMenu& f = fmmenu();
  const int32_t k = kind(field);
  result = -1;
  if (k == kFldSetButton && !opt(field, 5)) return;
  if (k == kFldButton || k == kFldSetButton) {
    result = 0;
    if (opt(field, 7) || opt(field, 5)) return;
    for (int32_t i = 1; i <= fields(); ++i)
      if (kind(i) == kFldInput && opt(i, 1) && blank(value(i))) {
        result = i;
        return;
      }
    (void)f;
    return;
  }
  result = opt(field, 5) ? 0 : -1;
}

void FL2ANA(int32_t& field, const int32_t& action, int32_t& status) {
  FmMenu& f = fmmenu();
  FmEngine& e = fmengine();
  status = 0;
  const int32_t cur = f.CURFLD;
  if (cur >= 1 && cur != field && typein(cur)) {
    Chars<1024> buffer;
    int32_t length = 1024, st = 0;
    fmGetFieldValue(buffer.span(), length, cur, dialog(), st);
    std::string typed(buffer.c.data(), static_cast<std::size_t>(std::clamp(length, 0, 1024)));
    if (st == 0 && (typed.empty() ? !blank(value(cur)) : trimmed(typed) != trimmed(value(cur)))) status = -1;
  }
  switch (action) {
    case 1000: case 1001: e.SELNXT = field; break;
    case 1002: case 4000:
      e.SELNXT = field;
      field = -field;
      break;
    case 9: case 92:
      if (f.NXTFLD != 0 || hasNext(field)) FL2NXT(field, action == 9 ? 1 : -1, e.SELNXT);
      break;
    case 27:
      e.SELNXT = cur;
      status = -2;
      break;
    default:
      MESINT(action);
      fatal("FL2ANA", "Invalid action %1%");
  }
}

void FM2INI(int32_t& status) {
  FmMenu& f = fmmenu();
  Sm2Common& s = sm2cmn();
  f.title = s.title;
  trace(kZmlEnter, "fm2ini - build the form");
  status = 0;
  const int32_t id = s.word(kSm2Current), rows = f.FRMLIN + 1, columns = f.FRMWID + 2;
  const int32_t bar = f.HASBAR ? 1 : 0;
  fmCreateDialog(rows, columns, id, f.title.span(), static_cast<int32_t>(f.title.len()), &s.word(kSm2Position),
                 &s.word(kSm2Size), status, bar);
  for (int32_t i = 1; status == 0 && i <= fields(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    int32_t rows2 = 1;
    const int32_t ck = controlKind(i, rows2);
    std::string t = value(i);
    if (ck == 8) {
      // The icon file's own name in lower case where such a file exists; its directories keep
      // their case, and the picture is read by the name that was found.
      t = text(f.ICONAM[k]);
      std::string lower = gvLowerName(t);
      std::error_code ec;
      if (lower != t && std::filesystem::exists(lower, ec)) t = lower;
    }
    float a = 0, b = static_cast<float>(rows2), c = 0;
    int32_t flag = 0;
    if (ck == 6) {
      a = static_cast<float>(f.FLDLOW[k]), b = static_cast<float>(f.FLDHIH[k]), c = static_cast<float>(f.FLDSTP[k]);
      flag = f.FLDTY2[k] == kTyInteger ? 1 : 0;
    } else if (ck == 7) {
      LSTCLR();
      int32_t longest = 0;
      for (int32_t n = 1; n <= f.CHCCNT[k]; ++n) {
        int32_t slot = std::clamp(f.CHCFST[k] + n, 1, kFmChoices);
        std::string label = text(f.CHCLAB[static_cast<std::size_t>(slot)]).substr(0, 80);
        lstputC(label.c_str(), n, 128);
        longest = std::max(longest, static_cast<int32_t>(label.size()));
      }
      a = static_cast<float>(f.CHCCNT[k]);
      b = static_cast<float>(longest);
    } else if (ck == 10) {
      a = 0;
    }
    if (blank(t)) t.clear();
    const int32_t tl = static_cast<int32_t>(t.size()), zero = 0;
    // A bitmap list is as high as its rows; every other kind takes the field's size as its limit.
    const int32_t limit = ck == 20 ? std::max(rows2, 1) : f.FLDSIZ[k];
    fmCreateField(id, Field::of(t), tl, Field::of(""), zero, limit, f.FLDWID[k], a, b, c, f.FLDCOL[k],
                  f.FLDROW[k], ck, flag, i, status);
    // A field switched off by &ENABLE stays off when its window is made again.
    if (status == 0 && f.ENABLD[k] == 0) fmEnableControl(id, i, 0);
  }
  if (status == 0) {
    const int32_t line = fields() + 1, row = f.FRMLIN + 1, one = 1, width = 128, kindLine = 15, zero = 0;
    const float none = 0;
    fmCreateField(id, Field::of(" "), one, Field::of(""), zero, width, width, none, none, none, one, row, kindLine,
                  zero, line, status);
  }
  f.CURFLD = 0;
  f.QKEEP = 0;
  fmShow();
  fmDisableAll();
  MESINT(status);
  trace(kZmlLeave, "fm2ini - done, status is %1%");
}

void FM2BEGIN(const int32_t& menuid, const int32_t& refresh, Text line, int32_t& length) {
  FmMenu& f = fmmenu();
  FmEngine& e = fmengine();
  Sm2Common& s = sm2cmn();
  MESINT(menuid);
  trace(kZmlEnter, "fm2begin - begin form %1%");
  FMLOAD(menuid);
  s.word(kSm2Current) = menuid;
  if (refresh) {
    thrmen(menuid);
    FL2ZML();
  }
  FLDINI(!f.QKEEP);
  f.QKEEP = 1;
  e.busy = 1;
  for (int32_t i = 1; i <= fields(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int32_t kd = kind(i);
    if (kd == kFldLabel || kd == kFldButton || kd == kFldFree || kd == kFldUndefined) continue;
    bool earlier = false;
    for (int32_t j = 1; j < i && !var(i).empty(); ++j)
      if (var(j) == var(i) && kind(j) != kFldDisplay && kind(j) != kFldSetButton) earlier = true;
    if (earlier) continue;
    int32_t st = 0;
    if (kd == kFldSetButton) {
      if (f.FILLED[k]) FL2SET(i, text(f.INIVAL[k]), st);
    } else if (kd == kFldChoice) {
      std::string v = value(i);
      if (blank(v)) v = text(f.INIVAL[k]);
      setChoice(i, v, st);
    } else if (kd == kFldInput && opt(i, 13)) {
      // Scrolling lists keep their entries.
    } else {
      std::string v = value(i);
      if (v.empty()) v.assign(1, ' ');
      int32_t sel = 0;
      if (kd != kFldDisplay && FLDVLD(i, v, sel) != 0) v.assign(1, ' ');
      FL2SET(i, v, st);
    }
  }
  e.busy = 0;
  // Scrolling lists: rebuilt when stale, then positioned on their field's value.
  for (int32_t i = 1; i <= fields(); ++i) {
    if (kind(i) != kFldInput || !opt(i, 13)) continue;
    std::string first;
    int32_t st = 0;
    const int32_t messages = 1;
    FL2SCR(i, messages, first, st);
    if (st != 0) {
      FL2SET(i, first.empty() ? std::string_view(" ") : std::string_view(first), st);
      continue;
    }
    std::string v = unquoted(value(i));
    FL2PSC(0, i, v, st);
    if (st != 0) {
      std::string shown = shownText(i);
      int32_t sel = 0;
      if (FLDVLD(i, shown, sel) != 0) shown.assign(1, ' ');
      FL2SET(i, shown.empty() ? std::string_view(" ") : std::string_view(shown), st);
    } else {
      FL2STD(i, v, st);
    }
    std::string chosen;
    FL2LSL(i, true, chosen);
  }
  if (f.QFIRST) {
    f.QFIRST = 0;
    FMSAVE(menuid);
    if (f.FRMINI > 0) {
      answer(line, length, trimmed(text(f.FRMINI)));
      FLDZML(2);
      trace(kZmlLeave, "fm2begin - done, form init returned");
      return;
    }
  }
  // A pick in another form leaves this form's current field where it was, while this form is
  // still shown by the thread that it was last picked in.
  const bool keepField = f.CURFLD != 0 && s.lastPicked != 0 && s.lastPicked != menuid && sm2FormThreadsAgree(menuid);
  if (!keepField) {
    int32_t focused = 0;
    if (f.CURFLD == 0) {
      FL2NXT(0, 0, f.CURFLD);
    } else if (f.REFOCS) {
      fmFocusedField(menuid, focused);
      if (focused >= 1 && focused <= fields()) f.CURFLD = focused;
      f.REFOCS = 0;
    } else if (f.NXTFLD == -1 || hasNext(f.CURFLD)) {
      int32_t next = f.CURFLD;
      FL2NXT(f.CURFLD, 1, next);
      f.CURFLD = next;
    } else if (f.NXTFLD > 0) {
      f.CURFLD = std::min(f.NXTFLD, std::max(fields(), 1));
    } else if (f.NXTFLD == 0) {
      fmFocusedField(menuid, focused);
      if (focused >= 1 && focused <= fields()) f.CURFLD = focused;
    }
  }
  if (refresh && !f.MSGVAR.view().empty()) FL2MSG(ZMLGVR(f.MSGVAR.view()));
  FL2DRW(1, f.CURFLD);
  FMSAVE(menuid);
  MESINT(f.CURFLD);
  trace(kZmlLeave, "fm2begin - done, current field %1%");
}

void FM2MNG(const int32_t& menuid, int32_t& field, int32_t& action, Text line, int32_t& length, int32_t& status) {
  FmMenu& f = fmmenu();
  FmEngine& e = fmengine();
  trace(kZmlEnter, "fm2mng - analyze the pick");
  status = 1;
  e.valuesOnly = false;
  if (menuid != 0) thrmen(menuid);
  if (e.MSGON) FL2MSG(" ");
  auto done = [&](int32_t st) {
    status = st;
    if (menuid != 0) FMSAVE(menuid);
    MESINT(status);
    trace(kZmlLeave, "fm2mng - done, status is %1%");
  };
  if (action == 0) {
    int32_t h = 0;
    if (field > 0 && field <= std::min(f.BARITM, kFmBarItems)) h = f.BIACT[static_cast<std::size_t>(field)];
    answer(line, length, trimmed(text(h)));
    return done(0);
  }
  int32_t pendingField = 0, pendingAction = 0, ana = 0;
  FL2ANA(field, action, ana);
  int32_t work = field;
  if (ana == -1) {
    pendingField = field, pendingAction = action;
    work = f.CURFLD;
  }
  const int32_t firstWorked = std::abs(work);
  bool stay = ana == -2;
  bool complete = false, fromQuery = false;
  std::string out;
  int32_t st = 0;
  if (!stay) {
    f.CURFLD = std::abs(work);
    FL2GET(work, st);
    if (st == 1) {
      out = trimmed(text(f.QRYTXT[static_cast<std::size_t>(f.CURFLD)]));
      f.QKEEP = 1;
      fromQuery = true;
    } else if (st == 97) {
      stay = true;
    } else if (st == 98) {
      if (pendingField) FL2DRW(1, std::abs(pendingField));
      pendingField = 0;
      stay = true;
    } else if (st < 0) {
      FL2DRW(0, f.CURFLD);
      FL2MSG(kFillFirst);
      f.CURFLD = -st;
      stay = true;
    }
  }
  if (!stay && !fromQuery) {
    // Completion: a plain IMMEDIATE field completes at once.
    int32_t full = 0;
    const bool noNew = st == 99 && !opt(f.CURFLD, 13);
    if (noNew) full = -1;
    else if (f.QIMMED && kind(f.CURFLD) != kFldButton && !pendingField) full = 0;
    else FLDFUL(pendingField ? std::abs(pendingField) : f.CURFLD, full);
    if (full > 0) {
      FL2DRW(0, f.CURFLD);
      FL2MSG(kFillFirst);
      f.CURFLD = full;
      stay = true;
    } else if (full == -1) {
      if (!pendingField && action != 1001) {
        if (e.SELNXT != f.CURFLD && e.SELNXT >= 1) f.CURFLD = e.SELNXT;
        else if (f.NXTFLD != 0 || hasNext(f.CURFLD)) FL2NXT(f.CURFLD, 1, f.CURFLD);
      }
      stay = true;
    } else {
      complete = true;
    }
  }
  if (stay && pendingField) {
    // A pending pick still counts: help on it is analysed (a QUERY text answers its line),
    // anything else completes the field first worked on.
    if (pendingField < 0) {
      f.CURFLD = -pendingField;
      FL2GET(pendingField, st);
      if (st != 1) {
        FL2DRW(1, f.CURFLD);
        return done(1);
      }
      out = trimmed(text(f.QRYTXT[static_cast<std::size_t>(f.CURFLD)]));
      f.QKEEP = 1;
      fromQuery = true;
      stay = false;
    }
    pendingField = 0;
    if (!fromQuery) f.CURFLD = firstWorked;
    complete = true;
  }
  if (stay && !complete) {
    FL2DRW(1, f.CURFLD);
    return done(1);
  }
  // Complete.
  const int32_t cur = f.CURFLD;
  if (!fromQuery) out = fieldLine(cur);
  std::string sets = fromQuery ? std::string() : setLine(cur);
  // A button or RETURN field answers a line of its own; any other completing field only sets
  // variables, which is done here.
  bool answers = fromQuery || kind(cur) == kFldButton || opt(cur, 5);
  f.QKEEP = opt(cur, 6) || f.QIMMED || !opt(cur, 5) ? 1 : 0;
  // A CANCEL button picked while typed input was pending cancels that input too.
  const bool cancel = opt(cur, 7) || (pendingField > 0 && opt(pendingField, 7));
  if (!cancel && menuid != 0) FLDZML(2);
  FL2DRW(0, cur);
  if (pendingField) {
    f.CURFLD = std::abs(pendingField);
    if (kind(f.CURFLD) == kFldInput) f.REFOCS = 1;
    if (pendingAction == 1000 || pendingAction == 1001) {
      int32_t st2 = 0;
      FL2GET(f.CURFLD, st2);
      if (st2 == 0) {
        if (menuid != 0 && !cancel) FLDZML(2);
        const std::string own = fieldLine(f.CURFLD);
        // [MENU]'s text keeps the typed field's "&SET" line before the picked field's own line;
        // the interpreter is handed no "&SET" line, as the value is already in its variable.
        if (zmlcmn().prompt.threadMenu && out.empty() && !own.empty()) out = sets;
        out = joined(out, own);
        sets = joined(sets, setLine(f.CURFLD));
        answers = answers || kind(f.CURFLD) == kFldButton || opt(f.CURFLD, 5);
      }
    }
  }
  // A pick that only set variables answers its "&SET" lines; the windowed layer hands them on
  // only as the text of [MENU] and never to the interpreter.
  e.valuesOnly = menuid != 0 && !answers && out.empty();
  // A RETURN field without a RETURN text answers its value as one line of data: led by the
  // suppression character, the interpreter hands it to the prompt as it stands, without running
  // its separators, functions, variables or directives. [MENU] takes the value as its text.
  if (!e.valuesOnly && !fromQuery && !zmlcmn().prompt.threadMenu && !out.empty() && kind(cur) != kFldButton &&
      opt(cur, 5) && out == fieldLine(cur) && returnText(cur).empty()) {
    const ZmlCommon& z = zmlcmn();
    const int32_t n = std::clamp(z.ints.specialLength[6], 0, 16);
    if (n > 0) out = std::string(z.text.special[6].c.data(), static_cast<std::size_t>(n)) + out;
  }
  answer(line, length, e.valuesOnly ? sets : out);
  done(0);
}

void FM2END() {
  FmMenu& f = fmmenu();
  const int32_t id = dialog();
  trace(kZmlEnter, "fm2end - end the form");
  fmDestroy(id);
  for (int32_t i = 1; i <= fields(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (f.LSTLIN[k] > 0) strblk(f.LSTLIN[k]);
    f.LSTDAT[k] = 0;
    if (kind(i) == kFldInput && type2(i) == -1) CHCFRE(id, i);
  }
  FMSAVE(id);
  trace(kZmlLeave, "fm2end - done");
}

void FM2SYN(const int32_t& menuid) {
  FmMenu& f = fmmenu();
  FmEngine& e = fmengine();
  Sm2Common& s = sm2cmn();
  trace(kZmlEnter, "fm2syn");
  FMLOAD(menuid);
  s.word(kSm2Current) = menuid;
  thrmen(menuid);
  FL2ZML();
  FLDINI(false);
  e.busy = 1;
  trace(kZmlTrace, "updating all variables");
  for (int32_t i = 1; i <= fields(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int32_t kd = kind(i);
    if (kd == kFldLabel || kd == kFldButton || kd == kFldFree || kd == kFldUndefined) continue;
    // A variable shown by an earlier field that is not a DISPLAY was set through that field.
    bool earlier = false;
    for (int32_t j = 1; j < i && !var(i).empty() && !earlier; ++j)
      earlier = var(j) == var(i) && kind(j) != kFldDisplay;
    if (earlier) continue;
    int32_t st = 0;
    if (kd == kFldSetButton) {
      if (f.FILLED[k]) FL2SET(i, text(f.FLDVAL[k]), st);
    } else if (kd == kFldChoice) {
      std::string v = value(i);
      if (blank(v) && f.INIVAL[k] > 0) v = text(f.INIVAL[k]);
      setChoice(i, v, st);
    } else {
      FL2SET(i, value(i), st);
    }
  }
  e.busy = 0;
  for (int32_t i = 1; i <= fields(); ++i) {
    if (kind(i) != kFldInput || !opt(i, 13)) continue;
    MESINT(i);
    trace(kZmlTrace, "build and position scroll list %1%");
    std::string first;
    int32_t st = 0, position = 0;
    const int32_t messages = 1;
    FL2SCR(i, messages, first, st);
    if (st != 0) {
      FL2SET(i, first.empty() ? std::string_view(" ") : std::string_view(first), st);
      continue;
    }
    CHCGSL(position, dialog(), i);
    FL2PSC(position, i, value(i), st);
    if (st == 0) continue;
    std::string shown = shownText(i) + " ";
    int32_t sel = 0;
    if (FLDVLD(i, shown, sel) == 0) FL2SET(i, shown, st);
  }
  if (!f.MSGVAR.view().empty()) FL2MSG(trimmed(ZMLGVR(f.MSGVAR.view())));
  FMSAVE(menuid);
  const int32_t none = 0;
  fmSyncNoop(none);
  trace(kZmlLeave, "fm2syn - done");
}
