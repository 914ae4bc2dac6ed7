// The interaction every GET function runs: the pop-up of the list buffer, the typed answer on
// "_other_" with its validation, and the text helpers the GET files share.
#include <algorithm>
#include <array>

#include "platform/gvbase/files.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/showlist.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getsupport.h"
#include "zml/smgsys/popup.h"

namespace getsup {

// An empty string counts as blank too.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
std::string unquoted(const std::string& s) {
  std::array<char, kFunResultSize> buf{};
  fununqC(s.c_str(), buf.data(), kFunResultSize);
  return trimmed(buf.data());
}
std::string lowerPath(const std::string& path) { return gvLowerNameOrTyped(path); }
// The entry is cut to the width first and stripped of trailing blanks afterwards, so a cut that
// falls inside a gap leaves none behind.
std::string entry(int32_t n, std::size_t width) {
  Chars<kListEntryWidth> e;
  LSTGET(e, n, static_cast<int32_t>(kListEntryWidth));
  std::string s(e.view());
  if (s.size() > width) s.resize(width);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// The length n goes in as the text's size and comes back as that of the translation. It is clamped
// to the buffer before the string is built from it.
std::string translated(const std::string& text, int32_t domain) {
  Chars<1024> t(text);
  int32_t n = static_cast<int32_t>(std::min<std::size_t>(text.size(), 1024));
  I18NDOM(domain);
  I18NSUB(t, n);
  return std::string(t.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 1024)));
}
// Gives the 1-based place of the word, 0 for a blank or unknown word and -1 for an ambiguous
// abbreviation. An exact match wins at once over prefixes. Among the cover words, -POI finds
// -POINT, while -PO fits both -POINT and -POLYGON and gives -1.
int32_t keyword(const std::string& word, const std::vector<const char*>& list) {
  std::string w = upper(trimmed(word));
  if (w.empty()) return 0;
  int32_t found = 0, hits = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string k = list[i];
    if (k == w) return static_cast<int32_t>(i + 1);
    if (w.size() < k.size() && k.compare(0, w.size(), w) == 0) {
      ++hits;
      found = static_cast<int32_t>(i + 1);
    }
  }
  return hits == 1 ? found : hits > 1 ? -1 : 0;
}
// The count and width in the sort area describe the list, so they are reset with it; widen() would
// otherwise read those of an earlier list.
void clearList() {
  LSTCLR();
  sortArea().count = 0;
  sortArea().width = 0;
}

namespace {
// The caller's prompt without quotes, cut to the title's limit and translated (domain 2).
std::string titleOf(const GetCommon& c, std::size_t limit) {
  std::string t = unquoted(c.prompt);
  if (t.size() > limit) t.resize(limit);
  return translated(t, 2);
}
}  // namespace

// The outer loop shows the list and the inner one asks for a typed answer. A positive pick ends
// the talk with the status of picked, -1 opens the prompt, and other values end it with status 0
// and an empty result.
int32_t talk(Talk& t, std::string& out) {
  out.clear();
  const GetCommon& c = *t.common;
  std::string title = titleOf(c, t.titleLimit);
  int32_t width = std::max<int32_t>(t.width, 7);
  if (t.widthTo80) width = std::min<int32_t>(width, 80);
  // This is a reference into the shared sort area, so the chooser's pick is visible there as well.
  // It is preset to -99 before each showing.
  int32_t& pick = sortArea().pick;
  int32_t status = 0;
  for (;;) {
    pick = -99;
    if (t.show) t.show(pick);
    else SMGPOP(t.count, width, c.flags, c.placement.data(), Field::of(title), static_cast<int32_t>(title.size()), pick);
    if (pick > 0) {
      status = t.picked(pick, out);
      break;
    }
    if (pick != -1 || !t.defaultPrompt) break;
    std::string prompt = c.prompt;
    if (blank(unquoted(prompt))) {
      prompt = translated(t.defaultPrompt, 3);
      // The default prompt also becomes the title, which is seen when a blank answer brings the
      // list back.
      if (t.defaultIsTitle) title = prompt.substr(0, t.titleLimit);
    }
    bool chosen = false;
    for (;;) {
      Chars<1024> answer;
      int32_t len = 1024, st = 0;
      FUNRSP(Field::of(prompt), Field::of(" "), 1, answer, len, st);
      std::string a = st == 0 ? std::string(answer.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 1024)))
                              : std::string();
      while (!a.empty() && a.back() == ' ') a.pop_back();
      // A blank answer, or a failed read, returns to the list; a refused one is reported and asked
      // for again.
      if (blank(a)) break;
      // An answer that does not fit its field is refused rather than cut to another answer.
      if (a.size() <= t.answerWidth && t.validate(a)) {
        // The validator takes the answer by reference, so what is stored here is the form it left,
        // which may differ from the typed one.
        out = a;
        chosen = true;
        break;
      }
      if (t.invalidIsError) nonftlC(t.invalid);
      else informC(t.invalid);
    }
    if (chosen) break;
  }
  SHWFRE();
  return status;
}

int32_t fits(const std::string& r, int32_t capacity) { return static_cast<int32_t>(r.size()) > capacity ? -1 : 0; }

// Copies the list's size into the talk, so it must run after the list has been filled.
void widen(Talk& t) {
  t.count = sortArea().count;
  t.width = sortArea().width;
}

// The result stays empty unless the status is 0 and the text fits, in which case it is stored
// whole.
void finish(int32_t st, const std::string& chosen, std::string& result, int32_t capacity, int32_t& status) {
  result.clear();
  status = st;
  if (status != 0) return;
  status = fits(chosen, capacity);
  if (status == 0) result = chosen;
}

}  // namespace getsup
