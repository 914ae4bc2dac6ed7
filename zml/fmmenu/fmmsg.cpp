// The form reader's messages: 58 texts by code, each with the values that fill its
// placeholders (the line number, the word at fault, a name, the limit of 100).
#include <iterator>

#include "platform/gvbase/messages.h"
#include "zml/fmmenu/fmread.h"

namespace {
// Turns a fault code of the form reader into a message. The code picks a row of the table, and the
// row's fill kind says which values to take from the state that fmread() returns: the line number,
// one or two words, or the limit. Those values are handed over with MESINT and MESCHR in
// placeholder order, and the template follows last through NONFTL. The reader must therefore have
// set its words and line number before FMRERR is called, because the code is the one thing passed
// in.
enum Fill { kNone, kLine, kArgLine, kArg, kArgArg2, kLimitLine, kLimit };
// A template and its fill kind belong together: kArgLine supplies a word for %1% and a number for
// %2%, so a template that names the line first would need a new kind.
struct Message {
  const char* text;
  Fill fill;
};
// The row's position is its code minus 9000, so rows cannot be moved or dropped without
// renumbering the fail() calls in the reader. Code 9026, for example, reads row 26, the one about
// ROWS. Codes 9030 and 9031 share a text but stay separate rows, since the reader returns one for
// the low bound and the other for the high bound.
constexpr Message kMessages[] = {
    {"Error reading menu file (line %1%)", kLine},                                            // 9000
    {"Field %1% has been defined before being referenced (line %2%)", kArgLine},              // 9001
    {"Missing field type (line %1%)", kLine},                                                 // 9002
    {"Extra characters on DISPLAY field (line %1%)", kLine},                                  // 9003
    {"Extra characters on INPUT field (line %1%)", kLine},                                    // 9004
    {"Invalid field width (line %1%)", kLine},                                                // 9005
    {"End of line encountered (line %1%)", kLine},                                            // 9006
    {"Invalid input field type (line %1%)", kLine},                                           // 9007
    {"SCROLL is not valid for this input field type (line %1%)", kLine},                      // 9008
    {"Attempt to redefine a field (line %1%)", kLine},                                        // 9009
    {"Invalid size (line %1%)", kLine},                                                       // 9010
    {"Invalid field type %1% (line %2%)", kArgLine},                                          // 9011
    {"Empty menu file", kNone},                                                               // 9012
    {"Field %1% has not been defined", kArg},                                                 // 9013
    {"Invalid field reference (line %1%)", kLine},                                            // 9014
    {"Limit of %1% fields exceeded (line %2%)", kLimitLine},                                  // 9015
    {"Limit of %1% fields exceeded. Too many TYPEIN YES and SCROLL YES options", kLimit},     // 9016
    {"Limit of %1% fields exceeded because SLIDERS take up 2 fields", kLimit},                // 9017
    {"Invalid FORMOPT option %1% (line %2%)", kArgLine},                                      // 9018
    {"Invalid NEXTFIELD option %1% (line %2%)", kArgLine},                                    // 9019
    {"Invalid STARTFIELD field label %1% (line %2%)", kArgLine},                              // 9020
    {"NEXTFIELD %%1% has not been defined", kArg},                                            // 9021
    {"STARTFIELD %%1% has not been defined", kArg},                                           // 9022
    {"Field %1% referenced a second time (line %2%)", kArgLine},                              // 9023
    {"TYPEIN value must be YES or NO (line %1%)", kLine},                                     // 9024
    {"SCROLL value must be YES or NO (line %1%)", kLine},                                     // 9025
    {"Invalid number of ROWS: %1% (line %2%)", kArgLine},                                     // 9026
    {"NEXT field %1% referenced by field %2% does not exist", kArgArg2},                      // 9027
    {"Invalid NEXT field name (line %1%)", kLine},                                            // 9028
    {"%1% fields cannot have range values (line %2%)", kArgLine},                             // 9029
    {"Invalid range value %1% (line %2%)", kArgLine},                                         // 9030
    {"Invalid range value %1% (line %2%)", kArgLine},                                         // 9031
    {"Invalid step value %1% (line %2%)", kArgLine},                                          // 9032
    {"Extra characters on SLIDER field (line %1%)", kLine},                                   // 9033
    {"Conflicting range checks exist for variable %1%", kArg},                                // 9034
    {"Slider field %1% width is too small (line %2%)", kArgLine},                             // 9035
    {"CHOICE field does not have final value (line %1%)", kLine},                             // 9036
    {"Limit of %1% choices exceeded (line %2%)", kLimitLine},                                 // 9037
    {"Slider field %1% width is too small", kArg},                                            // 9038
    {"ICON %1% cannot be found (line %2%)", kArgLine},                                        // 9039
    {"There is more than one CHOICE field that sets variable %1%", kArg},                     // 9040
    {"Two or more choices in field %1% set the same value", kArg},                            // 9041
    {"More than %1% tokens on line (line %2%)", kLimitLine},                                  // 9042
    {"Optional display field argument should be VALUE, ICON, or SYMBOL (line %1%)", kLine},   // 9043
    {"Field %1% is based upon the variable (%2%) which it sets", kArgArg2},                   // 9044
    {"SETVARIABLES not followed by RETURN or IMMEDIATE (line %1%)", kLine},                   // 9045
    {"Missing SYMBOL type (line %1%)", kLine},                                                // 9046
    {"Invalid CHECKBOX option %1% (line %2%)", kArgLine},                                     // 9047
    {"Invalid CHECKBOX initial value %1% (line %2%)", kArgLine},                              // 9048
    {"Invalid keyword after ICON (line %1%)", kLine},                                         // 9049
    {"Invalid keyword after symbol type (line %1%)", kLine},                                  // 9050
    {"FORMOPT MENU: menu does not exist (line %1%)", kLine},                                  // 9051
    {"FORMOPT MENU: Invalid pulldown menu (line %1%)", kLine},                                // 9052
    {"No &BEGIN_MENU statement", kNone},                                                      // 9053
    {"At least one &BEGIN_BLOCK statement required", kNone},                                  // 9054
    {"No quoted string (line %1%)", kLine},                                                   // 9055
    {"No reference found (line %1%)", kLine},                                                 // 9056
    {"Error reading menu file (line %1%)", kLine},                                            // 9057
};
// Ties the table to codes 9000 to 9057. It stops the build when a row is added or lost, but cannot
// notice two rows that have changed places.
static_assert(std::size(kMessages) == 58);
// The number printed for fields, choices and tokens alike. It is not derived from the limits the
// reader tests, such as its kMaxTokens, so a change to one of those has to be repeated here.
constexpr int32_t kFirst = 9000, kLimitValue = 100;
}  // namespace

