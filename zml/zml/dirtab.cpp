// DIRTAB: the directive names the interpreter knows. Short forms share the code of their full
// form and have no display name, so &COMMANDS lists each directive once in its mixed case.
#include "platform/gvbase/text.h"
#include "zml/zml/records.h"
#include "zml/zml/startup.h"

namespace {
struct Entry {
  const char* name;
  int32_t code;
  bool shortForm;
};
constexpr Entry kDirectives[DirectiveTable::kEntries] = {
    {"&ABBREVIATIONS", 1, false}, {"&ZMLPATH", 34, false},     {"&ARGS", 2, false},
    {"&GTOOL", 54, false},        {"&CALL", 3, false},         {"&CODEPAGE", 66, false},
    {"&COMMANDS", 56, false},     {"&Conv_Watch_To_Zml", 32, false}, {"&CWTZ", 32, true},
    {"&DALINES", 47, false},      {"&DATA", 37, false},        {"&Date_ForMaT", 57, false},
    {"&DelVar", 58, false},       {"&DESCRIBE", 40, false},    {"&DFMT", 57, true},
    {"&DO", 5, false},            {"&DV", 58, true},           {"&ECHO", 6, false},
    {"&ELSE", 7, false},          {"&ENABLE", 67, false},      {"&ENCODE", 62, false},
    {"&END", 8, false},           {"&FLUSHPOINTS", 53, false}, {"&FORMAT", 51, false},
    {"&FULLSCREEN", 48, false},   {"&GETLASTPOINT", 24, false}, {"&GETPOINT", 41, false},
    {"&GOTO", 10, false},         {"&HELP", 11, false},        {"&IACRETURN", 64, false},
    {"&IF", 12, false},           {"&L", 14, true},            {"&LABEL", 13, false},
    {"&LC", 49, true},            {"&LF", 44, true},           {"&LG", 16, true},
    {"&ListChar", 49, false},     {"&ListFiles", 44, false},   {"&ListGlobal", 16, false},
    {"&ListLocal", 15, false},    {"&ListProgram", 60, false}, {"&ListVar", 14, false},
    {"&LL", 15, true},            {"&LP", 60, true},           {"&LV", 14, true},
    {"&M", 38, true},             {"&Menu", 38, false},        {"&MENUPATH", 46, false},
    {"&MESSAGES", 17, false},     {"&OTHERWISE", 36, false},   {"&OS", 65, false},
    {"&PAUSE", 9, false},         {"&POPUP", 59, false},       {"&PT", 19, false},
    {"&PUSHPOINT", 42, false},    {"&R", 21, true},            {"&RETURN", 18, false},
    {"&ROUTINE", 20, false},      {"&Run", 21, false},         {"&RunWatch", 22, false},
    {"&RW", 22, true},            {"&S", 25, true},            {"&SC", 45, true},
    {"&SELECT", 23, false},       {"&SET", 25, true},          {"&SetChar", 45, false},
    {"&SetVar", 25, false},       {"&SEVERITY", 43, false},    {"&SHOW", 50, false},
    {"&STATION", 52, false},      {"&STOP", 27, false},        {"&SV", 25, true},
    {"&SYSTEM", 28, false},       {"&TB", 29, false},          {"&TERMINAL", 39, false},
    {"&TEST", 4, false},          {"&THREAD", 61, false},      {"&TRANSLATE", 63, false},
    {"&TTY", 30, false},          {"&TYPE", 33, false},        {"&USAGE", 55, false},
    {"&W", 31, true},             {"&Watch", 31, false},       {"&WHEN", 35, false},
    {"&WORKSPACE", 26, false},
};
}  // namespace

void DIRBD() {
  auto& d = dirtab();
  for (int i = 0; i < DirectiveTable::kEntries; ++i) {
    d.names[static_cast<std::size_t>(i)].set(kDirectives[i].name);
    d.code[static_cast<std::size_t>(i)] = kDirectives[i].code;
    d.display[static_cast<std::size_t>(i)].set("");
  }
  d.count = 0;
  for (int i = 0; i < DirectiveTable::kEntries; ++i) {
    ++d.count;
    auto k = static_cast<std::size_t>(i);
    if (!kDirectives[i].shortForm) d.display[k] = d.names[k];
    CHRFCS(d.names[k]);
  }
}
