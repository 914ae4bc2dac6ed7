// The file line source: lines of the file, then the end of input, and the previous source back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/rdfile.h"
#include "platform/gvbase/resets.h"

namespace {
int g_registeredReads = 0;
void registered(std::span<char> line, int32_t& status) {
  ++g_registeredReads;
  Field::set(line, "from the interpreter");
  status = 0;
}

std::string read2(bool second = false) {
  Chars<64> line;
  int32_t st = 0;
  if (second)
    RDLINE2(line, st);
  else
    RDLINE(line, st);
  return st == 0 ? line.str() : std::string("<").append(std::to_string(st)) + ">";
}

TEST(LineSourceFile, ReadsTheFileThenRestores) {
  gvResetProcessState();
  auto dir = std::filesystem::temp_directory_path() / ("rdfile_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "a.txt") << "one\ntwo\n";
  std::ofstream(dir / "b.txt") << "inner\n";
  int32_t st = 5;
  RDFILE(Field::of((dir / "missing.txt").string()), 0, st);
  EXPECT_EQ(st, -1);
  gvLineQueue({"typed"});
  EXPECT_EQ(read2(), "typed");

  CALL_SetBase<kBaseRdline>(&registered);
  RDFILE(Field::of((dir / "a.txt").string()), 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(read2(), "one");
  RDFILE(Field::of((dir / "b.txt").string()), 0, st);
  EXPECT_EQ(read2(true), "inner");
  EXPECT_EQ(read2(), "<1>");  // the end of the inner file is the end of input
  RDZML();
  EXPECT_EQ(read2(true), "two");
  EXPECT_EQ(read2(), "<1>");
  RDZML();
  EXPECT_EQ(read2(), "from the interpreter");
  EXPECT_EQ(g_registeredReads, 1);
  RDZML();  // nothing left to close
  std::filesystem::remove_all(dir);
  gvResetProcessState();
}
}  // namespace
