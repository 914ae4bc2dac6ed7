// The windows of pulldown, sidebar, block-format and matrix menus, made through the forms bridge
// from the working copies, and the command texts of their picks. A new window is disabled at
// once: menu windows take input only during a [MENU] wait.
#include <algorithm>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/strcase.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/strpool.h"

namespace {
using gvtext::rtrim;

int32_t len(const std::string& s) { return static_cast<int32_t>(s.size()); }

// The command text of a handle into the result; an empty result for no text.
void answer(int32_t handle, Text text, int32_t& length) {
  // The result is blanked before the handle is tested, so a handle of 0 or less leaves a blank
  // text with length 0 instead of the caller's old contents.
  Field::blank(text);
  length = 0;
  if (handle <= 0) return;
  std::string line = strtext(handle);
  Field::set(text, line);
  // The length never exceeds the caller's buffer: a 100-character command read into a 64-character
  // text reports 64.
  length = static_cast<int32_t>(std::min(line.size(), text.size()));
}

void nextTitle(Chars<128>& title) { title = sm2cmn().title; }
}  // namespace

// Headers and choices go in first, through calls that carry no menu id; the create call then names
// the menu and supplies title, position and size from the common block.
void PD2INI(const int32_t& type, int32_t& status) {
  auto& s = sm2cmn();
  PdMenu& pd = pdmenu();
  const PdRecord& r = pd.rec;
  nextTitle(pd.title);
  // The limits are the sizes of the record's tables, so a bad count cannot index past them, and a
  // negative one adds nothing.
  const int32_t headers = std::clamp<int32_t>(r.headers, 0, 20), choices = std::clamp<int32_t>(r.choices, 0, 400);
  for (int32_t i = 1; i <= headers; ++i) {
    auto k = static_cast<std::size_t>(i - 1);
    std::string text = rtrim(strtext(r.hdrText[k]));
    fmAddMenuHeader(Field::of(text), i - 1, len(text), r.hdrCount[k], r.hdrFirst[k]);
  }
  for (int32_t i = 1; i <= choices; ++i) {
    auto k = static_cast<std::size_t>(i - 1);
    std::string text = strtext(r.chText[k]);
    // The stored width can only shorten the text; a negative width counts as 0 and gives an empty
    // choice.
    text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(r.chWidth[k], 0))));
    fmAddMenuItem(Field::of(text), i - 1, len(text));
  }
  fmCreatePulldown(type, s.word(kSm2Current), s.title.span(), s.word(kSm2TitleLength), &s.word(kSm2Position),
                   &s.word(kSm2Size), status);
  fmShow();
  fmDisableAll();
}

// Unlike PD2INI this adds no headers or choices; it only takes over the title and creates the
// window.
void PD2INI2(const int32_t& type, int32_t& status) {
  auto& s = sm2cmn();
  nextTitle(pdmenu().title);
  fmCreateNewPulldown(type, s.word(kSm2Current), s.title.span(), s.word(kSm2TitleLength), &s.word(kSm2Position),
                      &s.word(kSm2Size), status);
  fmShow();
  fmDisableAll();
}

void MX2INI(int32_t& status) {
  auto& s = sm2cmn();
  MxMenu& mx = mxmenu();
  MxRecord& r = mx.rec;
  nextTitle(mx.title);
  const int32_t items = std::clamp<int32_t>(r.items, 0, 100);
  // Buttons are numbered from 1, the same numbers MX2MNG takes as picks.
  for (int32_t i = 1; i <= items; ++i) {
    CText label(r.labels[static_cast<std::size_t>(i - 1)], 32);
    fmButtonAdd(label, i, static_cast<int32_t>(Field::len(label)));
  }
  // The menu title goes in as number -1, which no item button can have.
  if (r.titleLength > 0) {
    const int32_t minus = -1;
    fmButtonAdd(CText(r.menuTitle, 80), minus, std::min(r.titleLength, 80));
  }
  status = 0;
  fmButtonMenu(r.layout == 1 ? 1 : 0, s.word(kSm2Current), s.title.span(), s.word(kSm2TitleLength), &r.side,
               &s.word(kSm2Position), &s.word(kSm2Size), status);
  fmShow();
  fmDisableAll();
}

// The sign of the pick selects the table: -2 reads hdrAction[1], 3 reads chAction[2]. Zero or a
// number past the count gives an empty text, still with status 0.
void PD2MNG(const int32_t& pick, Text text, int32_t& length, int32_t& status) {
  const PdRecord& r = pdmenu().rec;
  status = 0;
  int32_t handle = 0;
  if (pick < 0 && -pick <= std::min(r.headers, 20)) handle = r.hdrAction[static_cast<std::size_t>(-pick - 1)];
  else if (pick > 0 && pick <= std::min(r.choices, 400)) handle = r.chAction[static_cast<std::size_t>(pick - 1)];
  answer(handle, text, length);
}

void MX2MNG(const int32_t& pick, Text text, int32_t& length, int32_t& status) {
  const MxRecord& r = mxmenu().rec;
  status = 0;
  int32_t handle = pick >= 1 && pick <= std::min(r.items, 100) ? r.values[static_cast<std::size_t>(pick - 1)] : 0;
  answer(handle, text, length);
}
