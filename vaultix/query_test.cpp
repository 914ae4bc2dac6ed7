// The Vaultix query, the services it uses and history-enabled coverages, on a fixture tree
// under a test GAVHOME: databases ALPHA, BRAVO, CHARLIE and PARCELS, the libraries P1, P2 and Q
// of PARCELS (each with its tiling scheme), and small coverages made through the feature
// library.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "gavlib/vxlib/vxlib.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/end.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/writeaccess.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/history.h"
#include "platform/gvfeat/session.h"
#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"
#include "vaultix/history.h"
#include "vaultix/query.h"
#include "vaultix/services.h"
#include "vaultix/tiling.h"
#include "vaultix/vxquery.h"

namespace fs = std::filesystem;

namespace {
// Lower-left corner, then upper-right corner; the EXTENT property must print these four numbers
// back in this order with six decimals.
const double kExtent[4] = {0, 0, 100, 50};

// Every test gets its own definition directory and data tree under a temporary GAVHOME, so the
// exact lists and statuses expected below depend only on what SetUp and the test itself create.
struct Query : ::testing::Test {
  TempDir home;
  std::string oldHome;
  fs::path parcels;
  void SetUp() override {
    gvResetProcessState();
    gvSetEndThrows(true);
    gvfeatReset();
    // The old value is copied before setenv runs, because the pointer from getenv need not survive
    // the change; TearDown restores from the copy.
    if (const char* h = getenv("GAVHOME")) oldHome = h;
    setenv("GAVHOME", home.path().c_str(), 1);
    fs::create_directories(home.path() / "vaultix");
    int n = 1;
    // The numbers follow the order of this list, so alpha is 1 and parcels is 4. Later tests rely
    // on that: the database properties print the 4, and the coverage tolerances refer to databases
    // by these numbers. Insert new names at the end.
    for (const char* db : {"alpha", "bravo", "charlie", "parcels"}) {
      fs::path loc = home.path() / "data" / db;
      fs::create_directories(loc);
      writeLines(home.path() / "vaultix" / db,
                 {"LOCATION " + loc.string(), "NODE server1", "DATABASE# " + std::to_string(n++)});
    }
    // A definition whose location is missing names no database to list.
    writeLines(home.path() / "vaultix" / "delta", {"LOCATION /nonexistent/delta", "NODE n", "DATABASE# 9"});
    parcels = home.path() / "data" / "parcels";
    for (const char* lib : {"p1", "p2", "q"}) {
      fs::create_directories(parcels / lib);
      // The tiling scheme file is what sets p1, p2 and q apart from a plain directory.
      ASSERT_EQ(Tiling_Default((parcels / lib / "tiles.ts").c_str(), "lib", kExtent, 1), 0);
    }
    // With no tiling scheme inside, this directory must stay out of the library lists and have no
    // extent to give.
    fs::create_directories(parcels / "notalibrary");
  }
  void TearDown() override {
    // The hook is process-wide, so it is cleared here as well, in case a test ends early with its
    // own hook still set.
    gvSetWriteAccessHook(nullptr);
    if (oldHome.empty()) unsetenv("GAVHOME");
    else setenv("GAVHOME", oldHome.c_str(), 1);
    gvfeatReset();
    gvResetProcessState();
  }
  // Runs one query with the given names padded to six; the added empty strings count as missing
  // names. The buffer has exactly the max + 1 bytes the contract asks for and is filled with 'x',
  // so the terminating NUL has to come from the query itself.
  int32_t ask(int32_t code, int32_t sub, std::vector<std::string> n, std::string& answer, int32_t max = 4096) {
    n.resize(6);
    const char* names[6];
    // The pointers refer to the strings in n, so n must not be resized again before the call.
    for (int i = 0; i < 6; ++i) names[i] = n[static_cast<std::size_t>(i)].c_str();
    std::vector<char> buf(static_cast<std::size_t>(max) + 1, 'x');
    int32_t st = vx_query(code, sub, names, max, buf.data());
    answer = buf.data();
    return st;
  }
  // A coverage with arcs and labels, each class with its attribute table.
  static void arcsAndLabels(const std::string& cov) {
    int32_t st = 0, h = 0;
    CCREAT(Field::of(cov), st);
    ASSERT_EQ(st, 0) << cov;
    ARCCRE(h, Field::of(cov), 1, 1, st);
    ArcRecord arc;
    arc.id = 1;
    arc.xy = {0, 0, 10, 10};
    int32_t rec = 0;
    ARCWT(h, rec, arc);
    ARCCLS(h);
    LABCRE(h, Field::of(cov), 1, 1, st);
    LabelRecord lab;
    lab.id = 1;
    rec = 0;
    LABWT(h, rec, lab);
    LABCLS(h);
    // Class 1 is the labels and class 2 the arcs. Each table gets one 4-byte item and a single
    // zero row, matching the one feature written for its class.
    for (int32_t cls : {1, 2}) {
      TBLCAT(h, Field::of(cov), cls, Field::of(""), 0, st);
      ASSERT_EQ(st, 0);
      TBLADI(h, 0, Field::of("ID"), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
      std::vector<char> row(4, '\0');
      TBLPUT(h, 1, row, st);
      TBLCLS(h);
    }
  }
};
}  // namespace

// The definition delta must not appear in any answer here, since its location does not exist.
TEST_F(Query, DatabasesLibrariesAndLibraryProperties) {
  std::string a;
  EXPECT_EQ(ask(2, 0, {}, a), 0);
  EXPECT_EQ(a, "ALPHA,BRAVO,CHARLIE,PARCELS");
  // A name goes in only with its separator and the NUL within the maximum.
  EXPECT_EQ(ask(2, 0, {}, a, 12), -111);
  EXPECT_EQ(a, "ALPHA,BRAVO");
  // ALPHA,BRAVO has 11 characters and needs a twelfth byte for the NUL, so it just fits a maximum
  // of 12. With 10 only ALPHA is kept; a name is dropped whole, not cut in the middle.
  EXPECT_EQ(ask(2, 0, {}, a, 10), -111);
  EXPECT_EQ(a, "ALPHA");
  // Sub-code 1 filters by pattern, and ALPHA is the one name without an R.
  EXPECT_EQ(ask(2, 1, {"*R*"}, a), 0);
  EXPECT_EQ(a, "BRAVO,CHARLIE,PARCELS");
  // The text has no wildcard and matches no database; status 1 points at the first name as the one
  // at fault.
  EXPECT_EQ(ask(2, 1, {"plain"}, a), 1);
  EXPECT_EQ(ask(2, 2, {}, a), -1);

  EXPECT_EQ(ask(4, 1, {"parcels"}, a), 0);
  EXPECT_EQ(a, "P1,P2,Q");
  // Sub-code 1 takes database and pattern joined by a dot, sub-code 2 takes them as two names.
  // Case does not matter in either, and the answer is in capitals.
  EXPECT_EQ(ask(4, 1, {"parcels.P*"}, a), 0);
  EXPECT_EQ(a, "P1,P2");
  EXPECT_EQ(ask(4, 2, {"PARCELS", "q*"}, a), 0);
  EXPECT_EQ(a, "Q");
  // An unknown database gives an empty list with status 0, whereas the leading blank below makes
  // the name count as missing and gives status 1.
  EXPECT_EQ(ask(4, 1, {"nosuch"}, a), 0);
  EXPECT_EQ(a, "");
  EXPECT_EQ(ask(4, 1, {" parcels"}, a), 1);

  for (const char* prop : {"EXTENT", "extent", "Extent"}) {
    EXPECT_EQ(ask(5, 2, {"parcels.p1", prop}, a), 0);
    EXPECT_EQ(a, "0.000000,0.000000,100.000000,50.000000");
  }
  // A known property without a value is answered with an empty text and status 0; an unknown
  // property is status 2, because it is the second name.
  EXPECT_EQ(ask(5, 2, {"parcels.p1", "PROJECTION"}, a), 0);
  EXPECT_EQ(a, "");
  EXPECT_EQ(ask(5, 2, {"parcels.p1", "COLOUR"}, a), 2);
  // Both a directory without a tiling scheme and an unknown database end as a library that cannot
  // be read.
  EXPECT_EQ(ask(5, 2, {"parcels.notalibrary", "EXTENT"}, a), -17);
  EXPECT_EQ(ask(5, 2, {"nosuch.p1", "EXTENT"}, a), -17);

  // Only the last part of the path selects the database. The answer joins its number, node and
  // location from the definition file, and a missing owner is put into words instead of failing
  // the query.
  EXPECT_EQ(ask(3, 1, {"/any/dir/PARCELS"}, a), 0);
  EXPECT_EQ(a, "4,server1," + parcels.string() + ",owner not found");
  // These are refused whatever the names hold: a code above 24, a maximum below 1 and a null
  // buffer.
  EXPECT_EQ(ask(25, 0, {}, a), -17);
  EXPECT_EQ(ask(2, 0, {}, a, 0), -17);
  const char* none[6] = {};
  EXPECT_EQ(vx_query(2, 0, none, 10, nullptr), -17);
}

TEST_F(Query, LayerPropertiesAndHistory) {
  std::string roads = (parcels / "p1" / "roads").string(), mixed = (parcels / "p1" / "mixed").string();
  arcsAndLabels(roads);
  arcsAndLabels(mixed);
  std::string a;
  EXPECT_EQ(ask(7, 2, {"parcels.p1.roads", "HISTORYENABLED"}, a), 0);
  EXPECT_EQ(a, ".FALSE.");
  ASSERT_EQ(vx_history_enable(roads.c_str()), 0);
  EXPECT_EQ(vx_history_state(roads.c_str()), 1);
  EXPECT_EQ(ask(7, 2, {"parcels.p1.roads", "historyenabled"}, a), 0);
  EXPECT_EQ(a, ".TRUE.");
  EXPECT_TRUE(cexistC((roads + "_hst").c_str())) << "the historical files lie in the counterpart";
  int32_t exists = 0;
  ARCEXI(Field::of(roads + "_hst"), exists);
  EXPECT_EQ(exists, 1);
  // Enabling twice changes nothing.
  std::string before;
  // Six tables are two attribute tables each for roads and mixed, plus the two history tables of
  // roads.
  ASSERT_EQ(gvTableList(parcels / "p1").size(), 6u);
  ASSERT_EQ(vx_history_enable(roads.c_str()), 0);
  EXPECT_EQ(gvTableList(parcels / "p1").size(), 6u);
  EXPECT_EQ(vx_history_state(roads.c_str()), 1);

  // Turning on class 2 alone leaves the labels without history. The state is then neither 0 nor 1
  // but -97, which the query reports as status 1 for the layer name.
  ASSERT_EQ(vx_history_enable_class(mixed.c_str(), 2, ""), 0);
  EXPECT_EQ(vx_history_state(mixed.c_str()), -97);
  EXPECT_EQ(ask(7, 2, {"parcels.p1.mixed", "HISTORYENABLED"}, a), 1);

  // Off again: the item, the history tables and the historical files go.
  ASSERT_EQ(vx_history_disable(roads.c_str()), 0);
  EXPECT_EQ(vx_history_state(roads.c_str()), 0);
  ARCEXI(Field::of(roads + "_hst"), exists);
  EXPECT_EQ(exists, 0);
  int32_t h = 0, st = 0;
  // The arc table is opened directly, since a state of 0 alone would not show an item left behind
  // in it.
  TBLOAT(h, Field::of(roads), 2, Field::of(""), 1, st);
  EXPECT_EQ(tblexiC(h, "create__id"), 0);
  EXPECT_EQ(tblhaeC(h), 0);
  TBLCLS(h);

  EXPECT_EQ(ask(7, 2, {"parcels.p1.nosuch", "HISTORYENABLED"}, a), 1);
  // A coverage without network index files is a plain .FALSE., while an unknown property is status
  // 2.
  EXPECT_EQ(ask(7, 2, {"parcels.p1.roads", "NETWORKINDEXED"}, a), 0);
  EXPECT_EQ(a, ".FALSE.");
  EXPECT_EQ(ask(7, 2, {"parcels.p1.roads", "SHAPE"}, a), 2);
}

TEST_F(Query, FeatureClassesInTheListsOrder) {
  std::string cov = (parcels / "p1" / "mixed").string();
  arcsAndLabels(cov);
  int32_t st = 0, h = 0;
  PALCRE(h, Field::of(cov), 1, 1, st);
  PalRecord pal;
  int32_t poly = 0;
  // Once the coverage has polygons, its label points belong to them and must no longer be listed
  // as a class.
  PALWT(h, poly, pal);
  PALCLS(h);
  ANNCRE(h, Field::of(cov), Field::of("TXT"), 1, 1, st);
  ANNCLS(h);
  // Annotation without a subclass name exists on disk but must be missing from the answer.
  ANNCRE(h, Field::of(cov), Field::of(""), 1, 1, st);
  ANNCLS(h);
  std::string a;
  EXPECT_EQ(ask(7, 2, {"parcels.p1.mixed", "FEATURECLASSES"}, a), 0);
  // The order comes from the class codes, highest first: 6, 3, 2.
  EXPECT_EQ(a, "ANNOTATION.TXT,POLYGON,ARC");

  std::string net = (parcels / "p1" / "net").string();
  CCREAT(Field::of(net), st);
  // Class 8 is made here by its attribute table alone, and it is created before the class with
  // code 11, so the expected order can only come from sorting.
  TBLCAT(h, Field::of(net), 8, Field::of("ROADS"), 0, st);
  TBLCLS(h);
  RXPCRE(h, Field::of(net), Field::of("SOILS"), 1, st);
  RXPCLS(h);
  std::vector<VxFeatureClass> list;
  int32_t count = 0;
  ASSERT_EQ(vx_get_fclass_list(net.c_str(), &list, count).status, 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0].code, 11);
  EXPECT_EQ(list[0].subclass, "SOILS");
  EXPECT_EQ(list[1].code, 8);
  vx_free_fclass_list(&list, count);
  // A leading blank is refused before the coverage is opened, so this message differs from the one
  // for a path that cannot be opened.
  EXPECT_EQ(vx_get_fclass_list(" x", &list, count).message, "Invalid coverage name.");
  VxResult r = vx_get_fclass_list("/nonexistent/cov", &list, count);
  EXPECT_EQ(r.status, -38);
  EXPECT_EQ(r.message, "Unable to access coverage /nonexistent/cov.");
}

