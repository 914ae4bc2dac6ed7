// Archives built through the feature library: the log, the type test, deletion and the
// closed-transaction filter.
#include "vaultix/archives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {

// Builds real archive tables in a temporary directory and checks the log reader, type test,
// deletion and transaction filter against them. A generic table writer takes column descriptions
// and rows of strings; the fixture uses it to lay down a log of a chosen type and a fixed pair of
// transaction and source tables. Each test creates just the tables it needs, since the fixture
// sets only the archive's path and a missing table is itself a case under test.
struct Col {
  const char* name;
  int32_t type, width;
};

// The cells of a row stand in the order of cols, and numbers are given as text. An empty rows list
// makes a table with items but no records. The function returns void because ASSERT_EQ needs that.
void makeTable(const std::string& dir, const char* name, const std::vector<Col>& cols,
               const std::vector<std::vector<std::string>>& rows) {
  fs::create_directories(dir);
  int32_t h = 0, st = 0;
  TBLDEF(Field::of(name), Field::of(dir), Field::of("gav"), 0, h, st);
  ASSERT_EQ(st, 0) << name;
  for (const Col& c : cols) {
    TBLADI(h, 0, Field::of(c.name), Field::of(""), Field::of(""), c.type, c.width, c.width, c.type == kTblNum ? 0 : -1,
           4, 0, -1, -1, -1, -1, 0, st);
    ASSERT_EQ(st, 0) << c.name;
  }
  // Asked for after the items are added, because the row buffer and the encoding calls below rely
  // on the final record length.
  int32_t reclen = TBLINF(h, 2);
  std::vector<char> row(static_cast<std::size_t>(reclen));
  int32_t rec = 0;
  for (const auto& r : rows) {
    TBLIBF(h, row, reclen, st);
    for (std::size_t k = 0; k < cols.size(); ++k) {
      TblItem it;
      int32_t ex = 0;
      TBLEXI(h, Field::of(cols[k].name), it, ex);
      // Text columns skip std::stod, which would throw on a cell such as "parcels"; their value
      // goes in as the field argument instead.
      double v = cols[k].type == kTblChar ? 0 : std::stod(r[k]);
      TBLENC(it, v, Field::of(r[k]), static_cast<int32_t>(r[k].size()), reclen, row, st);
      ASSERT_EQ(st, 0);
    }
    // Records are numbered from 1, so the single row of a log lands in record 1, the one
    // vx_archive_read_log reads.
    TBLPUT(h, ++rec, CText(row.data(), row.size()), st);
  }
  // Closed before the code under test opens the same table by itself.
  TBLCLS(h);
}

struct ArchiveTest : ::testing::Test {
  TempDir tmp;
  std::string arc;
  void SetUp() override {
    // The resets come before gvSetEndThrows, so that the setting is made on fresh state.
    gvResetProcessState();
    gvfeatReset();
    gvSetEndThrows(true);
    // Only a path: the directory appears when a table is first written into it.
    arc = tmp.file("arc1");
  }
  void TearDown() override {
    gvfeatReset();
    gvResetProcessState();
  }
  // Writes the eight items the log reader demands; leaving one out would turn its result into -17.
  void log(int type) {
    makeTable(arc, "archive.log",
              {{"id", kTblBin, 4}, {"db_id", kTblBin, 4}, {"object", kTblChar, 16}, {"library", kTblChar, 16},
               {"type", kTblBin, 4}, {"purge_t", kTblNum, 10}, {"start_t", kTblNum, 10}, {"end_t", kTblNum, 10}},
              {{"7", "3", "parcels", "LANDLIB", std::to_string(type), "100", "200", "300"}});
  }
  // Library and source names differ in case between records 1 and 3, so the filter has to ignore
  // case to find both. The source types are 1, 5 and 5, which exercises the folding of higher
  // types into 1. The "user" item is extra; the filter does not ask for it.
  void transactions() {
    makeTable(arc + "/tablo", "transactions.closed",
              {{"id", kTblBin, 4}, {"user", kTblChar, 8}, {"library", kTblChar, 16}, {"completed", kTblNum, 10}},
              {{"1", "ann", "LandLib", "1000"}, {"2", "bob", "roads", "2000"}, {"3", "cy", "landlib", "3000"}});
    makeTable(arc + "/tablo", "data_sources.closed",
              {{"id", kTblBin, 4}, {"type", kTblBin, 4}, {"name", kTblChar, 16}, {"name2", kTblChar, 16}},
              {{"1", "1", "parcels", ""}, {"2", "5", "roads", ""}, {"3", "5", "Parcels", ""}});
  }
};

