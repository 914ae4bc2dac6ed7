// The form's menu bar: headers and items from the block-format parser into the form working
// copy, as the pulldown reader stores them into its own (texts unquoted once, references upper
// case, widths at most 32).
#include "zml/fmmenu/fmbar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/tokens.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menutext.h"
#include "zml/zml/strpool.h"

namespace {
// Caps BHWIDE, the widest item under a header; BIWID keeps the uncapped width of each item.
constexpr int32_t kWidth = 32;
}  // namespace

// Every entry taken here resets firstChoice, so the next FMRDCH call knows its item is the
// header's first. The end mark takes one of the kFmBarHeaders entries too.
void FMRDBH(CText text, CText reference, const int32_t& kind, int32_t& firstChoice, int32_t& status) {
  FmMenu& f = fmmenu();
  firstChoice = 0;
  if (f.BARHDR >= kFmBarHeaders) {
    mnLimit("Maximum limit of %1% menu bar headers reached", kFmBarHeaders);
    status = -3;
    return;
  }
  int h = ++f.BARHDR;
  int32_t width = 0;
  if (kind == kPdEndMenu) {
    // The negative mark sits where a text handle would, and FMNXBH tells the two apart by sign.
    f.BHTEXT[h] = f.BHTXT2[h] = kPdEndMenu;
    f.BHREF[h] = 0;
    f.BHWID[h] = 0;
  } else {
    f.BHTEXT[h] = mnTextHandle(text, width);
    f.BHTXT2[h] = f.BHTEXT[h];
    f.BHREF[h] = mnReferenceHandle(reference);
    f.BHWID[h] = width;
  }
  f.BHENAB[h] = 1;
  f.BHCNT[h] = f.BHFRST[h] = f.BHWIDE[h] = 0;
  status = 0;
}

// Items lie in one list for the whole bar; a header owns the BHCNT entries from BHFRST on. That
// holds because items are added only to the latest header.
void FMRDCH(CText text, CText reference, CText command, const int32_t& kind, int32_t& firstChoice,
            int32_t& status) {
  FmMenu& f = fmmenu();
  if (f.BARHDR == 0) {
    NONFTL(Field::of("Incorrect menu file layout./&The first menu line is a submenu line"));
    status = -3;
    return;
  }
  if (f.BARITM >= kFmBarItems) {
    mnLimit("Maximum limit of %1% sub-menu choices reached", kFmBarItems);
    status = -3;
    return;
  }
  int c = ++f.BARITM, h = f.BARHDR;
  int32_t width = 0;
  f.BITEXT[c] = mnTextHandle(text, width);
  f.BIWID[c] = width;
  f.BIREF[c] = mnReferenceHandle(reference);
  f.BIENAB[c] = 1;
  // BIACT is a string handle when positive and the negative kind otherwise. An item without a
  // command shares its text's handle rather than holding a copy.
  if (kind == kPdItem)
    f.BIACT[c] = Field::len(command) ? strcre(command.first(Field::len(command))) : f.BITEXT[c];
  else
    f.BIACT[c] = kind;
  if (!firstChoice) {
    f.BHFRST[h] = c;
    firstChoice = 1;
  }
  ++f.BHCNT[h];
  // Item widths of 4, 0 and 50 give 32 here.
  f.BHWIDE[h] = std::min(std::max(f.BHWIDE[h], width), kWidth);
  status = 0;
}

const MenuBarSink& fmSink() {
  static const MenuBarSink sink{&FMRDBH, &FMRDCH};
  return sink;
}

void FMNXCH(int32_t& index, int32_t& kind, Text text, int32_t& length, int32_t& enabled) {
  const FmMenu& f = fmmenu();
  Field::blank(text);
  length = 0;
  // An index outside the table reads the nearest end entry, yet the caller's index still advances
  // by one.
  int i = std::clamp(index, 1, int32_t(kFmBarItems));
  ++index;
  enabled = f.BIENAB[i];
  kind = f.BIACT[i] > 0 ? 0 : f.BIACT[i];
  if (f.BITEXT[i] > 0) strget(f.BITEXT[i], text, length);
}

void FMNXBH(int32_t& index, int32_t& kind, Text text, int32_t& length, int32_t& enabled) {
  const FmMenu& f = fmmenu();
  Field::blank(text);
  length = 0;
  int i = std::clamp(index, 1, int32_t(kFmBarHeaders));
  ++index;
  enabled = f.BHENAB[i];
  // No text is fetched for a mark or an empty entry, so text stays blank and length 0.
  if (f.BHTEXT[i] < 1) {
    kind = f.BHTEXT[i];
    return;
  }
  kind = 0;
  strget(f.BHTEXT[i], text, length);
}

void fmNextHeaderC(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled, int32_t size) {
  // A negative size becomes 0 first, as the cast would turn it into a huge length.
  FMNXBH(index, kind, Text(text, static_cast<size_t>(std::max(size, 0))), length, enabled);
}

void fmNextChoiceC(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled, int32_t size) {
  FMNXCH(index, kind, Text(text, static_cast<size_t>(std::max(size, 0))), length, enabled);
}
