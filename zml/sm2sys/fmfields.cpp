// Form fields: validation and value types, values and their ZML variables, the display of a
// field in its control and the reading of what the user did to it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/grstart.h"
#include "platform/gvbase/datenum.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/text.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/funsys/choices.h"
#include "zml/sm2sys/fmengine.h"
#include "zml/sm2sys/fmintern.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/cwrappers.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/zmlmsg.h"

namespace fme {
// Only trailing blanks go; leading blanks and tabs stay, so " A " becomes " A". Values compared
// through this function still differ when one has a leading blank.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
std::string text(int32_t handle) { return handle > 0 ? strtext(handle) : std::string(); }
// The handle is taken by reference because a handle of 0 or less first gets a string from strnew,
// and the new handle has to stay in the caller's record. text() reads such an unset handle as
// empty.
void store(int32_t& handle, std::string_view value) {
  if (handle <= 0) strnew(handle);
  strput(handle, Field::of(value));
}
std::string value(int32_t i) { return text(fmmenu().FLDVAL[static_cast<std::size_t>(i)]); }
void setValue(int32_t i, std::string_view v) { store(fmmenu().FLDVAL[static_cast<std::size_t>(i)], v); }
bool opt(int32_t i, int32_t bit) { return FLDQFL(bit, fmmenu().OPTION[static_cast<std::size_t>(i)]); }
int32_t kind(int32_t i) { return fmmenu().FLDTYP[static_cast<std::size_t>(i)]; }
int32_t type2(int32_t i) { return fmmenu().FLDTY2[static_cast<std::size_t>(i)]; }
// The view points into the shared form record, so it follows a change of the field's name there.
// Field numbers start at 1, as in the other accessors.
std::string_view var(int32_t i) { return fmmenu().FLDVAR[static_cast<std::size_t>(i)].view(); }
int32_t dialog() { return sm2cmn().word(kSm2Current); }
// A control that can't be read and an empty control give the same result here. Where the
// difference matters, as in FL2GET, controlText reports the failure separately.
std::string shownText(int32_t field) {
  Chars<1024> buffer;
  int32_t length = 1024, st = 0;
  fmGetFieldValue(buffer.span(), length, field, dialog(), st);
  if (st != 0) return std::string();
  return std::string(buffer.c.data(), static_cast<std::size_t>(std::clamp(length, 0, 1024)));
}
// The count is clamped so that the loops over fields stay within kFmFields, even if the record
// holds a negative or larger number.
int32_t fields() { return std::clamp<int32_t>(fmmenu().NFIELD, 0, kFmFields); }
bool valued(int32_t k) { return k == kFldInput || k == kFldSlider || k == kFldChoice || k == kFldCheckbox; }
// Case and trailing blanks don't matter, but a leading blank does: ".true. " gives ".TRUE.", while
// " .TRUE." gives ".FALSE.". Unlike FLDVLD, this function doesn't reject anything.
std::string checkValue(std::string v) {
  v = upper(trimmed(v));
  return v == ".TRUE." || v == ".FALSE." ? v : ".FALSE.";
}
// A value as trace lines may show it: a field that does not echo shows "#" for each character.
std::string shown(int32_t i, std::string_view v) {
  // Only INPUT fields are masked, and only when option bit 10 is set. The mask is as long as the
  // value, trailing blanks included.
  if (kind(i) == kFldInput && opt(i, 10)) return std::string(v.size(), '#');
  return std::string(v);
}
void trace(int32_t level, const char* templ) { zmlTrace(kTrMenu, level, templ); }
void trace(int32_t level, const char* templ, std::string_view a) {
  // The argument is handed over before the template goes out, because the template refers to it as
  // %1%.
  MESCHR(Field::of(a));
  zmlTrace(kTrMenu, level, templ);
}
}  // namespace fme

using namespace fme;

// The engine state is built on the first call, and all callers share that one object, including
// its busy and MSGON flags.
FmEngine& fmengine() {
  static FmEngine e;
  return e;
}

// ---- validation ----