TEST_F(ArchiveTest, LogAndType) {
  log(4);
  VxArchiveLog l;
  VxResult r = vx_archive_read_log(arc, l);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(l.id, 7);
  EXPECT_EQ(l.dbId, 3);
  EXPECT_EQ(l.type, 4);
  EXPECT_EQ(l.object, "parcels");
  EXPECT_EQ(l.library, "LANDLIB");
  EXPECT_EQ(l.endT, 300);
  int32_t type = 0;
  EXPECT_EQ(vx_archive_is_type(arc, 4, type), 1);
  EXPECT_EQ(vx_archive_is_type(arc, 1, type), 0);
  EXPECT_EQ(vx_archive_is_type(arc, -2, type), 1);
  EXPECT_EQ(type, 4);
  // The directory does not exist, so opening fails and the message names the log's full path.
  VxResult none = vx_archive_read_log(tmp.file("nothing"), l);
  EXPECT_EQ(none.status, -40);
  EXPECT_EQ(none.message, "Unable to open " + tmp.file("nothing") + "/archive.log");
}

TEST_F(ArchiveTest, TilesWithoutALogRecord) {
  // The table lacks "db_id", so the reader already fails on its items, with -17 and not -40. The
  // type test then finds the table present and turns to tiles.ts.
  makeTable(arc, "archive.log", {{"id", kTblBin, 4}}, {});
  std::ofstream(arc + "/tiles.ts") << "x";
  VxArchiveLog l;
  EXPECT_EQ(vx_archive_read_log(arc, l).status, -17);
  int32_t type = 0;
  EXPECT_EQ(vx_archive_is_type(arc, 1, type), 1);
  EXPECT_EQ(type, 1);
  // The same archive answers yes to 1 and to 2, because the type found follows the one asked for.
  EXPECT_EQ(vx_archive_is_type(arc, 2, type), 1);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(vx_archive_is_type(arc, 0, type), 0);
  fs::remove(arc + "/tiles.ts");
  // Without tiles.ts the type becomes 0, so the question that just failed now succeeds.
  EXPECT_EQ(vx_archive_is_type(arc, 0, type), 1);
  EXPECT_EQ(type, 0);
}

TEST_F(ArchiveTest, Deleting) {
  // The directory exists but has no log table, which must be enough for deletion to refuse it.
  fs::create_directories(arc + "/keep");
  {
    MessageCapture cap;
    EXPECT_EQ(vx_archive_delete(arc), -33);
    EXPECT_TRUE(cap.has("Archive " + arc + " not found.")) << cap.text();
  }
  // The refusal must leave the contents in place.
  EXPECT_TRUE(fs::exists(arc + "/keep"));
  // The log table goes into the same directory, so the deletion below must also remove the "keep"
  // directory inside it.
  log(1);
  EXPECT_EQ(vx_archive_delete(arc), 0);
  EXPECT_FALSE(fs::exists(arc));
}

TEST_F(ArchiveTest, ClosedTransactions) {
  log(1);
  transactions();
  // The rows vary one filter at a time. Equal ends, 5 to 5 or 0 to 0, mean no time filter; 1000 to
  // 2999 keeps the transaction at exactly 1000 and drops the one at 3000. Type 2 finds nothing
  // although "roads" is stored with type 5, because that counts as 1.
  struct Case {
    int32_t type;
    const char* name;
    const char* library;
    uint32_t from, to;
    std::vector<int32_t> ids;
  } cases[] = {
      {1, "*", "*", 5, 5, {1, 2, 3}},
      {1, "*", "LANDLIB", 0, 0, {1, 3}},
      {1, "PARCELS", "*", 0, 0, {1, 3}},   // type 5 counts as 1; names compared in lower case
      {1, "roads", "*", 0, 0, {2}},
      {2, "roads", "*", 0, 0, {}},
      {1, "*", "*", 1500, 0, {2, 3}},
      {1, "*", "*", 0, 2000, {1, 2}},
      {1, "*", "*", 1000, 2999, {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> ids;
    VxResult r = vx_archive_transactions(arc, c.type, c.name, "", c.library, c.from, c.to, ids);
    EXPECT_EQ(r.status, 0) << r.message;
    // The order is compared too: ids come out in the order of the transaction records.
    EXPECT_EQ(ids, c.ids) << c.name << " " << c.library << " " << c.from << "-" << c.to;
  }
  std::vector<int32_t> ids;
  // Neither table exists here; the message names transactions.closed because it is opened first.
  VxResult r = vx_archive_transactions(tmp.file("other"), 1, "*", "", "*", 0, 0, ids);
  EXPECT_EQ(r.status, -40);
  EXPECT_EQ(r.message, "Unable to open transactions.closed table for archive " + tmp.file("other") + " .");
}

}  // namespace
