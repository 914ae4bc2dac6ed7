// The argument stream as a command reads it: word layouts of values and texts, the receive
// buffer limits, the debug marker file, the stale status file and the fatal reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/terminal.h"
#include "platform/gvbase/text.h"
#include "process/argsys/argsys.h"
#include "tests/support/gavtest.h"

namespace {
// Checks the argument stream against hand-built word files. sentWords runs a sender against a
// fresh stream file and returns the words it left there. openWords goes the other way, putting a
// list of words behind the readers, which must then be called in the order of those words. The
// ArgRcv tests go through ARGRCV itself, so they set up marker files, the command line and the
// access-word variable, which are shared by the whole process and are put back at the end.
std::vector<int32_t> sentWords(void (*send)()) {
  TempDir d;
  int32_t st;
  SSETFIL(Field::of(d.file("out.sfile")));
  SCREAT(st);
  send();
  SCLOSE();
  std::vector<int32_t> w;
  gvWordFileRead(d.file("out.sfile"), w);
  return w;
}

// The letters run on through the alphabet and wrap, so a text cut or shifted by a character
// differs from the expected one. For n = 28 the last two are again "ab".
std::string textOf(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// Opens a stream holding the words, as if ARGRCV had opened it.
void openWords(const TempDir& d, const std::vector<int32_t>& words) {
  // A failed ASSERT leaves only this helper, which is why it returns void; the caller goes on
  // after it.
  ASSERT_EQ(gvWordFileWrite(d.file("in.sfile"), words), 0);
  int32_t st;
  SSETFIL(Field::of(d.file("in.sfile")));
  SOPEN(st);
  ASSERT_EQ(st, 0);
}

// Holds each case's text in turn, whatever its length. It stands outside the test because
// sentWords takes a plain function pointer, and a lambda that captured a local could not become
// one.
std::string text200;
}  // namespace

TEST(ArgSend, TextWordCounts) {
  struct Case {
    std::size_t length;
    std::size_t words;  // length word included
    int32_t lengthWord;
  };
  // Words are the length word plus L/4+1 text words: 3 gives 1+1 = 2, 4 gives 1+2 = 3, and 200 is
  // first cut to 128, giving 1+33 = 34. A length divisible by 4 thus still gets an extra word.
  const Case cases[] = {{0, 2, 0}, {4, 3, 4}, {3, 2, 3}, {128, 34, 128}, {200, 34, 128}};
  for (const auto& c : cases) {
    text200 = textOf(c.length);
    auto w = sentWords([] { ARGSCH(Field::of(text200)); });
    ASSERT_EQ(w.size(), c.words) << c.length;
    EXPECT_EQ(w[0], c.lengthWord) << c.length;
  }
  auto w = sentWords([] {
    argschC("ab");
    argsinC(-5);
    ARGSRL(1.5f);
  });
  // "ab" takes two words (length 2, then 2/4+1 = 1 text word), and each number takes one.
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0], 2);
  EXPECT_EQ(w[2], -5);
  float f;
  // The float travels as its bit pattern, so the word is copied back, not converted.
  std::memcpy(&f, &w[3], 4);
  EXPECT_EQ(f, 1.5f);
}

TEST(ArgReceive, TextsAreCutPaddedAndLongOnesConsumed) {
  TempDir d;
  struct Case {
    std::size_t length;
    std::size_t field;
    std::size_t kept;  // characters of the text that arrive
  };
  // The kept count is the least of the text length, the field length and 319: 400 characters into
  // a field of 512 keep 319.
  const Case cases[] = {{0, 8, 0},     {4, 8, 4},     {10, 4, 4},    {128, 128, 128},
                        {200, 256, 200}, {319, 400, 319}, {400, 512, 319}, {4000, 512, 319}};
  for (const auto& c : cases) {
    std::string t = textOf(c.length);
    std::vector<int32_t> words{static_cast<int32_t>(c.length)};
    // Uses the writers' word count, so the 4000 characters fill 1001 words, all of which the
    // reader must pass to reach the next value.
    std::vector<int32_t> tw(c.length / 4 + 1);
    CHRSTR(Field::of(t), static_cast<int32_t>(c.length), tw);
    words.insert(words.end(), tw.begin(), tw.end());
    words.push_back(4242);  // the next value must still be found
    openWords(d, words);
    // Filled with a letter, so that a tail left unpadded cannot pass for blanks.
    std::vector<char> field(c.field, 'x');
    ARGRCH(Text(field.data(), field.size()));
    EXPECT_EQ(std::string(field.data(), c.kept), t.substr(0, c.kept)) << c.length;
    EXPECT_EQ(std::string(field.data() + c.kept, c.field - c.kept),
              std::string(c.field - c.kept, ' '))
        << c.length;
    int32_t next = 0;
    ARGRIN(next);
    EXPECT_EQ(next, 4242) << c.length;
    SCLOSE();
  }
}

TEST(ArgReceive, ValuesAndTheCForms) {
  TempDir d;
  double x = -1.25e100;
  float r = 3.5f;
  // By position: an integer, one word for the float, two for the double, then length 3 with its
  // single text word, whose lowest byte is 'A' on a little-endian machine, and a last integer.
  std::vector<int32_t> w{17, 0, 0, 0, 3, 0x00434241, 9};
  std::memcpy(&w[1], &r, 4);
  std::memcpy(&w[2], &x, 8);
  openWords(d, w);
  int32_t i;
  float rr;
  double xx;
  ARGRIN(i);
  ARGRRL(rr);
  ARGRDB(xx);
  char buf[8];
  argrchC(buf, sizeof buf);
  int32_t j;
  argrinC(&j);
  EXPECT_EQ(i, 17);
  EXPECT_EQ(rr, 3.5f);
  EXPECT_EQ(xx, x);
  EXPECT_STREQ(buf, "ABC");
  EXPECT_EQ(j, 9);
  SCLOSE();
}

