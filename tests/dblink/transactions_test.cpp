// The transactions of a connection on dbserver, seen by the sqlite3 program on the same file:
// a read ends with its statement, so another program's writer commits while a cursor of this
// connection is open; this connection's writes stay in one transaction until its commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dbms/dbms.h"
#include "dbms/stmtarea.h"
#include "tests/dblink/linkfixture.h"
#include "tests/e2e/e2e.h"

namespace {
class Transactions : public ParcelsLink {
 protected:
  void SetUp() override {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlite3 is not installed";
    ParcelsLink::SetUp();
  }
  CsaResult run(const char* sql) {
    char db[] = "parcels";
    CsaResult r = dbi_openC(db, sql);
    if (r.status >= 0) dbi_icloseC(r.status);
    return r;
  }
};

TEST_F(Transactions, AReaderNeverLocksOutAWriter) {
  ASSERT_GE(run("create table t(n integer)").status, 0);
  ASSERT_GE(run("insert into t values (1)").status, 0);
  int32_t st = -1;
  DBICMT(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "pragma journal_mode"), "wal\n");
  // A select of this connection that has delivered its rows: another writer commits at once
  // (sqlite3 does not wait for a lock).
  char db[] = "parcels";
  CsaResult q = dbi_openC(db, "select n from t");
  ASSERT_GE(q.status, 0) << q.message;
  EXPECT_EQ(dbi_inextC(q.status).status, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "insert into t values (2)"), "");
  // Even while a cursor of this connection still has rows to give.
  EXPECT_EQ(runSqlite("parcels.sqlite", "insert into t values (3); insert into t values (4)"), "");
  dbi_icloseC(q.status);
  // This connection's own insert stays its own until the commit, and the commit succeeds.
  ASSERT_GE(run("insert into t values (5)").status, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from t"), "4\n");
  DBICMT(Field::of("parcels"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select group_concat(n) from t"), "1,2,3,4,5\n");
  // A rollback drops what the connection wrote since.
  ASSERT_GE(run("delete from t").status, 0);
  DBIRBK(Field::of("parcels"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from t"), "5\n");
}
TEST_F(Transactions, AFailedCommitIsAFailure) {
  // A deferred foreign key fails only at the commit.
  ASSERT_GE(run("[pragma foreign_keys = on]").status, 0);
  ASSERT_GE(run("create table p(id integer primary key)").status, 0);
  ASSERT_GE(run("create table c(pid integer references p(id) deferrable initially deferred)").status, 0);
  int32_t st = -1;
  DBICMT(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  ASSERT_GE(run("insert into c values (7)").status, 0);
  CsaResult r = run("commit work");
  EXPECT_LT(r.status, 0);
  EXPECT_TRUE(has(r.message, "Commit failed, the transaction is rolled back: FOREIGN KEY constraint failed")) << r.message;
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from c"), "0\n");
  // Through the verb: the failure's status.
  ASSERT_GE(run("insert into c values (8)").status, 0);
  DBICMT(Field::of("parcels"), st);
  EXPECT_LT(st, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from c"), "0\n");
}
}  // namespace
