// Stream file units and user files: the cases a ZML program meets with [OPEN], [READ],
// [WRITE] and [CLOSE], called directly.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/gvbase/messages.h"
#include "tests/support/gavtest.h"
#include "zml/zml/records.h"
#include "zml/zml/testutil.h"
#include "zml/zml/userfiles.h"

namespace {
// What a call gave back: the result cut to its returned length, and the status.
struct Answer {
  std::string text;
  int32_t status;
};
Answer open(const std::string& file, int32_t mode) {
  Chars<16> r;
  int32_t len = 16, st = 0;
  ZMLUOP(Field::of(file), mode, r, len, st);
  return {std::string(r.data(), static_cast<std::size_t>(len)), st};
}
Answer close(const std::string& unit) {
  Chars<16> r;
  int32_t len = 16, st = 0;
  ZMLUCL(Field::of(unit), r, len, st);
  return {std::string(r.data(), static_cast<std::size_t>(len)), st};
}
// The text is taken for 0 and 104 alone; with the other statuses ZMLURD leaves the length at the
// space passed in, and the field holds no record.
Answer read(const std::string& unit, int32_t space = 1024) {
  Chars<1024> r;
  int32_t len = space, st = 0;
  ZMLURD(Field::of(unit), r, len, st);
  return {st == 0 || st == 104 ? std::string(r.data(), static_cast<std::size_t>(len)) : "", st};
}
Answer write(const std::string& unit, const std::string& record) {
  Chars<16> r;
  int32_t len = 16, st = 0;
  ZMLUWR(Field::of(unit), CText(record.data(), record.size()), r, len, st);
  return {std::string(r.data(), static_cast<std::size_t>(len)), st};
}
// Binary mode keeps the line ends as given. The temporary stream is closed at the end of the
// statement, so the file is complete on return.
void writeRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
// TearDown frees the stream units, so a test may end with files open without using up units for
// the next one.
struct UserFiles : ::testing::Test {
  void SetUp() override { zmlTestStart(); }
  void TearDown() override { zmlUnitsReset(); }
  TempDir d;
};
}  // namespace

// Walks through the refusals first and then a write followed by an append. The two failed opens
// take no number, which is why the first good one is "1".
TEST_F(UserFiles, OpenConflictsAndClose) {
  std::string f = d.file("a.txt");
  writeLines(f, {"x"});
  EXPECT_EQ(open(d.file("missing.txt"), 1).status, 101);
  EXPECT_EQ(open(d.file("missing.txt"), 1).text, "0");
  EXPECT_EQ(open(f, 4).status, -2);
  Answer a = open(f, 1), b = open(f, 1);
  EXPECT_EQ(a.text, "1");
  EXPECT_EQ(b.text, "2");
  // Two readers hold the file, so a writer is refused.
  EXPECT_EQ(open(f, 2).status, 103);
  EXPECT_EQ(write("1", "no").text, "100");
  // 21 lies outside the table, 5 is a valid number that is free, and "x" is no number at all.
  EXPECT_EQ(close("21").text, "101");
  EXPECT_EQ(close("5").text, "102");
  EXPECT_EQ(close("x").status, 1);
  // The short form in small letters closes both readers.
  EXPECT_EQ(close("-al").text, "0");
  EXPECT_EQ(ufltab().units[0].mode, 0);
  EXPECT_EQ(ufltab().units[1].mode, 0);
  // Writing and appending continue one file.
  std::string w = d.file("w.txt");
  EXPECT_EQ(open(w, 2).text, "1");
  EXPECT_EQ(open(w, 1).status, 102);
  EXPECT_EQ(write("1", "first").text, "0");
  EXPECT_EQ(close("1").text, "0");
  EXPECT_EQ(open(w, 3).text, "1");
  EXPECT_EQ(write("1", "second").text, "0");
  // Closed before the file is read back, because the stream is buffered.
  close("1");
  std::ifstream in(w);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "first\nsecond\n");
}

// The line of 1500 characters comes as 1024 with status 104 and then 476 with status 0. The
// carriage return of the first line is dropped, and the last line counts though it has no line
// end.
TEST_F(UserFiles, RecordsLineEndsAndLongLines) {
  std::string f = d.file("r.txt");
  writeRaw(f, "dos line\r\n" + std::string(1500, 'a') + "\nlast without end");
  ASSERT_EQ(open(f, 1).text, "1");
  EXPECT_EQ(read("1").text, "dos line");
  Answer first = read("1");
  EXPECT_EQ(first.status, 104);
  EXPECT_EQ(first.text.size(), 1024u);
  Answer rest = read("1");
  EXPECT_EQ(rest.status, 0);
  EXPECT_EQ(rest.text, std::string(476, 'a'));
  EXPECT_EQ(read("1").text, "last without end");
  EXPECT_EQ(read("1").status, 102);
  // Out of range is an invalid argument, while 2 is a valid number that is not open.
  EXPECT_EQ(read("25").status, 1);
  EXPECT_EQ(read("2").status, 100);
}