TEST_F(Query, PolygonHistorySeededFromTheCoveragesFirstPolygon) {
  std::string cov = (parcels / "p1" / "lots").string(), hist = cov + "_hst";
  int32_t st = 0, h = 0, rec = 0;
  CCREAT(Field::of(cov), st);
  PALCRE(h, Field::of(cov), 1, 1, st);
  PalRecord pal;
  pal.box = {1, 2, 3, 4};
  int32_t poly = 0;
  PALWT(h, poly, pal);
  PALCLS(h);
  CNTCRE(h, Field::of(cov), 1, 1, st);
  CntRecord cnt;
  cnt.x = 5;
  cnt.y = 6;
  CNTWT(h, rec, cnt);
  CNTCLS(h);
  TBLCAT(h, Field::of(cov), 3, Field::of(""), 0, st);
  for (const char* item : {"LOTS#", "CREATE__ID", "LOCK__ID"})
    TBLADI(h, 0, Field::of(item), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
  // Three items of 4 bytes make a 12-byte row. The value 7 makes a row copied from the coverage
  // distinguishable from the zeros expected in the history table.
  std::vector<char> row(12, '\x07');
  TBLPUT(h, 1, row, st);
  TBLCLS(h);
  // Seeding needs the history table to exist already; it does not create one.
  EXPECT_EQ(vx_history_seed_polygons(cov.c_str(), hist.c_str()), -3) << "no history table to seed";
  CCREAT(Field::of(hist), st);
  TBLCAT(h, Field::of(hist), 3, Field::of(""), 0, st);
  for (const char* item : {"LOTS#", "CREATE__ID", "LOCK__ID"})
    TBLADI(h, 0, Field::of(item), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLCLS(h);
  ASSERT_EQ(vx_history_seed_polygons(cov.c_str(), hist.c_str()), 0);
  int32_t count = 0;
  TBLOAT(h, Field::of(hist), 3, Field::of(""), 1, st);
  EXPECT_EQ(TBLINF(h, 6), 1);
  // The buffer starts as question marks, so a read that delivers nothing cannot pass for a row of
  // zeros.
  std::vector<char> back(12, '?');
  TBLGET(h, 1, back, st);
  EXPECT_EQ(std::vector<char>(back.begin(), back.end()), std::vector<char>(12, '\0')) << "items set to 0";
  TBLCLS(h);
  CNTOPN(h, Field::of(hist), 1, 1, st);
  ASSERT_EQ(st, 0);
  CntRecord c;
  // Unlike the items, the geometry is carried over: x must still be the 5 written to the coverage.
  CNTRDR(h, 1, c, st);
  EXPECT_EQ(c.x, 5);
  CNTCLS(h);
  PALOPN(h, Field::of(hist), 1, 1, st);
  ASSERT_EQ(st, 0);
  PALREC(h, count);
  EXPECT_EQ(count, 1);
  PALCLS(h);
  // A history table that holds records already is left alone.
  EXPECT_EQ(vx_history_seed_polygons(cov.c_str(), hist.c_str()), 0);
}

TEST_F(Query, HistoryOfAnnotationAndRegionClasses) {
  std::string cov = (parcels / "p1" / "soils").string(), hist = cov + "_hst";
  int32_t st = 0, h = 0;
  CCREAT(Field::of(cov), st);
  ANNCRE(h, Field::of(cov), Field::of("TXT"), 1, 1, st);
  ANNCLS(h);
  RXPCRE(h, Field::of(cov), Field::of("SOILS"), 1, st);
  RXPCLS(h);
  // The region class is held in two files, both under the subclass name, and each must get its
  // historical counterpart.
  PALCRE3(h, Field::of(cov), Field::of("SOILS"), 1, st);
  PALCLS(h);
  // Each subclass needs its attribute table before history can be enabled; the tables stay without
  // rows, which is enough.
  for (auto [cls, sub] : {std::pair<int32_t, const char*>{6, "TXT"}, {11, "SOILS"}}) {
    TBLCAT(h, Field::of(cov), cls, Field::of(sub), 0, st);
    ASSERT_EQ(st, 0) << cls;
    TBLADI(h, 0, Field::of("ID"), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
    TBLCLS(h);
  }
  ASSERT_EQ(vx_history_enable(cov.c_str()), 0);
  EXPECT_EQ(vx_history_state(cov.c_str()), 1);
  EXPECT_EQ(annexiC(hist.c_str(), "TXT"), 1);
  EXPECT_EQ(rxpexiC(hist.c_str(), "SOILS"), 1);
  EXPECT_EQ(palexi2C(hist.c_str(), "SOILS"), 1);
  ASSERT_EQ(vx_history_disable(cov.c_str()), 0);
  EXPECT_EQ(vx_history_state(cov.c_str()), 0);
  EXPECT_EQ(annexiC(hist.c_str(), "TXT"), 0);
  EXPECT_EQ(rxpexiC(hist.c_str(), "SOILS"), 0);
  // A coverage that cannot be opened gives -38 from both calls, distinct from the 0 that means
  // history is off.
  EXPECT_EQ(vx_history_enable("/nonexistent/cov"), -38);
  EXPECT_EQ(vx_history_state("/nonexistent/cov"), -38);
}

TEST_F(Query, HistoryCannotBeTurnedOnForAClassWithoutItsTable) {
  // Arcs and labels without attribute tables, as a DXF import leaves them.
  std::string cov = (parcels / "p1" / "bare").string();
  int32_t st = 0, h = 0;
  CCREAT(Field::of(cov), st);
  ASSERT_EQ(st, 0);
  ARCCRE(h, Field::of(cov), 1, 1, st);
  ArcRecord arc;
  arc.id = 1;
  arc.xy = {0, 0, 10, 10};
  int32_t rec = 0;
  ARCWT(h, rec, arc);
  ARCCLS(h);
  // The arcs have no attribute table to carry the history items, so the call must refuse before it
  // creates anything; the state and the absent counterpart below confirm that.
  EXPECT_EQ(vx_history_enable(cov.c_str()), -40);
  EXPECT_EQ(vx_history_state(cov.c_str()), 0);
  EXPECT_FALSE(fs::exists(cov + "_hst")) << "nothing is made for a coverage whose history cannot be kept";
  // With its table the same coverage takes history.
  TBLCAT(h, Field::of(cov), 2, Field::of(""), 0, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("ID"), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLCLS(h);
  EXPECT_EQ(vx_history_enable(cov.c_str()), 0);
  EXPECT_EQ(vx_history_state(cov.c_str()), 1);
}

// The state of a library combines its own directory with tile_1. With roads enabled in only one of
// the two it is -97, and it becomes 1 once both agree. An unreadable library is -40.
TEST_F(Query, ALibraryMixedBetweenItsDirectoryAndTileOne) {
  fs::path lib = parcels / "p2";
  arcsAndLabels((lib / "roads").string());
  fs::create_directories(lib / "tile_1");
  arcsAndLabels((lib / "tile_1" / "roads").string());
  ASSERT_EQ(vx_history_enable((lib / "roads").c_str()), 0);
  EXPECT_EQ(vx_history_library_state(parcels.c_str(), "p2"), -97);
  ASSERT_EQ(vx_history_enable((lib / "tile_1" / "roads").c_str()), 0);
  EXPECT_EQ(vx_history_library_state(parcels.c_str(), "p2"), 1);
  EXPECT_EQ(vx_history_library_state(parcels.c_str(), "nosuch"), -40);
}

TEST_F(Query, AccessAndCoveragesInTransaction) {
  std::string a;
  EXPECT_EQ(ask(10, 1, {"parcels"}, a), 0);
  EXPECT_EQ(a, "READ,WRITE");
  // A hook that refuses every path must remove WRITE and leave READ, for a database as well as for
  // a library.
  gvSetWriteAccessHook([](const std::string&) { return false; });
  EXPECT_EQ(ask(10, 1, {"parcels"}, a), 0);
  EXPECT_EQ(a, "READ");
  EXPECT_EQ(ask(10, 1, {"parcels.p1"}, a), 0);
  EXPECT_EQ(a, "READ");
  // Names that lead nowhere are still answered with status 0; NONE is the answer, not an error.
  EXPECT_EQ(ask(10, 1, {"nothing.at.all"}, a), 0);
  EXPECT_EQ(a, "NONE");
  EXPECT_EQ(ask(10, 1, {"parcels.nolib"}, a), 0);
  EXPECT_EQ(a, "NONE");
  gvSetWriteAccessHook(nullptr);
  // The path is tested as it resolves: a location with capitals is not its lower-case copy.
  fs::create_directories(home.path() / "data" / "MixedCase");
  writeLines(home.path() / "vaultix" / "mixed",
             {"LOCATION " + (home.path() / "data" / "MixedCase").string(), "NODE n", "DATABASE# 7"});
  EXPECT_EQ(ask(10, 1, {"MIXED"}, a), 0);
  EXPECT_EQ(a, "READ,WRITE");

  fs::path ws = home.path() / "ws";
  int32_t st = 0;
  WRKCRE(Field::of(ws.string()), st);
  ASSERT_EQ(st, 0);
  for (const char* c : {"c1", "c2", "c3"}) {
    CCREAT(Field::of((ws / c).string()), st);
    ASSERT_EQ(st, 0);
  }
  // Stores a database number and an active flag as tolerances 11 and 12 of a coverage. The status
  // is not checked here, as a failed store would show up in the lists below.
  auto tol = [&](const char* c, double db, double active) {
    int32_t codes[2] = {11, 12}, flags[2] = {1, 1}, s = 0;
    double values[2] = {db, active};
    TOLSET(Field::of((ws / c).string()), 2, codes, flags, values, s);
  };
  tol("c1", 4, 1);
  tol("c2", 1, 1);
  // c3 has no such tolerances, so it must never be listed. c1 belongs to database 4, parcels, and
  // c2 to database 1, alpha.
  EXPECT_EQ(ask(17, 1, {ws.string()}, a), 0);
  EXPECT_EQ(a, "c1,c2");
  EXPECT_EQ(ask(17, 2, {ws.string(), "parcels"}, a), 0);
  EXPECT_EQ(a, "c1");
  EXPECT_EQ(ask(17, 3, {ws.string(), "alpha", "all"}, a), 0);
  EXPECT_EQ(a, "c2");
  // The status counts name positions: 2 for the unknown database, 3 for an unknown keyword and 1
  // for a directory that is not a workspace.
  EXPECT_EQ(ask(17, 2, {ws.string(), "nosuch"}, a), 2);
  EXPECT_EQ(ask(17, 3, {ws.string(), "alpha", "SOME"}, a), 3);
  EXPECT_EQ(ask(17, 1, {(home.path() / "data").string()}, a), 1);
  MessageCapture cap;
  // ALL is answered from disk, but ACTIVE has to ask the server, so it gives -1 and the message.
  EXPECT_EQ(ask(17, 3, {ws.string(), "alpha", "ACTIVE"}, a), -1);
  EXPECT_TRUE(cap.has("No Vaultix database connection available.")) << cap.text();
  EXPECT_EQ(ask(1, 0, {}, a), -1);
}

TEST_F(Query, TheWrapperPadsTheAnswerIntoTheCallersField) {
  Chars<12> answer;
  int32_t st = 0;
  // The maximum of 100000 must be lowered to the field's width, or the answer would run past its
  // end.
  VXQURY(2, 0, Field::of(""), Field::of(""), Field::of(""), Field::of(""), Field::of(""), Field::of(""), 100000,
         answer, st);
  EXPECT_EQ(st, -111) << "lowered to the field's 12 characters";
  EXPECT_EQ(answer.str(), "ALPHA,BRAVO");
  Chars<64> wide;
  VXQURY(4, 1, Field::of("parcels.P*"), Field::of(""), Field::of(""), Field::of(""), Field::of(""), Field::of(""),
         64, wide, st);
  EXPECT_EQ(st, 0);
  // The raw 64 characters are compared because the field must be filled with blanks after the 5
  // characters of the answer, with no NUL among them.
  EXPECT_EQ(std::string(wide.c.data(), 64), "P1,P2" + std::string(59, ' '));
}

// This test stands outside the fixture, so it resets the process state itself at both ends.
TEST(VaultixServices, DatetimesAndWorkspaces) {
  gvResetProcessState();
  std::time_t t = 0;
  std::time_t now = std::time(nullptr);
  for (const char* text : {"now", "NOW", "#", "", "  "}) {
    ASSERT_EQ(vx_parse_datetime(text, t), 0) << text;
    EXPECT_LE(std::abs(static_cast<long long>(t - now)), 5) << text;
  }
  ASSERT_EQ(vx_parse_datetime("2024-02-29 12:30:15", t), 0);
  std::tm tm{};
  // The text is taken as local time, so it is read back as local time; tm_year counts from 1900,
  // which makes 2024 equal 124.
  localtime_r(&t, &tm);
  EXPECT_EQ(tm.tm_year, 124);
  EXPECT_EQ(tm.tm_mday, 29);
  EXPECT_EQ(tm.tm_sec, 15);
  // 2023 has no 29 February, so the date must be refused and not rolled over to 1 March; the time
  // is left at 0.
  EXPECT_EQ(vx_parse_datetime("2023-02-29", t), -17);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(vx_parse_datetime("yesterday", t), -17);
  TempDir dir;
  std::string ws = (dir.path() / "w").string();
  EXPECT_EQ(vx_is_workspace(ws.c_str()), 0);
  EXPECT_EQ(vx_create_workspace(ws.c_str()), 0);
  EXPECT_EQ(vx_is_workspace(ws.c_str()), 1);
  EXPECT_EQ(vx_create_workspace(ws.c_str()), -1);
  int32_t st = 0;
  for (const char* c : {"a", "b", "c"}) CCREAT(Field::of(ws + "/" + c), st);
  std::vector<std::string> names;
  int32_t running = 1, count = 0;  // the number of the first entry to examine
  EXPECT_EQ(vx_list_coverages(ws.c_str(), 2, running, names, count), 0);
  EXPECT_EQ(count, 2);
  std::vector<std::string> rest;
  // The second call continues from the updated running number and fills another vector, because
  // each call clears the one it is given: 2 names, then 1.
  vx_list_coverages(ws.c_str(), 2, running, rest, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(names.size() + rest.size(), 3u);
  char buf[129];
  EXPECT_STREQ(vx_current_workspace(buf), fs::current_path().c_str());
  gvResetProcessState();
}