int32_t FLDSUB(const int32_t& field, std::string_view spec, std::string& result) {
  // Returns 0 when done, or the positive number of a field that must be filled first. Negative
  // codes are -1 for a result that is too long, -2 for blanks in a name, -3 for an unmatched
  // delimiter and -4 for an undefined variable. On a nonzero return the result may hold a partial
  // text.
  const FmMenu& f = fmmenu();
  result.clear();
  std::size_t at = 0;
  for (;;) {
    // For "A%X%B" with X holding 12, open is 1 and close is 3. The text before the name and the
    // value give "A12", at moves to 4, and the next turn finds no delimiter and appends "B".
    std::size_t open = spec.find('%', at);
    if (open == std::string_view::npos) {
      result += spec.substr(at);
      return 0;
    }
    std::size_t close = spec.find('%', open + 1);
    if (close == std::string_view::npos) {
      NONFTL(Field::of("Unmatched variable delimiter"));
      return -3;
    }
    // The name is put in upper case but FLDVAR is compared as it stands, so a field is found only
    // if its variable is recorded in upper case.
    std::string name = upper(std::string(spec.substr(open + 1, std::min<std::size_t>(close - open - 1, 128))));
    if (name.find(' ') != std::string::npos) {
      NONFTL(Field::of("Blanks between variable delimiters"));
      return -2;
    }
    std::string v;
    int32_t from = 0;
    // Fields come before the ZML variable, so a value in the form is used even if it hasn't been
    // written to its variable yet. An unpressed set button is passed over and the search goes on,
    // which lets a later button of the same variable supply the value.
    for (int32_t i = 1; i <= fields() && !from; ++i) {
      if (var(i) != name) continue;
      if (valued(kind(i))) v = value(i), from = i;
      else if (kind(i) == kFldSetButton && f.FILLED[static_cast<std::size_t>(i)]) v = text(f.INIVAL[static_cast<std::size_t>(i)]), from = i;
    }
    if (!from) v = ZMLGVR(name);
    // ZMLGVR gives one blank for an unset variable, so unset and blank are treated alike. If the
    // blank came from a field, its number tells the caller which field to fill. An INPUT field of
    // type -1 accepts the blank and goes on.
    if (blank(v) && !(kind(field) == kFldInput && type2(field) == -1)) {
      if (from) return from;
      MESCHR(Field::of(name));
      NONFTL(Field::of("Variable %1% undefined"));
      return -4;
    }
    result += spec.substr(at, open - at);
    result += v;
    at = close + 1;
    // The substituted specification must fit a value of 1024 characters.
    if (result.size() + (spec.size() - at) > 1024) {
      MESCHR(Field::of(name));
      NONFTL(Field::of("Variable %1% value too large"));
      return -1;
    }
  }
}

namespace {
// Leading parts of the logical keywords, the first match winning.
int32_t logical(std::string& v) {
  // Any leading part of a keyword will do: "y" and "ok" give ".TRUE.", "q" gives ".FALSE.". The
  // yes list is tried first, so a lone "." becomes ".TRUE.". A plain "T" fails because the keyword
  // begins with a period.
  std::string t = trimmed(v);
  if (t.size() > 20) return -1;
  t = upper(t);
  static const char* const yes[] = {"YES", ".TRUE.", "OKAY"};
  static const char* const no[] = {"NO", ".FALSE.", "QUIT"};
  for (const char* k : yes)
    if (std::string_view(k).substr(0, t.size()) == t && t.size() <= std::string_view(k).size()) return v = ".TRUE.", 0;
  for (const char* k : no)
    if (std::string_view(k).substr(0, t.size()) == t && t.size() <= std::string_view(k).size()) return v = ".FALSE.", 0;
  return -1;
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    i = s.find_first_not_of(' ', i);
    if (i == std::string_view::npos) break;
    std::size_t e = s.find(' ', i);
    out.emplace_back(s.substr(i, e == std::string_view::npos ? std::string_view::npos : e - i));
    // After the last word e is npos, which is larger than any size and so ends the loop.
    i = e;
  }
  return out;
}

bool real(std::string_view s, double& d) {
  int32_t st = 0;
  DECSTR(Field::of(s), d, st);
  return st == 0;
}
}  // namespace

