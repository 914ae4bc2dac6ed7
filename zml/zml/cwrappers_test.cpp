// The C wrappers: NUL-terminated texts in and out, blank answers as empty texts, values that
// keep their trailing blanks, and answers cut to the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zml/zml/cwrappers.h"
#include "zml/zml/records.h"
#include "zml/zml/testutil.h"

TEST(ZmlCWrappers, VariablesTokensAndAnswersCrossAsNulTerminatedTexts) {
  zmlTestStart();
  EXPECT_GE(symsetC("greeting", "hello there  ", 13), 0);
  char value[1024];
  int32_t length = -1, found = 0;
  symgetC("GREETING", value, &length, &found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(length, 13);
  EXPECT_STREQ(value, "hello there  ");  // a value keeps its blanks
  int32_t handle = -1;
  symhdlC("greeting", &handle);
  EXPECT_GT(handle, 0);
  int32_t status = -1;
  symdelC("greeting", &status);
  EXPECT_EQ(status, 0);
  symgetC("greeting", value, &length, &found);
  EXPECT_EQ(found, 0);
  // A reserved symbol and its handle.
  char name[34];
  int32_t reserved = 0, back = -1;
  symmrsC(name, &length, &reserved);
  EXPECT_EQ(std::string(name).substr(0, 3), "$$$");
  EXPECT_EQ(length, int32_t(std::strlen(name)));
  symrsvC(name, length, &back);
  EXPECT_EQ(back, reserved);
  // Tokens: blank and comma runs skipped, each token NUL-terminated.
  const char* line = "  alpha,, beta";
  char token[16];
  ZmlTokenArgs a{line, int32_t(std::strlen(line)), 1, token, 0, 0, int32_t(std::strlen(line)), 16};
  toknxtC(&a);
  EXPECT_EQ(a.status, 2);
  EXPECT_STREQ(token, "alpha");
  toknxtC(&a);
  EXPECT_STREQ(token, "beta");
  toknxtC(&a);
  EXPECT_EQ(a.status, 1);
  // An answer of blanks comes back as the empty text; the found flag is the low bit.
  char answer[64];
  std::memset(answer, 'x', sizeof answer);
  int32_t n = sizeof answer;
  EXPECT_EQ(zmlgcmC("NOSUCH$THING", answer, &n), 0);
  EXPECT_STREQ(answer, "");
  EXPECT_EQ(n, 0);
  zmlsvrC("answer", "42");
  symgetC("answer", value, &length, &found);
  EXPECT_STREQ(value, "42");
  // The graphics-program flag.
  zmlcmn().prompt.graphicsProgram = 0;
  ZMLGRF();
  EXPECT_EQ(zmlcmn().prompt.graphicsProgram, 1);
}
