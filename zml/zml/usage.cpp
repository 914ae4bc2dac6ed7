// Usage texts of the directives and functions, &USAGE and &COMMANDS, and the table of the
// directive handlers that are built.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/gvbase/listing.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/usage.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/termdirs.h"
#include "zml/zml/records.h"
#include "zml/zml/srcdirs.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"

namespace {
struct Form {
  const char* name;
  const char* first;
  std::vector<const char*> more;
};
// By usage code; a function without its own text here writes one blank line under its name.
const std::map<int32_t, std::vector<Form>>& usageTexts() {
  static const std::map<int32_t, std::vector<Form>> t = {
    {1, {{"&ABBREVIATIONS", "<&OFF | &ON>", {}}}},
    {2, {{"&ARGS", "<variable...variable>{:REST}", {}}}},
    {3, {{"&CALL", "<routine>", {}}}},
    {4, {{"&TEST", "<&OFF | &ON>", {}}}},
    {5, {{"&DO", "- use HELP for more information", {}}}},
    {6, {{"&ECHO", "<&OFF | &ON | &BRIEF> {prior_value_variable}", {}}}},
    {7, {{"&IF", "<logical_expression> &THEN <statement | directive>", {"    {&ELSE <statement | directive>}", " ", "&IF <logical_expression> &THEN", "    <statement | directive>", "{&ELSE", "    <statement | directive>}"}}}},
    {8, {{"&END", "- use HELP for more information", {}}}},
    {9, {{"&PAUSE", "{prompt_string} {&SECONDS <integer>}", {}}}},
    {10, {{"&GOTO", "<label>", {}}}},
    {11, {{"&HELP", "&HELP not available anymore - use HELP instead", {}}}},
    {12, {{"&IF", "<logical_expression> &THEN <statement | directive>", {"    {&ELSE <statement | directive>}", " ", "&IF <logical_expression> &THEN", "    <statement | directive>", "{&ELSE", "    <statement | directive>}"}}}},
    {13, {{"&LABEL", "<label>", {}}}},
    {14, {{"&LISTVAR", "{&FILE <file_name>} {&FORMAT <string>} {&APPEND}", {"{variable...variable}"}}}},
    {15, {{"&LISTLOCAL", "{&FILE <file_name>} {&FORMAT <string>} {&APPEND}", {"{local_variable...local_variable}"}}}},
    {16, {{"&LISTGLOBAL", "{&FILE <file_name>} {&FORMAT <string>} {&APPEND}", {"{global_variable...global_variable}"}}}},
    {17, {{"&MESSAGES", "<&ON | &OFF {&INFO | &ALL} |", {" &POPUP>"}}}},
    {18, {{"&RETURN", "{&INFORM | &WARNING | &ERROR} {message}", {}}}},
    {19, {{"&PT", "{&SINGLE | &ON | &OFF}", {}}}},
    {20, {{"&ROUTINE", "<routine>", {}}}},
    {21, {{"&RUN", "<ZML_file> {argument...argument}", {}}}},
    {22, {{"&RUNWATCH", "<watch_file>", {}}}},
    {23, {{"&SELECT", "<expression>", {"  {&WHEN <value...value>", "   <statement>...", "  &WHEN <value...value>", "   <statement>}", "  {&OTHERWISE", "   <statement>}", "&END"}}}},
    {24, {{"&GETLASTPOINT", " ", {}}}},
    {25, {{"&SETVAR", "<variable> {{:}=} {value}", {}}}},
    {26, {{"&WORKSPACE", "<workspace>", {}}}},
    {27, {{"&STOP", "{message}", {}}}},
    {28, {{"&SYSTEM", "{operating_system_command}", {}}}},
    {29, {{"&TB", " ", {}}}},
    {30, {{"&TTY", "{command}", {}}}},
    {31, {{"&WATCH", "<watch_file> {&APPEND} {&COMMANDS} {&COORDINATES}", {}}, {"&WATCH", "<&OFF | &DISPLAY>", {}}}},
    {32, {{"&CONV_WATCH_TO_ZML", "<watch_file> <ZML_file> {&COORDINATES}", {}}}},
    {33, {{"&TYPE", "{message}", {}}}},
    {34, {{"&ZMLPATH", "<path...path>", {}}}},
    {35, {{"&SELECT", "<expression>", {"  {&WHEN <value...value>", "   <statement>...", "  &WHEN <value...value>", "   <statement>}", "  {&OTHERWISE", "   <statement>}", "&END"}}}},
    {36, {{"&SELECT", "<expression>", {"  {&WHEN <value...value>", "   <statement>...", "  &WHEN <value...value>", "   <statement>}", "  {&OTHERWISE", "   <statement>}", "&END"}}}},
    {37, {{"&DATA", "<operating_system_command>", {"{statement}", "{...}", "{statement}", "&END"}}}},
    {38, {{"&MENU", "<menu_file> {&PULLDOWN | &SIDEBAR | &MATRIX | &FORM}", {"{&TOP}", "{&FORCE}", "{&PINACTION <ZML_command>}", "{&POSITION <&MENUTYPE | &STAGGERED>}", "{&POSITION", "    <xy | &UL | &UC | &UR | &CL | &CC | &CR | &LL | &LC | &LR>", "    {&SCREEN | &DISPLAY | &WINDOW <window> | &THREAD <thread>}", "    {xy | &UL | &UC | &UR | &CL | &CC | &CR | &LL | &LC | &LR}}", "{&POSITION", "    <&ABOVE | &BELOW | &LEFT | &RIGHT | &CENTER>", "    {&SCREEN | &DISPLAY | &WINDOW <window> | &THREAD <thread>}}", "{&SIZE {&FRAME | &CANVAS} <width> <height>}", "{&STRIPE <window_stripe_text>}"}}, {"&MENU", "<menu_file> {&TOP} {&KEY} {&FORCE}", {}}, {"&MENU", "<menu_file> {&DIGITIZER | &TABLET} {x1 y1 x2 y2} {&FORCE}", {}}}},
    {39, {{"&TERMINAL", "<device> {&CURSOR | &TABLET | &MOUSE | &KEYPAD}", {}}}},
    {40, {{"&DESCRIBE", "<geo_dataset>", {}}}},
    {41, {{"&GETPOINT", "{&CURRENT | &MAP | &PAGE} {&PUSH}", {"{&CURRENT | &CURSOR | &DIGITIZER | &TABLET | &MOUSE}"}}}},
    {42, {{"&PUSHPOINT", "{key x y}", {}}}},
    {43, {{"&SEVERITY", "<&WARNING | &ERROR> <&IGNORE | &ROUTINE <routine> | &FAIL>", {}}}},
    {44, {{"&LISTFILES", " ", {}}}},
    {45, {{"&SETCHAR", "<&FUNCTION <fun_begin_str> <fun_end_str> |", {" &EXPANSION <exp_begin_str> <exp_end_str> |", " &REPETITION <rep_begin_str> <rep_end_str> |", " &SUPPRESSION <sup_str> |", " &CONTINUATION <con_str> |", " &SEPARATOR <sep_str> |", " &SUBSTITUTION <sub_str>>"}}, {"&SETCHAR", "<&ALL <fun_begin_str> <fun_end_str>", {"      <exp_begin_str> <exp_end_str>", "      <rep_begin_str> <rep_end_str>", "      <sup_str> <con_str> <sep_str> <sub_str>>"}}, {"&SETCHAR", "<&STANDARD | &IBM>", {}}}},
    {46, {{"&MENUPATH", "<path...path>", {}}}},
    {47, {{"&DALINES", "<number_of_lines | 0>", {}}}},
    {48, {{"&FULLSCREEN", "<&ON | &OFF | &NOPAGING |", {" &POPUP>"}}}},
    {49, {{"&LISTCHAR", " ", {}}}},
    {50, {{"&SHOW", "<parameter> {argument...argument}", {}}}},
    {51, {{"&FORMAT", "<number_of_decimal_places>", {}}}},
    {52, {{"&STATION", "<name> {argument...argument}", {}}}},
    {53, {{"&FLUSHPOINTS", " ", {}}}},
    {54, {{"&GTOOL", "<path...path>", {}}}},
    {55, {{"&USAGE", "<directive | function>", {}}}},
    {56, {{"&COMMANDS", "{directive | function}", {}}}},
    {57, {{"&DATE_FORMAT", "<format_string>", {}}}},
    {58, {{"&DELVAR", "<variable...variable>", {}}}},
    {59, {{"&POPUP", "<file>", {}}}},
    {60, {{"&LISTPROGRAM", "{program_variable...program_variable}", {}}}},
    {61, {{"&THREAD", "&CREATE {thread} {&MODAL} <&RUN <args> | &MENU <args> | &TTY {args}>", {}}, {"&THREAD", "&DELETE <thread | &SELF | &ALL | &OTHERS>", {}}, {"&THREAD", "&FOCUS <&ON | &OFF> <thread | &SELF | &ALL | &OTHERS>", {}}, {"&THREAD", "&SYNCHRONIZE <thread | &SELF | &ALL | &OTHERS>", {}}}},
    {62, {{"&ENCODE", "&ENCRYPT <ZML_file | menu_file> {header}", {}}, {"&ENCODE", "&LISTHEADER <encoded_file>", {}}}},
    {63, {{"&TRANSLATE", "&GAV <&ON | &OFF>", {}}, {"&TRANSLATE", "&ZML <&ON | &OFF>", {}}, {"&TRANSLATE", "&DOMAIN <domain_name>", {}}, {"&TRANSLATE", "&BINDDOMAIN <domain_name> <domain_path>", {}}, {"&TRANSLATE", "&DROPDOMAIN <domain_name>", {}}}},
    {64, {{"&IACRETURN", "<value>", {}}}},
    {66, {{"&CODEPAGE", "<code_page>", {}}}},
    {67, {{"&ENABLE", "<&ON | &OFF> <thread name> <control>", {}}}},
    {101, {{"[MOD", "<integer1> <integer2>]", {}}}},
    {134, {{"[MENU", "<menu_file> {-PULLDOWN | -SIDEBAR | -MATRIX | -KEY | -FORM}", {"            {-FORCE} {-NOCLEAR}]"}}, {"[MENU", "-CLEAR]", {}}}},
    {136, {{"[USERNAME]", " ", {}}}},
    {162, {{"[DIGNUM]", " ", {}}}},
    {180, {{"[IACCONNECT", "<hostname> <program_number> <version_number> <status_variable>]", {}}, {"[IACCONNECT", "<connect_file> <status_variable>]", {}}}},
    {183, {{"[IACOPEN", "{connect_file} {-AUTH <authentication_file>}]", {}}, {"[IACOPEN", "-DISPATCH <connect_file>]", {}}, {"[IACOPEN", "-DISPATCH <hostname> <program_number>]", {}}}},
    {191, {{"[IACCLOSE]", " ", {}}}},
    {196, {{"[RANDOM", "{seed}]", {}}, {"[RANDOM", "{begin} {end}]", {}}, {"[RANDOM", "{seed} {begin} {end}]", {}}}},
  };
  return t;
}
ZmlCommon& C() { return zmlcmn(); }
}  // namespace

