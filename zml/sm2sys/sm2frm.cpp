// One-question forms in a window: the yes/no question form, the response form of [RESPONSE]
// (or the pause form, prompt and OK only), and the modal run that gives back the answer.
#include <algorithm>
#include <cctype>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/display.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/fmengine.h"
#include "zml/sm2sys/fmintern.h"
#include "zml/sm2sys/sm2frm.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/strpool.h"

namespace {
void clearForm(int32_t fields) {
  FLDCLR(true, 1, kFmFields);
  // A new form: no current field, nothing kept, no pending first begin.
  FmMenu& f = fmmenu();
  f.CURFLD = f.QKEEP = f.REFOCS = f.QFIRST = 0;
  for (int32_t i = 1; i <= fields; ++i) fmmenu().OPTION[static_cast<std::size_t>(i)] = 0;
}

void place(int32_t i, int32_t kind, int32_t row, int32_t column, int32_t width, std::string_view value) {
  FmMenu& f = fmmenu();
  const auto s = static_cast<std::size_t>(i);
  f.FLDTYP[s] = kind;
  f.FLDROW[s] = row;
  f.FLDCOL[s] = column;
  f.FLDWID[s] = width;
  f.FLDTY2[s] = 0;
  fme::store(f.FLDVAL[s], value);
}

void button(int32_t i, int32_t row, int32_t column, std::string_view label, std::string_view value) {
  place(i, kFldButton, row, column, static_cast<int32_t>(label.size()), label);
  fme::store(fmmenu().INIVAL[static_cast<std::size_t>(i)], value);
}

// Begins the loaded form (the begin loads its record) as the only enabled dialog.
void beginAlone(int32_t id) {
  sm2cmn().lastPicked = 0;
  FMSAVE(id);
  Chars<8> unused;
  int32_t none = 0;
  FM2BEGIN(id, 0, unused.span(), none);
  fmDisableAll();
  const int32_t one = 1;
  fmEnableList(one, &id);
}

// The next event of the form: its control number and action. A form whose window went with
// the application frame around it (MDI mode) is closed: value -99, as a close of its own.
// Another window closed meanwhile is no answer; its removal disabled every dialog, so the form
// is enabled again to be answered.
void nextPick(int32_t id, int32_t& value, int32_t& action) {
  for (int32_t dialog = 0; dialog != id;) {
    fmWaitPick(value, dialog, action);
    if (dialog == id) break;
    if (!sm2HasWindow(id)) {
      value = action = -99;
      return;
    }
    if (value == -99) {
      const int32_t one = 1;
      fmEnableList(one, &id);
    }
  }
}

std::string_view cut(CText text, int32_t length) {
  return std::string_view(text.data(), std::min(text.size(), static_cast<std::size_t>(std::max(length, 0))));
}
}  // namespace

void FMQRY(CText question, const int32_t& qlen, CText deflt, int32_t& dlen, int32_t& id) {
  FmMenu& f = fmmenu();
  clearForm(4);
  const std::string_view q = cut(question, qlen);
  const int32_t qw = std::clamp<int32_t>(static_cast<int32_t>(q.size()), 32, 78);
  std::string given(cut(deflt, std::min(dlen, 32)));
  std::string upper = fme::upper(given);
  dlen = static_cast<int32_t>(given.size());
  int32_t start = 4;
  if (dlen == 0 || upper == ".FALSE.") start = 3, dlen = 0;
  else if (upper == ".TRUE.") start = 2, dlen = 0;
  int32_t b = 7 + (dlen > 0 ? 2 + dlen : 0);
  if (b > 77) dlen = 69, b = 78;
  const int32_t width = std::max(qw, b);
  const int32_t c = width == b ? 1 : std::max((width - b) / 2, 1);
  f.NFIELD = dlen > 0 ? 4 : 3;
  // The question line is cut to the form's widest line, as a response prompt is: a longer one
  // would push the buttons out of the window.
  place(1, kFldLabel, 1, 1, std::min(static_cast<int32_t>(q.size()), 78), q.substr(0, 78));
  button(2, 2, c, "YES", ".TRUE.");
  button(3, 2, c + 5, "NO", ".FALSE.");
  if (dlen > 0) {
    std::string label = given.substr(0, static_cast<std::size_t>(dlen));
    button(4, 2, c + 9, label, label);
  }
  f.STRFLD = f.NXTFLD = start;
  f.FRMLIN = 2;
  f.FRMWID = width;
  f.HASFLD = 1;
  FMSTOR(Field::of(""), Field::of("query"), id);
}

