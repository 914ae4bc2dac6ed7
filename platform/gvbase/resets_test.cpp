// The reset registry: one call puts every registered block back.
#include "platform/gvbase/resets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/session.h"

namespace {
int g_block = 0;
void blockReset() { g_block = 0; }
GAV_REGISTER_RESET("test block", blockReset);
int g_other = 0;
void otherReset() { g_other = 0; }
void otherResetTwice() { g_other = -2; }

bool registered(const std::string& name) {
  auto names = gvResetNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

TEST(Resets, OneCallPutsEveryRegisteredBlockBack) {
  // The base library's own blocks are registered from the files that own them.
  for (const char* name : {"call tables", "terminal lines", "session state", "test block"})
    EXPECT_TRUE(registered(name)) << name;
  g_block = 7;
  CALL_SetBase<kBaseZmlInit>([] {});
  gvLineQueue({"queued"});
  gvSession().workspace = "/somewhere";
  gvResetProcessState();
  EXPECT_EQ(g_block, 0);
  EXPECT_EQ(CALL_GetBase<kBaseZmlInit>(), nullptr);
  EXPECT_TRUE(gvSession().workspace.empty());
  // The script is gone: a line appended now is the first one read.
  gvLineAppend("fresh");
  Chars<16> line;
  int32_t st = 1;
  gvTerminalRead(line, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(line.str(), "fresh");
  EXPECT_EQ(gvPromptsShown().size(), 1u);
  gvResetProcessState();
}

TEST(Resets, ASecondRegistrationOfANameReplacesItInPlace) {
  gvRegisterReset("other block", &otherReset);
  auto before = gvResetNames();
  gvRegisterReset("other block", &otherResetTwice);
  EXPECT_EQ(gvResetNames(), before);
  g_other = 5;
  gvResetProcessState();
  EXPECT_EQ(g_other, -2);
}
