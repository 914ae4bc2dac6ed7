// Word files: positions, rewinding, end of file, read-only units, and the rename on close.
#include "platform/gvbase/wordfile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <filesystem>
#include <vector>

#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/failpath.h"

namespace fs = std::filesystem;

namespace {
// One scratch directory for the whole program, removed with its files when the program ends.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("wordfile_test_" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
fs::path scratch(const char* leaf) {
  static Scratch s;
  return s.dir / leaf;
}
}  // namespace

TEST(WordFile, CreatedFileAppearsOnCloseAndReadsBack) {
  std::string name = scratch("a.dat").string();
  int32_t unit = 0, status = 1;
  MCREAT(unit, Field::of(name), status);
  ASSERT_EQ(status, 0);
  std::vector<uint16_t> w = {1, 2, 0xFFFF};
  MXFER(unit, 1, 1, w, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(name)) << "visible before close";
  int32_t words = 0;
  MWORDB(unit, words, status);
  EXPECT_EQ(words, 3);
  MCLOSE(unit, status);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(fs::exists(name));
  EXPECT_EQ(fs::file_size(name), 6u);

  MOPEN(unit, Field::of(name), 1, status);
  ASSERT_EQ(status, 0);
  std::vector<uint16_t> r(3);
  MXFER(unit, 2, 2, r, 2, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 0xFFFF);
  // Position 0 continues after the last transfer; past the end is a failure.
  MXFER(unit, 0, 2, r, 1, status);
  EXPECT_EQ(status, kWfEnd);
  MREWND(unit);
  MXFER(unit, 0, 2, r, 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r[0], 1);
  MXFER(unit, 1, 1, r, 1, status);
  EXPECT_EQ(status, kWfReadOnly);
  MXFER(unit, 1, 2, r, 4, status);
  EXPECT_EQ(status, kWfBadArg) << "more words than the buffer holds";
  MXFER(unit, 1, 3, r, 1, status);
  EXPECT_EQ(status, kWfBadArg);
  MCLOSE(unit);
  MXFER(unit, 1, 2, r, 1, status);
  EXPECT_EQ(status, kWfNoUnit);
  MDELET(Field::of(name), status);
  EXPECT_EQ(status, 0);
  MDELET(Field::of(name), status);
  EXPECT_NE(status, 0);
}

