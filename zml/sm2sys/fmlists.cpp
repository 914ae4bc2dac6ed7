// Scroll and choice lists of form fields: a list field's specification is substituted, parsed
// with the option reader of its source and built into the list buffer by the same listers as
// the [GET...] functions; the list is rebuilt only when the substituted specification or the
// date of its source changed. Help on a list field pops up the GET function of its source.
#include <algorithm>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/showlist.h"
#include "platform/gvbase/strcase.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/funsys/choices.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getfns.h"
#include "zml/funsys/itemfns.h"
#include "zml/funsys/listsrc.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/fmengine.h"
#include "zml/sm2sys/fmintern.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/cwrappers.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/strpool.h"
#include "zml/zml/zmlmsg.h"

using namespace fme;

namespace {
// A form's scrolling list shows at most this many entries.
constexpr int32_t kListLimit = 400;
// Set by the last build that cut its list at kListLimit entries.
bool listCut = false;

// Messages held back (mode 2) while a list is built; the last one stays readable (MESLST).
class QuietMessages {
 public:
  // The old mode is read before messages are switched off, so a guard opened inside another one
  // gives back the outer mode, and only the outermost turns messages on again (saved mode 0).
  QuietMessages() : saved_(VALMES(4)) { MESOFF(2); }
  ~QuietMessages() {
    if (saved_ == 0) MESON();
    else MESOFF(saved_);
  }
  // A copied guard would restore the mode twice, the first time while messages must still be held.
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;

 private:
  int32_t saved_;
};

// An empty result means that nothing was reported; FL2GSL relies on this to decide whether to
// blame the field. The clamp keeps a reported length outside 0..256 from reading past the buffer.
std::string lastMessage() {
  Chars<256> m;
  int32_t n = 0;
  MESLST(m.span(), n);
  return std::string(m.c.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 256)));
}

std::string fieldName(int32_t i) { return trimmed(fmmenu().FLDNAM[static_cast<std::size_t>(i)].view()); }

// MESCHR supplies the text for %1%, so it has to come before the message that uses it.
void incorrectlyDefined(int32_t i) {
  MESCHR(Field::of(fieldName(i)));
  NONFTL(Field::of("Field %1% is incorrectly defined "));
}

// Field n's variable has no value yet: the list that names it waits for it.
void mustFillFirst(int32_t n) {
  MESCHR(fmmenu().FLDVAR[static_cast<std::size_t>(n)].span());
  NONFTL(Field::of("Variable %1% must be defined first"));
}

// Buffer and counters are cleared together: several cases of buildList store a count only on
// success, and a count left from an earlier list would otherwise be taken for the new one.
void emptyList() {
  LSTCLR();
  sortArea().count = 0;
  sortArea().width = 0;
}


// These types keep their request in Source::data and so share one dating routine and one lister.
bool dataSet(int32_t type) { return type == -4 || type == -5 || type == -9 || type == -10 || type == -11; }


// The date of the source's current state: (date, status) of its dating routine; sources
// without one are not dated.
void sourceDate(const Source& s, int32_t& date, int32_t& status) {
  // Types without a dating routine, such as -8 or -13, leave with these values; FL2GSL then
  // records date 0 and FL2QCH compares only the text.
  date = 0;
  status = -1;
  switch (s.type) {
    case -1: FUNDCH(s.spec, date, status); break;
    case -2: FUNDIT(s.item, date, status); break;
    case -3: FUNDUI(s.unique, date, status); break;
    case -6: FUNDFL(s.file, date, status); break;
    case -7: FUNDLB(s.library, date, status); break;
    case -12: FUNDDB(s.database, date, status); break;
    default:
      if (dataSet(s.type)) FUNDCV(s.data, date, status);
      break;
  }
}