TEST(ArgReceive, ShortStreamsAreFatalWithTheReadersName) {
  TempDir d;
  struct Case {
    std::vector<int32_t> words;
    void (*read)();
    const char* message;
  };
  // Besides empty streams: a double with one of its two words, a text of 8 characters with one of
  // its three words, a negative length, and a huge length with nothing behind it.
  const Case cases[] = {
      {{}, [] { int32_t v; ARGRIN(v); }, "Cannot read argument (ARGRIN)"},
      {{}, [] { float v; ARGRRL(v); }, "Cannot read argument (ARGRRL)"},
      {{1}, [] { double v; ARGRDB(v); }, "Cannot read argument (ARGRDB)"},
      {{}, [] { Chars<8> t; ARGRCH(t); }, "Cannot read argument (ARGRCH)"},
      {{8, 1}, [] { Chars<8> t; ARGRCH(t); }, "Cannot read argument (ARGRCH)"},
      {{-3, 1}, [] { Chars<8> t; ARGRCH(t); }, "Cannot read argument (ARGRCH)"},
      {{2000000000}, [] { Chars<8> t; ARGRCH(t); }, "Cannot read argument (ARGRCH)"},
  };
  for (const auto& c : cases) {
    openWords(d, c.words);
    MessageCapture cap;
    // The fatal end carries code 0, so the message is what tells one reader's failure from
    // another's.
    EXPECT_EQ(endCode(c.read), 0) << c.message;
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines()[0].first, Severity::Fatal);
    EXPECT_EQ(cap.lines()[0].second, c.message);
    SCLOSE();
  }
}

TEST(ArgRcv, MarkerFileReplacesTheCommandWordAndStaleStatusGoes) {
  TempDir d;
  InDir in(d.path());
  unsetenv("GAV_ACCESS_WORD");
  ASSERT_EQ(gvWordFileWrite(d.file("real.sfile"), std::vector<int32_t>{5}), 0);
  std::ofstream(d.file("real.status")) << "AOK\n";
  std::ofstream(d.file("DEBUG_TANGLER")) << d.file("real") << "\n";
  // Names a stream that does not exist, so reading the 5 below proves that the marker file won.
  gvSetCommandLine({"nonesuch"});
  // A full reset, which unlike resetFlags also clears the names checked below.
  argcmn().reset();
  ARGRCV();
  EXPECT_FALSE(std::filesystem::exists(d.file("DEBUG_TANGLER")));
  EXPECT_FALSE(std::filesystem::exists(d.file("real.status")));
  EXPECT_EQ(argcmn().baseName.str(), d.file("real"));
  EXPECT_EQ(argcmn().statusFile.str(), d.file("real.status"));
  int32_t v = 0;
  ARGRIN(v);
  EXPECT_EQ(v, 5);
  SCLOSE();

  // The marker file follows the access-word setting.
  setenv("GAV_ACCESS_WORD", "OTHERWD", 1);
  std::ofstream(d.file("DEBUG_OTHERWD")) << d.file("real") << "\n";
  std::ofstream(d.file("DEBUG_TANGLER")) << "wrong\n";
  ARGRCV();
  EXPECT_FALSE(std::filesystem::exists(d.file("DEBUG_OTHERWD")));
  EXPECT_TRUE(std::filesystem::exists(d.file("DEBUG_TANGLER")));
  SCLOSE();
  unsetenv("GAV_ACCESS_WORD");
  // With the access word unset again this marker would be picked up, and its text names no stream.
  std::filesystem::remove(d.file("DEBUG_TANGLER"));

  gvSetCommandLine({d.file("real")});
  ARGRCV();
  v = 0;
  ARGRIN(v);
  EXPECT_EQ(v, 5);
  SCLOSE();
  gvSetCommandLine({});
}

TEST(ArgRcv, StartFailuresAreFatal) {
  TempDir d;
  InDir in(d.path());
  unsetenv("GAV_ACCESS_WORD");
  struct Case {
    std::vector<std::string> line;
    bool marker;
    const char* message;
    int exit;
  };
  // Without a word, or with one that names no stream, the command was not started by gavexec:
  // it says so, and only that, and fails; a marker that cannot be read is the launcher's own
  // fault.
  const Case cases[] = {
      {{}, false, "is started through gavexec", 2},
      {{"missing"}, false, "is started through gavexec", 2},
      {{}, true, "Could not open IPC file sent from GAVEXEC", 0},
  };
  for (const auto& c : cases) {
    gvSetCommandLine(c.line);
    // A marker that is a directory cannot be opened.
    if (c.marker) std::filesystem::create_directory(d.file("DEBUG_TANGLER"));
    MessageCapture cap;
    // The expected code differs by cause: 2 when no stream is found by the command word, 0 for the
    // unreadable marker.
    EXPECT_EQ(endCode([] { ARGRCV(); }), c.exit) << c.message;
    EXPECT_TRUE(cap.has(c.message)) << cap.text();
    if (c.exit != 0) {
      EXPECT_EQ(cap.lines().size(), 1u) << cap.text();
      EXPECT_FALSE(cap.has("(ARGRCV)")) << cap.text();
    }
    std::filesystem::remove(d.file("DEBUG_TANGLER"));
  }
  EXPECT_FALSE(std::filesystem::exists(d.file("missing.status")));
  gvSetCommandLine({});
}
