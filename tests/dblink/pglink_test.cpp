// The link on dbserver's PostgreSQL backend, against a throwaway server, seen by psql: a table
// walked in blocks of 3 through the server-side cursor, rows updated, deleted and added by
// their ctid, rows locked by a select for update, and a commit that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbms/dbms.h"
#include "dbms/stmtarea.h"
#include "platform/dbserver/protocol.h"
#include "tests/dblink/linkfixture.h"
#include "tests/dblink/pgserver.h"
#include "tests/e2e/e2e.h"

namespace {
class PgLink : public Link {
 protected:
  void SetUp() override {
    ThrowawayPostgres& pg = ThrowawayPostgres::get();
    if (!pg.up()) GTEST_SKIP() << pg.why;
    Link::SetUp();
    pg.psql("drop table if exists t; drop table if exists c; drop table if exists p; "
            "create table t(id integer, name char(8)); "
            "insert into t select i, 'n' || i from generate_series(1, 7) i;");
    CsaResult r = connect("parcels", kServer, "backend=postgresql\nconninfo=" + pg.conninfo() + "\nfetchrows=3");
    ASSERT_EQ(r.status, 0) << r.message;
    keep(0);
  }
  CsaResult run(const char* sql) {
    char db[] = "parcels";
    CsaResult r = dbi_openC(db, sql);
    if (r.status >= 0) dbi_icloseC(r.status);
    return r;
  }
  static std::string row(int32_t a) { return idNameRow(a); }
  static void set(int32_t a, int32_t id, const char* name) { setIdName(a, id, name); }
  std::string psql(const std::string& sql) { return ThrowawayPostgres::get().psql(sql); }
};
}  // namespace