void ZMLUSG(int32_t code) {
  if (code == 65) return;
  const auto& t = usageTexts();
  auto it = t.find(code);
  if (it != t.end()) {
    for (const Form& f : it->second) {
      MESCMD(Field::of(f.name));
      USAGE(Field::of(f.first));
      for (const char* m : f.more) USAGEC(Field::of(m));
    }
    return;
  }
  if (code > 100 && code <= 200) {
    // The function's name as the command name, one blank line.
    const auto& ft = funtab();
    int32_t e = ft.entry[static_cast<std::size_t>(code - 100)];
    std::string name = "[";
    if (e >= 1 && e <= FunctionTable::kEntries) name += ft.names[static_cast<std::size_t>(e - 1)].str();
    MESCMD(Field::of(name));
    USAGE(Field::of(" "));
    return;
  }
  zmlmsgC(kZmlFatal, "Invalid CODE (ZMLUSG)");
}

bool ZMLOKT(int32_t& status) {
  if (C().ints.terminalTypeSet) {
    status = 0;
    return true;
  }
  zmlmsgC(kZmlError, "Terminal type has not been set with the &TERMINAL directive");
  status = -1;
  return false;
}

void ADUSAG(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos, len = 0, st = 0;
  Chars<128> word;
  TOKNXT(c.text.line, c.ints.lineLength, pos, word, len, st);
  Chars<128> extra;
  int32_t elen = 0, est = 1;
  if (st == 2) TOKNXT(c.text.line, c.ints.lineLength, pos, extra, elen, est);
  if (st != 2 || est != 1) {
    ZMLUSG(55);
    status = -1;
    return;
  }
  std::string w = word.str();
  std::string list;
  for (const auto& nm : dirtab().names) list.append(nm.c.data(), 18);
  int32_t entry = 0;
  FNDLST(word, len, Field::of(list), 18, DirectiveTable::kEntries, 18, entry);
  if (entry == -1) {
    meschrC(w.c_str());
    zmlmsgC(kZmlError, "Ambiguous directive: %1%");
    status = -1;
    return;
  }
  if (entry > 0) {
    ZMLUSG(dirtab().code[static_cast<std::size_t>(entry - 1)]);
    MESSET(0);
    status = 0;
    return;
  }
  std::string flist;
  for (const auto& nm : funtab().names) flist.append(nm.c.data(), 12);
  std::string fw = w;
  if (!fw.empty() && fw[0] == '[') fw.erase(0, 1);
  if (!fw.empty() && fw.back() == ']') fw.pop_back();
  for (char& ch : fw) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  FNDLST(Field::of(fw), static_cast<int32_t>(fw.size()), Field::of(flist), 12, FunctionTable::kEntries, 12, entry);
  if (entry == -1) {
    meschrC(w.c_str());
    zmlmsgC(kZmlError, "Ambiguous function  %1%");
    status = -1;
    return;
  }
  if (entry > 0) {
    ZMLUSG(funtab().code[static_cast<std::size_t>(entry - 1)] + 100);
    MESSET(0);
    status = 0;
    return;
  }
  meschrC(w.c_str());
  zmlmsgC(kZmlError, "%1% does not exist");
  status = -1;
}

