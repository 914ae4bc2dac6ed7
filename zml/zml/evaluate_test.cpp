// [function] expansion: what is a call, and how errors empty the
// line.
#include <gtest/gtest.h>

#include "tests/support/gavtest.h"
#include "zml/zml/blocks.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/runctl.h"
#include "zml/zml/strpool.h"
#include "zml/zml/testutil.h"

namespace {
struct Expanded {
  int32_t status;
  std::string line;
};
// Quoted strings are parked before ZMLFUN, which marks the delimiters and only then restores the
// text, so a bracket inside quotes never becomes a call. ZMLFUN clears st on entry, so the status
// returned is its own.
Expanded expand(const std::string& text, bool parkFirst = true) {
  Chars<1024> l(text);
  int32_t n = static_cast<int32_t>(text.size()), st = 0;
  if (parkFirst) ZMLCRV(l, n, 1, st);
  ZMLFUN(st, l, n, 1024);
  // After an error n is 0, which makes the line empty even though the buffer keeps its text.
  return {st, std::string(l.data(), static_cast<std::size_t>(n))};
}
}  // namespace

TEST(Evaluate, CallsAndErrors) {
  zmlTestStart();
  ZMLINI();
  Expanded plain = expand("no calls 'a b'");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.line.substr(0, 12), "no calls $$$");  // parked strings stay parked
  EXPECT_EQ(expand("quoted '[not a call]'").status, 0);
  struct Case {
    const char* line;
    const char* message;
  };
  // Unbalanced delimiters are not refused up front; the reader stops at the first failure. In "[a
  // [zz]" the inner call runs first, so zz is reported and not the missing close.
  const Case cases[] = {
      {"[nosuch x]", "ZML ERROR - Invalid function name -- nosuch -- not found"},
      {"a [ nolen 'x y' ] b", "ZML ERROR - Invalid function name -- nolen -- not found"},
      {"x ] y", "ZML ERROR - Unexpected token  >> ] << at or after position 3"},
      {"x [", "ZML ERROR - Unrecognized token -- ["},
      {"[a [zz]", "ZML ERROR - Invalid function name -- zz -- not found"},
      {"[a", "ZML ERROR - Unexpected token  >> <end-of-line> << at or after position 2"},
  };
  for (const auto& c : cases) {
    MessageCapture cap;
    Expanded e = expand(c.line);
    EXPECT_EQ(e.status, 2) << c.line;
    EXPECT_EQ(e.line, "") << c.line;
    EXPECT_TRUE(cap.has(c.message)) << c.line << "\n" << cap.text();
  }
  int32_t alt = 2;
  ZMLENV(alt);
  EXPECT_EQ(expand("[x]").status, 0);  // no longer a delimiter
  MessageCapture cap;
  // Two-character delimiters take the copying path in evlmrk, each shrinking to a one-byte mark.
  EXPECT_EQ(expand("(+nosuch x+)").status, 2);
  EXPECT_TRUE(cap.has("Invalid function name -- nosuch -- not found"));
}