// Returns 0 for a valid value, a positive field number when another field must be filled first, -1
// for an invalid value, -2 when the list specification can't be used and -3 for a number out of
// range. A valid value may be rewritten in v, so callers pass a copy they can store. Only
// fmListCheck sets selected, so callers start it at 0.
int32_t FLDVLD(const int32_t& field, std::string& v, int32_t& selected) {
  const FmMenu& f = fmmenu();
  const auto i = static_cast<std::size_t>(field);
  const int32_t k = kind(field), t = type2(field);
  // A blank passes unchecked for the other fields; a slider and an INPUT field of type -1 go on to
  // the checks below.
  if (blank(v) && k != kFldSlider && !(k == kFldInput && t == -1)) return 0;
  // These two marks are accepted ahead of the type and range checks, since neither would convert
  // to a number or a date.
  if ((trimmed(v) == "*" && opt(field, 8)) || (trimmed(v) == "#" && opt(field, 9))) return 0;
  if (k == kFldCheckbox) {
    std::string u = upper(trimmed(v.substr(0, 128)));
    if (u != ".TRUE." && u != ".FALSE.") return -1;
    v = u;
    return 0;
  }
  int32_t status = 0;
  // The field's entries follow its CHCFST: with CHCFST 10 and CHCCNT 3 they are slots 11 to 13. A
  // match returns at once, without a type check. A miss goes on with status -1, so that a failure
  // in the type switch can still return its own code first.
  if (k == kFldChoice) {
    status = -1;
    for (int32_t c = f.CHCFST[i] + 1; c <= f.CHCFST[i] + f.CHCCNT[i] && c <= kFmChoices; ++c)
      if (text(f.CHCVAL[static_cast<std::size_t>(c)]).substr(0, 128) == trimmed(v).substr(0, 128)) status = 0;
    if (status == 0) return 0;
  }
  std::string spec;
  // Negative types are lists, whose specification may name other fields. A missing field is passed
  // on by number, while the various substitution errors all become -2.
  if (t < 0) {
    int32_t s = FLDSUB(field, text(f.LSTSPC[i]), spec);
    if (s > 0) return s;
    if (s < 0) return -2;
  }
  double number = 0;
  switch (t) {
    case kTyInteger: {
      int32_t n = 0, st = 0;
      DECINT(Field::of(trimmed(v)), n, st);
      if (st != 0) return -1;
      number = n;
      break;
    }
    case kTyReal:
      if (!real(trimmed(v), number)) return -1;
      break;
    case kTyDate: {
      // The same format reads and writes the date, so differently typed forms of one date are
      // stored alike. The width comes from the field but is held within the 128 characters of the
      // output buffer.
      Chars<6> format;
      MESRDF(format.span());
      double d = 0;
      int32_t st = 0;
      DTENUM(Field::of(trimmed(v)), format.span(), d, st);
      if (st != 0) return -1;
      Chars<128> out;
      DTECHR(d, format.span(), std::clamp<int32_t>(f.FLDSIZ[i], 1, 128), out.span(), st);
      if (st != 0) return -1;
      v = out.str();
      break;
    }
    case kTyCharacter: break;
    case kTyLogical:
      if (logical(v) != 0) return -1;
      break;
    case kTyXy: {
      // Exactly two blank-separated numbers are needed, so "10 20" passes and "10" fails. The
      // value is kept as typed.
      std::vector<std::string> w = words(v);
      double d = 0;
      if (w.size() != 2 || !real(w[0], d) || !real(w[1], d)) return -1;
      break;
    }
    case -14: case -15:
      // Only the layer specification is checked: one word.
      if (words(spec).size() != 1) return -1;
      break;
    default:
      if (t < 0) {
        int32_t checked = fmListCheck(field, t, spec, v, selected);
        if (checked != 0) return checked;
        v = trimmed(v);
      }
      break;
  }
  if (status != 0) return status;
  // The range applies only with option bit 11 and includes both ends. Because the test is a
  // negated inclusion, a number that can't be ordered fails it too.
  if ((t == kTyInteger || t == kTyReal) && k != kFldChoice && opt(field, 11) &&
      !(f.FLDLOW[i] <= number && number <= f.FLDHIH[i]))
    return -3;
  return 0;
}

