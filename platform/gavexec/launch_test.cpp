// The launcher's encoding of typed arguments and its check of a reply before it becomes the
// session state.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gavexec/commands.h"
#include "platform/gavexec/launch.h"
#include "platform/gvbase/session.h"

TEST(GavexecArgs, EncodesEachKind) {
  struct Case {
    char kind;
    std::string text;
    bool ok;
    std::vector<int32_t> words;  // checked when not empty
  };
  float f = 1.5f;
  int32_t fw;
  std::memcpy(&fw, &f, 4);
  const Case cases[] = {
      {'i', "42", true, {42}},
      {'i', "-2147483648", true, {INT32_MIN}},
      {'i', "2147483648", false, {}},
      {'i', "", false, {}},
      {'i', "1.0", false, {}},
      {'r', "1.5", true, {fw}},
      {'r', "inf", false, {}},
      {'d', "1e400", false, {}},
      {'d', "x", false, {}},
      {'t', "", true, {0, 0x20202020}},
      {'t', "abcd", true, {4, 0x64636261, 0x20202020}},
      {'q', "1", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> w;
    std::string why;
    EXPECT_EQ(encodeArgument(c.kind, c.text, w, why), c.ok) << c.kind << " " << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.words) << c.text;
    } else {
      EXPECT_FALSE(why.empty());
    }
  }
  std::vector<int32_t> w;
  std::string why;
  ASSERT_TRUE(encodeArgument('d', "-0.25", w, why));
  double back;
  std::memcpy(&back, w.data(), 8);
  EXPECT_EQ(back, -0.25);
}

TEST(GavexecReply, OnlyAWholeReplyInOrderIsTaken) {
  std::vector<int32_t> env;
  for (int32_t tag = 1; tag <= 7; ++tag) {
    env.push_back(tag);
    env.push_back(tag == 1 ? 1 : 0);
    if (tag == 1) env.push_back(2);
  }
  SessionWords out;
  ASSERT_TRUE(splitReply(env, false, out));
  EXPECT_EQ(out.env, env);

  std::vector<int32_t> withZml{2, 5, 6, 0};
  withZml.insert(withZml.end(), env.begin(), env.end());
  ASSERT_TRUE(splitReply(withZml, true, out));
  EXPECT_EQ(out.interp, (std::vector<int32_t>{2, 5, 6, 0}));
  EXPECT_EQ(out.env, env);

  std::vector<std::vector<int32_t>> bad;
  bad.push_back(std::vector<int32_t>(env.begin(), env.end() - 1));  // cut short
  auto extra = env;
  extra.push_back(0);  // words left over
  bad.push_back(extra);
  auto swapped = env;
  std::swap(swapped[0], swapped[3]);  // sections out of order
  bad.push_back(swapped);
  auto huge = env;
  huge[1] = 1 << 30;  // a count beyond the reply
  bad.push_back(huge);
  for (const auto& b : bad) EXPECT_FALSE(splitReply(b, false, out));
  // A command with the interpreter must give both frames.
  EXPECT_FALSE(splitReply(std::vector<int32_t>{9}, true, out));
}

TEST(GavexecReply, WorkspaceIsReplacedInPlace) {
  std::vector<int32_t> env;
  for (int32_t tag = 1; tag <= 7; ++tag) {
    env.push_back(tag);
    env.push_back(0);
  }
  auto w = withWorkspace(env, "/ws");
  std::vector<int32_t> want{1, 0, 2, 2, 3, 0x2073772f, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0};
  EXPECT_EQ(w, want);
  // Applying it again replaces rather than adds.
  EXPECT_EQ(withWorkspace(w, "/ws"), want);
}

TEST(GavexecCommands, TheSevenAreKnown) {
  for (const char* n : {"igdsimport", "igdsexport", "dxfimport", "dxfdescribe", "dlgconvert",
                        "dimeconvert", "vdxconvert"}) {
    const CommandTable* t = findCommand(n);
    ASSERT_NE(t, nullptr) << n;
    bool interp = std::string(n) == "igdsimport" || std::string(n) == "dxfimport" ||
                  std::string(n) == "dxfdescribe";
    EXPECT_EQ(t->interpreter, interp) << n;
    for (const auto& a : t->args) EXPECT_NE(std::string("tird").find(a.kind), std::string::npos);
  }
  EXPECT_EQ(findCommand("tablo"), nullptr);
}
