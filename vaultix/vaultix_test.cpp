// Database definition files, the stubs, and external table names resolved against a test
// installation root and database location.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "gavlib/mllsys/dbdef.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/session.h"
#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"
#include "vaultix/extnames.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an installation root of its own: a temporary directory that GAVHOME points to,
// with an empty vaultix directory for definition files. The process and feature resets run both
// before and after a test, so neither what an earlier test left nor what this one sets is carried
// on.
struct VaultixTest : ::testing::Test {
  TempDir home;
  std::string oldHome;
  void SetUp() override {
    gvResetProcessState();
    gvfeatReset();
    // The value is copied into a string because the setenv below may invalidate the pointer getenv
    // returned.
    if (const char* h = getenv("GAVHOME")) oldHome = h;
    setenv("GAVHOME", home.path().c_str(), 1);
    fs::create_directories(home.path() / "vaultix");
  }
  void TearDown() override {
    // An empty oldHome stands for a variable that was not set, and also for one set to nothing;
    // both end up unset.
    if (oldHome.empty()) unsetenv("GAVHOME");
    else setenv("GAVHOME", oldHome.c_str(), 1);
    gvfeatReset();
    gvResetProcessState();
  }
  // The file's name is the database name that vx_dbfind is asked for.
  void define(const std::string& name, const std::vector<std::string>& lines) {
    writeLines(home.path() / "vaultix" / name, lines);
  }
  // A database "landdb" at <home>/db whose owner GIS holds table PARCELS in sub-directory 2.
  std::string database() {
    std::string loc = (home.path() / "db").string();
    define("landdb", {"LOCATION " + loc, "NODE server1", "DATABASE# 3"});
    // Both sub-directories exist but only 2 receives a table. A lookup of PARCELS therefore has to
    // go past 1, and a table found nowhere has 1 to fall back on.
    for (const char* sub : {"1", "2"}) fs::create_directories(loc + "/GIS/tablotabs/" + sub + "/tablo");
    int32_t h = 0, st = 0;
    std::string dir = loc + "/GIS/tablotabs/2/tablo";
    TBLDEF(Field::of("PARCELS"), Field::of(dir), Field::of("GAV"), 0, h, st);
    // EXPECT and not ASSERT, because a gtest ASSERT may only stand in a function returning void
    // and this one returns the location.
    EXPECT_EQ(st, 0);
    TBLADI(h, 0, Field::of("A"), Field::of(""), Field::of(""), 3, 4, 4, -1, 4, 0, -1, -1, -1, -1, 0, st);
    TBLCLS(h);
    return loc;
  }
};