// Moves a number to the nearest point of the grid that starts at the low end and formats it for
// the field. With low 0, high 10 and step 3, 7.4 gives n = 2 and becomes 6, and 4.5 rounds up to
// 6.
std::string FLDSNP(const int32_t& field, double v) {
  const FmMenu& f = fmmenu();
  const auto i = static_cast<std::size_t>(field);
  const double low = f.FLDLOW[i], high = f.FLDHIH[i], step = f.FLDSTP[i];
  // Both ends are kept even when they are off the grid, so a high end of 10 stays reachable with
  // step 3. A step of zero means no grid and must not reach the division.
  if (v != low && v != high && step != 0) {
    double n = std::round((v - low) / step);  // halves away from zero
    v = low + step * n;
  }
  // Rounding can pass the high end: with low 0, high 11 and step 4, 10.5 becomes 12 and is cut to
  // 11. The negated test also sends a value that can't be ordered to the high end.
  if (v < low) v = low;
  else if (!(v <= high)) v = high;
  // Here CHCCNT is the number of decimals, not a count of choices as in a CHOICE field.
  int decimals = type2(field) == kTyInteger ? 0 : std::clamp<int32_t>(f.CHCCNT[i], 0, 15);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

void FL2RNG(const int32_t& field) {
  const FmMenu& f = fmmenu();
  const auto i = static_cast<std::size_t>(field);
  char buffer[160];
  // Integer limits are printed in full. The other form keeps six significant digits, so a limit of
  // 1234567 would read 1.23457e+06.
  if (type2(field) == kTyInteger)
    std::snprintf(buffer, sizeof buffer, "Value must be between %.0f and %.0f", f.FLDLOW[i], f.FLDHIH[i]);
  else
    std::snprintf(buffer, sizeof buffer, "Value must be between %g and %g", f.FLDLOW[i], f.FLDHIH[i]);
  FL2MSG(std::string_view(buffer).substr(0, 128));
}

// With a nonzero mode the field's error text comes first, then its help text. Without either, a
// standard text is chosen by kind and type. FL2GET passes 0 for a help request and 1 after
// rejected input.
void FL2HLP(const int32_t& mode, const int32_t& field) {
  const FmMenu& f = fmmenu();
  const auto i = static_cast<std::size_t>(field);
  int32_t h = mode != 0 && f.ERRTXT[i] > 0 ? f.ERRTXT[i] : f.HLPTXT[i];
  if (h > 0) {
    FL2MSG(std::string_view(text(h)).substr(0, 128));
    return;
  }
  switch (kind(field)) {
    case kFldSlider: FL2MSG("Slider"); return;
    case kFldChoice: FL2MSG("Choice"); return;
    case kFldCheckbox: FL2MSG("Check box"); return;
    case kFldInput: break;
    default: FL2MSG("Button"); return;
  }
  static const char* const byType[] = {"Invalid image", "Invalid database", "Invalid grid", "Invalid symbol number",
                                       "Invalid library object", "Invalid file name", "Invalid tin name",
                                       "Invalid coverage name", "Invalid item value", "Invalid item name",
                                       "Invalid choice", " ", "Integer field", "Real number field", "Date field",
                                       "Character string field", "YES, NO, OKAY or QUIT", "XY field"};
  int32_t t = type2(field);
  // These types can have a more exact text that depends on the specification. If the specification
  // can't be substituted or has no such text, the standard texts below are used.
  if (t == -6 || t == -7 || t == -12 || t == -4) {
    std::string spec, kindText;
    if (FLDSUB(field, text(f.LSTSPC[i]), spec) == 0 && fmListHelp(t, spec, kindText)) return FL2MSG(kindText);
  }
  // The table covers types -11 to 6 by index t + 11: -1 takes entry 10, "Invalid choice", and 6
  // takes entry 17, "XY field". Types -88 and -12 to -15 lie outside it and are dealt with first.
  if (t == -88) t = -8;
  if (t == -12) return FL2MSG("Invalid database object");
  if (t <= -13 && t >= -15) return FL2MSG("Invalid layer");
  FL2MSG(t >= -11 && t <= 6 ? byType[t + 11] : " ");
}

// ---- values and variables ----

std::string ZMLGVR(std::string_view name) {
  // The result is one blank, not an empty string, when the variable is unset or empty. Longer
  // values are cut at 1024 characters.
  Chars<1024> v;
  int32_t length = 0, found = 0;
  symget(Field::of(name), v.span(), length, found);
  std::string out = found && length > 0 ? std::string(v.c.data(), static_cast<std::size_t>(std::min(length, 1024))) : " ";
  if (zmltrc()(kTrGen)) {
    MESCHR(Field::of(name), 32);
    MESCHR(Field::of(out));
    zmlmsgC(kZmlTrace, "returning variable %1,32% value %2%");
  }
  return out;
}

namespace {
// The field's value into its variable; the trace line shows a value typed without echo as "#".
void assign(int32_t i, std::string_view v) {
  CText name = fmmenu().FLDVAR[static_cast<std::size_t>(i)].span();
  // An empty value is stored as one blank, the same form in which ZMLGVR returns it.
  if (v.empty()) v = " ";
  MESCHR(name);
  MESCHR(Field::of(shown(i, v)));
  zmlTrace(kTrSym, kZmlTrace, "setting variable %1,32% value %2%");
  symset(name, Field::of(v));
}
}  // namespace

// Copies the form to the variables. Fields are written in order, so when several share a variable
// the last one written decides its value. The message variable is blanked at the end.
void FLDZML(const int32_t&) {
  FmMenu& f = fmmenu();
  for (int32_t i = 1; i <= fields(); ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (var(i).empty()) continue;
    switch (kind(i)) {
      case kFldInput: case kFldSlider: case kFldChoice: assign(i, value(i)); break;
      case kFldCheckbox: assign(i, checkValue(value(i))); break;
      case kFldSetButton:
        // A set button writes only while pressed; otherwise a released button would overwrite the
        // value of the pressed one.
        if (f.FILLED[s]) assign(i, text(f.INIVAL[s]));
        break;
      default: break;
    }
  }
  if (!f.MSGVAR.view().empty()) ZMLSVR(f.MSGVAR.span(), Field::of(" "));
}

// Copies the variables to the form, the opposite way to FLDZML. A variable is handled at its first
// field that isn't a set button, and that turn also updates the later fields that share it.
void FL2ZML() {
  FmMenu& f = fmmenu();
  for (int32_t i = 1; i <= fields(); ++i) {
    const int32_t k = kind(i);
    if (!(valued(k) || k == kFldDisplay) || var(i).empty()) continue;
    bool first = true;
    for (int32_t j = 1; j < i && first; ++j)
      if (var(j) == var(i) && kind(j) != kFldSetButton) first = false;
    if (!first) continue;
    // A set button before the first field of its variable is released by the variable's value.
    for (int32_t j = 1; j < i; ++j)
      if (var(j) == var(i)) f.FILLED[static_cast<std::size_t>(j)] = 0;
    std::string v = ZMLGVR(var(i));
    // The mark is set before the comparison, so an unchanged or blank variable also counts as
    // filled. FLDINI without reset then leaves the field alone instead of putting in its initial
    // value.
    f.FILLED[static_cast<std::size_t>(i)] = 1;
    if (trimmed(v) == trimmed(value(i))) continue;
    // The value is normalized by the kind of field i, and this one form then goes to the other
    // fields of the variable.
    if (k == kFldCheckbox) v = checkValue(v);
    for (int32_t j = i; j <= fields(); ++j) {
      if (var(j) != var(i) || kind(j) == kFldSetButton) continue;
      if (!(valued(kind(j)) || kind(j) == kFldDisplay)) continue;
      setValue(j, v);
      if (kind(j) == kFldChoice) f.FILLED[static_cast<std::size_t>(j)] = 1;
      MESINT(j);
      MESCHR(Field::of(var(j)));
      MESCHR(Field::of(shown(j, v)));
      zmlTrace(kTrMenu, kZmlTrace, "set field %1%, var %2% to %3%");
    }
  }
}

// With reset, the fields with option bit 2 get their initial value again, whatever they hold.
// Without it, only those not yet filled do. Fields that get no new value keep what they have,
// except for the numeric repair below.
void FLDINI(const bool& reset) {
  FmMenu& f = fmmenu();
  for (int32_t i = 1; i <= fields(); ++i) {
    const auto s = static_cast<std::size_t>(i);
    const int32_t k = kind(i);
    if (k == kFldLabel || k == kFldFree || k == kFldUndefined) continue;
    bool pending = false;
    std::string v;
    if (reset) {
      // A CHOICE field that has no initial value and isn't filled takes its first entry. This
      // reads the old FILLED mark, so it must come before the line that sets the new one.
      if (opt(i, 2) && valued(k)) pending = true, v = text(f.INIVAL[s]);
      else if (k == kFldChoice && !f.FILLED[s] && f.CHCCNT[s] > 0)
        pending = true, v = text(f.CHCVAL[static_cast<std::size_t>(std::clamp(f.CHCFST[s] + 1, 1, kFmChoices))]);
      // After a reset a set button is pressed only if it has option bit 2. Other fields count as
      // filled unless option bit 1 is set.
      f.FILLED[s] = k == kFldSetButton ? opt(i, 2) : !opt(i, 1);
    } else if (opt(i, 2) && !f.FILLED[s] && valued(k)) {
      pending = true, v = text(f.INIVAL[s]);
    }
    if (!pending && (k == kFldSlider || (k == kFldInput && opt(i, 19)))) {
      // The check may rewrite its argument, so it works on a copy and a valid value stays as it
      // was. An invalid one is replaced by the low end, which FLDSNP leaves off-grid adjustment
      // out of and only formats.
      std::string cur = value(i);
      int32_t sel = 0;
      if (FLDVLD(i, cur, sel) != 0) setValue(i, FLDSNP(i, f.FLDLOW[s]));
    }
    if (!pending) continue;
    if (!blank(v)) {
      int32_t sel = 0;
      std::string norm = v;
      // An initial value that fails its own field's check becomes a blank and raises no error
      // here. A valid one is stored in the form the check gave it.
      if (FLDVLD(i, norm, sel) != 0) v.assign(1, ' ');
      else v = norm;
    }
    setValue(i, v);
    // Fields sharing the variable must show the same value. A later field with its own initial
    // value writes over this one, so the last such field decides.
    for (int32_t j = 1; j <= fields(); ++j) {
      int32_t kj = kind(j);
      if (j != i && var(j) == var(i) && !var(i).empty() &&
          (kj == kFldInput || kj == kFldDisplay || kj == kFldSlider || kj == kFldChoice))
        setValue(j, v);
    }
  }
}

// Sets a field and the others of its variable together. The given field isn't validated here, so
// its caller must have done that; the others are. Status becomes -1 if any of them refuses the
// value.
void FL2SET(const int32_t& field, std::string_view given, int32_t& status) {
  FmMenu& f = fmmenu();
  status = 0;
  if (kind(field) == kFldButton) return;
  int32_t t = field;
  std::string v(given);
  if (kind(t) == kFldCheckbox) v = checkValue(v);
  // The type-in box of a slider with a STEP puts the value on the slider's grid first, so the
  // box, the slider and the variable all keep the value the box shows.
  for (int32_t i = 1; i <= fields(); ++i)
    if ((i == t || (!var(i).empty() && var(i) == var(t))) && kind(i) == kFldInput && opt(i, 19) && opt(i, 18)) {
      // Text that isn't a number is left unchanged here. The grid used is that of the type-in box,
      // not of the field that was changed.
      double d = 0;
      if (real(trimmed(v), d)) v = FLDSNP(i, d);
      break;
    }
  bool validate = true;
  // The first pass writes the new value and stops at the first refusal. The second writes the
  // refusing field's value to the whole variable: if 50 is refused by a slider holding 30, the
  // fields already set to 50 go back to 30.
  for (int pass = 0; pass < 2; ++pass) {
    int32_t failed = 0;
    for (int32_t i = 1; i <= fields() && !failed; ++i) {
      // Fields without a variable aren't tied together, so for such a field only the field itself
      // passes this test.
      if (i != t && (var(i).empty() || var(i) != var(t))) continue;
      const auto s = static_cast<std::size_t>(i);
      switch (kind(i)) {
        case kFldSetButton:
          // All set buttons of the variable are released here, the pressed one included. It is
          // marked again once the pass succeeds, which leaves exactly one of them pressed.
          f.FILLED[s] = 0;
          continue;
        case kFldDisplay:
          // An icon display shows the icon file the value names, found along the icon path.
          if (type2(i) == 1) {
            Chars<1024> found;
            ZMLFND(found.span(), Field::of(trimmed(v)), 5);
            store(f.ICONAM[s], found.str());
          } else {
            setValue(i, v);
          }
          break;
        case kFldInput: case kFldSlider: case kFldChoice: {
          // Each field validates its own copy, so the form one field gives the value doesn't reach
          // the next.
          std::string w = v;
          int32_t sel = 0;
          if (validate && i != t && FLDVLD(i, w, sel) != 0) {
            failed = i;
            continue;
          }
          setValue(i, w);
          // A list shows the value among its entries; a blank clears its selection.
          if (kind(i) == kFldInput && opt(i, 13) && !fmengine().busy && !blank(w)) {
            int32_t position = 0, pst = 0;
            CHCGSL(position, dialog(), i);
            FL2PSC(position, i, w, pst);
            if (pst != 0) {
              failed = i;
              continue;
            }
          }
          break;
        }
        case kFldCheckbox: setValue(i, checkValue(v)); break;
        default: continue;
      }
      FL2DRW(0, i);
    }
    // The fields of t's "-VAR" variable show that variable's value.
    const std::string_view pair = f.FLDVR2[static_cast<std::size_t>(t)].view();
    for (int32_t i = 1; i <= fields() && !failed && !pair.empty(); ++i) {
      if (i == t || kind(i) != kFldInput || type2(i) == kTyInteger || var(i) != pair) continue;
      const std::string paired = ZMLGVR(pair);
      setValue(i, paired);
      int32_t pst = 0;
      FL2PSC(0, i, paired, pst);
    }
    if (!failed) {
      f.FILLED[static_cast<std::size_t>(t)] = 1;
      return;
    }
    // The status stays -1 even when the second pass succeeds, because the caller has to know that
    // the new value was refused.
    status = -1;
    trace(kZmlTrace, "error setting field, resetting");
    if (pass == 1) return;
    if (kind(failed) != kFldSlider) FL2MSG("Can't set new choice");
    // Every field of the variable goes back to the failing field's old value.
    t = failed;
    // A field whose check failed was skipped before setValue, so it still holds the earlier value.
    v = kind(t) == kFldSetButton ? text(f.INIVAL[static_cast<std::size_t>(t)]) : value(t);
    // The earlier value is put back without a check; otherwise a field could refuse it and stop
    // the others from being restored.
    validate = false;
  }
}

// ---- display and input ----

void FL2MSG(std::string_view message) {
  // The message line is the control numbered directly after the last field.
  int32_t control = fields() + 1, st = 0;
  std::string t = trimmed(message);
  fmSetFieldValue(Field::of(t.empty() ? std::string_view(" ") : std::string_view(t)), static_cast<int32_t>(t.size()),
                  control, dialog(), st);
  // The message shows at once: pending window messages are handled and buffered lines drawn.
  MAKECURRENT();
  // Records whether a message other than blanks is showing, so an empty or blank message clears
  // the mark.
  fmengine().MSGON = blank(t) ? 0 : 1;
}

// Sends the stored value to the control and then sets the focus. The second argument of
// fmSetFieldValue depends on the kind: a position for CHOICE, 0 or 1 for a check box, and the text
// length for the others.
void FL2DRW(const int32_t& mode, const int32_t& field) {
  const FmMenu& f = fmmenu();
  if (field < 1 || field > fields()) return;
  const auto s = static_cast<std::size_t>(field);
  const int32_t id = dialog(), k = kind(field);
  int32_t st = 0;
  std::string v = value(field);
  if (k == kFldChoice) {
    // Position 1 is slot CHCFST + 1. With equal entries the last one wins, and if none matches the
    // control is left as it is.
    int32_t at = 0;
    for (int32_t c = 1; c <= f.CHCCNT[s]; ++c) {
      int32_t slot = f.CHCFST[s] + c;
      if (slot >= 1 && slot <= kFmChoices && trimmed(text(f.CHCVAL[static_cast<std::size_t>(slot)])) == trimmed(v)) at = c;
    }
    if (at > 0) fmSetFieldValue(Field::of(""), at, field, id, st);
  } else if (k == kFldCheckbox) {
    fmSetFieldValue(Field::of(""), checkValue(v) == ".TRUE." ? 1 : 0, field, id, st);
  } else if (k == kFldDisplay && f.FLDTY2[s] == 1) {
    std::string icon = text(f.ICONAM[s]);
    fmSetFieldValue(Field::of(icon), static_cast<int32_t>(icon.size()), field, id, st);
  } else if (k == kFldDisplay && f.FLDTY2[s] == 2) {
    int32_t cls = 0, number = 0, gst = 0;
    std::string range;
    FL2GSY(field, cls, range, number, gst);
    const int32_t kindDisplay = 30;
    if (gst == 0) fmFillBitmapList(id, Field::of(v), static_cast<int32_t>(trimmed(v).size()), cls, number, kindDisplay,
                                   field, st);
  } else if (k == kFldInput && opt(field, 13)) {
    int32_t position = 0;
    // When the list already has a selected position, that is shown again; otherwise the value goes
    // in as display text.
    CHCGSL(position, id, field);
    if (position >= 1) {
      fmSetListSelection(position, field, id, st);
    } else {
      std::string t = blank(v) ? std::string() : FL2DVL(field, trimmed(v));
      fmSetFieldValue(Field::of(t), static_cast<int32_t>(t.size()), field, id, st);
    }
  } else if (k != kFldLabel) {
    std::string t = blank(v) ? std::string() : trimmed(v);
    fmSetFieldValue(Field::of(t), static_cast<int32_t>(t.size()), field, id, st);
  }
  // Modes 1 and 2 change places, other modes from 0 up become 0, and negative ones pass through
  // unchanged.
  int32_t focus = mode == 1 ? 2 : mode == 2 ? 1 : mode >= 0 ? 0 : mode;
  fmFocusField(field, id, focus);
}

namespace {
// The control's text; false when the bridge could not read it.
bool controlText(int32_t field, std::string& out) {
  Chars<1024> buffer;
  int32_t length = 1024, st = 0;
  fmGetFieldValue(buffer.span(), length, field, dialog(), st);
  if (st != 0) return false;
  out.assign(buffer.c.data(), static_cast<std::size_t>(std::clamp(length, 0, 1024)));
  return true;
}

// A value that another field of the variable refused was put back with its message shown: the
// input counts as rejected (98), not as "field 1 must be filled first" (-1). A value taken
// rebuilds the lists that depend on the field's variable.
int32_t setAndReport(int32_t field, std::string_view v) {
  int32_t st = 0;
  FL2SET(field, v, st);
  if (st != 0) return 98;
  FL2SSC(field);
  return 0;
}
}  // namespace

// A positive number means the field was used, a negative one that help was asked for on it. Status
// 0 means taken or nothing to do, 97 help shown, 98 rejected and 99 unchanged or nothing chosen. A
// negative status names the field to fill first, and 1 is returned for a help request on a field
// with option bit 3.
void FL2GET(const int32_t& picked, int32_t& status) {
  FmMenu& f = fmmenu();
  status = 0;
  int32_t field = picked < 0 ? -picked : picked;
  if (field < 1 || field > fields()) return;
  const auto s = static_cast<std::size_t>(field);
  if (picked < 0) {
    if (opt(field, 3)) {
      status = 1;
      return;
    }
    if (type2(field) < 0 && kind(field) == kFldInput) {
      // Help on a list field pops up its choice list.
      std::string chosen;
      int32_t st = 0;
      FL2POP(field, chosen, st);
      if (st > 0) {
        status = -st;
        trace(kZmlTrace, "fl2get - fill in another field first");
      } else if (st != 0) {
        status = 98;
      } else if (blank(chosen)) {
        status = 99;
      } else {
        status = setAndReport(field, chosen);
      }
      return;
    }
    FL2HLP(0, field);
    status = 97;
    return;
  }
  switch (kind(field)) {
    case kFldButton: return;
    case kFldSetButton: status = setAndReport(field, text(f.INIVAL[s])); return;
    case kFldCheckbox: {
      std::string v = upper(trimmed(value(field)));
      // Flips the stored value, not what the control shows. Anything other than the two keywords
      // becomes ".FALSE.".
      status = setAndReport(field, v == ".TRUE." ? ".FALSE." : v == ".FALSE." ? ".TRUE." : ".FALSE.");
      return;
    }
    case kFldChoice: {
      Chars<8> unused;
      int32_t position = 0, st = 0;
      // For a CHOICE field the length argument brings back the selected position, so the text
      // buffer isn't read.
      fmGetFieldValue(unused.span(), position, field, dialog(), st);
      int32_t slot = f.CHCFST[s] + position;
      if (st != 0 || position < 1 || position > f.CHCCNT[s] || slot < 1 || slot > kFmChoices) {
        status = 99;
        return;
      }
      status = setAndReport(field, text(f.CHCVAL[static_cast<std::size_t>(slot)]));
      return;
    }
    default: break;
  }
  // A choice of a CHOICE list, picked or typed: its paired value goes to the list's variable
  // and the fields of the "-VAR" variable.
  auto givePair = [&](const std::string& chosen) {
    const std::string_view pair = f.FLDVR2[s].view();
    for (int32_t i = 1; i <= fields() && !pair.empty(); ++i)
      if (i != field && var(i) == pair && kind(i) != kFldSetButton) {
        setValue(i, chosen);
        FL2DRW(0, i);
      }
  };
  if (kind(field) == kFldInput && type2(field) == -1) {
    std::string chosen;
    // This comes before the test for an unchanged value, so the paired fields are updated even
    // when the call ends with status 99.
    if (FL2LSL(field, false, chosen)) givePair(chosen);
  }
  std::string typed;
  if (!controlText(field, typed)) {
    status = 98;
    return;
  }
  // Trailing blanks don't count as a change. An unchanged value is not validated again.
  if (trimmed(typed) == trimmed(value(field)) || (typed.empty() && blank(value(field)))) {
    status = 99;
    trace(kZmlTrace, "fl2get - field value has not changed");
    return;
  }
  if (type2(field) < -2) FL2MSG("Validating input...");
  int32_t sel = 0;
  int32_t v = FLDVLD(field, typed, sel);
  // The stored value hasn't been touched yet, so redrawing the field replaces the rejected text
  // with the last accepted value.
  if (v < 0) FL2DRW(0, field);
  else FL2MSG(" ");
  if (v > 0) {
    // The sign is turned round for the caller: if field 4 must be filled first, the check gives 4
    // and the status is -4.
    status = -v;
  } else if (v == -3) {
    if (f.ERRTXT[s] > 0) FL2HLP(1, field);
    else FL2RNG(field);
    status = 98;
  } else if (v < 0) {
    FL2HLP(1, field);
    status = 98;
  } else {
    // A typed choice that the check found in the list is taken as a pick of it.
    std::string chosen;
    if (kind(field) == kFldInput && type2(field) == -1 && sel >= 1 && !f.FLDVR2[s].view().empty() &&
        fmAssignChoice(field, chosen))
      givePair(chosen);
    // The check may have rewritten typed, so the normalized form is stored: "y" in a logical field
    // arrives here as ".TRUE.".
    status = setAndReport(field, typed);
  }
}

void STRVAL(Text out, const int32_t& length, const int32_t& handle) {
  // Only the smaller of the buffer size and the given length is written, and a negative length
  // counts as 0. That part is blanked first, so a shorter value leaves no old characters behind
  // it.
  Text t = out.first(std::min<std::size_t>(out.size(), static_cast<std::size_t>(std::max(length, 0))));
  Field::blank(t);
  const std::string v = text(handle);
  Field::set(t, v.empty() ? std::string_view(" ") : std::string_view(v));
}
