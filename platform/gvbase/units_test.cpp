// Logical units: records read with a running offset, backspace over the kept starts and past
// them, after the end of the file, and a long file read whole.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gvbase/units.h"
#include "tests/support/gavtest.h"

namespace {

std::string numbered(int i) { return "record " + std::to_string(i); }

// A file of n numbered records, every seventh ended by CR LF and the last without a line end.
std::string writeNumbered(const TempDir& d, int n) {
  std::string path = d.file("records.txt");
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < n; ++i) out << numbered(i) << (i % 7 == 3 ? "\r\n" : i + 1 < n ? "\n" : "");
  return path;
}

struct OpenUnit {
  explicit OpenUnit(const std::string& path) {
    int32_t st = 0;
    LUNGET(unit, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(gvUnitOpen(unit, path, UnitOpen::Old), 0);
  }
  ~OpenUnit() {
    gvUnitClose(unit);
    LUNGIV(unit);
  }
  std::string read() {
    std::string r;
    int rc = gvUnitRead(unit, r);
    return rc == 0 ? r : rc == 1 ? "<end>" : "<error>";
  }
  int32_t unit = 0;
};

TEST(Units, BackspaceStepsBackOverAnyNumberOfRecords) {
  TempDir d;
  OpenUnit u(writeNumbered(d, 300));
  for (int i = 0; i < 250; ++i) ASSERT_EQ(u.read(), numbered(i));
  // One back, then further back than the kept starts reach, then read on from there.
  int at = 250;
  for (int back : {1, 1, 5, 63, 64, 65, 100, 300, 3}) {
    for (int k = 0; k < back; ++k) gvUnitBackspace(u.unit);
    at = std::max(at - back, 0);
    for (int i = at; i < at + 10; ++i) ASSERT_EQ(u.read(), numbered(i)) << "after " << back;
    at += 10;
  }
}

TEST(Units, BackspaceAfterTheEndAndAfterARewind) {
  TempDir d;
  OpenUnit u(writeNumbered(d, 10));
  for (int i = 0; i < 10; ++i) ASSERT_EQ(u.read(), numbered(i));
  EXPECT_EQ(u.read(), "<end>");
  // At the end, a backspace stays after the last record; the next one steps back over it.
  gvUnitBackspace(u.unit);
  EXPECT_EQ(u.read(), "<end>");
  gvUnitBackspace(u.unit);
  gvUnitBackspace(u.unit);
  EXPECT_EQ(u.read(), numbered(9));
  gvUnitRewind(u.unit);
  EXPECT_EQ(u.read(), numbered(0));
  gvUnitBackspace(u.unit);
  gvUnitBackspace(u.unit);  // before the first record: stays at the start
  EXPECT_EQ(u.read(), numbered(0));
  EXPECT_EQ(u.read(), numbered(1));
}

TEST(Units, AMillionRecordsReadInOrderAndBackFromTheEnd) {
  TempDir d;
  const int n = 1000000;
  OpenUnit u(writeNumbered(d, n));
  for (int i = 0; i < n; ++i)
    if (std::string r = u.read(); r != numbered(i)) FAIL() << "record " << i << ": " << r;
  EXPECT_EQ(u.read(), "<end>");
  gvUnitBackspace(u.unit);
  for (int k = 0; k < 1000; ++k) gvUnitBackspace(u.unit);
  EXPECT_EQ(u.read(), numbered(n - 1000));
}

}  // namespace
