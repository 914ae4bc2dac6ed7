// Scan cursors on dbserver: a 7-row table walked in blocks of 3 to its end, rows updated,
// deleted and added with the pending changes sent by the next move, the warnings of new rows
// left empty, a cursor reset and a cursor made invalid by a commit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "dbms/stmtarea.h"
#include "platform/dbserver/protocol.h"
#include "tests/dblink/linkfixture.h"

namespace {
class Cursors : public Link {
 protected:
  void SetUp() override {
    Link::SetUp();
    CsaResult r = connect("parcels", kServer, "fetchrows=3");
    ASSERT_EQ(r.status, 0) << r.message;
    keep(0);
    run("create table t(id integer, name char(8))");
    for (int i = 1; i <= 7; ++i) run("insert into t values(" + std::to_string(i) + ", 'n" + std::to_string(i) + "')");
  }
  void run(const std::string& sql) {
    int32_t a = open(sql);
    ASSERT_GE(a, 0) << sql;
    dbi_icloseC(a);
  }
  static std::string row(int32_t a) { return idNameRow(a); }
  static void set(int32_t a, int32_t id, const char* name) { setIdName(a, id, name); }
  std::string table() {
    int32_t st = 0;
    DBICMT(Field::of("parcels"), st);
    return runSqlite("parcels.sqlite", "select id, name from t order by id");
  }
};
}  // namespace

TEST_F(Cursors, WalkToTheEndThenTheEndIsReported) {
  int32_t a = open("select id, name from t order by id");
  ASSERT_GE(a, 0);
  EXPECT_EQ(dbiRecord(a).cursorState, 1001);
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    CsaResult r = dbi_inextC(a);
    ASSERT_EQ(r.status, 0) << r.message;
    seen.push_back(row(a));
    EXPECT_LE(dbiRowsHeld(a), 3);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 n1", "2 n2", "3 n3", "4 n4", "5 n5", "6 n6", "7 n7"}));
  MessageCapture cap;
  CsaResult end = dbi_inextC(a);
  EXPECT_EQ(end.status, 100);
  EXPECT_STREQ(end.message, "End of Selected set reached");
  EXPECT_FALSE(cap.has("End of Selected set reached"));
  EXPECT_EQ(dbi_inextC(a).status, 100);
  EXPECT_TRUE(cap.has("End of Selected set reached")) << cap.text();
  // Reset and refetch start from the first row again.
  EXPECT_EQ(dbi_iresetC(a).status, 0);
  EXPECT_EQ(dbiRecord(a).cursorState, 1001);
  EXPECT_EQ(dbi_inextC(a).status, 0);
  EXPECT_EQ(row(a), "1 n1");
  dbi_inextC(a);
  EXPECT_EQ(dbi_irefetchC(a).status, 0);
  EXPECT_EQ(row(a), "1 n1");
  dbi_icloseC(a);
  EXPECT_EQ(dbiRecord(a).cursorState, 1005);
  EXPECT_EQ(dbi_inextC(a).status, -1);
}

TEST_F(Cursors, ChangesAreSentByTheNextMoveAndClose) {
  int32_t a = open("select id, name from t order by id");
  ASSERT_GE(a, 0);
  ASSERT_EQ(dbiUpdatable(a), 1);
  MessageCapture cap;
  // Update row 1 (sent when the cursor moves), delete row 2 (the cursor moves on to row 3).
  ASSERT_EQ(dbi_inextC(a).status, 0);
  set(a, 1, "first");
  ASSERT_EQ(dbi_inextC(a).status, 0);
  EXPECT_EQ(row(a), "2 n2");
  ASSERT_EQ(dbi_idelrowC(a).status, 0);
  EXPECT_EQ(row(a), "3 n3");
  EXPECT_EQ(dbiRecord(a).cursorState, 1002);
  // A new row built and sent by the next move; one left empty is not sent.
  ASSERT_EQ(dbi_inewrowC(a).status, 0);
  EXPECT_EQ(dbiRecord(a).cursorState, 1004);
  EXPECT_EQ(dbiValueText(a, 1), "NULL");  // blanked: a nullable column is null
  set(a, 10, "ten");
  ASSERT_EQ(dbi_inextC(a).status, 0);
  ASSERT_EQ(dbi_inewrowC(a).status, 0);
  dbi_inextC(a);
  EXPECT_TRUE(cap.has("Warning: An Insert must be followed by a modification of data")) << cap.text();
  // A delete of a row being built is a nil operation.
  cap.clear();
  ASSERT_EQ(dbi_inewrowC(a).status, 0);
  dbi_idelrowC(a);
  EXPECT_TRUE(cap.has("An Insert followed by a Delete is a Nil Operation")) << cap.text();
  // The cursor moved on to row 6: write sends its change, close the last one.
  EXPECT_EQ(row(a), "6 n6");
  set(a, 6, "six");
  EXPECT_EQ(dbi_iwriteC(a).status, 0);
  EXPECT_EQ(dbiRecord(a).pending, 0);
  set(a, 60, "sixty");
  dbi_icloseC(a);
  EXPECT_EQ(table(), "1|first\n3|n3\n4|n4\n5|n5\n7|n7\n10|ten\n60|sixty\n");
}

