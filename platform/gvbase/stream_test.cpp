// The stream format on disk, reads bounded by the data, and the frames of the session state.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "tests/support/gavtest.h"

namespace {
// SCREAT makes the file anew, so each call replaces the words of the one before. ASSERT_EQ returns
// from this helper only: after a failed SCREAT the calling test still runs on.
void writeStream(const std::string& path, std::vector<int32_t> words) {
  int32_t st;
  SSETFIL(Field::of(path));
  SCREAT(st);
  ASSERT_EQ(st, 0);
  SWRITE(static_cast<int32_t>(words.size()), std::span<const int32_t>(words));
  SCLOSE();
}
}  // namespace

TEST(Stream, WordsAreLittleEndianAfterAHeader) {
  TempDir d;
  std::string p = d.file("a.sfile");
  writeStream(p, {0x04030201, -1});
  std::string b = fileBytes(p);
  // Two header words and two data words of 4 bytes each make 16.
  ASSERT_EQ(b.size(), 16u);
  EXPECT_EQ(b.substr(0, 4), "GVSF");
  // The explicit length keeps the NUL bytes; from the bare literal the string would end after its
  // first byte.
  EXPECT_EQ(b.substr(4, 4), std::string("\x01\0\0\0", 4));
  // The lowest byte comes first, so 0x04030201 is stored as 01 02 03 04.
  EXPECT_EQ(b.substr(8, 4), "\x01\x02\x03\x04");
  EXPECT_EQ(b.substr(12, 4), "\xff\xff\xff\xff");
}