// Builds the list into the list buffer (entries 1..count of the sort area). 0 or -1.
int32_t buildList(int32_t field, Source& s) {
  auto& area = sortArea();
  // Cases whose lister returns no status, such as -13 and -14, count as built because this stays
  // 0.
  int32_t st = 0;
  switch (s.type) {
    case -1: {
      int32_t count = 0, longest = 0;
      std::string variable;
      GetCommon& c = s.common();
      fmChoiceList(s.spec, static_cast<int32_t>(trimmed(s.spec).size()), count, longest, c.placement, c.flags,
                   c.prompt, variable, dialog(), field, st);
      if (st == 0) area.count = count, area.width = longest;
      break;
    }
    case -2: {
      int32_t count = 0, ordinary = 0, width = 0;
      FUNLIT(s.item.table, s.item.subclass, s.item.cls, s.item.code, s.item.kind, s.item.type, count, ordinary, width,
             st);
      // Status -11 still leaves a list to show, so its count is taken here and the return below
      // turns it into 0.
      if (st == 0 || st == -11) area.count = count, area.width = width;
      break;
    }
    case -3: {
      int32_t count = 0, width = 0;
      FUNLUI(s.unique.dataset, s.unique.subclass, s.unique.cls, s.unique.code, s.unique.item, count, width, st);
      if (st == 0 || st == -11) area.count = count, area.width = width;
      break;
    }
    // No count comes back from this lister, nor from the library, database and data set ones;
    // FL2GSL reads what stands in the sort area afterwards.
    case -6: FUNLFL(s.file.wild, s.file.cls, s.file.code, s.file.noExtension, st); break;
    case -7:
      if (s.library.code == 10 || s.library.code == 11) FUNLLB(s.library.library, s.library.code, st);
      else FUNLLY(s.library.library, s.library.second, s.library.code, s.library.subcode, st);
      break;
    case -12:
      // Codes above 20 take database and second part as one name: "db" with "own" becomes
      // "db.own", while an empty or "*" second part leaves "db".
      if (s.database.code > 20) {
        const DatabaseRequest& r = s.database;
        std::string spec = r.second.empty() || r.second == "*" ? r.database : r.database + "." + r.second;
        FUNLAL(spec, "", r.code, r.subcode, st);
      } else {
        FUNLDB(s.database.database, s.database.second, s.database.code, s.database.subcode, st);
      }
      break;
    case -8: case -88: {
      int32_t count = 0, width = 0;
      FUNLSY(s.symbol.cls, s.symbol.range, count, width, st);
      if (st == 0) area.count = count, area.width = width;
      break;
    }
    case -13: {
      int32_t count = 0, width = 0;
      FUNLDL(s.layer.classText, s.layer.kindText, count, width);
      FUNEDL();
      area.count = count, area.width = width;
      break;
    }
    case -14: case -15: {
      int32_t count = 0, width = 0;
      if (s.type == -14) FUNLDT(trimmed(s.spec), count, width);
      else FUNLCL(trimmed(s.spec), count, width);
      area.count = count, area.width = width;
      break;
    }
    default:
      if (dataSet(s.type)) {
        // A directory of "*" is passed to the lister as ".", the current directory.
        FUNLCV(s.data.dir == "*" ? "." : s.data.dir, s.data.wild, s.data.subclass, s.data.cls, s.data.code, st);
        break;
      }
      // An unknown type gets through fmParseList with status 0, so it is stopped here.
      mesrtnC("FL2GSL");
      FATAL(Field::of("Bad FLDTY2"));
  }
  return st == 0 || st == -11 ? 0 : st;
}

// Keeps what FL2QCH compares later. A failed build records a blank line and date 0, so a
// specification that substitutes to any text differs from it and the build is tried again next
// time.
void recordList(int32_t field, const std::string& line, int32_t date) {
  FmMenu& f = fmmenu();
  const auto k = static_cast<std::size_t>(field);
  store(f.LSTLIN[k], line.empty() ? std::string_view(" ") : std::string_view(line));
  f.LSTDAT[k] = date;
}

}  // namespace

// Parses the substituted specification; 0 or the reader's status. CHOICE lists are read by
// their builder, the layer lists need one word.
int32_t fme::fmParseList(int32_t type, const std::string& spec, Source& s) {
  // Type and text are kept beside the parsed request, since sourceDate and buildList branch on the
  // type and the choice and layer column listers read the text itself.
  s.type = type;
  s.spec = spec;
  int32_t st = 0;
  switch (type) {
    case -1: break;
    case -2: FLDITM(spec, s.item, st); break;
    case -3: FUNSUN(spec, s.unique, st); break;
    case -4: FUNSCV(spec, s.data, st); break;
    case -5: FUNSTN(spec, s.data, st); break;
    case -9: FUNSGR(spec, s.data, st); break;
    case -10: FUNSSK(spec, s.data, st); break;
    case -11: FUNSIM(spec, s.data, st); break;
    case -6: FUNSFL(spec, s.file, st); break;
    case -7: FUNSLB(spec, s.library, st); break;
    case -12: FUNSDB(spec, s.database, st); break;
    case -8: case -88: FUNSSY(spec, s.symbol, st); break;
    case -13: FUNSLAYERS(spec, s.layer, st); break;
    case -14: case -15: FUNVLC(trimmed(spec), st); break;
    default: break;
  }
  return st;
}

