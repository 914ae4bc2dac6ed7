// The directive rows and DIRTAB, the directive names the interpreter knows, filled from them.
// Short forms share the row of their full form and have no display name, so &COMMANDS lists
// each directive once in its mixed case. A new directive is a row here and its handler.
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/records.h"
#include "zml/zml/settings.h"
#include "zml/zml/srcdirs.h"
#include "zml/zml/startup.h"
#include "zml/zml/termdirs.h"
#include "zml/zml/vocabulary.h"

namespace {
// Prints the notice and does nothing else: no topic is looked up. The row for &HELP stays in the
// table so that the word still selects a directive and reaches this handler.
void ADHELP(int32_t& status) {
  informC("&HELP is no longer available; the HELP command starts the documentation viewer");
  // Zero is the value ADOS also gives, so a file that still holds &HELP goes on after the notice
  // instead of stopping there.
  status = 0;
}
// &OS is known so that old files do not stop at it; it does nothing.
void ADOS(int32_t& status) { status = 0; }

// The usage texts that several rows show.
constexpr UsageText kIfUsage =
    "&IF\t<logical_expression> &THEN <statement | directive>\n"
    "    {&ELSE <statement | directive>}\n"
    " \n"
    "&IF <logical_expression> &THEN\n"
    "    <statement | directive>\n"
    "{&ELSE\n"
    "    <statement | directive>}";
// Shown by the &SELECT, &WHEN and &OTHERWISE rows, so an edit here changes the usage of all three.
// &END has a text of its own in its row, because it closes more than this block: the usage of
// &DATA ends with &END too.
constexpr UsageText kSelectUsage =
    "&SELECT\t<expression>\n"
    "  {&WHEN <value...value>\n"
    "   <statement>...\n"
    "  &WHEN <value...value>\n"
    "   <statement>}\n"
    "  {&OTHERWISE\n"
    "   <statement>}\n"
    "&END";

using Row = DirectiveRow;
// By code: code, names with their DIRTAB places, handler, flags, resume state, usage.
constexpr DirectiveRow kRows[] = {
    {dir::kAbbreviations, {{{"&ABBREVIATIONS", 1}}}, ADABBR, 0, resume::kNone,
     "&ABBREVIATIONS\t<&OFF | &ON>"},
    {dir::kArgs, {{{"&ARGS", 3}}}, ADARGS, 0, resume::kNone,
     "&ARGS\t<variable...variable>{:REST}"},
    {dir::kCall, {{{"&CALL", 5}}}, ADCALL, 0, resume::kNone,
     "&CALL\t<routine>"},
    {dir::kTest, {{{"&TEST", 76}}}, ADTEST, 0, resume::kNone,
     "&TEST\t<&OFF | &ON>"},
    {dir::kDo, {{{"&DO", 16}}}, ADDO, 0, resume::kDo,
     "&DO\t- use HELP for more information"},
    {dir::kEcho, {{{"&ECHO", 18}}}, ADECHO, Row::kKeepsArgs | Row::kEchoesItself, resume::kNone,
     "&ECHO\t<&OFF | &ON | &BRIEF> {prior_value_variable}"},
    {dir::kElse, {{{"&ELSE", 19}}}, ADELSE, 0, resume::kNone,
     kIfUsage},
    {dir::kEnd, {{{"&END", 22}}}, ADEND, 0, resume::kEnd,
     "&END\t- use HELP for more information"},
    {dir::kPause, {{{"&PAUSE", 52}}}, ADPAUS, 0, resume::kNone,
     "&PAUSE\t{prompt_string} {&SECONDS <integer>}"},
    {dir::kGoto, {{{"&GOTO", 28}}}, ADGOTO, 0, resume::kNone,
     "&GOTO\t<label>"},
    {dir::kHelp, {{{"&HELP", 29}}}, ADHELP, 0, resume::kNone,
     "&HELP\t&HELP not available anymore - use HELP instead"},
    {dir::kIf, {{{"&IF", 31}}}, ADIF, Row::kEchoesItself, resume::kNone,
     kIfUsage},
    {dir::kLabel, {{{"&LABEL", 33}}}, ADLABE, 0, resume::kNone,
     "&LABEL\t<label>"},
    {dir::kListVar, {{{"&ListVar", 42}, {"&L", 32}, {"&LV", 45}}}, [](int32_t& s) { ADLSTV(3, s); }, 0, resume::kNone,
     "&LISTVAR\t{&FILE <file_name>} {&FORMAT <string>} {&APPEND}\n"
         "{variable...variable}"},
    {dir::kListLocal, {{{"&ListLocal", 40}, {"&LL", 43}}}, [](int32_t& s) { ADLSTV(1, s); }, 0, resume::kNone,
     "&LISTLOCAL\t{&FILE <file_name>} {&FORMAT <string>} {&APPEND}\n"
         "{local_variable...local_variable}"},
    {dir::kListGlobal, {{{"&ListGlobal", 39}, {"&LG", 36}}}, [](int32_t& s) { ADLSTV(2, s); }, 0, resume::kNone,
     "&LISTGLOBAL\t{&FILE <file_name>} {&FORMAT <string>} {&APPEND}\n"
         "{global_variable...global_variable}"},
    {dir::kMessages, {{{"&MESSAGES", 49}}}, ADMESS, 0, resume::kNone,
     "&MESSAGES\t<&ON | &OFF {&INFO | &ALL} |\n"
         " &POPUP>"},
    {dir::kReturn, {{{"&RETURN", 57}}}, ADRETU, 0, resume::kNone,
     "&RETURN\t{&INFORM | &WARNING | &ERROR} {message}"},
    {dir::kPt, {{{"&PT", 54}}}, ADPT, 0, resume::kNone,
     "&PT\t{&SINGLE | &ON | &OFF}"},
    {dir::kRoutine, {{{"&ROUTINE", 58}}}, ADROUT, 0, resume::kNone,
     "&ROUTINE\t<routine>"},
    {dir::kRun, {{{"&Run", 59}, {"&R", 56}}}, ADRUN, Row::kKeepsArgs | Row::kEchoesItself, resume::kNone,
     "&RUN\t<ZML_file> {argument...argument}"},
    {dir::kRunWatch, {{{"&RunWatch", 60}, {"&RW", 61}}}, ADRUNW, 0, resume::kNone,
     "&RUNWATCH\t<watch_file>"},
    {dir::kSelect, {{{"&SELECT", 64}}}, ADSELE, 0, resume::kNone,
     kSelectUsage},
    {dir::kGetLastPoint, {{{"&GETLASTPOINT", 26}}}, ADGETL, 0, resume::kGetLastPoint,
     "&GETLASTPOINT\t "},
    {dir::kSetVar, {{{"&SetVar", 67}, {"&S", 62}, {"&SET", 65}, {"&SV", 72}}}, ADSET, Row::kEchoesItself, resume::kNone,
     "&SETVAR\t<variable> {{:}=} {value}"},
    {dir::kWorkspace, {{{"&WORKSPACE", 85}}}, ADWORK, 0, resume::kNone,
     "&WORKSPACE\t<workspace>"},
    {dir::kStop, {{{"&STOP", 71}}}, ADSTOP, 0, resume::kNone,
     "&STOP\t{message}"},
    {dir::kSystem, {{{"&SYSTEM", 73}}}, ADSYST, 0, resume::kNone,
     "&SYSTEM\t{operating_system_command}"},
    {dir::kTb, {{{"&TB", 74}}}, ADTB, 0, resume::kNone,
     "&TB\t "},
    {dir::kTty, {{{"&TTY", 79}}}, ADTTY, 0, resume::kNone,
     "&TTY\t{command}"},
    {dir::kWatch, {{{"&Watch", 83}, {"&W", 82}}}, ADWATC, 0, resume::kNone,
     "&WATCH\t<watch_file> {&APPEND} {&COMMANDS} {&COORDINATES}\n"
         "&WATCH\t<&OFF | &DISPLAY>"},
    {dir::kConvWatchToZml, {{{"&Conv_Watch_To_Zml", 8}, {"&CWTZ", 9}}}, ADCWTZ, 0, resume::kNone,
     "&CONV_WATCH_TO_ZML\t<watch_file> <ZML_file> {&COORDINATES}"},
    {dir::kType, {{{"&TYPE", 80}}}, ADTYPE, Row::kEchoesItself, resume::kNone,
     "&TYPE\t{message}"},
    {dir::kZmlPath, {{{"&ZMLPATH", 2}}}, [](int32_t& s) { ADPATH(1, s); }, 0, resume::kNone,
     "&ZMLPATH\t<path...path>"},
    {dir::kWhen, {{{"&WHEN", 84}}}, ADWHEN, 0, resume::kNone,
     kSelectUsage},
    {dir::kOtherwise, {{{"&OTHERWISE", 50}}}, ADOTHE, 0, resume::kNone,
     kSelectUsage},
    {dir::kData, {{{"&DATA", 11}}}, ADDATA, 0, resume::kNone,
     "&DATA\t<operating_system_command>\n"
         "{statement}\n"
         "{...}\n"
         "{statement}\n"
         "&END"},
    {dir::kMenu, {{{"&Menu", 47}, {"&M", 46}}}, ADMENU, 0, resume::kNone,
     "&MENU\t<menu_file> {&PULLDOWN | &SIDEBAR | &MATRIX | &FORM}\n"
         "{&TOP}\n"
         "{&FORCE}\n"
         "{&PINACTION <ZML_command>}\n"
         "{&POSITION <&MENUTYPE | &STAGGERED>}\n"
         "{&POSITION\n"
         "    <xy | &UL | &UC | &UR | &CL | &CC | &CR | &LL | &LC | &LR>\n"
         "    {&SCREEN | &DISPLAY | &WINDOW <window> | &THREAD <thread>}\n"
         "    {xy | &UL | &UC | &UR | &CL | &CC | &CR | &LL | &LC | &LR}}\n"
         "{&POSITION\n"
         "    <&ABOVE | &BELOW | &LEFT | &RIGHT | &CENTER>\n"
         "    {&SCREEN | &DISPLAY | &WINDOW <window> | &THREAD <thread>}}\n"
         "{&SIZE {&FRAME | &CANVAS} <width> <height>}\n"
         "{&STRIPE <window_stripe_text>}\n"
         "&MENU\t<menu_file> {&TOP} {&KEY} {&FORCE}\n"
         "&MENU\t<menu_file> {&DIGITIZER | &TABLET} {x1 y1 x2 y2} {&FORCE}"},
    {dir::kTerminal, {{{"&TERMINAL", 75}}}, ADTERM, 0, resume::kNone,
     "&TERMINAL\t<device> {&CURSOR | &TABLET | &MOUSE | &KEYPAD}"},
    {dir::kDescribe, {{{"&DESCRIBE", 14}}}, ADDESC, 0, resume::kNone,
     "&DESCRIBE\t<geo_dataset>"},
    {dir::kGetPoint, {{{"&GETPOINT", 27}}}, ADGETP, 0, resume::kGetPoint,
     "&GETPOINT\t{&CURRENT | &MAP | &PAGE} {&PUSH}\n"
         "{&CURRENT | &CURSOR | &DIGITIZER | &TABLET | &MOUSE}"},
    {dir::kPushPoint, {{{"&PUSHPOINT", 55}}}, ADPUSH, 0, resume::kPushPoint,
     "&PUSHPOINT\t{key x y}"},
    {dir::kSeverity, {{{"&SEVERITY", 68}}}, ADSEVE, Row::kKeepsArgs, resume::kNone,
     "&SEVERITY\t<&WARNING | &ERROR> <&IGNORE | &ROUTINE <routine> | &FAIL>"},
    {dir::kListFiles, {{{"&ListFiles", 38}, {"&LF", 35}}}, ADLSTF, 0, resume::kNone,
     "&LISTFILES\t "},
    {dir::kSetChar, {{{"&SetChar", 66}, {"&SC", 63}}}, ADSETC, 0, resume::kNone,
     "&SETCHAR\t<&FUNCTION <fun_begin_str> <fun_end_str> |\n"
         " &EXPANSION <exp_begin_str> <exp_end_str> |\n"
         " &REPETITION <rep_begin_str> <rep_end_str> |\n"
         " &SUPPRESSION <sup_str> |\n"
         " &CONTINUATION <con_str> |\n"
         " &SEPARATOR <sep_str> |\n"
         " &SUBSTITUTION <sub_str>>\n"
         "&SETCHAR\t<&ALL <fun_begin_str> <fun_end_str>\n"
         "      <exp_begin_str> <exp_end_str>\n"
         "      <rep_begin_str> <rep_end_str>\n"
         "      <sup_str> <con_str> <sep_str> <sub_str>>\n"
         "&SETCHAR\t<&STANDARD | &IBM>"},
    {dir::kMenuPath, {{{"&MENUPATH", 48}}}, [](int32_t& s) { ADPATH(2, s); }, 0, resume::kNone,
     "&MENUPATH\t<path...path>"},
    {dir::kDaLines, {{{"&DALINES", 10}}}, ADDALI, 0, resume::kNone,
     "&DALINES\t<number_of_lines | 0>"},
    {dir::kFullscreen, {{{"&FULLSCREEN", 25}}}, ADFULL, 0, resume::kNone,
     "&FULLSCREEN\t<&ON | &OFF | &NOPAGING |\n"
         " &POPUP>"},
    {dir::kListChar, {{{"&ListChar", 37}, {"&LC", 34}}}, ADLSTC, 0, resume::kNone,
     "&LISTCHAR\t "},
    {dir::kShow, {{{"&SHOW", 69}}}, ADSHOW, Row::kEchoesItself, resume::kNone,
     "&SHOW\t<parameter> {argument...argument}"},
    {dir::kFormat, {{{"&FORMAT", 24}}}, ADFMT, 0, resume::kNone,
     "&FORMAT\t<number_of_decimal_places>"},
    {dir::kStation, {{{"&STATION", 70}}}, ADSTAT, Row::kKeepsArgs, resume::kNone,
     "&STATION\t<name> {argument...argument}"},
    {dir::kFlushPoints, {{{"&FLUSHPOINTS", 23}}}, ADFLUS, 0, resume::kFlushPoints,
     "&FLUSHPOINTS\t "},
    {dir::kGtool, {{{"&GTOOL", 4}}}, [](int32_t& s) { ADPATH(3, s); }, 0, resume::kNone,
     "&GTOOL\t<path...path>"},
    {dir::kUsage, {{{"&USAGE", 81}}}, ADUSAG, 0, resume::kNone,
     "&USAGE\t<directive | function>"},
    {dir::kCommands, {{{"&COMMANDS", 7}}}, ADCOMM, 0, resume::kNone,
     "&COMMANDS\t{directive | function}"},
    {dir::kDateFormat, {{{"&Date_ForMaT", 12}, {"&DFMT", 15}}}, ADDFMT, 0, resume::kNone,
     "&DATE_FORMAT\t<format_string>"},
    {dir::kDelVar, {{{"&DelVar", 13}, {"&DV", 17}}}, ADDELV, 0, resume::kNone,
     "&DELVAR\t<variable...variable>"},
    {dir::kPopup, {{{"&POPUP", 53}}}, ADPOPU, 0, resume::kNone,
     "&POPUP\t<file>"},
    {dir::kListProgram, {{{"&ListProgram", 41}, {"&LP", 44}}}, [](int32_t& s) { ADLSTV(4, s); }, 0, resume::kNone,
     "&LISTPROGRAM\t{program_variable...program_variable}"},
    {dir::kThread, {{{"&THREAD", 77}}}, ADTHRD, Row::kKeepsArgs, resume::kNone,
     "&THREAD\t&CREATE {thread} {&MODAL} <&RUN <args> | &MENU <args> | &TTY {args}>\n"
         "&THREAD\t&DELETE <thread | &SELF | &ALL | &OTHERS>\n"
         "&THREAD\t&FOCUS <&ON | &OFF> <thread | &SELF | &ALL | &OTHERS>\n"
         "&THREAD\t&SYNCHRONIZE <thread | &SELF | &ALL | &OTHERS>"},
    {dir::kEncode, {{{"&ENCODE", 21}}}, ADENCO, 0, resume::kNone,
     "&ENCODE\t&ENCRYPT <ZML_file | menu_file> {header}\n"
         "&ENCODE\t&LISTHEADER <encoded_file>"},
    {dir::kTranslate, {{{"&TRANSLATE", 78}}}, ADTRAN, 0, resume::kNone,
     "&TRANSLATE\t&GAV <&ON | &OFF>\n"
         "&TRANSLATE\t&ZML <&ON | &OFF>\n"
         "&TRANSLATE\t&DOMAIN <domain_name>\n"
         "&TRANSLATE\t&BINDDOMAIN <domain_name> <domain_path>\n"
         "&TRANSLATE\t&DROPDOMAIN <domain_name>"},
    {dir::kIacReturn, {{{"&IACRETURN", 30}}}, ADIACRET, 0, resume::kNone,
     "&IACRETURN\t<value>"},
    {dir::kOs, {{{"&OS", 51}}}, ADOS, 0, resume::kNone,
     nullptr},
    {dir::kCodePage, {{{"&CODEPAGE", 6}}}, ADSETCPG, 0, resume::kNone,
     "&CODEPAGE\t<code_page>"},
    {dir::kEnable, {{{"&ENABLE", 20}}}, ADENABLE, 0, resume::kNone,
     "&ENABLE\t<&ON | &OFF> <thread name> <control>"},
};
// zmlDirectiveRow takes row code - 1 without searching, so the rows must stand in code order with
// no gap: the first row has code 1 and the last has dir::kLast. This assert compares the number of
// rows; the order is for whoever adds or moves a row to keep. A row put in the middle shifts the
// rows after it, and their codes must shift with them.
static_assert(std::size(kRows) == dir::kLast);

// Counts at compile time the names the rows give, short forms included. A row's unused name slots
// have a null text and add 0, so the &SetVar row adds 4 (&SetVar, &S, &SET, &SV) and the &DO row
// adds 1. The 67 rows and their 18 short forms make 85.
constexpr int countNames() {
  int n = 0;
  for (const auto& r : kRows)
    for (const auto& nm : r.names) n += nm.text != nullptr;
  return n;
}
// A new name, short or full, needs a larger kEntries and a place of its own. The places must run
// from 1 to kEntries without a repeat: DIRBD writes by place, so two names with one place would
// leave only the later one in DIRTAB and an unfilled entry elsewhere, while this count would still
// agree.
static_assert(countNames() == DirectiveTable::kEntries, "DIRTAB holds every name of the rows");
}  // namespace

