// Word files: positions, rewinding, end of file, read-only units, and the rename on close.
#include "platform/gvbase/wordfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/gvbase/byteorder.h"

namespace fs = std::filesystem;

namespace {
fs::path scratch(const char* leaf) {
  fs::path d = fs::temp_directory_path() / ("wordfile_test_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d / leaf;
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
