// Name folding for comparisons, NUL-terminated scratch names and real placeholders.
#include "platform/gvbase/namefold.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/scratch.h"

TEST(NameFold, OnlyTheNamesOwnComponentIsFolded) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"MyTin", "mytin"}, {"/Data/Work/MyTin", "/Data/Work/mytin"}, {"", ""}};
  for (const auto& c : cases) {
    Chars<20> f(c.in);
    CHRFLW(f);
    EXPECT_EQ(f.str(), std::string(c.out).substr(0, 20)) << c.in;
  }
}

TEST(NameFold, ScratchNamesAndRealPlaceholders) {
  char a[128], b[128], tiny[8];
  scrnamC(a, sizeof a);
  scrnamC(b, sizeof b);
  EXPECT_STRNE(a, b);
  EXPECT_GT(std::strlen(a), 0u);
  scrnamC(tiny, sizeof tiny);
  EXPECT_EQ(std::strlen(tiny), 7u);  // cut to the buffer
  mesrlC(2.0f, 4);
  EXPECT_EQ(gvFillTemplate("Applying z_factor of %1%..."), "Applying z_factor of 2.0000...");
}