TEST(Stream, ReadsBackAndRefusesReadsPastTheEnd) {
  TempDir d;
  std::string p = d.file("a.sfile");
  double x = 2.5;
  int32_t st;
  SSETFIL(Field::of(p));
  SCREAT(st);
  // Plain values take the template overload, which copies them into words first; the double x goes
  // out as two.
  SWRITE(1, int32_t{7});
  SWRITE(2, x);
  SCLOSE();

  SSETFIL(Field::of(p));
  SOPEN(st);
  ASSERT_EQ(st, 0);
  int32_t i = 0;
  double y = 0;
  SREAD(1, i, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(i, 7);
  // A double is two words; asking three words into it is refused without reading.
  SREAD(3, y, st);
  // The template compares 3 * 4 = 12 bytes with the 8 of a double and returns before it touches
  // the stream, so the next read still starts at the double.
  EXPECT_EQ(st, -2);
  SREAD(2, y, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(y, 2.5);
  // A marker: the template copies into the value only when the status is 0, so a failed read must
  // leave 99 standing.
  i = 99;
  SREAD(1, i, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(i, 99);
  SCLOSE();
}

TEST(Stream, OpenFailsOnMissingOrForeignFiles) {
  TempDir d;
  int32_t st;
  SSETFIL(Field::of(d.file("none")));
  SOPEN(st);
  EXPECT_EQ(st, -1);
  // In order: the tag without a second header word, a wrong tag, two bytes after the header that
  // make no whole word, and a second header word of 2 where a written file has 1. The lengths are
  // given because the texts contain NUL bytes.
  for (std::string junk : {std::string("GVSF"), std::string("XXXX\1\0\0\0", 8),
                           std::string("GVSF\1\0\0\0\1\2", 10), std::string("GVSF\2\0\0\0", 8)}) {
    std::ofstream(d.file("junk"), std::ios::binary) << junk;
    SSETFIL(Field::of(d.file("junk")));
    SOPEN(st);
    EXPECT_EQ(st, -1) << junk.size();
  }
}

TEST(Stream, GensfnDerivesBothNames) {
  Chars<128> s, t;
  // The blanks around the base name must be gone before the suffixes are added.
  GENSFN(s, t, Field::of("  /tmp/x/gav12 "));
  EXPECT_EQ(s.str(), "/tmp/x/gav12.sfile");
  EXPECT_EQ(t.str(), "/tmp/x/gav12.status");
}

namespace {
// Writes its words without a length; ZMLSND puts the frame around them.
void sendInside(int32_t&) {
  int32_t w[3] = {10, 20, 30};
  SWRITE(3, std::span<const int32_t>(w));
}
// The receiver has no parameter to hand its words back through, so they go here; the test clears
// it before the first ZMLRCV.
std::vector<int32_t> received;
void receiveTwo() {
  int32_t w[2];
  int32_t st;
  SREAD(2, std::span<int32_t>(w), st);
  if (st == 0) received.assign(w, w + 2);
  // A third read past the frame fails even though the stream goes on.
  SREAD(2, std::span<int32_t>(w), st);
  // The frame has one payload word left when two more are asked for. The -1 records that refusal
  // for the test to compare.
  if (st != 0) received.push_back(-1);
}
}  // namespace

TEST(Stream, ZmlFrameCarriesItsLengthAndKeepsTheStreamInStep) {
  TempDir d;
  std::string p = d.file("z.sfile");
  // Clears the call table so that the first ZMLSND finds no sender, and again at the end so that
  // no later test meets these call-backs.
  gvCallReset();
  int32_t st;
  SSETFIL(Field::of(p));
  SCREAT(st);
  ZMLSND(0);  // no interpreter: an empty frame
  CALL_SetBase<kBaseZmlSend>(&sendInside);
  ZMLSND(0);
  SWRITE(1, int32_t{77});
  SCLOSE();

  std::vector<int32_t> all;
  ASSERT_EQ(gvWordFileRead(p, all), 0);
  // The empty frame is the single word 0. The second is its length 4, the words 10, 20 and 30, and
  // a check word that the length counts as well. The 77 makes seven.
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(std::vector<int32_t>(all.begin(), all.begin() + 5), (std::vector<int32_t>{0, 4, 10, 20, 30}));
  EXPECT_EQ(all[6], 77);  // after the frame's check word

  CALL_SetBase<kBaseZmlReceive>(&receiveTwo);
  SSETFIL(Field::of(p));
  SOPEN(st);
  received.clear();
  ZMLRCV();
  EXPECT_TRUE(received.empty());  // an empty frame runs no receiver
  ZMLRCV();
  // The receiver leaves 30 unread; ZMLRCV has to skip it and the check word, or the next read
  // would not return 77.
  EXPECT_EQ(received, (std::vector<int32_t>{10, 20, -1}));
  int32_t after = 0;
  SREAD(1, after, st);
  EXPECT_EQ(after, 77);
  SCLOSE();

  // A frame longer than the stream, a negative length, or a word changed inside the frame (the
  // check word no longer fits) is damage.
  std::vector<int32_t> flipped(all.begin() + 1, all.end());
  // The copy starts after the empty frame, so it begins with the length 4 and index 2 is the
  // payload word 20. Flipping one bit makes it 276 while the length still fits, which leaves only
  // the check word to notice.
  flipped[2] ^= 0x100;
  for (std::vector<int32_t> bad : {std::vector<int32_t>{5, 1}, std::vector<int32_t>{-1}, flipped}) {
    ASSERT_EQ(gvWordFileWrite(p, bad), 0);
    SSETFIL(Field::of(p));
    SOPEN(st);
    MessageCapture cap;
    EXPECT_EQ(endCode([] { ZMLRCV(); }), 0);
    EXPECT_TRUE(cap.has("Cannot read session state (ZMLRCV)"));
    SCLOSE();
  }
  gvCallReset();
}

TEST(Stream, SectionsRoundTripAndDamageIsFatal) {
  TempDir d;
  std::string p = d.file("s.sfile");
  int32_t st;
  gvSession().reset();
  gvSession().workspace = "/data/ws";
  gvSession().codePage = "ISO8859_1";
  gvSession().logName = "session.log";
  gvSession().projection = {1, 2, 3};
  SSETFIL(Field::of(p));
  SCREAT(st);
  // The receivers below run in this same order, because each expects its own section to come next
  // in the stream.
  MESSND();
  WRKSND();
  PRJSND();
  LOGSND(1);
  CPGSND();
  SCLOSE();

  // Empties the session so that the values compared below can only have come from the file.
  gvSession().reset();
  SSETFIL(Field::of(p));
  SOPEN(st);
  MESRCV();
  WRKRCV();
  PRJRCV();
  LOGRCV(1);
  CPGRCV();
  SCLOSE();
  EXPECT_EQ(gvSession().workspace, "/data/ws");
  EXPECT_EQ(gvSession().codePage, "ISO8859_1");
  EXPECT_EQ(gvSession().logName, "session.log");
  EXPECT_EQ(gvSession().logKind, 1);
  EXPECT_EQ(gvSession().projection, (std::vector<int32_t>{1, 2, 3}));

  // Sections out of order, a count beyond the stream, a text longer than its section.
  const std::vector<std::vector<int32_t>> bad = {
      {kSecWorkspace, 0},
      {kSecMessages, 5, 0},
      {kSecMessages, -1},
  };
  // MESRCV has to refuse each: the first stream opens with another section's code, the second
  // announces 5 with a single word behind it, and the third has a negative count.
  for (const auto& words : bad) {
    ASSERT_EQ(gvWordFileWrite(p, words), 0);
    SSETFIL(Field::of(p));
    SOPEN(st);
    MessageCapture cap;
    EXPECT_EQ(endCode([] { MESRCV(); }), 0);
    EXPECT_TRUE(cap.has("Cannot read session state (MESRCV)"));
    SCLOSE();
  }
  // The section holds two words, and its text claims a length of 400, far more than they can
  // carry.
  std::vector<int32_t> longText{kSecWorkspace, 2, 400, 0};
  ASSERT_EQ(gvWordFileWrite(p, longText), 0);
  SSETFIL(Field::of(p));
  SOPEN(st);
  MessageCapture cap;
  EXPECT_EQ(endCode([] { WRKRCV(); }), 0);
  EXPECT_TRUE(cap.has("Cannot read session state (WRKRCV)"));
  SCLOSE();
}

TEST(Session, VersionQueryAndAccessWordFollowTheirSettings) {
  Chars<64> v;
  int32_t st;
  // The variable is read at each query, so one process sees 7.1.2 and then 7.0. It is cleared
  // first in case the test run inherited a value.
  unsetenv("GAV_LIBRARY_VERSION");
  BASQRY(12, v, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(v.str(), "7.1.2");
  setenv("GAV_LIBRARY_VERSION", "7.0", 1);
  BASQRY(12, v, st);
  EXPECT_EQ(v.str(), "7.0");
  unsetenv("GAV_LIBRARY_VERSION");
  BASQRY(11, v, st);
  EXPECT_EQ(st, -1);

  unsetenv("GAV_ACCESS_WORD");
  EXPECT_EQ(gvAccessWord(), "TANGLER");
  setenv("GAV_ACCESS_WORD", "OPENSES", 1);
  EXPECT_EQ(gvAccessWord(), "OPENSES");
  // Unset again so that later tests in this process get the default.
  unsetenv("GAV_ACCESS_WORD");
}
