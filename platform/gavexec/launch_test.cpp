// The launcher's encoding of typed arguments and its check of a reply before it becomes the
// session state.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/gavexec/commands.h"
#include "platform/gavexec/launch.h"
#include "platform/gavexec/statecheck.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/session.h"

// Exercises the path of a session's state around one command: typed arguments become stream words,
// a reply is split and checked, and the saved environment is loaded for the next run. The
// environments are built by hand as seven sections, tags 1 to 7 in order, each a tag, a word count
// and that many words. With the interpreter, two counted frames come before them. Framing and
// section values are tested apart, because a well-framed environment can still hold a value that
// is refused.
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
  // A text gives its length and then length / 4 + 1 blank-padded words, so "abcd" takes two packed
  // words and the empty text still takes one.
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
  // A double fills two words, and the copy below reads all 8 bytes, so a failed encoding must stop
  // the test here. -0.25 is exact in binary, which allows the plain equality.
  ASSERT_TRUE(encodeArgument('d', "-0.25", w, why));
  double back;
  std::memcpy(&back, w.data(), 8);
  EXPECT_EQ(back, -0.25);
}

TEST(GavexecReply, OnlyAWholeReplyInOrderIsTaken) {
  std::vector<int32_t> env;
  for (int32_t tag = 1; tag <= 7; ++tag) {
    env.push_back(tag);
    // Section 1 carries one word so that the walk has to step over contents; the tag of section 2
    // therefore stands at index 3, which the swap below relies on.
    env.push_back(tag == 1 ? 1 : 0);
    if (tag == 1) env.push_back(2);
  }
  SessionWords out;
  ASSERT_TRUE(splitReply(env, false, out));
  EXPECT_EQ(out.env, env);

  // Two frames: a count of 2 with the words 5 and 6, then an empty one. The environment begins at
  // index 4.
  std::vector<int32_t> withZml{2, 5, 6, 0};
  withZml.insert(withZml.end(), env.begin(), env.end());
  ASSERT_TRUE(splitReply(withZml, true, out));
  EXPECT_EQ(out.interp, (std::vector<int32_t>{2, 5, 6, 0}));
  EXPECT_EQ(out.env, env);

  std::vector<std::vector<int32_t>> bad;
  // Dropping the last word leaves section 7 with a tag but no count.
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
  // Section 2 now counts two words: the length 3 and "/ws" padded with a blank, its first
  // character in the lowest byte. The other sections keep their place and contents.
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
    // The flag decides whether frames are put before the arguments and expected at the head of the
    // reply, so a wrong one would make the launcher misread where the environment starts.
    bool interp = std::string(n) == "igdsimport" || std::string(n) == "dxfimport" ||
                  std::string(n) == "dxfdescribe";
    EXPECT_EQ(t->interpreter, interp) << n;
    for (const auto& a : t->args) EXPECT_NE(std::string("tird").find(a.kind), std::string::npos);
  }
  EXPECT_EQ(findCommand("tablo"), nullptr);
}

namespace {
// A command environment of seven sections with the given contents.
std::vector<int32_t> envOf(const std::vector<std::vector<int32_t>>& sections) {
  std::vector<int32_t> env;
  for (int32_t tag = 1; tag <= 7; ++tag) {
    const auto& w = sections[static_cast<std::size_t>(tag - 1)];
    env.push_back(tag);
    env.push_back(static_cast<int32_t>(w.size()));
    env.insert(env.end(), w.begin(), w.end());
  }
  return env;
}
std::vector<int32_t> text(const std::string& s) {
  std::vector<int32_t> w;
  gvPackText(s, w);
  return w;
}
}  // namespace

TEST(GavexecState, ValuesAreCheckedAsTheReceiversCheckThem) {
  struct Case {
    const char* what;
    std::vector<std::vector<int32_t>> sections;
    bool ok;
  };
  // The log section is a leading word followed by a packed text; the word alone is refused below.
  std::vector<int32_t> log{1};
  auto logText = text("run.log");
  log.insert(log.end(), logText.begin(), logText.end());
  const Case cases[] = {
      {"empty sections", {{}, {}, {}, {}, {}, {}, {}}, true},
      {"messages off", {{2}, text("/ws"), text("roads"), {1, 2, 3}, {0}, log, text("1252")}, true},
      {"message level 5", {{5}, {}, {}, {}, {}, {}, {}}, false},
      {"message level -1", {{-1}, {}, {}, {}, {}, {}, {}}, false},
      {"two message words", {{0, 0}, {}, {}, {}, {}, {}, {}}, false},
      {"workspace text cut", {{}, {7, 0x6161}, {}, {}, {}, {}, {}}, false},
      {"coverage too long", {{}, {}, text(std::string(129, 'c')), {}, {}, {}, {}}, false},
      {"coverage of 128", {{}, {}, text(std::string(128, 'c')), {}, {}, {}, {}}, true},
      {"two ISP words", {{}, {}, {}, {}, {0, 1}, {}, {}}, false},
      {"log without its text", {{}, {}, {}, {}, {}, {1}, {}}, false},
      {"code page with words left", {{}, {}, {}, {}, {}, {}, {0, 0x20202020, 9}}, false},
  };
  // Refusals here come from the contents: {7, 0x6161} claims seven characters but brings one word
  // of them, and a coverage name passes at 128 characters and fails at 129.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(stateValuesValid(envOf(c.sections), why), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_FALSE(why.empty()) << c.what;
    }
  }
}

TEST(GavexecState, ARefusedStateIsSetAsideAndTheNextStartsAfresh) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("gavexec-state-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string env = (dir / "env.state").string();
  // The sections are framed correctly, so it is the message level 5 alone that gets this state
  // refused.
  ASSERT_EQ(gvWordFileWrite(env, envOf({{5}, {}, {}, {}, {}, {}, {}})), 0);
  SessionWords s = loadSession(dir.string());
  EXPECT_EQ(s.env, envOf({{}, {}, {}, {}, {}, {}, {}}));
  EXPECT_FALSE(fs::exists(env));
  EXPECT_TRUE(fs::exists(env + ".refused"));
  // A state the commands accept is taken as it stands.
  auto good = envOf({{1}, {}, {}, {}, {}, {}, {}});
  // The refused file was renamed, so its name is free again for this one.
  ASSERT_EQ(gvWordFileWrite(env, good), 0);
  EXPECT_EQ(loadSession(dir.string()).env, good);
  EXPECT_TRUE(fs::exists(env));
  fs::remove_all(dir);
}