// Gives the row of a directive code by position, not by search: code 7 is kRows[6], the &ELSE row.
// The row is a constant that lasts as long as the program, so the caller may keep the pointer and
// has nothing to free.
const DirectiveRow* zmlDirectiveRow(int32_t code) {
  // The results 0 (none) and -1 (ambiguous) of zmlDirectiveCode fall out here as null, so a caller
  // may pass them in unfiltered but must test the pointer before using it.
  if (code < 1 || code > dir::kLast) return nullptr;
  return &kRows[code - 1];
}
// The rows come in code order, not in the order of their DIRTAB places; &TEST, for one, is the
// fourth row but has place 76.
std::span<const DirectiveRow> zmlDirectiveRows() { return kRows; }

// Fills DIRTAB from the rows: each name goes to the entry its place gives, with the code of its
// row beside it. It has to run before a word is looked up in DIRTAB. The names are spread by place
// because the order of the table is not the order of the rows: &ListVar, &L and &LV share one row
// but go to entries 42, 32 and 45.
void DIRBD() {
  auto& d = dirtab();
  // Starting from zero lets the fill be repeated: a second run writes the same entries again and
  // ends with the same count, not with twice as many.
  d.count = 0;
  for (const auto& r : kRows) {
    // Stops at the first slot without a text, so the names of a row must fill its slots from the
    // front. countNames looks at all the slots; a name after an empty slot would be counted there
    // but would not get into DIRTAB.
    for (std::size_t k = 0; k < r.names.size() && r.names[k].text; ++k) {
      // Places count from 1 and the arrays from 0. A place of 0 turns into a very large unsigned
      // number here, so the one comparison below catches places that are too low as well as too
      // high.
      const auto at = static_cast<std::size_t>(r.names[k].place - 1);
      // A name whose place lies outside the table is passed over and not counted, so d.count then
      // ends below kEntries.
      if (at >= d.names.size()) continue;
      d.names[at].set(r.names[k].text);
      // All forms of a directive carry the same code, so after the lookup nothing depends on which
      // spelling was used: &S, &SV and &SetVar all lead to the row that calls ADSET.
      d.code[at] = r.code;
      // The first name of a row is the one to display, so the full form must stand first. For the
      // others the empty text is written on purpose, which also clears what the entry held before.
      d.display[at].set(k == 0 ? r.names[k].text : "");
      // Folds the case of the searched name only, and must come after the name is set. The display
      // text was taken from the row itself and keeps its mixed case, such as &ListVar.
      CHRFCS(d.names[at]);
      ++d.count;
    }
  }
}