// True when the list must be rebuilt. The text is compared first and the source's date last, so
// the source is only consulted when the substituted text is the same as at the last build.
bool FL2QCH(const int32_t& field) {
  const FmMenu& f = fmmenu();
  const auto k = static_cast<std::size_t>(field);
  const std::string spec = text(f.LSTSPC[k]);
  // With no specification there is nothing to compare, and the list counts as changed for as long
  // as no date is recorded.
  if (blank(spec)) return f.LSTDAT[k] == 0;
  std::string sub;
  {
    QuietMessages quiet;
    // A failed substitution asks for a rebuild, so that FL2GSL meets the same failure and reports
    // it; here the message is held back.
    if (FLDSUB(field, spec, sub) != 0) return true;
  }
  if (trimmed(sub) != trimmed(text(f.LSTLIN[k]))) return true;
  Source s;
  if (fmParseList(type2(field), sub, s) != 0) return false;
  // Historical views of a database have no date: their lists are always rebuilt.
  if (s.type == -12 && (s.database.code == 17 || s.database.code == 18)) return true;
  // Date 0 marks a list built without a usable date, which only a change of text can renew.
  if (f.LSTDAT[k] == 0) return false;
  int32_t date = 0, st = 0;
  sourceDate(s, date, st);
  if (st != 0 && st != -11) return false;
  // Any difference counts, so a source replaced by an older one also renews the list.
  return date != f.LSTDAT[k];
}

// Status is 0 for a built list, -1 for a failure, or the positive number of the field whose
// variable must be filled first. The held-back message is left for the caller to show.
void FL2GSL(const int32_t& field, int32_t& status) {
  const FmMenu& f = fmmenu();
  const auto k = static_cast<std::size_t>(field);
  QuietMessages quiet;
  // Cleared first, so that a message found after a failed build belongs to this build and not to
  // an earlier one.
  MESCLR();
  listCut = false;
  std::string sub;
  const int32_t s = FLDSUB(field, text(f.LSTSPC[k]), sub);
  if (s != 0) {
    if (s > 0) mustFillFirst(s);
    recordList(field, " ", 0);
    status = s > 0 ? s : -1;
    return;
  }
  emptyList();
  Source src;
  status = -1;
  if (fmParseList(type2(field), sub, src) != 0) {
    incorrectlyDefined(field);
    recordList(field, " ", 0);
    return;
  }
  if (buildList(field, src) != 0) {
    // A lister that failed without saying why is reported as the field's fault.
    if (lastMessage().empty()) incorrectlyDefined(field);
    recordList(field, " ", 0);
    return;
  }
  int32_t date = 0, dst = 0;
  sourceDate(src, date, dst);
  // With any non-zero dating status, -11 included, the list is recorded as undated and follows its
  // text alone.
  if (dst != 0) date = 0;
  // UNIQUE lists come sorted; a CHOICE list keeps its values in the order of its displays.
  if (src.common().flags >= kGetSort && src.type != -3 && src.type != -1) FUNSRT();
  auto& area = sortArea();
  // Cutting comes after the sort, so a sorted list of 450 entries keeps its first 400 in sorted
  // order. FL2SCR reads the flag to tell the user.
  if (area.count > kListLimit) {
    area.count = kListLimit;
    listCut = true;
  }
  recordList(field, sub, date);
  status = 0;
}

// Symbol fields shown as pictures need no list buffer, only class, range and number, which are set
// on success alone. Status follows the same scheme as in FL2GSL.
void FL2GSY(const int32_t& field, int32_t& cls, std::string& range, int32_t& number, int32_t& status) {
  const FmMenu& f = fmmenu();
  const auto k = static_cast<std::size_t>(field);
  std::string sub;
  status = -1;
  const int32_t s = FLDSUB(field, text(f.LSTSPC[k]), sub);
  if (s > 0) {
    mustFillFirst(s);
    return void(status = s);
  }
  if (s < 0) return NONFTL(Field::of("Invalid symbol specification"));
  const int32_t t = type2(field);
  if (!(t == -8 || t == -88 || (kind(field) == kFldDisplay && t == 2))) {
    mesrtnC("FL2GSY");
    FATAL(Field::of("Bad FLDTY2"));
  }
  SymbolRequest r;
  int32_t st = 0;
  FUNSSY(sub, r, st);
  if (st != 0) return incorrectlyDefined(field);
  cls = r.cls;
  range = r.range;
  number = r.number;
  // Symbols are undated, so only a changed specification makes FL2QCH ask for a new list.
  recordList(field, sub, 0);
  status = 0;
}