TEST_F(Cursors, DeletingTheLastRowLeavesTheCursorAtTheEnd) {
  int32_t a = open("select id, name from t where id >= 5 order by id");
  ASSERT_GE(a, 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(dbi_inextC(a).status, 0);
  EXPECT_EQ(row(a), "7 n7");
  CsaResult r = dbi_idelrowC(a);
  EXPECT_EQ(r.status, 100);
  EXPECT_EQ(dbi_inextC(a).status, 100);
  dbi_icloseC(a);
  EXPECT_EQ(table(), "1|n1\n2|n2\n3|n3\n4|n4\n5|n5\n6|n6\n");
}

TEST_F(Cursors, ReadOnlyEmptyAndDroppedCursors) {
  int32_t a = open("select count(*) from t");
  ASSERT_GE(a, 0);
  EXPECT_EQ(std::string(dbi_idelrowC(a).message), "Scan cursor is Read Only.  Delete not permitted.");
  EXPECT_EQ(std::string(dbi_inewrowC(a).message), "Scan cursor is Read Only.  Insert not permitted.");
  dbi_icloseC(a);
  a = open("select id from t where id > 100");
  CsaResult r = dbi_inextC(a);
  EXPECT_EQ(r.status, 100);
  EXPECT_EQ(dbiRecord(a).fetchStatus, -101);
  EXPECT_EQ(std::string(dbi_idelrowC(a).message), "Current row is undefined.  No delete possible.");
  // A commit drops the statements of the database: the cursor is no longer valid.
  int32_t b = open("select id from t");
  dbi_inextC(b);
  int32_t st = 0;
  DBICMT(Field::of("parcels"), st);
  EXPECT_EQ(std::string(dbi_inextC(b).message), "Scan cursor is no longer valid.");
  EXPECT_EQ(dbiRecord(b).cursorState, 1005);
  EXPECT_EQ(std::string(dbi_iblankC(a).message), "Scan cursor is no longer valid.");
}

namespace {
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(Cursors, BlobFilesAreDeliveredAndRemovedWhenTheCursorMovesOn) {
  run("create table pics(id integer, img byteblob)");
  run("insert into pics values(1, x'414243')");
  run("insert into pics values(2, x'44454647')");
  run("insert into pics values(3, x'48')");
  int32_t a = open("select id, img from pics order by id");
  ASSERT_GE(a, 0);
  CsaColumnView img;
  ASSERT_TRUE(dbiColumn(a, 1, img));
  EXPECT_EQ(std::abs(img.type), 13);

  // Row 1: the blob arrives as a file of the server's scratch directory, gone when the cursor
  // moves on.
  ASSERT_EQ(dbi_inextC(a).status, 0);
  EXPECT_EQ(dbiValueText(a, 1), "");
  ASSERT_EQ(dbi_igetblobC(a).status, 0);
  std::string first = dbiValueText(a, 1);
  EXPECT_NE(first.find("/blob0.byb"), std::string::npos) << first;
  EXPECT_EQ(slurp(first), "ABC");
  ASSERT_EQ(dbi_inextC(a).status, 0);
  EXPECT_FALSE(fs::exists(first));

  // Row 2: a new file name stored into the column replaces the value; the delivered file goes,
  // the stored one stays and its data reaches the table with the update.
  ASSERT_EQ(dbi_igetblobC(a).status, 0);
  std::string delivered = dbiValueText(a, 1);
  EXPECT_EQ(slurp(delivered), "DEFG");
  std::ofstream("mine.byb", std::ios::binary) << "XYZ";
  std::string mine = (fs::current_path() / "mine.byb").string();
  ASSERT_EQ(dbi_isetblobC(a, 1, dbiCurrentRow(a), mine.c_str()).status, 0);
  EXPECT_FALSE(fs::exists(delivered));
  EXPECT_EQ(dbi_isetblobC(a, 1, dbiCurrentRow(a), nullptr).status, -1);
  dbiRecord(a).pending = 1;
  ASSERT_EQ(dbi_inextC(a).status, 0);
  EXPECT_TRUE(fs::exists(mine));

  // Row 3: a value naming a file outside the locator's directory is never removed.
  ASSERT_EQ(dbi_igetblobC(a).status, 0);
  std::string third = dbiValueText(a, 1);
  std::ofstream("keep.byb") << "k";
  std::string keep = (fs::current_path() / "keep.byb").string();
  csa::putText(dbiSegment(), img.buffer + img.stride * static_cast<std::size_t>(dbiCurrentRow(a)), img.stride, keep);
  EXPECT_EQ(dbi_inextC(a).status, 100);
  EXPECT_TRUE(fs::exists(keep));
  fs::remove(third);
  dbi_icloseC(a);
  EXPECT_EQ(table().size() > 0, true);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select id, hex(img) from pics order by id"), "1|414243\n2|58595A\n3|48\n");
}
