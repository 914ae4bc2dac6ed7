// FMREAD: a form menu file, line by line, into the form working copy. A body line is a
// definition ("%" in column 1), an empty row, a row of text labels, or a layout row of field
// places and labels. Every fault is one message with the physical line number; the file is
// closed on every road.
#include "zml/fmmenu/fmread.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gvbase/i18n.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "zml/fmmenu/fmbar.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/pdmenu/pdmenu.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"

namespace {
// Reads a form in one pass and checks it as a whole at end of file. FMREAD fetches a line and
// bodyLine sorts it: layoutLine and textRun add slots to fmmenu(), and definitionLine fills a slot
// that a layout row has already made, so a field's place must come before its definition.
// References to other fields stay as names until validate, when the slots are known. Steps return
// 0 or a fault code, and fail() leaves the word at fault in this state, where FMRERR finds it. The
// helpers below share its current line and tokens.
FmRead state;
void stateReset() { state = FmRead(); }
GAV_REGISTER_RESET("fmread", stateReset);

// Applied twice to a layout row: to the tokens as read, and again to the pieces after they are
// split at "%".
constexpr int32_t kMaxTokens = 100;
// Caps the width recorded for a label, not its stored text.
constexpr int32_t kLabelWidth = 128;
// A field is at most as wide, and a list at most as high, as a line is long: the layout adds
// widths and rows up without leaving the range of its numbers.
constexpr int32_t kMaxExtent = 1024;
// The characters that count as blank when runs are trimmed or tested for being empty.
constexpr const char* kBlanks = " \t";

// Option bits.
enum : int32_t {
  // These are bit numbers for FLDFLG and FLDQFL, not masks, so they must not be combined with "|".
  kBitRequired = 1, kBitInitial = 2, kBitQuery = 3, kBitHelp = 4, kBitReturn = 5, kBitKeep = 6,
  kBitCancel = 7, kBitStar = 8, kBitHash = 9, kBitNoecho = 10, kBitRange = 11, kBitTypein = 12,
  kBitScroll = 13, kBitIcon = 14, kBitVarList = 15, kBitSymbol = 16, kBitStep = 18,
};

using gvtext::upper;

// A keyword list of fixed-width entries for FNDLST.
struct Keywords {
  // The entries stand end to end, padded to the width: YES and NO at width 3 give "YESNO ".
  std::string list;
  int32_t width;
  int32_t count;
  // The resize also cuts, so the width must be at least the length of the longest word, or that
  // word would lose its end. The order of the words is the numbering find() returns.
  Keywords(std::initializer_list<const char*> words, int32_t w) : width(w), count(int32_t(words.size())) {
    for (const char* k : words) {
      std::string e(k);
      e.resize(std::size_t(w), ' ');
      list += e;
    }
  }
  // The 1-based entry the word selects, 0 when it selects none or several.
  int32_t find(std::string_view word) const {
    // A negative answer from FNDLST is folded into 0, which lets callers use the result directly
    // as a condition.
    int32_t index = 0;
    FNDLST(Field::of(word), int32_t(word.size()), Field::of(list), width, count, width, index);
    return index > 0 ? index : 0;
  }
};

// The order must match the enum below and the kCodes table in definition(), which is indexed by
// the same number.
const Keywords kKinds({"DISPLAY", "INPUT", "BUTTON", "SETBUTTON", "SLIDER", "CHOICE", "CHECKBOX"}, 10);
enum { kDisplay = 1, kInput, kButton, kSetButton, kSlider, kChoice, kCheckbox };
// The position is stored unchanged in FLDTY2 and compared with kTyInteger and kTyReal, so the
// order is part of the stored form.
const Keywords kValueTypes({"INTEGER", "REAL", "DATE", "CHARACTER", "LOGICAL", "XY"}, 10);
// Full names in the same order as kValueTypes, so that message 9029 names the type found rather
// than the word as typed.
const char* const kValueTypeNames[] = {"INTEGER", "REAL", "DATE", "CHARACTER", "LOGICAL", "XY"};
// The position is stored negated in FLDTY2: FILE is sixth and becomes -6. The sign is how isList()
// tells a list from a plain value type.
const Keywords kListSources({"CHOICE", "ITEM", "UNIQUE", "COVERAGE", "TIN", "FILE", "LIBRARY", "SYMBOL", "GRID",
                             "STACK", "IMAGE", "DATABASE", "DEFLAYERS", "DATALAYER", "LAYERCOLS"},
                            9);
// YES must stay first, because the callers test for 1.
const Keywords kYesNo({"YES", "NO"}, 3);

// The line's tokens, counted from 1.
int32_t count() { return int32_t(state.tokens.size()); }
// There is no range check: k must be from 1 to count(), which callers make sure of before they
// ask.
const LineToken& token(int32_t k) { return state.tokens[std::size_t(k - 1)]; }
std::string_view word(int32_t k) { return token(k).text; }
// The line from the start of token k to the end of the last token.
std::string rest(int32_t k) {
  // Cuts from the line itself rather than joining tokens, so quotes and the spacing between words
  // survive. Columns count from 1 and the end is included: a start of 10 and an end of 24 give 15
  // characters from offset 9.
  const LineToken& a = token(k);
  const LineToken& b = state.tokens.back();
  return std::string(std::string_view(state.line.data(), state.line.size())
                         .substr(std::size_t(a.start - 1), std::size_t(b.end - a.start + 1)));
}
std::string unquoted(std::string_view w) {
  // The result is cut to the length CHRUNQ reports, since the buffer is wider than the text.
  Chars<1024> out;
  int32_t length = 0;
  CHRUNQ(Field::of(w), out, length);
  return std::string(out.data(), std::size_t(length));
}
int32_t handleOf(std::string_view text) { return strcre(Field::of(text)); }
// Gives a field a pool string of its own that holds no text yet, as distinct from 0, which stands
// for no string.
int32_t emptyHandle() {
  int32_t h = 0;
  strnew(h);
  return h;
}
// Upper-casing here is what makes field and variable names match regardless of case, since the
// later comparisons are between stored names.
Name32 name32(std::string_view s) { return Name32(upper(s)); }
void setBit(int32_t field, int32_t bit, bool value = true) { FLDFLG(bit, value, fmmenu().OPTION[field]); }
// A value of -99 counts as no options. Tested as bits it would appear to have many of them set.
bool hasBit(int32_t field, int32_t bit) {
  int32_t o = fmmenu().OPTION[field];
  return o != -99 && FLDQFL(bit, o);
}
// Returns the code so that a caller can record the word and leave in one statement. It overwrites
// arg even when no word is given; arg2 is not touched, so a fault with two words sets that one
// first.
int32_t fail(int32_t code, std::string arg = {}) {
  state.arg = std::move(arg);
  return code;
}

// A label token: its text and width (a quoted one loses its quotes and two columns).
struct Label {
  std::string text;
  int32_t width;
};
Label labelOf(std::string_view w) {
  if (!w.empty() && (w[0] == '\'' || w[0] == '"')) {
    // A quote never closed (the token runs to the end of the line) loses only itself.
    bool closed = w.size() >= 2 && w.back() == w[0];
    // 'OK' with both quotes is 4 characters and gets width 2; 'OK without the closing quote is 3
    // and also gets 2. A lone quote gets width 0.
    return {unquoted(w), int32_t(w.size()) - (closed ? 2 : 1)};
  }
  return {std::string(w), int32_t(w.size())};
}

// ---- Text runs and layout lines ----

// One text run (not blank) into labels; the caller has counted the first slot.
int32_t textRun(std::string_view text, int32_t firstColumn) {
  // Both callers filter out blank text first, so this and the next test guard a precondition and
  // are not answers to a bad menu file.
  if (text.empty()) {
    mesrtnC("FMRBCK");
    FATAL(Field::of("Zero length string (FMRBCK)"));
  }
  if (text.find_first_not_of(kBlanks) == std::string_view::npos) {
    mesrtnC("FMRBCK");
    FATAL(Field::of("Blank string (FMRBCK)"));
  }
  FmMenu& f = fmmenu();
  // Trailing blanks go before the split, so they do not widen the last label. The test above
  // guarantees that a non-blank character is found.
  std::size_t last = text.find_last_not_of(kBlanks);
  text = text.substr(0, last + 1);
  bool counted = true;  // the caller's slot is still free
  std::size_t from = 0;
  bool afterCaret = false;
  for (;;) {
    // A caret ends one label and starts another, so a single run can yield several slots.
    std::size_t caret = text.find('^', from);
    std::size_t end = caret == std::string_view::npos ? text.size() : caret;
    std::string_view piece = text.substr(from, end - from);
    std::size_t lead = piece.find_first_not_of(kBlanks);
    if (lead != std::string_view::npos) {
      // The caret takes no column of its own: the next piece starts where the caret stood. For
      // "Name^Code" at column 1, the second piece has offset 5 and so column 1 + 5 - 1 = 5. Blanks
      // after a caret still push the text to the right.
      int32_t column = firstColumn + int32_t(from + lead) - (afterCaret ? 1 : 0);
      Chars<1024> buffer;
      std::string_view shown = piece.substr(lead);
      Field::set(buffer, shown);
      // Limits the length to what the buffer can hold before the text is substituted.
      int32_t length = int32_t(std::min(shown.size(), buffer.size()));
      // May change the text and its length. The column was worked out before from the line as
      // typed, so a longer or shorter replacement does not move the labels after it.
      I18NSUB(buffer, length);
      if (length > 0) {
        // The first label uses the slot the caller counted; later ones must pass the field limit
        // themselves.
        if (!counted) {
          if (f.NFIELD >= kFmFields) return fail(9015);
          ++f.NFIELD;
        }
        counted = false;
        int i = f.NFIELD;
        f.FLDROW[i] = f.FRMLIN;
        f.FLDCOL[i] = column;
        f.FLDTYP[i] = kFldLabel;
        // Width is taken after substitution and capped at 128, while FLDVAL keeps the full text.
        f.FLDWID[i] = std::min(length, kLabelWidth);
        f.OPTION[i] = 0;
        // An empty name marks the slot as one that no definition can refer to.
        f.FLDNAM[i] = Name32();
        f.FLDVAL[i] = strcre(CText(buffer.data(), std::size_t(length)));
        f.INIVAL[i] = f.LSTSPC[i] = f.LSTLIN[i] = f.LSTDAT[i] = 0;
      }
    }
    if (caret == std::string_view::npos) break;
    from = caret + 1;
    afterCaret = true;
  }
  // A run whose pieces all came out empty gives its slot back.
  if (counted) --f.NFIELD;
  return 0;
}

// Counts a slot for a run and hands the run to textRun.
int32_t flushRun(int32_t start, int32_t end) {
  // Start and end are 1-based columns, both included, hence the shift by one for the offset.
  std::string_view line(state.line.data(), state.line.size());
  std::string_view text = line.substr(std::size_t(start - 1), std::size_t(end - start + 1));
  // A blank run has to stop here, since textRun treats one as fatal.
  if (text.find_first_not_of(kBlanks) == std::string_view::npos) return 0;
  FmMenu& f = fmmenu();
  if (f.NFIELD >= kFmFields) return fail(9015);
  ++f.NFIELD;
  return textRun(text, start);
}

// Turns a row into slots from left to right: words between places are gathered into a run, and a
// place first flushes the run before it, so slot numbers follow the columns.
int32_t layoutLine() {
  // Every "%" after the first character of a token starts a token of its own.
  std::vector<LineToken> split;
  for (const LineToken& t : state.tokens) {
    std::size_t from = 0;
    // Starting at 1 leaves a leading "%" with its own name, and the step at the full size closes
    // the last piece. "AB%X%Y" at column 5 gives "AB" at 5 to 6, "%X" at 7 to 8 and "%Y" at 9 to
    // 10.
    for (std::size_t k = 1; k <= t.text.size(); ++k) {
      if (k == t.text.size() || t.text[k] == '%') {
        // Splitting can raise the count above what the tokenizer accepted, so the limit is tested
        // again.
        if (split.size() >= std::size_t(kMaxTokens)) return fail(9042);
        split.push_back({t.text.substr(from, k - from), t.start + int32_t(from), t.start + int32_t(k) - 1});
        from = k;
      }
    }
  }
  FmMenu& f = fmmenu();
  // Columns start at 1, so a start of 0 can mean that no run is open.
  int32_t runStart = 0, runEnd = 0;
  for (const LineToken& t : split) {
    if (t.text[0] != '%') {
      // Neighbouring words extend the same run, so "First name" becomes one label with its inner
      // space kept.
      if (!runStart) runStart = t.start;
      runEnd = t.end;
      continue;
    }
    if (runStart) {
      if (int32_t st = flushRun(runStart, runEnd)) return st;
      runStart = 0;
    }
    if (t.text.size() == 1) return fail(9014);
    Name32 name = name32(std::string_view(t.text).substr(1));
    // Looks at the slots of earlier rows too, so a name can be placed once in the whole form.
    // Labels have empty names and do not match.
    for (int i = 1; i <= f.NFIELD; ++i)
      if (Field::equal(f.FLDNAM[i], name)) return fail(9023, name.str());
    if (f.NFIELD >= kFmFields) return fail(9015);
    int i = ++f.NFIELD;
    f.FLDNAM[i] = name;
    f.FLDROW[i] = f.FRMLIN;
    f.FLDCOL[i] = t.start;
    // The slot stays in this state until a definition line gives it a real type; definitionLine
    // refuses slots of other types except free ones.
    f.FLDTYP[i] = kFldUndefined;
    Field::blank(state.line.span().subspan(std::size_t(t.start - 1), t.text.size()));
  }
  // Text after the last place has no place behind it to flush it.
  if (runStart) return flushRun(runStart, runEnd);
  return 0;
}

// ---- Definitions ----

// The option text of an argument token: unquoted, as a new handle.
int32_t textHandle(int32_t k) { return handleOf(unquoted(word(k))); }
// A NEXT argument: "%" and a field name.
int32_t nextName(int32_t field, int32_t k) {
  // Checks just the form of the name. Whether the field exists is left to validate, because it may
  // be placed further down in the file.
  if (word(k).empty() || word(k)[0] != '%') return fail(9028);
  fmmenu().NXTNAM[field] = name32(word(k).substr(1));
  return 0;
}
// Accepts 1 to 1024 and stores nothing on failure. The argument is a token number, as in width()
// below.
int32_t rows(int32_t field, int32_t k) {
  int32_t n = 0, st = 0;
  DECINT(Field::of(word(k)), n, st);
  if (st != 0 || n < 1 || n > kMaxExtent) return fail(9026, std::string(word(k)));
  fmmenu().FLDNRW[field] = n;
  return 0;
}
int32_t width(int32_t field, int32_t k) {
  int32_t n = 0, st = 0;
  DECINT(Field::of(word(k)), n, st);
  if (st != 0 || n < 1 || n > kMaxExtent) return fail(9005);
  fmmenu().FLDWID[field] = n;
  return 0;
}
// A bound or step of an INTEGER (decoded as an integer) or REAL field.
bool number(int32_t k, bool integer, double& value) {
  // The result tells whether decoding worked; callers must not use the value when it is false.
  int32_t st = 0;
  if (integer) {
    int32_t n = 0;
    DECINT(Field::of(word(k)), n, st);
    value = n;
  } else {
    DECSTR(Field::of(word(k)), value, st);
  }
  return st == 0;
}
// Low and high are token numbers, not values, and the order of the two tests decides between codes
// 9030 and 9031.
int32_t bounds(int32_t field, int32_t low, int32_t high, bool integer) {
  FmMenu& f = fmmenu();
  double a = 0, b = 0;
  if (!number(low, integer, a)) return fail(9030, std::string(word(low)));
  if (!number(high, integer, b)) return fail(9031, std::string(word(high)));
  // Bounds may be typed in either order: "10 1" is stored as 1 to 10. Later code can rely on the
  // low one not being above the high one.
  if (b < a) std::swap(a, b);
  f.FLDLOW[field] = a;
  f.FLDHIH[field] = b;
  // This bit is what validate looks for when it spreads a range to other fields on the same
  // variable.
  setBit(field, kBitRange);
  return 0;
}

// The options a kind accepts; each resolves through FNDLST over the kind's own list.
enum Option {
  // RETURN appears twice because its shape differs: kOpReturn takes a text argument, while
  // kOpReturnFlag, used for buttons, stands alone.
  kOpRequired, kOpInitial, kOpQuery, kOpHelp, kOpReturn, kOpKeep, kOpNext, kOpSize, kOpStar, kOpHash,
  kOpRange, kOpTypein, kOpScroll, kOpError, kOpNoecho, kOpRows, kOpCancel, kOpIcon, kOpStep, kOpSingle,
  kOpPairs, kOpReturnFlag
};
struct OptionList {
  // The two lists run in parallel, so a word and its option must be added at the same position.
  // walkOptions also compares list addresses, which means the named objects below have to be
  // passed, not copies.
  Keywords words;
  std::vector<Option> options;
  // The option a token names, or -1.
  int find(std::string_view w) const {
    int32_t i = words.find(w);
    return i > 0 ? options[std::size_t(i - 1)] : -1;
  }
};
const OptionList kInputOptions{
    Keywords({"REQUIRED", "INITIAL", "QUERY", "HELP", "RETURN", "KEEP", "NEXT", "SIZE", "*", "#", "RANGE", "TYPEIN",
              "SCROLL", "ERROR", "NOECHO", "ROWS"},
             8),
    {kOpRequired, kOpInitial, kOpQuery, kOpHelp, kOpReturn, kOpKeep, kOpNext, kOpSize, kOpStar, kOpHash, kOpRange,
     kOpTypein, kOpScroll, kOpError, kOpNoecho, kOpRows}};
// INITIAL is listed although buttons have no such option; walkOptions stops at it and leaves it to
// be the label.
const OptionList kButtonOptions{
    Keywords({"KEEP", "CANCEL", "RETURN", "HELP", "NEXT", "ICON", "INITIAL", "QUERY", "ROWS"}, 7),
    {kOpKeep, kOpCancel, kOpReturnFlag, kOpHelp, kOpNext, kOpIcon, kOpInitial, kOpQuery, kOpRows}};
const OptionList kSetButtonOptions{Keywords({"HELP", "NEXT", "ICON", "QUERY", "ROWS"}, 5),
                                   {kOpHelp, kOpNext, kOpIcon, kOpQuery, kOpRows}};
const OptionList kSliderOptions{
    Keywords({"HELP", "KEEP", "NEXT", "QUERY", "INITIAL", "RETURN", "STEP", "TYPEIN"}, 7),
    {kOpHelp, kOpKeep, kOpNext, kOpQuery, kOpInitial, kOpReturn, kOpStep, kOpTypein}};
const OptionList kChoiceOptions{
    Keywords({"KEEP", "RETURN", "HELP", "NEXT", "INITIAL", "QUERY", "SINGLE", "PAIRS"}, 7),
    {kOpKeep, kOpReturn, kOpHelp, kOpNext, kOpInitial, kOpQuery, kOpSingle, kOpPairs}};
// CANCEL is listed so that the walk can recognise it and refuse it with 9047.
const OptionList kCheckboxOptions{Keywords({"KEEP", "RETURN", "HELP", "NEXT", "INITIAL", "QUERY", "CANCEL"}, 7),
                                  {kOpKeep, kOpReturn, kOpHelp, kOpNext, kOpInitial, kOpQuery, kOpCancel}};

// What the option walk leaves for the kind's parser.
struct Walked {
  int32_t next = 0;  // first token that is not an option
  // typeinGiven is separate because the default differs by kind: a slider takes typein as it
  // stands, true if nothing is said, while a scrolling list needs an explicit YES.
  bool scroll = false, typeinGiven = false, typein = true, rowsGiven = false;
  // Token numbers, with 0 for not given, as tokens count from 1.
  int32_t rangeLow = 0, rangeHigh = 0, step = 0;
};

// Walks the options from token k on into the field; every option word with an argument needs
// one more token.
int32_t walkOptions(const OptionList& list, int32_t field, int32_t k, Walked& w) {
  FmMenu& f = fmmenu();
  const int32_t n = count();
  // The walk ends at the first word that is no option of this kind, which is where the kind's own
  // arguments begin. If all words were options, next becomes count() + 1 and callers must test for
  // that.
  for (; k <= n; ++k) {
    int op = list.find(word(k));
    if (op < 0) break;
    if (op == kOpInitial && &list == &kButtonOptions) break;  // a button's label
    auto argument = [&](int32_t need) { return k + need <= n; };
    int32_t st = 0;
    switch (op) {
      case kOpRequired: setBit(field, kBitRequired); break;
      case kOpKeep: setBit(field, kBitKeep); break;
      case kOpCancel:
        if (&list == &kCheckboxOptions) return fail(9047, std::string(word(k)));
        setBit(field, kBitCancel);
        break;
      case kOpReturnFlag: setBit(field, kBitReturn); break;
      case kOpStar: setBit(field, kBitStar); break;
      case kOpHash: setBit(field, kBitHash); break;
      case kOpNoecho: setBit(field, kBitNoecho); break;
      case kOpSingle:
      case kOpPairs: break;  // the choice parser reads them back
      default: {
        // RANGE is the one option with two arguments. At token 5 of a 6-token line it would need
        // token 7, so the line fails with 9006.
        int32_t need = op == kOpRange ? 2 : 1;
        if (!argument(need)) return fail(9006);
        int32_t a = k + 1;
        switch (op) {
          case kOpInitial:
            if (&list == &kCheckboxOptions) {
              // Case and quotes do not matter, and the stored value is the upper-case form.
              std::string v = upper(unquoted(word(a)));
              if (v != ".TRUE." && v != ".FALSE.") return fail(9048, std::string(word(a)));
              f.INIVAL[field] = handleOf(v);
            } else {
              f.INIVAL[field] = textHandle(a);
            }
            setBit(field, kBitInitial);
            break;
          case kOpQuery: f.QRYTXT[field] = textHandle(a), setBit(field, kBitQuery); break;
          case kOpHelp: f.HLPTXT[field] = textHandle(a), setBit(field, kBitHelp); break;
          case kOpReturn: f.RETTXT[field] = textHandle(a), setBit(field, kBitReturn); break;
          case kOpError: f.ERRTXT[field] = textHandle(a); break;
          case kOpNext: st = nextName(field, a); break;
          case kOpRows:
            st = rows(field, a);
            // Lets input() tell a given number of rows from the default for a scrolling list.
            w.rowsGiven = true;
            break;
          case kOpSize: {
            int32_t v = 0, s = 0;
            DECINT(Field::of(word(a)), v, s);
            if (s != 0) return fail(9010);
            f.FLDSIZ[field] = v;
            break;
          }
          case kOpRange:
            // Just the positions are kept: the value type comes after the options, so it is not
            // yet known whether to decode integers or reals.
            w.rangeLow = a;
            w.rangeHigh = a + 1;
            break;
          // Kept as a position for the same reason as the range.
          case kOpStep: w.step = a; break;
          case kOpTypein: {
            int32_t yn = kYesNo.find(upper(word(a)));
            if (!yn) return fail(9024);
            w.typeinGiven = true;
            w.typein = yn == 1;
            break;
          }
          case kOpScroll: {
            int32_t yn = kYesNo.find(upper(word(a)));
            if (!yn) return fail(9025);
            w.scroll = yn == 1;
            break;
          }
          case kOpIcon: {
            // Stores the name SRCFND returns, not the word typed; an empty result means the icon
            // was not found.
            std::string file = SRCFND(Field::of(unquoted(word(a))), 5);
            if (file.empty()) return fail(9039, std::string(word(a)));
            f.ICONAM[field] = handleOf(file);
            break;
          }
          default: break;
        }
        if (st) return st;
        // Skips the arguments so that they are not read as options. With the loop's own step,
        // RANGE at token 5 continues at token 8.
        k += need;
      }
    }
  }
  w.next = k;
  return 0;
}

// The tokens are the place, DISPLAY, the variable, the width, then an optional form of display.
// definitionLine has already made sure there are at least four.
int32_t display(int32_t i) {
  FmMenu& f = fmmenu();
  const int32_t n = count();
  f.FLDVAR[i] = name32(word(3));
  if (int32_t st = width(i, 4)) return st;
  f.FLDVAL[i] = emptyHandle();
  if (n == 4) return 0;
  static const Keywords kinds({"VALUE", "ICON", "SYMBOL"}, 6);
  switch (kinds.find(word(5))) {
    case 1: return n == 5 ? 0 : fail(9003);
    case 2:
      if (n != 5) return fail(9003);
      setBit(i, kBitIcon);
      f.ICONAM[i] = emptyHandle();
      return 0;
    case 3:
      // The allowed lengths are 6 and 8, as in "%F DISPLAY V 4 SYMBOL MARKER ROWS 3". The seventh
      // word is tested before the length, so a wrong word there gives 9050, and ROWS without its
      // number gives 9003.
      if (n < 6) return fail(9046);
      if (n >= 7 && !Field::equal(Field::of(upper(word(7))), Field::of("ROWS"))) return fail(9050);
      if (n != 6 && n != 8) return fail(9003);
      f.LSTSPC[i] = handleOf(word(6));
      setBit(i, kBitSymbol);
      f.FLDTY2[i] = 2;
      f.LSTLIN[i] = handleOf(" ");
      f.LSTDAT[i] = 0;
      return n == 8 ? rows(i, 8) : 0;
    default: return fail(9043);
  }
}

int32_t input(int32_t i) {
  FmMenu& f = fmmenu();
  const int32_t n = count();
  f.FLDVAR[i] = name32(word(3));
  f.FLDVAL[i] = emptyHandle();
  f.FLDNRW[i] = 0;
  if (int32_t st = width(i, 4)) return st;
  Walked w;
  if (int32_t st = walkOptions(kInputOptions, i, 5, w)) return st;
  int32_t k = w.next;
  // The options used up the line and left no type.
  if (k > n) return fail(9006);
  std::string type(word(k));
  // A star or hash may be joined to the type, so "*INTEGER" sets the star bit and goes on as
  // "INTEGER". Standing apart from the type, it has already been taken as an option.
  if (type[0] == '*' || type[0] == '#') {
    setBit(i, type[0] == '*' ? kBitStar : kBitHash);
    type.erase(0, 1);
    if (type.empty()) return fail(9007);
  }
  std::string keyword;
  // Value types are tried before list sources, so a word that both lists would accept is a value
  // type.
  if (int32_t v = kValueTypes.find(type)) {
    if (k != n) return fail(9004);
    if (w.scroll) return fail(9008);
    f.FLDTY2[i] = v;
    keyword = kValueTypeNames[v - 1];
  } else if (int32_t l = kListSources.find(type)) {
    f.FLDTY2[i] = -l;
    keyword = upper(type);
    if (k < n) {
      // The list's arguments are kept as typed, as one string.
      f.LSTSPC[i] = handleOf(rest(k + 1));
      // The loop stops one short of the last token so that there is a word after -VAR to take. The
      // first -VAR counts.
      for (int32_t j = k + 1; j < n; ++j)
        if (word(j) == "-VAR" || word(j) == "-var") {
          f.FLDVR2[i] = name32(word(j + 1));
          break;
        }
    }
  } else {
    return fail(9007);
  }
  if (w.rangeLow) {
    // List types are negative and so fail this test as well; a range needs INTEGER or REAL.
    if (f.FLDTY2[i] != kTyInteger && f.FLDTY2[i] != kTyReal) return fail(9029, keyword);
    if (int32_t st = bounds(i, w.rangeLow, w.rangeHigh, f.FLDTY2[i] == kTyInteger)) return st;
  }
  // TYPEIN NO counts only for a scrolling list.
  setBit(i, kBitTypein, !w.scroll || (w.typeinGiven && w.typein));
  setBit(i, kBitScroll, w.scroll);
  if (!w.scroll) {
    // Without SCROLL the field is one row high, even if ROWS was given.
    f.FLDNRW[i] = 1;
  } else {
    if (!w.rowsGiven) f.FLDNRW[i] = 5;
    // A "%" in the list's arguments marks the list as one that refers to a variable.
    if (f.LSTSPC[i] > 0 && strtext(f.LSTSPC[i]).find('%') != std::string::npos) setBit(i, kBitVarList);
    f.LSTLIN[i] = handleOf(" ");
    f.LSTDAT[i] = 0;
  }
  return 0;
}

// BUTTON and SETBUTTON: options, the label, then what pressing it does.
int32_t button(int32_t i, bool set) {
  FmMenu& f = fmmenu();
  const int32_t n = count();
  Walked w;
  if (int32_t st = walkOptions(set ? kSetButtonOptions : kButtonOptions, i, 3, w)) return st;
  int32_t k = w.next;
  // BUTTON needs a label and at least one word of action after it; SETBUTTON needs a label, a
  // variable and a value. For "%B BUTTON OK &RETURN" k is 3, and 3 + 1 is within the 4 tokens.
  if (k + (set ? 2 : 1) > n) return fail(9006);
  Label label = labelOf(word(k));
  f.FLDWID[i] = label.width;
  f.FLDVAL[i] = handleOf(label.text);
  if (set) {
    f.FLDVAR[i] = name32(word(k + 1));
    // INIVAL holds what pressing does: here the value to set, in the other branch the action text.
    // Both keep the rest of the line as typed.
    f.INIVAL[i] = handleOf(rest(k + 2));
  } else {
    f.INIVAL[i] = handleOf(rest(k + 1));
  }
  return 0;
}

// After the options come exactly three tokens: the type, then the two bounds.
int32_t slider(int32_t i) {
  FmMenu& f = fmmenu();
  const int32_t n = count();
  f.FLDVAR[i] = name32(word(3));
  if (int32_t st = width(i, 4)) return st;
  Walked w;
  if (int32_t st = walkOptions(kSliderOptions, i, 5, w)) return st;
  int32_t k = w.next;
  if (k > n) return fail(9006);
  // INTEGER and REAL have the same positions here as in kValueTypes, so the result can be stored
  // in FLDTY2 directly.
  static const Keywords types({"INTEGER", "REAL"}, 10);
  int32_t type = types.find(word(k));
  if (!type) return fail(9007);
  // Too many words and too few have codes of their own; after both tests the high bound is the
  // last token.
  if (k + 2 < n) return fail(9033);
  if (k + 2 > n) return fail(9006);
  bool integer = type == 1;
  f.FLDTY2[i] = type;
  if (int32_t st = bounds(i, k + 1, k + 2, integer)) return st;
  setBit(i, kBitTypein, w.typein);
  // The step is 1 unless STEP was given.
  f.FLDSTP[i] = 1;
  int32_t decimals = 0;
  if (w.step) {
    double s = 0;
    if (!number(w.step, integer, s)) return fail(9032, std::string(word(w.step)));
    f.FLDSTP[i] = s;
    setBit(i, kBitStep);
    if (!integer) {
      Chars<32> t;
      CHRDBL(s, t);
      std::string_view v = t.view();
      // Counts the digits behind the point and stops at the first other character, such as an
      // exponent. "0.25" has its point at offset 1 and size 4, so 4 - 1 - 1 = 2 decimals.
      std::size_t point = v.find('.');
      if (point != std::string_view::npos) {
        std::size_t e = v.find_first_not_of("0123456789", point + 1);
        decimals = int32_t((e == std::string_view::npos ? v.size() : e) - point - 1);
      }
    }
  }
  // For a slider CHCCNT holds the number of decimals; for a CHOICE field it is the number of
  // choices.
  f.CHCCNT[i] = decimals;
  // With INITIAL the shown value stays empty here; without it the slider starts at its low bound,
  // taken after the bounds were put in order.
  if (hasBit(i, kBitInitial)) {
    f.FLDVAL[i] = emptyHandle();
  } else {
    Chars<64> t;
    if (integer) {
      int32_t length = 0;
      CHRINT(int32_t(f.FLDLOW[i]), t, length);
    } else {
      CHRNUM(f.FLDLOW[i], VALMES(1), t);
    }
    f.FLDVAL[i] = handleOf(t.view());
  }
  // The bar gets what is left after both bounds as typed, one column beside each, and 6 more.
  // Width 20 with bounds 0 and 100 leaves 20 - 2 - 4 - 6 = 8; at width 12 nothing would be left
  // and 9035 follows.
  int32_t room = f.FLDWID[i] - (int32_t(word(k + 1).size()) + 1) - (int32_t(word(k + 2).size()) + 1) - 6;
  if (room < 1) return fail(9035, f.FLDNAM[i].str());
  return 0;
}

int32_t choice(int32_t i) {
  FmMenu& f = fmmenu();
  const int32_t n = count();
  f.FLDVAR[i] = name32(word(3));
  Walked w;
  if (int32_t st = walkOptions(kChoiceOptions, i, 4, w)) return st;
  // The last of SINGLE and PAIRS among the options counts.
  bool single = false;
  for (int32_t k = 4; k < w.next; ++k) {
    int op = kChoiceOptions.find(word(k));
    if (op == kOpSingle) single = true;
    if (op == kOpPairs) single = false;
  }
  int32_t first = w.next, tokens = n - first + 1;
  // Pairs need at least a label and a value; SINGLE can do with one word.
  if (tokens < 1 || (!single && tokens == 1)) return fail(9006);
  if (!single && tokens % 2 != 0) return fail(9036);
  int32_t choices = single ? tokens : tokens / 2;
  // Tested for the whole field before the first choice is stored, so the choice table is not left
  // partly filled.
  if (f.CHCUSD + choices > kFmChoices) return fail(9037);
  f.FLDVAL[i] = emptyHandle();
  // This is the index before the field's first choice. Choice a is at CHCFST + a, for a from 1 to
  // CHCCNT, which is how validate reads them.
  f.CHCFST[i] = f.CHCUSD;
  f.CHCCNT[i] = choices;
  // Starting at -1 cancels the blank added after the last label: widths 3 and 2 give -1 + 4 + 3 =
  // 6, which is 3 + 1 + 2.
  int32_t wide = -1;
  for (int32_t c = 0; c < choices; ++c) {
    int32_t k = first + (single ? c : 2 * c);
    Label label = labelOf(word(k));
    int s = ++f.CHCUSD;
    f.CHCLAB[s] = handleOf(label.text);
    f.CHCWID[s] = label.width;
    // With SINGLE the label doubles as the value.
    f.CHCVAL[s] = handleOf(single ? label.text : unquoted(word(k + 1)));
    f.CHCSTA[s] = 0;
    wide += label.width + 1;
  }
  f.FLDWID[i] = wide;
  return 0;
}

int32_t checkbox(int32_t i) {
  FmMenu& f = fmmenu();
  f.FLDWID[i] = 3;
  f.FLDVAL[i] = emptyHandle();
  f.FLDVAR[i] = name32(word(3));
  Walked w;
  if (int32_t st = walkOptions(kCheckboxOptions, i, 4, w)) return st;
  // A checkbox has nothing after its options, so a word where the walk stopped is a bad option.
  if (w.next <= count()) return fail(9047, std::string(word(w.next)));
  return 0;
}

int32_t definition(int32_t i, int32_t kind) {
  FmMenu& f = fmmenu();
  // Indexed by the kind from kKinds; entry 0 is a filler, since definitionLine refuses an unknown
  // kind before calling.
  static const int32_t kCodes[] = {0, kFldDisplay, kFldInput, kFldButton, kFldSetButton, kFldSlider, kFldChoice,
                                   kFldCheckbox};
  f.FLDTYP[i] = kCodes[kind];
  // Must come before the parsers, which set single bits in it.
  f.OPTION[i] = 0;
  switch (kind) {
    case kDisplay: return display(i);
    case kInput: return input(i);
    case kButton: return button(i, false);
    case kSetButton: return button(i, true);
    case kSlider: return slider(i);
    case kChoice: return choice(i);
    default: return checkbox(i);
  }
}

// ---- Form options ----

int32_t formMenu(int32_t k) {
  FmMenu& f = fmmenu();
  // Clearing both counts means that a later MENU option starts the bar afresh instead of adding to
  // an earlier one.
  f.BARHDR = f.BARITM = 0;
  f.HASBAR = 1;
  std::string file = SRCFND(Field::of(unquoted(word(k))), 2);
  if (file.empty()) return fail(9051);
  int32_t unit = 0, st = 0;
  Chars<256> name(file);
  MNOPEN(name, unit, st);
  if (st != 0) return fail(9051);
  int32_t type = 0;
  MNVLID(unit, name, 0, type);
  if (type < 0) return fail(9052);  // closed by the header check
  // The file is still open on this road, unlike after a negative type, so it is closed here.
  if (type != kMnNewPulldown) {
    MNCLOS(unit);
    return fail(9052);
  }
  Chars<1024> line;
  // The menu file has its own line buffer and counter. The form's line and number stay as they
  // are, so a fault in the menu file is reported at the FORMOPT line.
  int32_t counter = 1, error = 0, eof = 0;
  pdParseMenu(unit, counter, fmSink(), error, eof, line, st);
  // Closed before the status is looked at, so all the cases below leave with the file closed.
  MNCLOS(unit);
  switch (st) {
    case 0: return 0;
    case -1: return fail(9057);
    case -2: return fail(9053);
    case -4: return fail(9054);
    case -6: return fail(9055);
    case -9: return fail(9056);
    default: return st;  // a bar limit: its message is out; the reader's own follows
  }
}

int32_t formOptions() {
  FmMenu& f = fmmenu();
  static const Keywords kOptions({"STARTFIELD", "NEXTFIELD", "MESSAGEVARIABLE", "SETVARIABLES", "MENU"}, 16);
  static const Keywords kNext({"SAME", "ADVANCE"}, 7);
  static const Keywords kSet({"RETURN", "IMMEDIATE"}, 9);
  const int32_t n = count();
  // Options come in pairs of keyword and value, hence the step of 2. A keyword that is the last
  // token has no value and gives 9006.
  for (int32_t k = 2; k <= n; k += 2) {
    int32_t op = kOptions.find(word(k));
    if (!op) return fail(9018, std::string(word(k)));
    if (k == n) return fail(9006);
    std::string_view a = word(k + 1);
    switch (op) {
      case 1:
        if (a[0] != '%') return fail(9020, std::string(a));
        state.startName = name32(a.substr(1));
        // -2 means that a name is waiting in the state. validate replaces it with the slot number,
        // or fails if it is still -2 at the end.
        f.STRFLD = -2;
        break;
      case 2:
        if (a[0] == '%') {
          state.nextName = name32(a.substr(1));
          f.NXTFLD = -2;
        } else if (int32_t v = kNext.find(a)) {
          // SAME is stored as 0 and ADVANCE as -1; positive numbers are left for a field's slot.
          f.NXTFLD = v == 1 ? 0 : -1;
        } else {
          return fail(9019, std::string(a));
        }
        break;
      case 3: f.MSGVAR = name32(a); break;
      case 4: {
        int32_t v = kSet.find(a);
        if (!v) return fail(9045);
        // IMMEDIATE gives 1 and RETURN gives 0.
        f.QIMMED = v == 2 ? 1 : 0;
        break;
      }
      default:
        if (int32_t st = formMenu(k + 1)) return st;
        break;
    }
  }
  return 0;
}

int32_t definitionLine() {
  FmMenu& f = fmmenu();
  if (count() == 1) return fail(9002);
  // bodyLine has counted this line as a layout row. Taking it back keeps definitions from opening
  // gaps in the form.
  --f.FRMLIN;
  std::string head = upper(word(1).substr(1));
  // FORMOPT and FORMINIT are tested before the field names, so a field with one of these names
  // could not be defined.
  if (head == "FORMOPT") return formOptions();
  if (head == "FORMINIT") {
    f.FRMINI = handleOf(rest(2));
    return 0;
  }
  Name32 name(head);
  int32_t i = 0;
  for (int j = 1; j <= f.NFIELD && !i; ++j)
    if (name.len() && Field::equal(f.FLDNAM[j], name)) i = j;  // labels have no name
  if (!i) return fail(9001, name.str());
  state.field = i;
  int32_t kind = kKinds.find(word(2));
  // A slot that already has a type, from an earlier definition, is refused.
  if (f.FLDTYP[i] != kFldFree && f.FLDTYP[i] != kFldUndefined) return fail(9009);
  // A checkbox needs no more than its variable, the other kinds one word further. This comes
  // before the test for an unknown kind, so a short line with a bad kind reports 9006, not 9011.
  if (count() < (kind == kCheckbox ? 3 : 4)) return fail(9006);
  if (!kind) return fail(9011, std::string(word(2)));
  return definition(i, kind);
}

// ---- The form as a whole ----

bool isList(int32_t i) { return fmmenu().FLDTYP[i] == kFldInput && fmmenu().FLDTY2[i] < 0; }
// The stored text of a choice value, or empty when it has none.
std::string valueText(int32_t h) { return h > 0 ? strtext(h) : std::string(); }

int32_t validate() {
  FmMenu& f = fmmenu();
  for (int i = 1; i <= f.NFIELD; ++i) {
    int32_t t = f.FLDTYP[i];
    if (t != kFldLabel) f.HASFLD = 1;
    // Labels and DISPLAY fields cannot be the start or next field. A name that matches just one of
    // these stays unresolved and fails after the loop.
    if (t != kFldDisplay && t != kFldLabel) {
      if (f.STRFLD == -2 && Field::equal(f.FLDNAM[i], state.startName)) f.STRFLD = i;
      if (f.NXTFLD == -2 && Field::equal(f.FLDNAM[i], state.nextName)) f.NXTFLD = i;
    }
    // A width still at -99 belongs to a place that no definition has filled.
    if (f.FLDWID[i] == -99) return fail(9013, f.FLDNAM[i].str());
    if (f.NXTNAM[i].len()) {
      bool found = false;
      for (int j = 1; j <= f.NFIELD && !found; ++j) found = Field::equal(f.FLDNAM[j], f.NXTNAM[i]);
      if (!found) {
        // Set beforehand, because fail() stores the first word alone: here the missing name, with
        // the referring field as the second.
        state.arg2 = f.FLDNAM[i].str();
        return fail(9027, f.NXTNAM[i].str());
      }
    }
    if (isList(i)) f.FLDSIZ[i] = std::min(f.FLDSIZ[i], int32_t(121));
    // A range belongs to the variable, not the field. If one field has 1 to 10, another INPUT or
    // SLIDER field on that variable without a range takes over 1 to 10, while one with 1 to 20
    // fails with 9034. The copied bit makes the taken-over range count in later comparisons.
    if ((t == kFldInput || t == kFldSlider) && hasBit(i, kBitRange)) {
      for (int j = 1; j <= f.NFIELD; ++j) {
        if (j == i || (f.FLDTYP[j] != kFldInput && f.FLDTYP[j] != kFldSlider)) continue;
        if (!Field::equal(f.FLDVAR[j], f.FLDVAR[i])) continue;
        if (!hasBit(j, kBitRange)) {
          f.FLDLOW[j] = f.FLDLOW[i];
          f.FLDHIH[j] = f.FLDHIH[i];
          setBit(j, kBitRange);
        } else if (f.FLDLOW[j] != f.FLDLOW[i] || f.FLDHIH[j] != f.FLDHIH[i]) {
          return fail(9034, f.FLDVAR[i].str());
        }
      }
    }
    if (t == kFldChoice) {
      // Looking at later fields is enough, as each pair is then met once.
      for (int j = i + 1; j <= f.NFIELD; ++j)
        if (f.FLDTYP[j] == kFldChoice && Field::equal(f.FLDVAR[j], f.FLDVAR[i])) return fail(9040, f.FLDVAR[i].str());
      for (int a = 1; a <= f.CHCCNT[i]; ++a)
        for (int b = a + 1; b <= f.CHCCNT[i]; ++b) {
          // Values are compared as stored text, so labels may repeat as long as the values differ.
          std::string x = valueText(f.CHCVAL[f.CHCFST[i] + a]), y = valueText(f.CHCVAL[f.CHCFST[i] + b]);
          if (Field::equal(Field::of(x), Field::of(y))) return fail(9041, f.FLDNAM[i].str());
        }
    }
    if (isList(i) && f.LSTSPC[i] > 0) {
      // Builds the variable's name between percent signs, such as %COVER%. A list whose arguments
      // contain it would depend on the value it is there to set. The arguments are upper-cased
      // because stored names are.
      std::string own(1, '%');
      own.append(f.FLDVAR[i].view()).push_back('%');
      if (upper(strtext(f.LSTSPC[i])).find(own) != std::string::npos) {
        state.arg2 = f.FLDVAR[i].str();
        return fail(9044, f.FLDNAM[i].str());
      }
    }
  }
  // No field took the name, so the option refers to something absent or to a label or DISPLAY
  // field.
  if (f.NXTFLD == -2) return fail(9021, state.nextName.str());
  if (f.STRFLD == -2) return fail(9022, state.startName.str());
  // Without NEXTFIELD the form behaves as if ADVANCE had been given.
  if (f.NXTFLD == -99) f.NXTFLD = -1;
  f.REFOCS = 0;
  // Without STARTFIELD, FLDNXT chooses the first field, so this has to wait until the loop has
  // checked the slots.
  if (f.STRFLD == -99) FLDNXT(0, 1, f.STRFLD);
  return 0;
}

// One body line; 0 or the code of its fault.
int32_t bodyLine() {
  FmMenu& f = fmmenu();
  // Counted before the line is looked at, so empty rows keep their height in the form.
  ++f.FRMLIN;
  std::string_view line(state.line.data(), state.line.size());
  std::size_t last = line.find_last_not_of(kBlanks);
  if (last == std::string_view::npos) return 0;
  std::size_t percent = line.find('%');
  if (percent == std::string_view::npos) {
    if (f.NFIELD >= kFmFields) return fail(9015);
    ++f.NFIELD;
    // With no "%" the line is a single run from column 1; textRun skips the leading blanks and
    // adjusts the column.
    return textRun(line.substr(0, last + 1), 1);
  }
  int32_t st = 0;
  state.tokens.clear();
  CHRTKN_NOCOMMA(state.line, percent == 0 ? kMaxTokens : -kMaxTokens, state.tokens, st);
  // A status of -2 means more tokens than the limit.
  if (st == -2) return fail(9042);
  if (state.tokens.empty()) return 0;
  // A "%" in column 1 makes a definition; anywhere else it makes a layout row, so a field place
  // cannot stand in column 1.
  return percent == 0 ? definitionLine() : layoutLine();
}
}  // namespace

