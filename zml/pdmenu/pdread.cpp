// PDREAD: pulldown and sidebar menus into the pulldown working copy. Texts, commands and
// reference names live in the string pool; the working copy holds their handles.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/tokens.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menutext.h"
#include "zml/mnmenu/menustore.h"
#include "zml/pdmenu/pdmenu.h"
#include "zml/zml/strpool.h"

namespace {
// The block format stores its end mark as a header too, so kHeaders leaves room for 19 real
// headers there and for 20 in the indented format. kWidth caps the widest-choice figure of a
// header.
constexpr int32_t kHeaders = 20, kChoices = 400, kWidth = 32;

// MESINT comes first because the %1% of the template is filled with that number when NONFTL
// reports the text.
void message(const char* templ, int32_t line) {
  MESINT(line);
  NONFTL(Field::of(templ));
}


// hdrFirst and the width arrays are not cleared, as a slot gets them when a header or choice takes
// it. The type is left alone too; PDREAD sets it after a successful read.
void startRead() {
  PdMenu& m = pdmenu();
  PdRecord& r = m.rec;
  m.store.current = 0;
  m.title.set("");
  r.headers = r.choices = 0;
  // The handles left by the last menu belong to its stored record: a new menu starts without
  // them, else the slots it does not fill would share (and later release) the other's texts.
  for (int i = 0; i < kHeaders; ++i) {
    r.hdrCount[i] = r.hdrWidest[i] = 0, r.hdrEnabled[i] = 1;
    r.hdrText[i] = r.hdrAction[i] = r.hdrRef[i] = 0;
  }
  for (int i = 0; i < kChoices; ++i) {
    r.chEnabled[i] = 1;
    r.chText[i] = r.chAction[i] = r.chRef[i] = 0;
  }
}

// The indented format: a line starting in column 1 is a header, an indented one a choice.
int32_t readIndented(int32_t unit, int32_t& counter) {
  PdRecord& r = pdmenu().rec;
  Chars<512> line;
  for (;;) {
    int32_t error = 0, eof = 0;
    MNREAD(unit, counter, error, eof, line);
    // The comma operator reports the message first and then makes -2 the result.
    if (error) return message("Error reading menu file at line %1%", counter), -2;
    if (eof) break;
    std::vector<LineToken> tokens;
    int32_t st = 0;
    CHRTKN(line, 2, tokens, st);
    if (tokens.empty()) continue;
    // A status of -1 is accepted when two tokens came back: the command is cut from the line
    // itself below, so words after the second token are not lost.
    if (st == -1 && tokens.size() != 2) return message("Invalid menu line at line %1%", counter), -3;
    int32_t width = 0;
    int32_t text = mnTextHandle(Field::of(tokens[0].text), width);
    // A line of one token is its own command, so text and action share one handle.
    int32_t action = text;
    if (tokens.size() > 1) {
      // Token starts count from 1. In "File  &run file" the second token starts at column 7, so
      // the rest begins at offset 6 and gives "&run file".
      std::string rest(Field::view(CText(line).subspan(std::size_t(tokens[1].start - 1))));
      action = strcre(Field::of(rest));
    }
    if (tokens[0].start == 1) {
      if (r.headers >= kHeaders) return mnLimit("Maximum limit of %1% menu bar headers reached", kHeaders), -3;
      int h = r.headers++;
      r.hdrText[h] = text, r.hdrAction[h] = action, r.hdrRef[h] = 0, r.hdrWidth[h] = width;
      r.hdrCount[h] = r.hdrFirst[h] = r.hdrWidest[h] = 0;
      continue;
    }
    // Without this check the header index below would be -1.
    if (r.headers == 0) {
      NONFTL(Field::of("Incorrect menu file layout./&The first menu line is a submenu line"));
      return -3;
    }
    if (r.choices >= kChoices) return mnLimit("Maximum limit of %1% sub-menu choices reached", kChoices), -3;
    int c = r.choices++, h = r.headers - 1;
    r.chText[c] = text, r.chWidth[c] = width, r.chAction[c] = action, r.chRef[c] = 0;
    // hdrFirst counts from 1, so 0 can mean a header without choices; the choice in slot 0 is
    // stored as 1.
    if (r.hdrCount[h] == 0) r.hdrFirst[h] = c + 1;
    ++r.hdrCount[h];
    r.hdrWidest[h] = std::min(std::max(r.hdrWidest[h], width), kWidth);
  }
  if (r.headers == 0) {
    NONFTL(Field::of("No valid menu bar headers in menu file"));
    return -3;
  }
  return 0;
}
}  // namespace

// Takes the next header slot for a block or for the end mark, which has the kind itself in place
// of a handle. Clearing firstChoice makes the next PDRDCH record where this header's choices
// begin.
void PDRDBH(CText text, CText reference, const int32_t& kind, int32_t& firstChoice, int32_t& status) {
  PdRecord& r = pdmenu().rec;
  firstChoice = 0;
  if (r.headers >= kHeaders) {
    mnLimit("Maximum limit of %1% menu bar headers reached", kHeaders);
    status = -3;
    return;
  }
  int h = r.headers++;
  int32_t width = 0;
  if (kind == kPdEndMenu) {
    r.hdrText[h] = kPdEndMenu, r.hdrAction[h] = kPdEndMenu, r.hdrRef[h] = 0, r.hdrWidth[h] = 0;
  } else {
    r.hdrText[h] = mnTextHandle(text, width);
    r.hdrAction[h] = r.hdrText[h];
    r.hdrRef[h] = mnReferenceHandle(reference);
    r.hdrWidth[h] = width;
  }
  r.hdrCount[h] = r.hdrFirst[h] = r.hdrWidest[h] = 0;
  status = 0;
}

