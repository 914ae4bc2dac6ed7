// CLIOPN and CLINEXT: a command line read, its command's usage lines tried in file order with
// messages held back, and the usage shown with the best-fitting line marked when none fits.
#include <algorithm>
#include <string>
#include <vector>

#include "gavlib/append/parsers.h"
#include "gavlib/clisys/match.h"
#include "gavlib/clisys/values.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recstore.h"

namespace {
constexpr int32_t kTexts = 10;
constexpr int32_t kTextLength = 600;

// Setting -1 after the delete lets CLINEXT call this twice in one run without deleting a store
// twice.
void dropValues() {
  auto& c = clisys();
  if (c.values >= 0) MVDEL(c.values);
  c.values = -1;
}

// Restores the message state that VALMES(4) gave before MESOFF(2): 0 turns messages on again,
// another value is handed back to MESOFF.
void messagesBack(int32_t saved) {
  if (saved == 0) MESON();
  else MESOFF(saved);
}

std::string usageText(const std::vector<char>& texts, int32_t k) {
  return Field::str(CText(texts.data() + static_cast<std::size_t>(k) * kTextLength, kTextLength));
}
}  // namespace

void CLIOPN(CText file, int32_t& status) {
  status = 0;
  if (Field::len(file) == 0) return;
  USGRD(file, status);
  if (status != 0) {
    Chars<128> path;
    ANAME(file, path, -2);
    USGRD(path, status);
  }
  clisys().values = -1;
}

void CLINEXT(int32_t option, Text command, int32_t& usageCode, int32_t& argCount,
             int32_t& commandCode, int32_t& status) {
  auto& c = clisys();
  dropValues();
  if (option != 0 && option != 1) {
    mesrtnC("CLINEXT");
    fatalC("Bad IOPT code.");
    status = -1;
    return;
  }
  CommandWords cw;
  for (;;) {
    Chars<1024> line;
    int32_t st = 0, len = 0;
    if (option == 0) {
      RDLINE(line, st);
      if (st != 0) {
        // No more lines: the caller must see it, or a reading loop would never end.
        status = st;
        return;
      }
    } else {
      PRSRST(1, line, 1024, len, st);
      if (st != 0 || Field::len(line) == 0) {
        status = -10;
        return;
      }
    }
    // Kept before the words are split and looked up, so CLIMSG can give back a line whose command
    // is not found.
    c.line = line;
    cw.line = line.str();
    CHRTKN(line, 100, cw.words, st);
    // With option 0 a blank line, or one CHRTKN refuses, is passed over and the next one read;
    // option 1 has no next line and gives -10.
    if (st == 0 && !cw.words.empty()) break;
    if (option == 1) {
      status = -10;
      return;
    }
  }
  std::vector<char> texts(static_cast<std::size_t>(kTexts * kTextLength), ' ');
  int32_t count = 0;
  Chars<16> name;
  USGLOK(Field::of(cw.words[0].text.substr(0, 16)), name, Text(texts.data(), texts.size()), kTextLength,
         commandCode, count, status);
  Field::set(command, name.view());
  if (status != 0) return;

  MESCLR();
  int32_t saved = VALMES(4);
  MESOFF(2);
  int32_t st = 0;
  MVCREAT(c.values, st);
  if (st != 0) c.values = -1;
  int32_t best = 0, bestLine = -1, keptLength = 0;
  Chars<256> kept;
  // The first line that fits wins, so file order decides; its tables and its value set stay in
  // clisys() for the accessors.
  for (int32_t k = 0; k < count; ++k) {
    CLIDEC(name, Field::of(usageText(texts, k)), usageCode, st);
    if (st != 0) {
      Chars<256> last;
      int32_t n = 0;
      MESLST(last, n);
      messagesBack(saved);
      if (n > 0) NONFTL(last);
      MESCHR(name);
      fatalC("Cannot decode usage for %1%");
      status = -1;
      return;
    }
    st = CLIMAT(cw);
    if (st == 0) {
      messagesBack(saved);
      argCount = c.argCount;
      status = 0;
      return;
    }
    // Nonzero results from CLIMAT rank the misfits, larger being better. A tie keeps the earlier
    // line, and the message is copied now because the next try may replace it.
    if (st > best) {
      best = st;
      bestLine = k;
      MESLST(kept, keptLength);
    }
  }
  // Gone before the lines are decoded again for display, so that expandRepeat copies no default
  // records.
  dropValues();
  messagesBack(saved);
  status = -20;
  if (bestLine >= 0 && keptLength > 0) NONFTL(kept);
  std::vector<int32_t> codes;
  for (int32_t k = 0; k < count; ++k) {
    int32_t code = 0;
    CLIDEC(name, Field::of(usageText(texts, k)), code, st);
    codes.push_back(code);
  }
  if (count == 1) {
    CLIPRT();
    return;
  }
  // CLIPRT shows what CLIDEC decoded last, so each line is decoded again just before it is shown.
  // Codes 2 and 1 in file order are shown as second line, then first.
  for (int32_t k : cli::usageOrder(codes)) {
    int32_t code = 0;
    CLIDEC(name, Field::of(usageText(texts, k)), code, st);
    MESSTR(Field::of(k == bestLine ? ">" : " "), 1);
    CLIPRT();
  }
}