// Reads its arguments from the shared reader state, so it has to run before another FMREAD resets
// that state.
void FMRERR(const int32_t& code) {
  const FmRead& r = fmread();
  // A code outside the table becomes 9000, the general read error, so the index below stays in
  // range. This happens in practice: a bar limit met while parsing a FORMOPT MENU file comes back
  // as a negative status, and prints as 9000 with the form's line number.
  int32_t c = code >= kFirst && code < kFirst + int32_t(std::size(kMessages)) ? code : kFirst;
  const Message& m = kMessages[c - kFirst];
  switch (m.fill) {
    case kNone: break;
    case kLine: MESINT(r.lineNo); break;
    // The word goes first because it is %1% in these templates, and the line number second because
    // it is %2%.
    case kArgLine: MESCHR(Field::of(r.arg), int32_t(r.arg.size())), MESINT(r.lineNo); break;
    case kArg: MESCHR(Field::of(r.arg), int32_t(r.arg.size())); break;
    // The order matters to the meaning: for 9027 arg is the missing NEXT name and arg2 the field
    // that refers to it; for 9044 arg is the field and arg2 its variable.
    case kArgArg2:
      MESCHR(Field::of(r.arg), int32_t(r.arg.size()));
      MESCHR(Field::of(r.arg2), int32_t(r.arg2.size()));
      break;
    // Here %1% is the limit and %2% the line; kLimit below is for faults that belong to no single
    // line.
    case kLimitLine: MESINT(kLimitValue), MESINT(r.lineNo); break;
    case kLimit: MESINT(kLimitValue); break;
  }
  // The longest template, that of 9043, has 75 characters and so fits the 80 before its
  // placeholder is filled.
  Chars<80> text(m.text);
  NONFTL(text);
}