// Adds one entry to the latest header. Separators, nested blocks and block ends take a choice slot
// as well, so they count towards kChoices and hdrCount.
void PDRDCH(CText text, CText reference, CText command, const int32_t& kind, int32_t& firstChoice, int32_t& status) {
  PdRecord& r = pdmenu().rec;
  if (r.headers == 0) {
    NONFTL(Field::of("Incorrect menu file layout./&The first menu line is a submenu line"));
    status = -3;
    return;
  }
  if (r.choices >= kChoices) {
    mnLimit("Maximum limit of %1% sub-menu choices reached", kChoices);
    status = -3;
    return;
  }
  int c = r.choices++, h = r.headers - 1;
  int32_t width = 0;
  r.chText[c] = mnTextHandle(text, width);
  r.chWidth[c] = width;
  r.chRef[c] = mnReferenceHandle(reference);
  // The action slot has two uses: a positive value is the handle of a command, anything else is
  // the kind of entry. PDNXCH tells them apart by the sign.
  if (kind == kPdItem) {
    r.chAction[c] = Field::len(command) ? strcre(command.first(Field::len(command))) : r.chText[c];
  } else {
    r.chAction[c] = kind;
  }
  if (!firstChoice) {
    r.hdrFirst[h] = c + 1;
    firstChoice = 1;
  }
  ++r.hdrCount[h];
  r.hdrWidest[h] = std::min(std::max(r.hdrWidest[h], width), kWidth);
  status = 0;
}

const MenuBarSink& pdSink() {
  static const MenuBarSink sink{&PDRDBH, &PDRDCH};
  return sink;
}

// Clears the working copy, fills it in the format that the type asks for and closes the unit on
// success and failure alike. A failed read leaves the record partly filled, so callers must look
// at the status first.
void PDREAD(const int32_t& unit, const int32_t& type, int32_t& status) {
  startRead();
  // The type line at the top of the file is already consumed, so counting starts at 1 and messages
  // give true file lines.
  int32_t counter = 1;
  if (type == kMnNewPulldown || type == kMnNewSidebar) {
    Chars<512> line;
    int32_t error = 0, eof = 0, st = 0;
    pdParseMenu(unit, counter, pdSink(), error, eof, line, st);
    switch (st) {
      case 0: status = 0; break;
      case -1:
        message(eof ? "Unexpected end of menu file at line %1%" : "Error reading menu file at line %1%", counter);
        status = -2;
        break;
      case -2: NONFTL(Field::of("No &BEGIN_MENU statement.")), status = -2; break;
      case -4: NONFTL(Field::of("At least one &BEGIN_BLOCK statement required")), status = -2; break;
      case -6: message("Error: No quoted string at line %1%", counter), status = -2; break;
      case -9: message("Error: No reference found at line %1%", counter), status = -2; break;
      // Other codes add no message here; the sink has already reported a full table itself.
      default: status = -3; break;
    }
  } else {
    status = readIndented(unit, counter);
  }
  if (status == 0) pdmenu().rec.type = type;
  MNCLOS(unit);
}

// The index counts from 1 and is clamped for the lookup only: 25 reads slot 20 and leaves 26. The
// header count is not consulted, so a caller of a block menu stops at the end mark.
void PDNXBH(int32_t& index, int32_t& kind, Text text, int32_t& length, int32_t& enabled) {
  const PdRecord& r = pdmenu().rec;
  Field::blank(text);
  length = 0;
  int i = std::clamp(index, 1, kHeaders) - 1;
  ++index;
  enabled = r.hdrEnabled[i];
  if (r.hdrText[i] <= 0) {
    kind = r.hdrText[i];
    return;
  }
  kind = 0;
  strget(r.hdrText[i], text, length);
}

void PDNXCH(int32_t& index, int32_t& kind, Text text, int32_t& length, int32_t& enabled) {
  const PdRecord& r = pdmenu().rec;
  Field::blank(text);
  length = 0;
  int i = std::clamp(index, 1, kChoices) - 1;
  ++index;
  enabled = r.chEnabled[i];
  // The kind comes from the action, not the text, because a nested block has a text of its own: it
  // gives both its kind and its title.
  kind = r.chAction[i] > 0 ? 0 : r.chAction[i];
  if (r.chText[i] > 0) strget(r.chText[i], text, length);
}

// A negative size becomes 0 before the cast, which would otherwise turn it into a huge length.
void pdNextHeaderC(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled, int32_t size) {
  PDNXBH(index, kind, Text(text, static_cast<size_t>(std::max(size, 0))), length, enabled);
}

void pdNextChoiceC(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled, int32_t size) {
  PDNXCH(index, kind, Text(text, static_cast<size_t>(std::max(size, 0))), length, enabled);
}
