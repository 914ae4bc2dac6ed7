// The echo of executed lines (&ECHO &ON and &BRIEF): each line with the thread and source it
// came from; &BRIEF names the origin once in a header and then numbers the lines.
#include <algorithm>
#include <string>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/listing.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/threads.h"
#include "zml/zml/tracing.h"

namespace {
// The origin of the last line that counted as fresh; a reset puts back the -1 values and the empty
// file name.
struct LastOrigin {
  int32_t thread = -1;
  int32_t uid = -1;
  std::string file;
};
LastOrigin& last() {
  static LastOrigin o;
  return o;
}
void lastReset() { last() = LastOrigin(); }
}  // namespace
GAV_REGISTER_RESET("echo origin", lastReset);

void ZMLECO(CText line) {
  auto& c = zmlcmn();
  const auto& s = srcrec();
  int32_t mode = c.ints.echoMode;
  // Leaving here keeps the remembered origin as it was, so unechoed lines don't bring on a new
  // header.
  if (mode == 1 || s.i.filenc) return;
  int32_t popped = 0;
  bool popup = VALMES(3) == 1;
  // Pairs with the MESPOP at the end through popup and popped; a return added in between would
  // skip that second call.
  if (popup) MESPOP(0, 0, 0, 0, 0, popped);
  if (mode == 2) {
    ZMLDPR();
  } else if (c.ints.ptOn || c.ints.ptStatsPending) {
    // Cleared once used, so with ptOn off a pending request prints a single time.
    c.ints.ptStatsPending = 0;
    Chars<128> stats;
    int32_t len = 0;
    ZMLPTS(stats, len);
    PRMSTR(stats, std::min<int32_t>(len + 1, 128));
  }
  const auto& t = thrtab();
  // Thread numbers start at 1: thread 3 reads uid[2], and with no current thread the uid is 0.
  int32_t uid = t.curthr >= 1 ? t.uid[static_cast<std::size_t>(t.curthr - 1)] : 0;
  std::string file(s.t.filnam.view());
  // Mode 2 is always fresh because its format takes thread and name as %1% and %2% on each line.
  bool fresh = mode == 2 || t.curthr != last().thread || uid != last().uid || file != last().file;
  if (fresh) {
    last() = {t.curthr, uid, file};
    std::string name(s.t.filshr.view());
    std::string second(s.t.brknam.view());
    if (s.i.qbrkup && second != name) name = second + "/" + name;
    meschrC(std::string(currentThreadName()).c_str());
    meschrC(name.c_str());
    if (mode == 3) INFORM(Field::of("/&(%1%, %2%)/&"));
  }
  std::string text(Field::view(line));
  if (text.empty()) text = " ";
  if (mode == 2) {
    MESINT(s.i.fillin);
    meschrC(text.c_str());
    INFORM(Field::of("(%1%, %2%/%3%) %4%"));
  } else {
    MESINT(s.i.fillin);
    meschrC(text.c_str());
    INFORM(Field::of("%1,-4%: %2%"));
  }
  if (popup) MESPOP(1, 0, 0, 0, 0, popped);
}