TEST_F(PgLink, WalkInBlocksThenChangeRowsByTheirIdentity) {
  int32_t a = open("select id, name from t order by id");
  ASSERT_GE(a, 0);
  EXPECT_EQ(dbiUpdatable(a), 1);
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    CsaResult r = dbi_inextC(a);
    ASSERT_EQ(r.status, 0) << r.message;
    seen.push_back(row(a));
    EXPECT_LE(dbiRowsHeld(a), 3);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 n1", "2 n2", "3 n3", "4 n4", "5 n5", "6 n6", "7 n7"}));
  EXPECT_EQ(dbi_inextC(a).status, 100);
  // Reset starts from the first row: update it, delete the second, add one.
  EXPECT_EQ(dbi_iresetC(a).status, 0);
  ASSERT_EQ(dbi_inextC(a).status, 0);
  set(a, 1, "first");
  ASSERT_EQ(dbi_inextC(a).status, 0);
  EXPECT_EQ(row(a), "2 n2");
  ASSERT_EQ(dbi_idelrowC(a).status, 0);
  EXPECT_EQ(row(a), "3 n3");
  ASSERT_EQ(dbi_inewrowC(a).status, 0);
  set(a, 10, "ten");
  ASSERT_EQ(dbi_inextC(a).status, 0);
  dbi_icloseC(a);
  // Nothing is seen by another connection before the commit.
  EXPECT_EQ(psql("select count(*) from t where id = 10;"), "0\n");
  int32_t st = -1;
  DBICMT(Field::of("parcels"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(psql("select id, rtrim(name) from t order by id;"), "1|first\n3|n3\n4|n4\n5|n5\n6|n6\n7|n7\n10|ten\n");
}

TEST_F(PgLink, SelectForUpdateLocksItsRowsUntilTheCommit) {
  int32_t a = open("select id, name from t where id = 3 for update of name");
  ASSERT_GE(a, 0);
  ASSERT_EQ(dbi_inextC(a).status, 0);
  EXPECT_EQ(row(a), "3 n3");
  // Another connection cannot change the locked row, but can change the others.
  EXPECT_TRUE(has(psql("set lock_timeout = '300ms'; update t set name = 'x' where id = 3;"), "lock timeout")) ;
  EXPECT_EQ(psql("set lock_timeout = '300ms'; update t set name = 'y' where id = 4;"), "");
  dbi_icloseC(a);
  int32_t st = -1;
  DBICMT(Field::of("parcels"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(psql("set lock_timeout = '300ms'; update t set name = 'x' where id = 3;"), "");
}

TEST_F(PgLink, AFailedStatementFailsAloneAndAFailedCommitIsAFailure) {
  ASSERT_GE(run("create table p(id integer primary key)").status, 0);
  ASSERT_GE(run("create table c(pid integer references p(id) deferrable initially deferred)").status, 0);
  // A statement that fails leaves the transaction's other writes in place.
  EXPECT_LT(run("insert into nowhere values (1)").status, 0);
  ASSERT_GE(run("insert into p values (1)").status, 0);
  int32_t st = -1;
  DBICMT(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(psql("select count(*) from p;"), "1\n");
  ASSERT_GE(run("insert into c values (7)").status, 0);
  CsaResult r = run("commit work");
  EXPECT_LT(r.status, 0);
  EXPECT_TRUE(has(r.message, "Commit failed, the transaction is rolled back")) << r.message;
  EXPECT_EQ(psql("select count(*) from c;"), "0\n");
}

// Keys and values of a bigint column keep their 64 bits and a text key of 300 characters goes
// whole, on PostgreSQL as on SQLite.
TEST_F(PgLink, WideKeysGoWhole) {
  psql("drop table if exists w; create table w(K bigint, NAME varchar(400)); insert into w values(5000000000, '" +
       kWideName + "');");
  EXPECT_EQ(wideKeys("parcels"), kWideKeysSeen);
  EXPECT_EQ(psql("select k, length(name) from w;"), "6000000000|300\n");
}

// A table past 256 MB (one 4.5 KB row a page, so rows lie beyond block 32767): every row is read
// and a row past the limit is changed by its ROWID, which is the ctid as 64 bits.
TEST_F(PgLink, RowsPastTwoHundredFiftySixMegabytesAreReadAndChangedByTheirIdentity) {
  ASSERT_EQ(psql("set client_min_messages = warning; drop table if exists wide; "
                 "create unlogged table wide(id integer, name char(8), pad text); "
                 "alter table wide alter column pad set storage plain; "
                 "insert into wide select i, 'n' || i, repeat('x', 4500) from generate_series(1, 33000) i; "
                 "delete from wide where id between 3 and 32990; "
                 "select max((ctid::text::point)[0]) > 32767 from wide;"),
            "t\n");
  int32_t a = open("select id, name from wide order by id");
  ASSERT_GE(a, 0);
  EXPECT_EQ(dbiUpdatable(a), 1);
  std::vector<std::string> seen;
  CsaResult r;
  while ((r = dbi_inextC(a)).status == 0) {
    seen.push_back(row(a));
    if (seen.back() == "32999 n32999") set(a, 32999, "changed");
  }
  EXPECT_EQ(r.status, 100) << r.message;
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen.front(), "1 n1");
  EXPECT_EQ(seen.back(), "33000 n33000");
  dbi_icloseC(a);
  int32_t st = -1;
  DBICMT(Field::of("parcels"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(psql("select rtrim(name) from wide where id = 32999; drop table wide;"), "changed\n");
}

// A table with its own "rowid" identity column (as the database store makes them): ROWID is
// that column, which an update keeps and an insert fills.
TEST_F(PgLink, ATableWithItsOwnRowidIsNamedByIt) {
  psql("set client_min_messages = warning; drop table if exists s; create table s(id integer, name char(8), "
       "rowid bigint generated always as identity primary key); "
       "insert into s (id, name) select i, 'n' || i from generate_series(1, 5) i;");
  int32_t a = open("select id, name, rowid from s order by rowid");
  ASSERT_GE(a, 0);
  EXPECT_EQ(dbiUpdatable(a), 1);
  ASSERT_EQ(dbi_inextC(a).status, 0);
  ASSERT_EQ(dbi_inextC(a).status, 0);
  EXPECT_EQ(dbiValueText(a, 3), "2");  // ROWID after the named columns
  set(a, 20, "twenty");
  ASSERT_EQ(dbi_inextC(a).status, 0);
  ASSERT_EQ(dbi_idelrowC(a).status, 0);
  EXPECT_EQ(row(a), "4 n4");
  ASSERT_EQ(dbi_inewrowC(a).status, 0);
  set(a, 60, "sixty");
  ASSERT_EQ(dbi_inextC(a).status, 0);
  dbi_icloseC(a);
  int32_t st = -1;
  DBICMT(Field::of("parcels"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(psql("select id, rtrim(name), rowid from s order by rowid; drop table s;"),
            "1|n1|1\n20|twenty|2\n4|n4|4\n5|n5|5\n60|sixty|6\n");
}

// Items named with reserved words and a coverage's "$X#Y@Z#" are created and loaded (by COPY);
// psql reads the columns by their names.
TEST_F(PgLink, ReservedWordsAndCoverageNamesAreColumnNames) {
  psql("set client_min_messages = warning; drop table if exists \"$X#Y@Z.AAT\";");
  ASSERT_EQ(loadReservedNames("parcels"), 0);
  int32_t st = -1;
  DBICMT(Field::of("parcels"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(psql("select \"ORDER\", rtrim(\"FROM\"), \"USER\", \"$X#Y@Z#\" from \"$X#Y@Z.AAT\" order by 1; "
                 "drop table \"$X#Y@Z.AAT\";"),
            "10|from1|1.25|1\n20|from2|2.25|2\n30|from3|3.25|3\n");
}
