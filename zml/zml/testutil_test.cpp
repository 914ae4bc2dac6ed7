// Test set-up helpers (compiled into the module's test program only).
#include <gtest/gtest.h>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/watch.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/startup.h"
#include "zml/zml/testutil.h"

// Gives tests a fresh interpreter and short ways to expand a line, fetch delivered lines, read a
// variable and pass state through a stream file. Call zmlTestStart first, because the others work
// on the shared records, pool, stacks and variables it prepares. In an expansion ZMLCRV parks
// quoted strings before ZMLFUN handles the calls, both changing the same buffer and length.
ZmlExpansion zmlExpand(const std::string& text) {
  Chars<1024> l(text);
  int32_t n = static_cast<int32_t>(text.size()), st = 0;
  ZMLCRV(l, n, 1, st);
  ZMLFUN(st, l, n, 1024);
  return {st, std::string(l.data(), static_cast<std::size_t>(n))};
}

std::string zmlDeliver(bool expectNoRequest) {
  Chars<1024> l;
  int32_t request = 0;
  ZMLRDX(l, request);
  if (expectNoRequest) {
    EXPECT_EQ(request, 0);
  }
  return l.str();
}

std::vector<std::string> zmlDeliverUntilEnd(int most, bool expectNoRequest) {
  std::vector<std::string> out;
  // The bound ends the loop even when the script never delivers the line "end".
  for (int i = 0; i < most; ++i) {
    std::string l = zmlDeliver(expectNoRequest);
    if (l == "end") break;
    out.push_back(l);
  }
  return out;
}

std::vector<std::string> zmlLinesUntilEnd(int most) {
  std::vector<std::string> out;
  for (int i = 0; i < most; ++i) {
    Chars<1024> l;
    int32_t request = 0;
    // The request is ignored here, whereas zmlDeliver can fail the test on it.
    ZMLRDX(l, request);
    if (l.str() == "end") break;
    out.push_back(l.str());
  }
  return out;
}

std::string zmlVar(const char* name) {
  Chars<1024> v;
  int32_t len = 0, found = 0;
  symget(Field::of(name), v, len, found);
  return found ? std::string(v.data(), static_cast<std::size_t>(len)) : "<undefined>";
}

void zmlTestStart() {
  // The reset comes first so that it cannot undo the set-up after it; likewise symini must precede
  // the opening of the scope.
  gvResetProcessState();
  interpreterSteps().tableInitialisers();
  MESINI();
  strini();
  STKINI();
  symini();
  symscp(0);
  MESIAM(Field::of("DXFIMPORT"));
}

void zmlStreamRoundTrip(const std::string& path, void (*send)(), void (*receive)()) {
  int32_t st = 0;
  SSETFIL(Field::of(path));
  SCREAT(st);
  // A failed assertion leaves only this function, so the calling test carries on.
  ASSERT_EQ(st, 0);
  send();
  SCLOSE();
  SSETFIL(Field::of(path));
  SOPEN(st);
  ASSERT_EQ(st, 0);
  receive();
  SCLOSE();
}
