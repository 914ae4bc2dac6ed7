/*
 * Checks reference expansion, path joins, full paths and case changes against fixed buffers. It
 * sets one variable and unsets another, so both outcomes of a lookup are covered.
 */
#include "platform/gvbase/ctext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(CText, EnvironmentReferencesAndJoins) {
  ::setenv("GAV_CTEXT_X", "/data", 1);
  ::unsetenv("GAV_CTEXT_NONE");
  struct { const char* in; const char* out; } cases[] = {
      {"$GAV_CTEXT_X/a", "/data/a"}, {"${GAV_CTEXT_X}b", "/datab"}, {"%GAV_CTEXT_X%/c", "/data/c"},
      {"$GAV_CTEXT_NONE/d", "$GAV_CTEXT_NONE/d"}, {"50% off", "50% off"}, {"a$", "a$"}};
  for (auto& c : cases) EXPECT_EQ(gvSubEnv(c.in), c.out) << c.in;
  // The seven characters and the NUL fill the buffer exactly, the tightest case that still
  // succeeds.
  char small[8] = "$GAV_CT";
  EXPECT_EQ(sub_env(small, 8), 0);  // no such variable: unchanged
  char out[16];
  EXPECT_EQ(ejoinC("/a", "b", out, sizeof out), 0);
  EXPECT_STREQ(out, "/a/b");
  EXPECT_EQ(ejoinC("", "b", out, sizeof out), 0);
  EXPECT_STREQ(out, "b");
  // The joined path has 21 characters, but the buffer has room for 15.
  EXPECT_EQ(ejoinC("/a/very/long/dir", "name", out, sizeof out), -1);
  EXPECT_EQ(part2full("/x/./y/", out, sizeof out), 4);
  EXPECT_STREQ(out, "/x/y");
  // An array rather than a pointer to the literal, because the case routines write in place.
  char t[] = "MiXed";
  chrlowC(t);
  EXPECT_STREQ(t, "mixed");
  chrcasC(t);
  EXPECT_STREQ(t, "MIXED");
}