void ADCOMM(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos, len = 0, st = 0;
  Chars<128> word;
  TOKNXT(c.text.line, c.ints.lineLength, pos, word, len, st);
  std::string pattern = st == 2 ? word.str() : std::string();
  P23INI();
  int32_t wst = 0;
  if (pattern.empty() || pattern[0] == '&') {
    P23WRT(Field::of("Directives:"), 11, wst);
    if (wst == 0) {
      std::string names;
      for (const auto& nm : dirtab().display) names.append(nm.c.data(), 18);
      DSPLST(Field::of(pattern.empty() ? std::string("&") : pattern), Field::of(names), 18,
             DirectiveTable::kEntries, 20, wst);
    }
  }
  if (wst == 0 && (pattern.empty() || pattern[0] != '&')) {
    P23WRT(Field::of("Functions:"), 10, wst);
    if (wst == 0) {
      std::string names;
      for (const auto& nm : funtab().names) names.append(nm.c.data(), 12);
      DSPLST(Field::of(pattern), Field::of(names), 12, FunctionTable::kEntries, 20, wst);
    }
  }
  P23END();
  status = 0;
}

DirectiveHandler zmlBuiltinHandler(int32_t code) {
  switch (code) {
    case 3: return ADCALL;
    case 5: return ADDO;
    case 13: return ADLABE;
    case 20: return ADROUT;
    case 9: return ADPAUS;
    case 38: return ADMENU;
    case 39: return ADTERM;
    case 47: return ADDALI;
    case 48: return ADFULL;
    case 59: return ADPOPU;
    case 61: return ADTHRD;
    case 67: return ADENABLE;
    case 1: return ADABBR;
    case 6: return ADECHO;
    case 7: return ADELSE;
    case 8: return ADEND;
    case 10: return ADGOTO;
    case 12: return ADIF;
    case 14: return [](int32_t& s) { ADLSTV(3, s); };
    case 15: return [](int32_t& s) { ADLSTV(1, s); };
    case 16: return [](int32_t& s) { ADLSTV(2, s); };
    case 17: return ADMESS;
    case 19: return ADPT;
    case 23: return ADSELE;
    case 25: return ADSET;
    case 33: return ADTYPE;
    case 40: return ADDESC;
    case 41: return ADGETP;
    case 42: return ADPUSH;
    case 24: return ADGETL;
    case 53: return ADFLUS;
    case 35: return ADWHEN;
    case 36: return ADOTHE;
    case 2: return ADARGS;
    case 18: return ADRETU;
    case 21: return ADRUN;
    case 22: return ADRUNW;
    case 43: return ADSEVE;
    case 55: return ADUSAG;
    case 56: return ADCOMM;
    case 60: return [](int32_t& s) { ADLSTV(4, s); };
    case 28: return ADSYST;
    case 37: return ADDATA;
    default: return zmlSourceHandler(code);
  }
}
