// The feature library starts and ends the database link: call-back 5, then 6 with the parent
// key when one is set, at FEATINIT; call-back 7 at FEATEND.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gvbase/resets.h"
#include "platform/gvfeat/session.h"

namespace {
std::vector<std::string> calls;
void init() { calls.push_back("5"); }
void parent(CText key) { calls.push_back("6 " + Field::str(key)); }
int32_t shutdown() {
  calls.push_back("7");
  return 1;
}
}  // namespace

TEST(FeatDbLink, StartAndEndRunTheLinkCallBacks) {
  gvResetProcessState();
  gvCallReset();
  CALL_SetFeat<kFeatDbInit>(&init);
  CALL_SetFeat<kFeatDbParent>(&parent);
  CALL_SetFeat<kFeatDbShutdown>(&shutdown);
  int32_t st = -1;
  unsetenv("GAV_DB_PARENT_KEY");
  FEATINIT(st);
  EXPECT_EQ(st, 0);
  setenv("GAV_DB_PARENT_KEY", "4242", 1);
  FEATINIT(st);
  unsetenv("GAV_DB_PARENT_KEY");
  FEATEND(st);
  EXPECT_EQ(calls, (std::vector<std::string>{"5", "5", "6 4242", "7"}));
  gvCallReset();
}