void FMRSP(CText prompt, const int32_t& plen, CText deflt, const int32_t& dlen, const int32_t& echo, int32_t& id) {
  FmMenu& f = fmmenu();
  clearForm(3);
  const std::string_view p = cut(prompt, plen), d = cut(deflt, dlen);
  const auto pl = static_cast<int32_t>(p.size()), dl = static_cast<int32_t>(d.size());
  const bool input = fme::trimmed(d) != "*NOINPUT*";
  // The prompt line is cut to 78, so a pause form is no wider either (its OK button stays under it).
  int32_t w = input ? std::max(pl, dl) : pl;
  if (w > 77) w = 78;
  w = std::max(w, 32);
  f.NFIELD = input ? 3 : 2;
  place(1, kFldLabel, 1, 1, std::min(pl, 78), p.substr(0, 78));
  if (input) {
    place(2, kFldInput, 2, 1, w, d);
    f.FLDTY2[2] = kTyCharacter;
    f.FLDSIZ[2] = 128;
    FLDFLG(12, true, f.OPTION[2]);
    if (echo == 0) FLDFLG(10, true, f.OPTION[2]);
  }
  const int32_t ok = f.NFIELD;
  button(ok, ok, std::max(w / 2, 1), "OK", "");
  f.STRFLD = 2;
  f.NXTFLD = 0;
  f.FRMLIN = f.NFIELD;
  f.FRMWID = w;
  f.HASFLD = 1;
  FMSTOR(Field::of(""), Field::of("response"), id);
}

void SM2FRM(const int32_t& mode, const int32_t& id, Text answer, int32_t& length) {
  Sm2Common& s = sm2cmn();
  FmMenu& f = fmmenu();
  const int32_t previous = s.word(kSm2Current);
  CMCLOS();
  s.word(kSm2Current) = id;
  static const char* const titles[] = {"Response", "Query", "Pause"};
  const int32_t position[7] = {5, 0, 0, 0, 0, 0, 0}, size[3] = {1, 0, 0};
  SM2MNA(position, size, Field::of(titles[std::clamp(mode, 1, 3) - 1]));
  int32_t st = 0;
  FM2INI(st);
  Field::blank(answer);
  length = 0;
  if (st == 0) {
    f.CURFLD = 0;
    beginAlone(id);
    for (;;) {
      int32_t value = 0, action = 0;
      nextPick(id, value, action);
      if (value == -99) {
        // Closed: a question answers its start field's value, the others a blank.
        std::string v = mode == 2 && f.STRFLD >= 1 ? fme::trimmed(fme::text(f.INIVAL[static_cast<std::size_t>(f.STRFLD)])) : " ";
        if (v.empty()) v.assign(1, ' ');
        Field::set(answer, v);
        length = static_cast<int32_t>(std::min(v.size(), answer.size()));
        break;
      }
      Chars<1024> line;
      int32_t n = 0, status = 0, zero = 0;
      FM2MNG(zero, value, action, line.span(), n, status);
      if (status != 0) continue;
      std::string v = mode == 1 ? fme::trimmed(fme::value(2)) : std::string(line.c.data(), static_cast<std::size_t>(std::clamp(n, 0, 1024)));
      Field::set(answer, v);
      length = static_cast<int32_t>(std::min(v.size(), answer.size()));
      break;
    }
  }
  fmEnableList(s.word(kSm2Managed), &s.word(kSm2ManagedIds));
  fmDisableAll();
  FM2END();
  s.word(kSm2Current) = previous;
}