// The cases fix the rules of a definition file. Keywords may be shortened and in lower case, and
// LOCATION, NODE and a non-zero DATABASE# are required. A second LOCATION or NODE refuses the file
// even with the same value, while the last TIMEOUT wins (5 then 9 gives 9). DATABASE# 0 counts as
// not given: alone it is refused, but followed by 6 it gives 6. The character set is 2 by default
// and for P, and 1 for e.
TEST_F(VaultixTest, DefinitionFiles) {
  // When found is false the remaining fields are placeholders and are not compared.
  struct Case {
    std::vector<std::string> lines;
    bool found;
    std::string location, node;
    int number, charset, timeout;
  } cases[] = {
      {{"loc d:/archives/parcels", "n server1", "d# 12"}, true, "d:/archives/parcels", "server1", 12, 2, 0},
      {{"# comment", "/* note */", "", "LOCATION /a", "NODE n", "DATABASE# 5", "CHARACTER-SET P",
        "TIMEOUT 5", "timeout 9", "USER whoever"},
       true, "/a", "n", 5, 2, 9},
      {{"LOCATION /a", "NODE n", "DATABASE# 5", "ch e"}, true, "/a", "n", 5, 1, 0},
      {{"LOCATION /a", "NODE n"}, false, "", "", 0, 0, 0},
      {{"LOCATION /a", "NODE n", "DATABASE# 0"}, false, "", "", 0, 0, 0},
      {{"LOCATION /a", "LOCATION /a", "NODE n", "DATABASE# 5"}, false, "", "", 0, 0, 0},
      {{"LOCATION /a", "NODE n", "DATABASE# 5", "NODE m"}, false, "", "", 0, 0, 0},
      {{"LOCATION /a", "NODE n", "DATABASE# 5", "DATABASE# 6"}, false, "", "", 0, 0, 0},
      {{"LOCATION /a", "NODE n", "DATABASE# 0", "DATABASE# 6"}, true, "/a", "n", 6, 2, 0},
      {{"LOCATION /a", "NODE n", "DATABASE# x"}, false, "", "", 0, 0, 0},
      {{"LOCATION /a", "NODE n", "DATABASE# 5", "CHARACTER-SET UTF8"}, false, "", "", 0, 0, 0},
      {{"LOCATION /a", "NODE n", "DATABASE# 5", "TIMEOUT soon"}, false, "", "", 0, 0, 0},
      {{"LOCATION", "NODE n", "DATABASE# 5"}, false, "", "", 0, 0, 0},
      {{"LOCATION /a", "NODE n", "DATABASE# 5", "COLOUR red"}, false, "", "", 0, 0, 0},
      // A location or node too long to keep whole is refused, never cut.
      {{"LOCATION /" + std::string(255, 'a'), "NODE n", "DATABASE# 5"}, false, "", "", 0, 0, 0},
      {{"LOCATION " + std::string(255, 'a'), "NODE n", "DATABASE# 5"}, true, std::string(255, 'a'), "n", 5, 2, 0},
      {{"LOCATION /a", "NODE " + std::string(66, 'n'), "DATABASE# 5"}, false, "", "", 0, 0, 0},
  };
  int k = 0;
  for (const Case& c : cases) {
    // The files are named db1, db2 and so on in case order, so the name in a failure message leads
    // back to its case. db1, a valid definition, is used again below.
    std::string name = "db" + std::to_string(++k);
    define(name, c.lines);
    auto db = vx_dbfind(name.c_str());
    // This has to stop the test on a mismatch, since the comparisons below read through db.
    ASSERT_EQ(db.has_value(), c.found) << name;
    if (!db) continue;
    EXPECT_EQ(db->location, c.location) << name;
    EXPECT_EQ(db->node, c.node);
    EXPECT_EQ(db->number, c.number);
    EXPECT_EQ(db->charset, c.charset) << name;
    EXPECT_EQ(db->timeout, c.timeout) << name;
  }
  EXPECT_FALSE(vx_dbfind("missing"));
  // The path leads to db1, which exists and was accepted above, so the refusal comes from the form
  // of the name and not from an absent file.
  EXPECT_FALSE(vx_dbfind("../vaultix/db1"));
  // A directory given in place of the installation root.
  TempDir other;
  fs::create_directories(other.path() / "vaultix");
  // One letter is enough for each of the three required keywords.
  writeLines(other.path() / "vaultix" / "x", {"L /b", "N m", "D 7"});
  EXPECT_TRUE(vx_dbfile("x", other.path().c_str()));
  // The same name is unknown here because vx_dbfind looks under GAVHOME, where no file x was
  // written.
  EXPECT_FALSE(vx_dbfind("x"));
}

TEST_F(VaultixTest, StubsAndNoConnection) {
  MessageCapture cap;
  // Starts with text in it, so that the empty string expected below shows the call cleared the
  // field.
  char answer[16] = "junk";
  EXPECT_EQ(vx_noconn("q", 0, 0, 0, 0, 0, 0, 0, answer, 16), -1);
  EXPECT_STREQ(answer, "");
  EXPECT_TRUE(cap.has("No Vaultix database connection available."));
  int32_t pair[2] = {5, 5};
  char text[8] = "x";
  EXPECT_EQ(vx_view_target("v", 16, 0, pair, text, 8), 0);
  // Both numbers started at 5, so a sum of 0 shows that the call has overwritten them.
  EXPECT_EQ(pair[0] + pair[1], 0);
  EXPECT_STREQ(text, "");
  // With the pair pointer null the result is -17, the same value the other stubs below give for a
  // null argument.
  EXPECT_EQ(vx_view_target("v", 16, 0, nullptr, text, 8), -17);
  EXPECT_EQ(vx_stubD("n", 0, "a", "b", nullptr, 0), -17);
  int32_t out = 9;
  EXPECT_EQ(vx_is_view("n", &out), 0);
  // The 9 is still there: vx_is_view reports success without writing to its output.
  EXPECT_EQ(out, 9);
  EXPECT_EQ(vx_stubF(0, 0, text), 1);
  char t1[4] = "a", t2[4] = "b", t3[4] = "c";
  int32_t v = 0;
  EXPECT_EQ(vx_stubK("n", 42, t1, t2, t3, &v), 0);
  // vx_stubK hands its number through to the last argument; with a null name it returns -17
  // instead.
  EXPECT_EQ(v, 42);
  EXPECT_EQ(vx_stubK(nullptr, 42, t1, t2, t3, &v), -17);
  EXPECT_EQ(vx_stubL("a", "b", nullptr, 0, text), -17);
  EXPECT_EQ(vx_stubN("a", "b", "c", "d", "e", 0), -1);
  EXPECT_EQ(vx_stubA("a", 0, "b", "c", "d", 0) + vx_stubB("a") + vx_stubG() + vx_stubI("a", 1), 0);
  int32_t info = 7, status = 7;
  VX_LOCK_STUB("lib", "layer", 1, &info, &status);
  // 14 is the two starting values of 7 added up, as the lock stub leaves both arguments alone.
  EXPECT_EQ(info + status, 14);
}

