// The usage table: entries in file order, several entries of one name being the usage lines of
// one command; the texts live in a record store, (L+3)/4 words for a text of L characters.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/afile/streamunits.h"
#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/casefold.h"
#include "platform/gvbase/featclass.h"
#include "platform/gvbase/findfile.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/recstore.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textwords.h"

namespace {
// Loads the usage file into a table of names and codes, with the texts in a record store, and
// answers lookups by name or abbreviation. USGRD fills the table and USGEND empties it; USGLOK
// finds a command and returns its texts, turning to USGLST to show the possibilities when an
// abbreviation fits several. Entry j, counted from 0, has its text in record j + 1, and the
// lookups count on entries of one name standing next to each other. Three flags set from outside
// steer the lookup and the use of "*".
constexpr int32_t kTextMax = 600;

void tableReset() {
  // The store is deleted before the reset, which would lose its handle.
  if (usgcmn().store > 0) MVDEL(usgcmn().store);
  usgcmn().reset();
}

using gvtext::upper;

// One usage-file line with its "~" continuations joined; false at the end of the file.
bool readEntryLine(int32_t unit, std::string& out) {
  Chars<1024> buf;
  int32_t len = 0, st = 0;
  out.clear();
  for (;;) {
    zmlcrd(unit, buf, len, st);
    // A last line ending in "~" with nothing after it still counts as an entry.
    if (st != 0) return !out.empty();
    std::string part(buf.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 1024)));
    if (out.empty()) {
      std::string_view sig = Field::view(Field::of(part));
      // Blank and "#" lines are skipped only before an entry starts; inside a continuation they
      // are text. The blank test comes first, so part[0] is not read from an empty string.
      if (sig.find_first_not_of(' ') == std::string_view::npos || part[0] == '#') continue;
    }
    out += part;
    std::size_t last = out.find_last_not_of(' ');
    if (last == std::string::npos || out[last] != '~') break;
    // Cuts the "~" and what follows it, and puts a blank there so the joined parts do not run
    // together.
    out.resize(last);
    out += ' ';
  }
  if (out.size() > 1024) out.resize(1024);
  return true;
}

void storeText(int32_t number, const std::string& text, int32_t& status) {
  // One word more than the text needs, so an empty text still has a buffer; 9 characters fill and
  // store 3 words.
  std::vector<int32_t> words((text.size() + 3) / 4 + 1, 0);
  CHRSTR(Field::of(text), static_cast<int32_t>(text.size()), words);
  MVPUT(usgcmn().store, number, words, static_cast<int32_t>((text.size() + 3) / 4), status);
}

std::string fetchText(int32_t number) {
  std::vector<int32_t> words(kTextMax / 4 + 1, 0);
  int32_t count = 0, st = 0;
  MVGET(usgcmn().store, number, words, count, st);
  if (st != 0) return {};
  Chars<kTextMax> t;
  // The store knows whole words, so count * 4 can pass the text's length by up to 3; the cap keeps
  // it within 600.
  STRCH(words, std::min(count * 4, kTextMax), t);
  return t.str();
}

bool sameName(int a, int b) {
  const auto& e = usgcmn().entries;
  return Field::equal(e[static_cast<std::size_t>(a)].name, e[static_cast<std::size_t>(b)].name);
}
}  // namespace
GAV_REGISTER_RESET("usage table", tableReset);

UsageTable& usgcmn() {
  static UsageTable t;
  return t;
}

void USGRD(CText file, int32_t& status) {
  auto& t = usgcmn();
  status = -1;
  int32_t unit = 0, st = 0;
  zmlcop(unit, file, st);
  if (st != 0) return;
  // The old table goes only after the new file has opened, so a file that cannot be opened leaves
  // it usable. From here count stays 0 until the whole file is read.
  USGEND();
  MVCREAT(t.store, st);
  if (st != 0) {
    t.store = -1;
    zmlccl(unit);
    return;
  }
  int32_t j = 0;
  std::string line;
  while (readEntryLine(unit, line)) {
    // Tested before the entry is stored, so a file with exactly kEntries entries still loads.
    if (j == UsageTable::kEntries) {
      zmlccl(unit);
      USGEND();
      mesintC(UsageTable::kEntries);
      nonftlC("Usage file holds more than %1% entries");
      return;
    }
    int32_t code = 0;
    // The first column is the usage code, a single digit; the name starts after it and any blanks.
    if (gvFormatReadText(line.substr(0, 1), "(I1)", {code}) != kFmtOk) {
      USGEND();
      zmlccl(unit);
      fatalC("Cannot parse command name (USGRD)");
      return;
    }
    std::string rest = line.size() > 1 ? line.substr(1, kTextMax) : std::string();
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
    Chars<1024> expanded;
    CHREXP(Field::of(rest), Field::of("[]<>{}()|/&"), expanded);
    std::string e = expanded.str();
    std::size_t blank = e.find(' ');
    std::string name = e.substr(0, blank);
    // The first blank parts name from text; without one the whole line is the name and the text is
    // empty.
    std::string text = blank == std::string::npos ? std::string() : e.substr(blank + 1, kTextMax);
    auto& entry = t.entries[static_cast<std::size_t>(j)];
    entry.name.set(name);
    entry.code = code;
    storeText(j + 1, Field::str(Field::of(text)), st);
    ++j;
  }
  zmlccl(unit);
  t.count = j;
  status = 0;
}