void FMSYM(const int32_t& cls, std::string_view range, const int32_t& number, const int32_t& flags,
           std::string_view title, int32_t& id) {
  FmMenu& f = fmmenu();
  clearForm(kFmFields);
  const bool none = (flags & 1) != 0, other = (flags & 2) != 0;
  const std::string heading = fme::trimmed(title);
  const auto tl = static_cast<int32_t>(heading.size());
  const int32_t width = std::max(tl, 32);
  int32_t n = 0;
  if (tl > 0) {
    ++n;
    place(n, kFldLabel, 1, 1, std::min(tl, 78), std::string_view(heading).substr(0, 78));
    f.FRMLIN = 1;
  }
  const int32_t list = ++n;
  const auto s = static_cast<std::size_t>(list);
  place(list, kFldInput, list, 1, width, " ");
  f.FLDTY2[s] = -8;
  f.FLDSIZ[s] = width;
  f.FLDNRW[s] = 5;
  for (int32_t bit : {5, 13, 16}) FLDFLG(bit, true, f.OPTION[s]);
  static const char* const kClasses[] = {"-LINE", "-MARKER", "-SHADE", "-TEXT", "-COLOR"};
  std::string numbering = number == 1 ? "-NUMBER" : "-NONUMBER";
  numbering.resize(16, ' ');
  const std::string r = fme::blank(range) ? std::string("1-999") : fme::trimmed(range);
  fme::store(f.LSTSPC[s], std::string(kClasses[std::clamp(cls, 1, 5) - 1]) + " -RANGE " + r + " " + numbering);
  fme::store(f.LSTLIN[s], " ");
  f.LSTDAT[s] = 0;
  f.FRMLIN += 5;
  if (none || other) {
    ++f.FRMLIN;
    const int32_t parts = none && other ? 3 : 2;
    if (none) {
      button(++n, f.FRMLIN, std::max(width / parts - 2, 1), "none", "NONE");
    }
    if (other) {
      button(++n, f.FRMLIN, std::max(parts == 3 ? 2 * width / 3 - 3 : width / 2 - 3, 1), "other", "OTHER");
    }
  }
  f.STRFLD = f.NXTFLD = list;
  f.FRMWID = width;
  f.NFIELD = n;
  f.HASFLD = 1;
  FMSTOR(Field::of(""), Field::of("symbol"), id);
}

void sm2SymbolChoice(const int32_t& cls, CText range, const int32_t& number, const int32_t& flags, CText title,
                     Text answer, int32_t& code) {
  Sm2Common& s = sm2cmn();
  FmMenu& f = fmmenu();
  const int32_t previous = s.word(kSm2Current);
  int32_t id = 0;
  FMSYM(cls, Field::view(range), number, flags, Field::view(title), id);
  FMLOAD(id);
  CMCLOS();
  s.word(kSm2Current) = id;
  const int32_t position[7] = {5, 0, 0, 0, 0, 0, 0}, size[3] = {1, 0, 0};
  SM2MNA(position, size, Field::of("Symbols"));
  Field::blank(answer);
  std::string chosen;
  int32_t st = 0;
  FM2INI(st);
  if (st == 0) {
    beginAlone(id);
    for (;;) {
      int32_t value = 0, action = 0;
      nextPick(id, value, action);
      if (value == -99) break;
      if (fmengine().MSGON) FL2MSG(" ");
      int32_t ana = 0;
      FL2ANA(value, action, ana);
      if (ana != 0 || value < 1 || value > f.NFIELD) continue;
      // A button answers what it returns, the list the symbol picked in it.
      if (f.FLDTYP[static_cast<std::size_t>(value)] == kFldButton) {
        chosen = fme::trimmed(fme::text(f.INIVAL[static_cast<std::size_t>(value)]));
        break;
      }
      Chars<1024> v;
      int32_t length = 1024, gst = 0;
      fmGetFieldValue(v.span(), length, value, id, gst);
      std::string picked(v.c.data(), static_cast<std::size_t>(std::clamp(length, 0, 1024)));
      if (gst != 0) continue;
      int32_t sst = 0;
      FL2SET(value, picked.empty() ? std::string_view(" ") : std::string_view(picked), sst);
      if (sst != 0) continue;
      chosen = fme::trimmed(picked);
      break;
    }
  }
  FM2END();
  // A pop-up from a form's help goes back to the [MENU] wait in progress.
  fmDisableAll();
  if (s.word(kSm2Managed) > 0) fmEnableList(s.word(kSm2Managed), &s.word(kSm2ManagedIds));
  Field::set(answer, chosen);
  code = chosen == "NONE" ? -99 : chosen == "OTHER" ? -1 : 1;
  FMFREE(id - kFmOffset);
  s.word(kSm2Current) = previous;
}