// Brings the field's list control up to date. The caller gets the first entry of a rebuilt text
// list, or the text already shown when nothing had to change.
void FL2SCR(const int32_t& field, const int32_t& messages, std::string& first, int32_t& status) {
  const int32_t id = dialog();
  first.clear();
  status = 0;
  // A true answer from FMRCVQ forces the rebuild without asking FL2QCH.
  if (!FMRCVQ() && !FL2QCH(field)) {
    first = shownText(field);
    return;
  }
  MESINT(field);
  trace(kZmlTrace, "fl2scr - rebuilding the list of field %1%");
  if (messages) FL2MSG("Updating scrolling list " + fieldName(field) + "...");
  int32_t st = 0, cls = 0, number = 0, fst = 0;
  std::string range;
  // Only -8 is drawn as pictures; -88 goes through FL2GSL and is filled as a text list.
  if (type2(field) == -8) {
    FL2GSY(field, cls, range, number, st);
  } else {
    SHWFRE();
    FL2GSL(field, st);
  }
  const int32_t one = 1;
  if (st != 0) {
    if (messages) FL2MSG(lastMessage());
    // The control is refilled from an emptied buffer and its selection dropped, so an entry of the
    // old list cannot be picked for a specification that failed. CHCSSL counts from 0, hence -1
    // for no selection.
    emptyList();
    fmFillList(id, field, Field::of(" "), one, one, fst);
    CHCSSL(-1, id, field);
    status = -1;
    return;
  }
  int32_t count = 0;
  if (type2(field) == -8) {
    const int32_t kindList = 20;
    fmFillBitmapList(id, Field::of(range), static_cast<int32_t>(range.size()), cls, number, kindList, field, fst);
    // A picture list has no entries in the sort area; 1 keeps the test for an empty list below
    // from failing it.
    count = 1;
  } else {
    count = sortArea().count;
    if (count > 0) {
      Chars<kListEntryWidth> e;
      LSTGET(e.span(), one, static_cast<int32_t>(kListEntryWidth));
      first = e.str();
    }
    fmFillList(id, field, Field::of(" "), one, count, fst);
    // The old position could point at a different entry of the new list.
    CHCSSL(-1, id, field);
  }
  if (messages) FL2MSG(listCut ? "Only 400 choices are shown" : " ");
  // A list that was built but holds nothing is reported as a failure, which makes FL2SSC blank the
  // field.
  if (count <= 0) {
    first.clear();
    status = -1;
  }
}