// ZMLUCA stands for the end of a command. Two writers are opened first so that the reader gets
// number 3 and its entry is units[2].
TEST_F(UserFiles, AFileClosedAtTheEndReopensAtItsNextRecord) {
  std::string f = d.file("s.txt");
  writeLines(f, {"1", "2", "3", "4", "5", "6", "7"});
  open(d.file("other.txt"), 2);
  open(d.file("other2.txt"), 2);
  ASSERT_EQ(open(f, 1).text, "3");
  for (int k = 0; k < 5; ++k) read("3");
  ZMLUCA();
  EXPECT_EQ(ufltab().units[2].unit, 0);
  EXPECT_EQ(ufltab().units[2].records, 5);
  // The reopened reader skips the five records counted so far and goes on with the sixth.
  EXPECT_EQ(read("3").text, "6");
  // A writer continues at its end.
  EXPECT_EQ(write("1", "a").text, "0");
  ZMLUCA();
  // Had the writer been created afresh, the file would hold "b" alone.
  EXPECT_EQ(write("1", "b").text, "0");
  close("1");
  std::ifstream in(d.file("other.txt"));
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "a\nb\n");
}

TEST_F(UserFiles, StreamUnitsAreTwentyAndMisuseIsFatal) {
  std::string f = d.file("u.txt");
  writeLines(f, {"x"});
  int32_t unit = 0, st = 0;
  // The same file may be opened on every unit, as the check for conflicts sits in ZMLUOP and not
  // in the stream layer.
  for (int k = 1; k <= 20; ++k) {
    zmlcop(unit, Field::of(f), st);
    ASSERT_EQ(unit, k);
  }
  MessageCapture cap;
  zmlcop(unit, Field::of(f), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("zmlcop: no more units"));
  // Frees the twenty units, without which the calls below would have none to open.
  zmlUnitsReset();
  // Environment references in a path are expanded.
  setenv("GAV_UF_DIR", d.path().c_str(), 1);
  zmlcex(Field::of("$GAV_UF_DIR/u.txt"), st);
  EXPECT_EQ(st, 0);
  unsetenv("GAV_UF_DIR");
  zmlccr(unit, Field::of(d.file("ro.txt")), st);
  zmlccl(unit);
  ::chmod(d.file("ro.txt").c_str(), 0444);
  // A user such as root may write despite the mode bits, and the refusal cannot be tested then.
  if (::access(d.file("ro.txt").c_str(), W_OK) != 0) {
    zmlccr(unit, Field::of(d.file("ro.txt")), st);
    EXPECT_EQ(st, -1);
  }
  // Unit 3 is not open at this point, so closing, reading and writing it must each give its own
  // message.
  const std::pair<std::function<void()>, const char*> misuse[] = {
      {[] { zmlccl(3); }, "zmlccl: tried to close an unopened unit"},
      {[] {
         Chars<8> l;
         int32_t n = 0, s = 0;
         zmlcrd(3, l, n, s);
       },
       "zmlcrd: tried to read from an unopened unit"},
      {[] {
         int32_t s = 0;
         zmlcwr(3, Field::of("x"), 1, s);
       },
       "zmlcwr: tried to write to an unopened unit"},
  };
  for (const auto& [call, text] : misuse) {
    MessageCapture c;
    EXPECT_EQ(endCode(call), 0);
    EXPECT_TRUE(c.has(text));
  }
}

// Opening a FIFO waits for the other end, so the writer has to be a second process. End of file
// (-2) is reported once the child has closed its end.
TEST_F(UserFiles, AFifoIsReadAsItComes) {
  std::string p = d.file("pipe");
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  pid_t child = ::fork();
  if (child == 0) {
    std::FILE* w = std::fopen(p.c_str(), "w");
    std::fputs("through the pipe\n", w);
    std::fclose(w);
    ::_exit(0);
  }
  int32_t unit = 0, st = 0, len = 0;
  zmlcop(unit, Field::of(p), st);
  ASSERT_EQ(st, 0);
  Chars<64> line;
  zmlcrd(unit, line, len, st);
  EXPECT_EQ(std::string(line.data(), static_cast<std::size_t>(len)), "through the pipe");
  zmlcrd(unit, line, len, st);
  EXPECT_EQ(st, -2);
  zmlccl(unit);
  int ws = 0;
  ::waitpid(child, &ws, 0);
}

TEST_F(UserFiles, ListingOfOpenFiles) {
  MessageCapture cap;
  ZMLULS();
  EXPECT_TRUE(cap.has("No user-files open"));
  std::string f = d.file("l.txt");
  open(f, 3);
  // A second capture keeps the message about no open files out of this check.
  MessageCapture cap2;
  ZMLULS();
  // Append mode shows "A" and the plus sign, and the numbers are set to the right in five places.
  EXPECT_TRUE(cap2.has("Unit     1 Record +    0 Access     A File " + f)) << cap2.text();
}