// The order of the steps matters, because the default pairs of database and owner change what a
// short name means. The test goes from no pair to one, then two, then back to one and none.
TEST_F(VaultixTest, ParsingAndCompletion) {
  struct Case {
    const char* name;
    int32_t status;
    // A refused name is expected to leave all five parts empty, hence the bare separators.
    const char* parts;  // database|owner|dir|user|table
  } noDefaults[] = {
      {"parcels", -1, "||||"},
      {"a@b@c@d", -1, "||||"},
      {"gis@parcels", -1, "||||"},
      {"landdb@gis@parcels", 0, "LANDDB|GIS|TABLO|gav|PARCELS"},
      {"landdb@gis@work:me:parcels", 0, "LANDDB|GIS|WORK|me|PARCELS"},
      {"landdb@gis@work!me!parcels", 0, "LANDDB|GIS|WORK|me|PARCELS"},
      {"landdb@gis@work!parcels", -1, "||||"},
      {"landdb@gis@", -1, "||||"},
      {"landdb@@parcels", 0, "LANDDB||TABLO|gav|PARCELS"},
  };
  auto run = [](const Case& c) {
    DbiName r;
    EXPECT_EQ(dbi_iparseC(c.name, r), c.status) << c.name;
    EXPECT_EQ(r.database + "|" + r.owner + "|" + r.dir + "|" + r.user + "|" + r.table, c.parts) << c.name;
  };
  // These run before any pair is added. A full name then needs both @ signs; database, owner,
  // directory and table are raised to upper case, while the user keeps its case. With directory
  // and user left out they become TABLO and gav, and giving just one of the two is refused.
  for (const Case& c : noDefaults) run(c);
  EXPECT_EQ(dbi_idefaddC("landdb", "gis"), 0);
  // Adding the pair again in the other case succeeds but does not make a second one: the names
  // below still find a single pair to complete from.
  EXPECT_EQ(dbi_idefaddC("LANDDB", "GIS"), 0);
  // With one pair, missing parts come from it. An owner that belongs to no pair is kept and takes
  // the pair's database, so other@parcels becomes LANDDB and OTHER.
  Case onePair[] = {
      {"@parcels", 0, "LANDDB|GIS|TABLO|gav|PARCELS"},
      {"other@parcels", 0, "LANDDB|OTHER|TABLO|gav|PARCELS"},
      {"@@parcels", 0, "LANDDB|GIS|TABLO|gav|PARCELS"},
      {"@gis@parcels", 0, "LANDDB|GIS|TABLO|gav|PARCELS"},
  };
  for (const Case& c : onePair) run(c);
  std::string name;
  EXPECT_EQ(dbi_imakeC("", "", "", "", "parcels", name), 0);
  EXPECT_EQ(name, "LANDDB@GIS@TABLO!gav!PARCELS");
  // A directory given as a path is reduced to its last component and keeps its case, unlike the
  // default TABLO.
  EXPECT_EQ(dbi_imakeC("x", "y", "/data/ws/tablo", "me", "t", name), 0);
  EXPECT_EQ(name, "X@Y@tablo!me!T");
  EXPECT_EQ(dbi_imakeC("x", "y", "", "", "", name), -1);
  // Two pairs: no only pair; owner lookups still find theirs.
  EXPECT_EQ(dbi_idefaddC("citydb", "roads"), 0);
  run({"@parcels", -1, "||||"});
  run({"roads@t", 0, "CITYDB|ROADS|TABLO|gav|T"});
  std::string d, o;
  // The first argument selects the search: 0 asks for the only pair and fails when there are two,
  // 1 looks up by owner and 2 by database, both without regard to case.
  EXPECT_EQ(dbi_idefgetC(0, "", d, o), -1);
  EXPECT_EQ(dbi_idefgetC(1, "Roads", d, o), 0);
  EXPECT_EQ(d + "|" + o, "CITYDB|ROADS");
  EXPECT_EQ(dbi_idefgetC(2, "landdb", d, o), 0);
  EXPECT_EQ(o, "GIS");
  // An empty database matches by owner alone. With CITYDB gone there is one pair again, so search
  // 0 works; removing with both texts empty then clears what is left.
  EXPECT_EQ(dbi_idefremC("", "roads"), 0);
  EXPECT_EQ(dbi_idefgetC(0, "", d, o), 0);
  EXPECT_EQ(d, "LANDDB");
  EXPECT_EQ(dbi_idefremC("", ""), 0);
  EXPECT_EQ(dbi_idefgetC(0, "", d, o), -1);
}

