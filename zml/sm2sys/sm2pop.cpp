// The windowed pop-up choice list of the [GET...] functions: the list-buffer entries, with
// "_other_" and "_none_" before them when offered, picked in the forms bridge's pop-up list.
#include <algorithm>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/tokens.h"
#include "zml/funsys/funsys.h"
#include "zml/sm2sys/sm2sys.h"

namespace {
constexpr int32_t kPopupOwner = 1;

// The text translated in domain 3.
std::string translated(const std::string& text) {
  std::string t = text;
  // The buffer is padded to at least 128 characters so that a translation longer than the source
  // text has room; n goes in as the source length and comes back as the translated one.
  t.resize(std::max<std::size_t>(t.size(), 128), ' ');
  int32_t n = static_cast<int32_t>(text.size());
  I18NDOM(3);
  I18NSUB(Text(t.data(), t.size()), n);
  return t.substr(0, static_cast<std::size_t>(std::clamp<int32_t>(n, 0, static_cast<int32_t>(t.size()))));
}

void add(const std::string& text, int32_t index) {
  fmPopupAdd(Field::of(text), index, static_cast<int32_t>(text.size()));
}
}  // namespace

void SM2POP(const int32_t& count, const int32_t&, const int32_t& flags, const int32_t* position, CText title,
            const int32_t& titleLength, int32_t& pick) {
  bool none = (flags & 1) != 0, other = (flags & 2) != 0;
  int32_t fixed = 0;
  // An offered "_none_" alone does not count as something to select, so count 0 with flags 1 still
  // takes the "Nothing to select" branch.
  bool nothing = count < 1 && !other;
  if (!nothing) {
    CText t = title.first(std::min<std::size_t>(title.size(), static_cast<std::size_t>(std::max(titleLength, 0))));
    if (Field::len(t) > 0) {
      Chars<128> unq;
      int32_t n = 0;
      CHRUNQ(t, unq, n);
      add(std::string(unq.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 128))), -1);
    }
    if (other) add(translated("_other_"), ++fixed);
    if (none) add(translated("_none_"), ++fixed);
    for (int32_t k = 1; k <= count; ++k) {
      Chars<80> entry;
      LSTGET(entry, k, 80);
      add(Field::str(entry), fixed + k);
    }
  } else {
    add(translated("Nothing to select"), -1);
    add(translated("OK"), 1);
  }
  int32_t status = 0;
  fmPopupOpen(position[1], position[0], kPopupOwner, status);
  // This return comes before fmDisableAll, so a failed open leaves the other windows' enabling as
  // it was.
  if (status != 0) {
    pick = 0;
    return;
  }
  fmDisableAll();
  int32_t one = 1, owner = kPopupOwner;
  fmEnableList(one, &owner);
  int32_t value = 0, dialog = 0, action = 0;
  do {
    fmWaitPick(value, dialog, action);
  } while (dialog != kPopupOwner);
  Sm2Common& s = sm2cmn();
  // Word 22 holds how many menus an outer SM2MNG wait manages; they are enabled again because
  // fmDisableAll also shut them out.
  int32_t managed = std::clamp<int32_t>(s.word(kSm2Managed), 0, 20);
  if (managed > 0) fmEnableList(managed, &s.word(kSm2ManagedIds));
  fmPopupRun(owner);
  // Tested before fixed is subtracted, which would turn -99 into -101 with both extra entries.
  if (value == -99) {
    pick = -99;
    return;
  }
  // OK has index 1 and would otherwise count as the first entry.
  if (nothing) {
    pick = 0;
    return;
  }
  pick = value - fixed;
  // With both offered, "_other_" gives 1 - 2 = -1 and "_none_" 2 - 2 = 0; "_other_" alone gives 1
  // - 1 = 0, so it is mapped to -1 here.
  if (pick == 0 && !none) pick = -1;
}