TEST(WordFile, IntegersTakeTwoWordsAndAppendInOrder) {
  std::string name = scratch("ints.dat").string();
  int32_t unit = 0, status = 1;
  MCREAT(unit, Field::of(name), status);
  ASSERT_EQ(status, 0);
  for (int32_t v : {7, -3, 100000}) {
    std::vector<int32_t> one = {v};
    MXFER(unit, 0, 1, one, 1, status);
    ASSERT_EQ(status, 0);
  }
  MREWND(unit);
  std::vector<int32_t> back(3);
  MXFER(unit, 0, 2, back, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(back, (std::vector<int32_t>{7, -3, 100000}));
  int32_t words = 0;
  MWORDB(unit, words, status);
  EXPECT_EQ(words, 6);
  MCLOSE(unit);
}

TEST(WordFile, RefusesDirectoriesAndMissingFiles) {
  int32_t unit = 0, status = 0;
  MOPEN(unit, Field::of(scratch("").string()), 1, status);
  EXPECT_EQ(status, kWfNoFile);
  MOPEN(unit, Field::of(scratch("missing").string()), 2, status);
  EXPECT_EQ(status, kWfNoFile);
  MCREAT(unit, Field::of(scratch("").parent_path().string()), status);
  EXPECT_EQ(status, kWfNoFile);
  MOPEN(unit, "   ", 1, status);
  EXPECT_EQ(status, kWfNoFile);
}

TEST(ByteOrder, SwapsHalvesAndKeepsLittleEndianWords) {
  int32_t w = 0x00010002;
  SWPWRD(w);
  EXPECT_EQ(w, 0x00020001);
  std::vector<int32_t> v = {int32_t(0xFFFF0000u), 0x12345678, 5};
  SWPWRD(v, 2);
  EXPECT_EQ(v, (std::vector<int32_t>{0x0000FFFF, 0x56781234, 5}));
  uint16_t h = 0x1234;
  SWI2LN(h);
  SWI2NL(h);
  EXPECT_EQ(h, 0x1234);
}

TEST(WordFile, TwoCreationsOfOneNameAndAnUnclosedOne) {
  std::string name = scratch("twice.dat").string();
  int32_t a = 0, b = 0, status = 0;
  MCREAT(a, Field::of(name), status);
  ASSERT_EQ(status, 0);
  MCREAT(b, Field::of(name), status);
  ASSERT_EQ(status, 0);
  std::vector<uint16_t> one = {1}, two = {2, 2};
  MXFER(a, 1, 1, one, 1, status);
  MXFER(b, 1, 1, two, 2, status);
  MCLOSE(a);
  EXPECT_EQ(fs::file_size(name), 2u);
  MCLOSE(b);
  EXPECT_EQ(fs::file_size(name), 4u) << "the last one closed wins";
  // The previous file stays in place while a new one of its name is being written.
  MCREAT(a, Field::of(name), status);
  MXFER(a, 1, 1, one, 1, status);
  EXPECT_EQ(fs::file_size(name), 4u);
  MCLOSE(a);
  EXPECT_EQ(fs::file_size(name), 2u);
}

// Writes collected into blocks read back at once, wherever they go; a long file read through its
// blocks gives every word in order, and a read across the end still ends there.
TEST(WordFile, CollectedWritesAndBlockedReadsGiveEveryWord) {
  std::string name = scratch("blocks.dat").string();
  int32_t unit = 0, status = 1;
  MCREAT(unit, Field::of(name), status);
  ASSERT_EQ(status, 0);
  const int32_t total = 100000;
  std::vector<uint16_t> model;
  for (int32_t at = 1; at <= total; at += 7) {
    std::vector<uint16_t> w(7);
    for (int k = 0; k < 7; ++k) w[std::size_t(k)] = uint16_t(at + k);
    MXFER(unit, 0, 1, w, 7, status);
    ASSERT_EQ(status, 0);
    model.insert(model.end(), w.begin(), w.end());
    if (at % 7001 == 1) {
      // A header word rewritten behind the writes, and read back before anything is closed.
      std::vector<uint16_t> h = {uint16_t(at)};
      MXFER(unit, 2, 1, h, 1, status);
      model[1] = uint16_t(at);
      std::vector<uint16_t> back(2);
      MXFER(unit, 1, 2, back, 2, status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(back[1], uint16_t(at));
      std::vector<uint16_t> last(1);
      MXFER(unit, int32_t(model.size()), 2, last, 1, status);
      EXPECT_EQ(last[0], model.back());
      MXFER(unit, int32_t(model.size()) + 1, 1, w, 0, status);  // continue after the last word
    }
  }
  int32_t words = 0;
  MWORDB(unit, words, status);
  EXPECT_EQ(words, int32_t(model.size()));
  MCLOSE(unit, status);
  ASSERT_EQ(status, 0);

  MOPEN(unit, Field::of(name), 1, status);
  ASSERT_EQ(status, 0);
  std::vector<uint16_t> got(model.size());
  for (std::size_t at = 0; at < model.size(); at += 333) {
    int32_t n = int32_t(std::min<std::size_t>(333, model.size() - at));
    MXFER(unit, int32_t(at) + 1, 2, std::span<uint16_t>(got.data() + at, std::size_t(n)), n, status);
    ASSERT_EQ(status, 0) << at;
  }
  EXPECT_TRUE(got == model);
  std::vector<uint16_t> past(10);
  MXFER(unit, int32_t(model.size()) - 4, 2, past, 10, status);
  EXPECT_EQ(status, kWfEnd);
  MCLOSE(unit);
}

// A read-only file several times the read-ahead, read through in transfers of every size, then
// at scattered positions, back and forth: every word as written. A read that runs past the end
// fails with kWfEnd and still moves the words the file has.
TEST(WordFile, ReadsThroughLargeFilesInEveryTransferSize) {
  std::string name = scratch("large.dat").string();
  const int32_t total = 1500 * 1024 + 7;  // words: about 3 MiB and an odd tail
  {
    int32_t unit = 0, status = 0;
    MCREAT(unit, Field::of(name), status);
    ASSERT_EQ(status, 0);
    std::vector<uint16_t> w(static_cast<std::size_t>(total));
    for (int32_t i = 0; i < total; ++i) w[static_cast<std::size_t>(i)] = uint16_t(i * 7919u);
    MXFER(unit, 1, 1, w, total, status);
    ASSERT_EQ(status, 0);
    MCLOSE(unit, status);
    ASSERT_EQ(status, 0);
  }
  auto expectWords = [](const std::vector<uint16_t>& got, int32_t first, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
      if (got[static_cast<std::size_t>(k)] != uint16_t((first - 1 + k) * 7919u)) {
        ADD_FAILURE() << "word " << first + k;
        return;
      }
  };
  int32_t unit = 0, status = 0;
  MOPEN(unit, Field::of(name), 1, status);
  ASSERT_EQ(status, 0);
  std::vector<uint16_t> buf(70000);
  int32_t at = 1, step = 0;
  while (at <= total) {
    int32_t count = std::min(1 + (step * 331) % 40000, total - at + 1);
    MXFER(unit, 0, 2, buf, count, status);
    ASSERT_EQ(status, 0) << "at " << at;
    expectWords(buf, at, count);
    at += count, ++step;
  }
  for (int32_t first : {1234567, 5, 700000, 32769, 1, 1535000, 524289, 524288}) {
    MXFER(unit, first, 2, buf, 600, status);
    ASSERT_EQ(status, 0) << first;
    expectWords(buf, first, 600);
  }
  std::fill(buf.begin(), buf.end(), uint16_t(0));
  MXFER(unit, total - 2, 2, buf, 5, status);
  EXPECT_EQ(status, kWfEnd);
  expectWords(buf, total - 2, 3);
  // Transfers of a megabyte and more, inside the file and across its end.
  std::vector<uint16_t> big(700000);
  for (int32_t first : {1, 3, 600001, 524289}) {
    MXFER(unit, first, 2, big, 700000, status);
    ASSERT_EQ(status, 0) << first;
    expectWords(big, first, 700000);
  }
  std::fill(big.begin(), big.end(), uint16_t(0));
  MXFER(unit, total - 600000 + 1, 2, big, 700000, status);
  EXPECT_EQ(status, kWfEnd);
  expectWords(big, total - 600000 + 1, 600000);
  MXFER(unit, total + 1, 2, buf, 1, status);
  EXPECT_EQ(status, kWfEnd);
  MCLOSE(unit);
}

// A close whose file may not take its name (the run read damaged input, so no export replaces a
// file) leaves that reason in errno for the message, not the error of the clean-up after it.
TEST(WordFile, ARefusedCloseLeavesItsReason) {
  std::string name = scratch("refused.dat").string();
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    gvNoteInputDamage();  // in a child: the damage stays with the process
    int32_t unit = 0, status = 1;
    MCREAT(unit, Field::of(name), status);
    std::vector<uint16_t> w = {1};
    MXFER(unit, 1, 1, w, 1, status);
    MCLOSE(unit, status);
    ::_exit(status == 0 ? 100 : errno == ECANCELED ? 0 : 101);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "100: the close succeeded, 101: another errno";
  EXPECT_FALSE(fs::exists(name));
}