void FL2POP(const int32_t& field, std::string& value, int32_t& status) {
  FmMenu& f = fmmenu();
  Sm2Common& sm = sm2cmn();
  const auto k = static_cast<std::size_t>(field);
  const int32_t id = dialog();
  QuietMessages quiet;
  MESCLR();
  // Failure is set in advance, so each early return leaves an empty value and -1 behind.
  status = -1;
  value.clear();
  std::string sub;
  // A field that must be filled first leaves the rest as it stands.
  if (FLDSUB(field, text(f.LSTSPC[k]), sub) < 0) return FL2MSG(lastMessage());
  const int32_t focus = 1;
  fmFocusField(field, id, focus);
  int32_t x = 0, y = 0;
  fmFieldAnchor(field, id, x, y);
  Source s;
  const int32_t t = type2(field);
  if (fmParseList(t, sub, s) != 0) return FL2MSG(lastMessage());
  GetCommon& c = s.common();
  // Of the options in the specification only these two reach the popup.
  c.flags &= kGetNone | kGetSort;
  // Without a position of its own the popup opens at the field; the placement takes the row before
  // the column.
  if (c.placement[0] == 0 && c.placement[1] == 0) c.placement = {y, x, 0, 0};
  // A field size of 0 gives room for 1 character, one of 5000 for 1024.
  const int32_t capacity = std::clamp<int32_t>(f.FLDSIZ[k], 1, 1024);
  std::string result;
  int32_t st = 0;
  auto say = [](const char* m) { FL2MSG(m); };
  switch (t) {
    case -1: {
      int32_t count = 0, longest = 0;
      std::string variable;
      // The popup's list is built under the key -1, -1, so the list kept for the field itself,
      // with its selection, is not disturbed.
      fmChoiceList(sub, static_cast<int32_t>(trimmed(sub).size()), count, longest, c.placement, c.flags, c.prompt,
                   variable, -1, -1, st);
      if (st == 0) {
        // The builder was handed the placement and may have changed it, so a choice popup is put
        // back at the field, even where the specification names a position.
        c.placement = {y, x, 0, 0};
        FUNCHC(count, longest, c, result, capacity, st);
        Chars<128> name;
        Chars<1024> chosen;
        const int32_t nl = 128, vl = 1024;
        GETVALVAR(-1, -1, name.span(), nl);
        // When the list names a variable, the pick also assigns it the paired value, as
        // fmAssignChoice does for a scrolling list.
        if (st == 0 && name.len() > 0) {
          GETVALSEL(-1, -1, chosen.span(), vl);
          ZMLSVR(name.span(), Field::of(chosen.view().empty() ? std::string_view(" ") : chosen.view()));
        }
      }
      // Stands outside the success branch so that the temporary list is released after a failed
      // build too.
      CHCFRE(-1, -1);
      break;
    }
    case -2: say("Retrieving item names..."); FUNITM(s.item, result, capacity, st); break;
    case -3: say("Retrieving item values..."); FUNUNI(s.unique, result, capacity, st); break;
    case -4: say("Retrieving coverages..."); FUNCOV(s.data, result, capacity, st); break;
    case -5: say("Retrieving tins..."); FUNCOV(s.data, result, capacity, st); break;
    case -9: case -10: say("Retrieving grids..."); FUNCOV(s.data, result, capacity, st); break;
    case -11: say("Retrieving images..."); FUNCOV(s.data, result, capacity, st); break;
    case -6: say("Retrieving files..."); FUNFIL(s.file, result, capacity, st); break;
    case -7: say("Retrieving library data..."); FUNLIB(s.library, result, capacity, st); break;
    case -12: say("Retrieving Vaultix database data... "); FUNDBE(s.database, result, capacity, st); break;
    case -8: case -88: {
      // The symbol chooser uses the form working copy itself.
      say("Retrieving symbols...");
      // The form is saved before the chooser takes over the working copy, then made current and
      // loaded again; the current field is held aside and put back after the load.
      const int32_t current = f.CURFLD;
      FMSAVE(id);
      FUNSYM(s.symbol, result, capacity, st);
      sm.word(kSm2Current) = id;
      FMLOAD(id);
      fmmenu().CURFLD = current;
      break;
    }
    case -13: say("Retrieving defined layers... "); FUNLAYERS(s.layer, result, capacity, st); break;
    case -14: say("Retrieving data layers..."); FUNDATALAYERS(trimmed(sub), result, capacity, st); break;
    case -15: say("Retrieving layer columns..."); FUNLAYERCOLS(trimmed(sub), result, capacity, st); break;
    default:
      mesrtnC("FL2POP");
      FATAL(Field::of("Bad FLDTY2"));
  }
  FL2MSG(" ");
  // Only a positive status shows the lister's own message; a negative one, or a missing message,
  // gives the general text.
  if (st != 0) return FL2MSG(st > 0 && !lastMessage().empty() ? lastMessage() : std::string("Error activating popup"));
  value = result;
  status = 0;
}

// Turns a value into the text shown in the control. Only input fields listing data sets or files
// are changed: class 50 files are shown in upper case, the rest reduced by EFILE or ENAME and
// lower-cased.
std::string FL2DVL(const int32_t& field, std::string_view value) {
  const FmMenu& f = fmmenu();
  const int32_t t = type2(field);
  if (kind(field) != kFldInput || !(dataSet(t) || t == -6) || blank(value)) return std::string(value);
  bool noExtension = false, tablo = false;
  if (t == -6) {
    std::string sub;
    FileRequest r;
    int32_t st = 0;
    QuietMessages quiet;
    // If the specification cannot be substituted or read, both switches stay false and the value
    // is treated as an ordinary file.
    if (FLDSUB(field, text(f.LSTSPC[static_cast<std::size_t>(field)]), sub) == 0) {
      FUNSFL(sub, r, st);
      if (st == 0) noExtension = r.noExtension, tablo = r.cls == 50;
    }
  }
  if (tablo) return upper(trimmed(value));
  Chars<1024> out;
  const std::string v = trimmed(value);
  if (noExtension) ENAME(out.span(), Field::of(v));
  else EFILE(out.span(), Field::of(v));
  return gvtext::lower(out.str());
}