TEST_F(VaultixTest, ResolvingNames) {
  std::string loc = database();
  DbiName r;
  ASSERT_EQ(dbi_inameC("landdb@GIS@parcels", r), 0);
  EXPECT_EQ(r.sub, "2");
  // Compared as paths, so a doubled separator would not count as a difference.
  EXPECT_EQ(fs::path(r.dir), fs::path(loc + "/GIS/tablotabs/2/tablo"));
  EXPECT_EQ(r.table, "PARCELS");
  EXPECT_EQ(r.database + "|" + r.owner, "LANDDB|GIS");
  // Found nowhere: sub-directory 1 and its tablo directory.
  ASSERT_EQ(dbi_inameC("landdb@GIS@roads", r), 0);
  EXPECT_EQ(r.sub, "1");
  EXPECT_EQ(fs::path(r.dir), fs::path(loc + "/GIS/tablotabs/1/tablo"));
  EXPECT_EQ(r.table, "ROADS");
  // Names that would leave the database's location, or name no database.
  for (const char* bad : {"a@b@../../x!gav!t", "landdb@../GIS@parcels", "landdb@/etc@parcels",
                          "landdb@GIS@/tmp!gav!t", "landdb@GIS@!gav!t", "nodb@GIS@parcels",
                          "landdb@NOBODY@parcels", "landdb@GIS@x/../..!gav!t"}) {
    // The list mixes steps upwards, absolute paths, an empty directory part, a database with no
    // definition file and an owner with no directory.
    EXPECT_EQ(dbi_inameC(bad, r), -1) << bad;
    // r is reused and held the directory of ROADS before the first bad name, so the empty text
    // shows that a refusal clears it.
    EXPECT_EQ(r.dir, "") << bad;
  }
  // The feature call-back form.
  Chars<128> dir;
  Chars<8> user;
  Chars<32> table, db, owner, sub;
  int32_t st = 0;
  DBINAM(Field::of("landdb@GIS@parcels"), dir, user, table, db, owner, sub, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(sub.str(), "2");
  EXPECT_EQ(user.str(), "gav");
  // A name without @ is not external. The directory field still holds the path of PARCELS from the
  // call before and has to come back blank.
  DBINAM(Field::of("parcels"), dir, user, table, db, owner, sub, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(dir.str(), "");
  Chars<64> made;
  // Blank directory and user fields count as not given and become TABLO and gav.
  DBIMKN(Field::of("landdb"), Field::of("gis"), Field::of(" "), Field::of(" "), Field::of("t"), made, st);
  EXPECT_EQ(made.str(), "LANDDB@GIS@TABLO!gav!T");
}

TEST_F(VaultixTest, FeatureLibraryResolvesExternalNames) {
  std::string loc = database();
  // Registers DBINAM as the table-name call-back; TBLPTH below is then expected to resolve names
  // of the database@owner@table form.
  CALL_SetFeat<kFeatTableName>(static_cast<FeatCbTableName>(&DBINAM));
  Chars<128> dir;
  Chars<8> user;
  Chars<32> table;
  int32_t st = 0;
  TBLPTH(Field::of("landdb@GIS@parcels"), dir, user, table, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(table.str(), "PARCELS");
  int32_t h = 0, count = 0, reclen = 0, mode = 1;
  // Opens with exactly the fields TBLPTH filled, which shows that they name a real table and not
  // just a well-formed path.
  TBLOPN(table, dir, user, mode, h, count, reclen, st);
  EXPECT_EQ(st, 0) << "the table in sub-directory 2 opens";
  if (st == 0) TBLCLS(h);
  TBLPTH(Field::of("a@b@../../x!gav!t"), dir, user, table, st);
  EXPECT_EQ(st, -1);
  Chars<128> path;
  Chars<16> db;
  // This form gives the directory without the table name, and the database in upper case.
  VX_TBLPTH_F(Field::of("landdb@GIS@parcels"), path, db, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(db.str(), "LANDDB");
  EXPECT_EQ(fs::path(path.str()), fs::path(loc + "/GIS/tablotabs/2/tablo"));
}

}  // namespace
