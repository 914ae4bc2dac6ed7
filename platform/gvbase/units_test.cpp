// Logical units: records read with a running offset, backspace over the kept starts and past
// them, after the end of the file, and a long file read whole.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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

// A file that ends inside its last record is told from one whose last record has its line end,
// whether CR LF or LF ends the lines and wherever the read blocks fall.
TEST(Units, ALastRecordWithoutItsLineEndIsTold) {
  std::string big(200000, 'x');
  struct Case {
    std::string text, last;
    bool unended;
  } cases[] = {
      {"one\ntwo\n", "two", false},     {"one\ntwo", "two", true},
      {"one\r\ntwo\r\n", "two", false}, {"one\r\ntwo\r", "two", true},
      {"one\r\ntw", "tw", true},        {"one\n" + big, big, true},
      {"one\n" + big + "\n", big, false}, {"one\n\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    TempDir d;
    std::string path = d.file("cut.txt");
    std::ofstream(path, std::ios::binary) << c.text;
    OpenUnit u(path);
    EXPECT_FALSE(gvUnitLastUnended(u.unit));
    EXPECT_EQ(u.read(), "one");
    EXPECT_FALSE(gvUnitLastUnended(u.unit));
    EXPECT_EQ(u.read(), c.last);
    EXPECT_EQ(gvUnitLastUnended(u.unit), c.unended);
    EXPECT_EQ(u.read(), "<end>");
    EXPECT_EQ(gvUnitLastUnended(u.unit), c.unended);  // the end leaves the last record's answer
    // Stepped back over, the last record is no longer the one read last; read again, it is.
    gvUnitBackspace(u.unit);
    gvUnitBackspace(u.unit);
    gvUnitBackspace(u.unit);
    EXPECT_EQ(u.read(), "one");
    EXPECT_FALSE(gvUnitLastUnended(u.unit));
    EXPECT_EQ(u.read(), c.last);
    EXPECT_EQ(gvUnitLastUnended(u.unit), c.unended);
    gvUnitRewind(u.unit);
    EXPECT_FALSE(gvUnitLastUnended(u.unit));
  }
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

// Records of the given lengths (their bytes a pattern of the record's number), each ended as
// its case says; the file's records read back whole however they fall across the read blocks.
TEST(Units, RecordsAcrossReadBlocksReadWholeAsViewsAndCopies) {
  struct Case {
    const char* what;
    std::vector<std::size_t> lengths;
    bool crlf;          // records end in CR LF
    bool lastEnded;     // the last record has its line end
  } cases[] = {
      {"short records", {3, 0, 1, 7, 8, 9, 15, 16, 17}, false, true},
      {"one block less one, then more", {65535, 1, 2}, false, true},
      {"a record filling the block", {65535, 65535, 3}, true, false},
      {"records longer than a block", {200000, 0, 65536, 131072, 5}, false, false},
      {"a line end just past the block", {65536, 65534, 4}, true, true},
      {"empty records only", {0, 0, 0}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    std::string path = d.file("blocks.txt");
    std::vector<std::string> want;
    {
      std::ofstream out(path, std::ios::binary);
      for (std::size_t i = 0; i < c.lengths.size(); ++i) {
        std::string r(c.lengths[i], ' ');
        for (std::size_t k = 0; k < r.size(); ++k) r[k] = static_cast<char>('a' + (i + k) % 26);
        want.push_back(r);
        out << r;
        if (i + 1 < c.lengths.size() || c.lastEnded) out << (c.crlf ? "\r\n" : "\n");
      }
    }
    // Whole by views, then again after a rewind alternating views and copies, then back over
    // the last two by backspace.
    OpenUnit u(path);
    std::string_view v;
    for (const std::string& w : want) {
      ASSERT_EQ(gvUnitReadView(u.unit, v), 0);
      ASSERT_EQ(v, w);
    }
    EXPECT_EQ(gvUnitReadView(u.unit, v), 1);
    EXPECT_TRUE(v.empty());
    gvUnitRewind(u.unit);
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (i % 2 == 0) {
        ASSERT_EQ(gvUnitReadView(u.unit, v), 0);
        ASSERT_EQ(v, want[i]);
      } else {
        ASSERT_EQ(u.read(), want[i]);
      }
    }
    EXPECT_EQ(u.read(), "<end>");
    gvUnitBackspace(u.unit);
    gvUnitBackspace(u.unit);
    gvUnitBackspace(u.unit);
    for (std::size_t i = want.size() - 2; i < want.size(); ++i) {
      ASSERT_EQ(gvUnitReadView(u.unit, v), 0);
      ASSERT_EQ(v, want[i]);
    }
    EXPECT_EQ(gvUnitReadView(u.unit, v), 1);
  }
  // A unit that is not open: -1, and the caller's record is left as it was.
  std::string kept = "kept";
  EXPECT_EQ(gvUnitRead(299, kept), -1);
  EXPECT_EQ(kept, "kept");
}

// Records taken straight from the block and skipped read on as if read one at a time: the
// next reads, the blocks after, and a backspace over the skipped ones.
TEST(Units, RecordsSkippedInTheBlockReadOnAsReadOneByOne) {
  TempDir d;
  const int n = 30000;  // some blocks of records
  OpenUnit u(writeNumbered(d, n));
  std::string_view v;
  EXPECT_TRUE(gvUnitBlockRest(u.unit).empty());  // nothing read yet: no block
  int next = 0;
  while (next < n - 1) {
    ASSERT_EQ(gvUnitReadView(u.unit, v), 0);
    ASSERT_EQ(v, numbered(next));
    ++next;
    // Up to five whole records of the block taken as read (the unit strips a CR; so does this).
    std::string_view rest = gvUnitBlockRest(u.unit);
    std::size_t bytes = 0;
    long records = 0;
    while (records < 5 && next + records < n - 1) {
      std::size_t nl = rest.find('\n', bytes);
      if (nl == std::string_view::npos) break;
      std::string_view r = rest.substr(bytes, nl - bytes);
      if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
      ASSERT_EQ(r, numbered(next + static_cast<int>(records)));
      bytes = nl + 1;
      ++records;
    }
    gvUnitSkip(u.unit, bytes, records);
    next += static_cast<int>(records);
  }
  ASSERT_EQ(gvUnitReadView(u.unit, v), 0);
  EXPECT_EQ(v, numbered(n - 1));
  EXPECT_EQ(gvUnitReadView(u.unit, v), 1);
  // Back from the end over records that were skipped: found again from the start.
  gvUnitBackspace(u.unit);
  gvUnitBackspace(u.unit);
  gvUnitBackspace(u.unit);
  EXPECT_EQ(u.read(), numbered(n - 2));
  EXPECT_EQ(u.read(), numbered(n - 1));
  EXPECT_EQ(u.read(), "<end>");
}

}  // namespace