// FMRERR reads the line number and the words of the last fault through this reference, so they
// remain after FMREAD returns.
FmRead& fmread() { return state; }

void FMREAD(const int32_t& unit, int32_t& status) {
  FmMenu& f = fmmenu();
  FLDCLR(true, 1, kFmFields);
  f.HASBAR = 0;
  f.HASFLD = 0;
  // Stays 0 on failure and becomes 1 after a clean read.
  f.QFIRST = 0;
  fmstore().store.current = 0;
  // Clears the names and line number a previous form left, which would otherwise reach validate
  // and the messages.
  state = FmRead();
  int32_t code = 0;
  for (;;) {
    int32_t error = 0, eof = 0;
    MNREAD(unit, state.lineNo, error, eof, state.line);
    if (error) {
      code = 9057;
      break;
    }
    // End of file is the normal way out and the one point where validate runs. A form with no
    // slots, such as a file of blank lines or of FORMOPT lines alone, counts as empty.
    if (eof) {
      if (f.NFIELD == 0) {
        code = 9012;
        break;
      }
      f.FRMWID = 0;
      code = validate();
      break;
    }
    code = bodyLine();
    if (code) break;
  }
  // One close serves all the ways out of the loop, and it comes before the message.
  MNCLOS(unit);
  // The code may be a negative status from the menu parser as well as a number of 9000 or more, so
  // the test is for nonzero.
  if (code) {
    FMRERR(code);
    status = -1;
    return;
  }
  f.QFIRST = 1;
  status = 0;
}