void USGLOK(CText name, Text fullName, Text texts, int32_t textLength, int32_t& code,
            int32_t& count, int32_t& status) {
  auto& t = usgcmn();
  std::string n = upper(Field::view(name).substr(0, 16));
  std::size_t L = n.size();
  int found = -1, candidates = 0, noted = -1;
  bool exact = false;
  for (int j = 0; j < t.count && found < 0; ++j) {
    const auto& e = t.entries[static_cast<std::size_t>(j)];
    std::string s = upper(e.name.view());
    Chars<16> letters;
    CHRUPO(e.name, letters);
    std::string u = letters.str();
    // A full name ends the search, a mere beginning is counted while the search goes on. The name
    // CHRUPO yields for an entry counts as exact as well.
    if (s.size() >= L && s.compare(0, L, n) == 0) {
      if (s.size() == L) {
        found = j;
        exact = true;
        break;
      }
      ++candidates;
      noted = j;
    }
    if (L > 0 && u == n) {
      found = j;
      exact = true;
    }
  }
  if (found < 0) {
    // An abbreviation stands for one command when its candidates are one run of equal names: 3
    // candidates ending at entry 7 need 5 and 6 to be named like 7. Candidates scattered over the
    // table fail this, and so does flag 1 being off.
    bool oneCommand = t.flags[0] != 0 && candidates > 0 && noted - (candidates - 1) >= 0;
    for (int k = noted - (candidates - 1); oneCommand && k < noted; ++k) oneCommand = sameName(k, noted);
    if (oneCommand) {
      found = noted - (candidates - 1);
    } else {
      status = -1;
      if (candidates > 0 && t.flags[0] != 0) {
        Chars<128> tool;
        SRCFNS(Field::of(n), 3, tool);
        if (Field::len(tool) == 0) {
          P23INI();
          int32_t stop = 0;
          P23WRT(Field::of("Command abbreviation not unique.  Possibilities:"), 0, stop);
          if (stop == 0) USGLST(Field::of(n), static_cast<int32_t>(L), stop);
          P23END();
          // Tells callers that the possibilities have been listed, unlike the plain -1.
          status = -10;
        }
      }
      return;
    }
  }
  t.found = found + 1;
  Field::set(fullName, upper(t.entries[static_cast<std::size_t>(found)].name.view()));
  int32_t c = 1;
  // The search runs from the front, so an exact hit is the first of its run and the rest are
  // counted forward; for an abbreviation the candidates are that run.
  if (exact) {
    while (found + c < t.count && sameName(found, found + c)) ++c;
  } else {
    c = candidates;
  }
  // Ten is also the number of 600-character slots CLIUSG provides.
  count = std::min(c, 10);
  Field::blank(texts);
  std::size_t w = static_cast<std::size_t>(std::max(textLength, 0));
  // Stops at the last slot that fits the caller's buffer; count is not lowered for texts left out.
  for (int32_t k = 0; k < count && (static_cast<std::size_t>(k) + 1) * w <= texts.size(); ++k)
    Field::set(texts.subspan(static_cast<std::size_t>(k) * w, w), fetchText(found + k + 1));
  code = t.entries[static_cast<std::size_t>(found)].code;
  status = 0;
}

void USGLST(CText name, int32_t length, int32_t& stop) {
  auto& t = usgcmn();
  stop = 0;
  std::string n = upper(Field::view(name).substr(0, static_cast<std::size_t>(std::max(length, 0))));
  std::vector<std::string> group;
  bool any = false;
  auto flush = [&](bool force) {
    // Names go out four to a line. Six names give one full line, and the forced flush at the end
    // writes the other two, padded with empty names because the format takes four.
    if (group.empty() || (!force && group.size() < 4)) return;
    while (group.size() < 4) group.push_back("");
    for (const auto& g : group) MESCHR(Field::of(std::string(g + std::string(16, ' ')).substr(0, 16)), 16);
    Chars<128> line;
    MESSUB(Field::of("%1,19% %2,19% %3,19% %4,19%"), line);
    P23WRT(line, 0, stop);
    group.clear();
  };
  for (int j = 0; j < t.count && stop == 0; ++j) {
    // Of a run of equal names only the last is listed, so a command with several usage lines
    // appears once.
    if (j + 1 < t.count && sameName(j, j + 1)) continue;
    const auto& e = t.entries[static_cast<std::size_t>(j)];
    bool match = length == 0;
    if (!match) {
      std::string s = upper(e.name.view());
      int32_t st = 1;
      CHRMWD(Field::of(n), e.name, st);
      match = (s.size() >= n.size() && s.compare(0, n.size(), n) == 0) || st == 0;
    }
    if (!match) continue;
    any = true;
    group.push_back(e.name.str());
    flush(false);
  }
  if (stop == 0) flush(true);
  if (length != 0 && !any) {
    MESCHR(Field::of(n));
    informC("No commands are available which match with %1%.");
  }
}

void USGEND() {
  auto& t = usgcmn();
  // The handle test lets USGEND be called again or before a load.
  if (t.store > 0) MVDEL(t.store);
  t.store = -1;
  t.count = 0;
  t.found = 0;
}

void USGFL1(int32_t value) { usgcmn().flags[0] = value; }
void USGFL2(int32_t value) { usgcmn().flags[1] = value; }
void USGFL3(int32_t value) { usgcmn().flags[2] = value; }

int32_t VALUSG(int32_t code) {
  if (code < 1 || code > 3) {
    fatalC("Invalid ICODE (VALUSG)");
    return 0;
  }
  // Codes count from 1, and whatever nonzero value was set comes back as 1.
  return usgcmn().flags[static_cast<std::size_t>(code - 1)] != 0 ? 1 : 0;
}
