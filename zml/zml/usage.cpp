// Usage texts of the directives and functions (from their rows), &USAGE and &COMMANDS.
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
#include "zml/funsys/funsys.h"
#include "zml/zml/dirlookup.h"
#include "zml/zml/vocabulary.h"
#include "zml/zml/zmlmsg.h"

namespace {
// A usage text of a row: each form's command name, its first line, and the lines that continue it.
void showUsage(UsageText text) {
  // Cuts the text at newlines. What stands before a tab becomes the command name and the rest its
  // first usage line; a line without a tab continues the form above it.
  std::string_view t(text);
  while (!t.empty()) {
    std::size_t end = t.find('\n');
    std::string_view line = t.substr(0, end);
    // The last line may lack its newline; the empty view then ends the loop.
    t = end == std::string_view::npos ? std::string_view() : t.substr(end + 1);
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      USAGEC(Field::of(line));
      continue;
    }
    MESCMD(Field::of(line.substr(0, tab)));
    USAGE(Field::of(line.substr(tab + 1)));
  }
}
ZmlCommon& C() { return zmlcmn(); }
}  // namespace

// Directive codes and function codes share one number range, with functions shifted up by
// kFunctionUsage. The directive table is asked first. A directive without a usage text shows
// nothing, whereas a function without one still shows its name.
void ZMLUSG(int32_t code) {
  if (const DirectiveRow* row = zmlDirectiveRow(code)) {
    if (row->usage) showUsage(row->usage);
    return;
  }
  if (const FunctionRow* row = zmlFunctionRow(code - kFunctionUsage)) {
    if (row->usage) {
      showUsage(row->usage);
      return;
    }
    // The function's name as the command name, one blank line.
    MESCMD(Field::of(std::string("[") + row->name));
    USAGE(Field::of(" "));
    return;
  }
  zmlmsgC(kZmlFatal, "Invalid CODE (ZMLUSG)");
}

// The return value and status say the same thing: true with 0, false with -1 after the error
// message.
bool ZMLOKT(int32_t& status) {
  if (C().ints.terminalTypeSet) {
    status = 0;
    return true;
  }
  zmlmsgC(kZmlError, "Terminal type has not been set with the &TERMINAL directive");
  status = -1;
  return false;
}

// Takes exactly one word and tries it as a directive, then as a function. It scans with a copy of
// tokenPos, so the shared position does not move.
void ADUSAG(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos, len = 0, st = 0;
  Chars<128> word;
  TOKNXT(c.text.line, c.ints.lineLength, pos, word, len, st);
  Chars<128> extra;
  // Preset to 1, end of line, and changed by a second scan that is made after a good first word.
  // Any further word, a missing word, or one too long for the field (status 5) shows the usage of
  // &USAGE itself.
  int32_t elen = 0, est = 1;
  if (st == 2) TOKNXT(c.text.line, c.ints.lineLength, pos, extra, elen, est);
  if (st != 2 || est != 1) {
    ZMLUSG(dir::kUsage);
    status = -1;
    return;
  }
  std::string w = word.str();
  int32_t entry = zmlDirectiveEntry(std::string_view(word.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 128))));
  if (entry == -1) {
    meschrC(w.c_str());
    zmlmsgC(kZmlError, "Ambiguous directive: %1%");
    status = -1;
    return;
  }
  // Entries count from 1, hence the minus one for the code table. With no entry found, control
  // goes on to the function names.
  if (entry > 0) {
    ZMLUSG(dirtab().code[static_cast<std::size_t>(entry - 1)]);
    MESSET(0);
    status = 0;
    return;
  }
  // Function names are looked up without brackets and in capitals, so "[substr]" is searched as
  // "SUBSTR". The word as typed stays in w for the messages.
  std::string fw = w;
  if (!fw.empty() && fw[0] == '[') fw.erase(0, 1);
  if (!fw.empty() && fw.back() == ']') fw.pop_back();
  for (char& ch : fw) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  int32_t code = 0;
  FUNNDX(Field::of(fw), code);
  if (code == fun::kAmbiguous) {
    meschrC(w.c_str());
    zmlmsgC(kZmlError, "Ambiguous function  %1%");
    status = -1;
    return;
  }
  if (code > 0) {
    // Adds the offset that ZMLUSG takes off again.
    ZMLUSG(code + kFunctionUsage);
    MESSET(0);
    status = 0;
    return;
  }
  meschrC(w.c_str());
  zmlmsgC(kZmlError, "%1% does not exist");
  status = -1;
}

// The first character picks the lists: "&S" searches directives, "S" searches functions, and no
// word gives both. A word too long for the field counts as no word.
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
      // Names are packed at a fixed width of 18, without separators, and DSPLST is told the same
      // width; the functions below use 12 in the same way.
      for (const auto& nm : dirtab().display) names.append(nm.c.data(), 18);
      DSPLST(Field::of(pattern.empty() ? std::string("&") : pattern), Field::of(names), 18,
             DirectiveTable::kEntries, 20, wst);
    }
  }
  // A nonzero wst from the first list skips the second one, but P23END still runs and the status
  // is still 0.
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