// A position of 1 or more selects that list entry; with 0 or less the value itself is written to
// the control in its shown form.
void FL2PSC(const int32_t& position, const int32_t& field, std::string_view value, int32_t& status) {
  const FmMenu& f = fmmenu();
  const int32_t id = dialog();
  status = 0;
  if (position >= 1) {
    int32_t p = position;
    fmSetListSelection(p, field, id, status);
    return;
  }
  const std::string shown = FL2DVL(field, value);
  // A first begin that answers its init line leaves the controls alone.
  if (f.QFIRST && f.FRMINI > 0) return;
  fmSetFieldValue(Field::of(shown), static_cast<int32_t>(shown.size()), field, id, status);
}

// Copies a field's new value to the display fields that show the same variable, then marks the
// field as filled, whether or not such a display exists.
void FL2STD(const int32_t& field, std::string_view given, int32_t& status) {
  FmMenu& f = fmmenu();
  std::string v(given);
  if (kind(field) == kFldCheckbox) v = checkValue(v);
  for (int32_t i = 1; i <= fields(); ++i) {
    // Fields without a variable are passed over, since two empty names would compare equal.
    if (i == field || kind(i) != kFldDisplay || var(i).empty() || var(i) != var(field)) continue;
    setValue(i, v);
    FL2DRW(0, i);
  }
  f.FILLED[static_cast<std::size_t>(field)] = 1;
  status = 0;
}

// Called for a field whose variable other lists may name: each dependent scrolling list is rebuilt
// and its field's value fitted to the new entries.
void FL2SSC(const int32_t& field) {
  const FmMenu& f = fmmenu();
  if (field < 1 || field > fields() || var(field).empty()) return;
  // The percent signs belong to the search text, so variable CO does not match %CODE%. The
  // specification is upper-cased before the search.
  std::string ref(1, '%');
  ref.append(var(field)).push_back('%');
  for (int32_t i = 1; i <= fields(); ++i) {
    if (kind(i) != kFldInput || !opt(i, 13) || !opt(i, 15)) continue;
    if (upper(text(f.LSTSPC[static_cast<std::size_t>(i)])).find(ref) == std::string::npos) continue;
    std::string first;
    int32_t st = 0;
    const int32_t messages = 1;
    FL2SCR(i, messages, first, st);
    if (st != 0) {
      FL2SET(i, " ", st);
      continue;
    }
    int32_t position = 0;
    // A rebuilt text list has lost its selection and gives 0, so the old value is tried as text;
    // an unchanged list still gives its position.
    CHCGSL(position, dialog(), i);
    FL2PSC(position, i, value(i), st);
    // When the old value does not fit the new list, the first entry takes its place, provided it
    // passes the field's own check.
    if (st != 0) {
      int32_t sel = 0;
      if (FLDVLD(i, first, sel) == 0) FL2SET(i, first, st);
    }
  }
}

bool FL2LSL(const int32_t& field, const bool& needsVar, std::string& chosen) {
  int32_t position = 0, st = 0;
  const int32_t id = dialog();
  chosen.clear();
  fmGetListSelection(position, field, id, st);
  if (st != 0 || (needsVar && fmmenu().FLDVR2[static_cast<std::size_t>(field)].view().empty())) return false;
  // The selection must be recorded first, because fmAssignChoice reads the value paired with the
  // selected entry.
  CHCSSL(position, id, field);
  return fmAssignChoice(field, chosen);
}

// Assigns the selected entry's paired value to the list's variable. With "-PAIRS Apple a Pear p
// -VAR code" and Pear selected, code becomes "p". A list without a variable returns false and
// assigns nothing.
bool fmAssignChoice(int32_t field, std::string& chosen) {
  const int32_t id = dialog();
  chosen.clear();
  Chars<128> name;
  const int32_t nl = 128, vl = 1024;
  GETVALVAR(id, field, name.span(), nl);
  if (name.len() == 0) return false;
  Chars<1024> v;
  GETVALSEL(id, field, v.span(), vl);
  chosen = v.str();
  // An empty value is assigned as one blank, while the caller still receives it empty.
  ZMLSVR(name.span(), Field::of(chosen.empty() ? std::string_view(" ") : std::string_view(chosen)));
  return true;
}
