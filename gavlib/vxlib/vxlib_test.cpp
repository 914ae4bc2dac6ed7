// The archive wrappers over a test installation: VXSHOW's lists and access answers, layer paths,
// the message switch and the locks that lock nothing.
#include "gavlib/vxlib/vxlib.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "platform/gvbase/libnames.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/messwitch.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {

// Runs the wrappers against a small installation that SetUp builds in a temporary directory and
// GAVHOME points to. Two databases, two libraries and two layers are set up so that one of each is
// complete and the other lacks something, which lets the listings show what they leave out. The
// function here stands in for the access check and refuses writing. Process-wide state, such as
// the environment, the hook and the message settings, is put back in TearDown so that tests do not
// affect each other.
int32_t readOnly(const char* path, int32_t mode) {
  if (!fs::exists(path)) return -1;
  return mode == 2 ? -1 : 0;
}

struct VxlibTest : ::testing::Test {
  TempDir home;
  std::string oldHome, loc;
  void SetUp() override {
    gvResetProcessState();
    gvfeatReset();
    // The tests of invalid codes go on after a FATAL, so the end of the program has to arrive as
    // an exception that endCode can catch.
    gvSetEndThrows(true);
    if (const char* h = getenv("GAVHOME")) oldHome = h;
    setenv("GAVHOME", home.path().c_str(), 1);
    loc = home.file("land");
    fs::create_directories(home.path() / "vaultix");
    // The file's name is the database's name, in lower case because VXSHOW lowers names before
    // looking them up. The location of "gonedb" is not created.
    writeLines(home.path() / "vaultix" / "landdb", {"LOCATION " + loc, "NODE n", "DATABASE# 4"});
    writeLines(home.path() / "vaultix" / "gonedb", {"LOCATION " + home.file("gone"), "NODE n", "DATABASE# 5"});
    // Library "parcels" with layer OWNERS on coverage "owners"; "empty" has no layers table.
    std::string lib = loc + "/parcels";
    fs::create_directories(lib + "/tablo");
    fs::create_directories(loc + "/empty");
    int32_t h = 0, st = 0;
    TBLDEF(Field::of("layers"), Field::of(lib), Field::of("gav"), 0, h, st);
    ASSERT_EQ(st, 0);
    // The widths 16 and 32 equal the fields VXSHOW decodes NAME and COVERAGE into.
    TBLADI(h, 0, Field::of("NAME"), Field::of(""), Field::of(""), kTblChar, 16, 16, -1, 4, 0, -1, -1, -1, -1, 0, st);
    TBLADI(h, 0, Field::of("COVERAGE"), Field::of(""), Field::of(""), kTblChar, 32, 32, -1, 4, 0, -1, -1, -1, -1, 0, st);
    // Read only after both items are added, since the row must span the two.
    int32_t reclen = TBLINF(h, 2);
    std::vector<char> row(static_cast<std::size_t>(reclen));
    int rec = 0;
    // No coverage is created for "lost", so VXSHOW must leave LOST out.
    for (auto [name, cov] : {std::pair{"OWNERS", "owners"}, std::pair{"LOST", "lost"}}) {
      TBLIBF(h, row, reclen, st);
      TblItem it;
      int32_t ex = 0;
      TBLEXI(h, Field::of("NAME"), it, ex);
      TBLENC(it, 0, Field::of(name), static_cast<int32_t>(std::strlen(name)), reclen, row, st);
      TBLEXI(h, Field::of("COVERAGE"), it, ex);
      TBLENC(it, 0, Field::of(cov), static_cast<int32_t>(std::strlen(cov)), reclen, row, st);
      TBLPUT(h, ++rec, CText(row.data(), row.size()), st);
    }
    TBLCLS(h);
    CCREAT(Field::of(lib + "/owners"), st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    gvSetAccessHook(nullptr);
    // An empty oldHome stands for a variable that was not set, so it is removed rather than set to
    // an empty text.
    if (oldHome.empty()) unsetenv("GAVHOME");
    else setenv("GAVHOME", oldHome.c_str(), 1);
    gvfeatReset();
    gvResetProcessState();
  }
  static std::string show(int32_t code, const std::string& name, int32_t* status = nullptr) {
    Chars<256> out;
    // VXSHOW gives only 0 or -1, so a 9 coming back would mean the status was not written.
    int32_t st = 9;
    VXSHOW(code, Field::of(name), out, st);
    if (status) *status = st;
    return out.str();
  }
};

TEST_F(VxlibTest, ShowListsAndAccess) {
  int32_t st = 0;
  EXPECT_EQ(show(1, " ", &st), "landdb");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(show(2, "LANDDB", &st), "parcels");
  EXPECT_EQ(show(3, "landdb.parcels", &st), "OWNERS");
  EXPECT_EQ(st, 0);
  show(3, "landdb.empty", &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(show(4, "nothing", &st), "NONE");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(show(4, "landdb.parcels"), "READ,WRITE");
  EXPECT_EQ(show(4, "landdb.parcels.owners"), "READ,WRITE");
  EXPECT_EQ(show(4, "landdb"), "READ,WRITE");
  EXPECT_EQ(show(4, "gonedb"), "NONE") << "its location does not exist";
  // Set only after the "READ,WRITE" checks, which need the ordinary access test.
  gvSetAccessHook(&readOnly);
  EXPECT_EQ(show(4, "landdb.parcels"), "READ");
  EXPECT_EQ(show(4, "landdb.nowhere"), "NONE");
  // An unknown code is no failure: the result is blank and the status 0.
  EXPECT_EQ(show(9, "x", &st), "");
  EXPECT_EQ(st, 0);
}

TEST_F(VxlibTest, DatabaseAndLayerLookups) {
  Chars<256> l;
  Chars<65> n;
  int32_t number = 0;
  VXDBLK(Field::of("landdb"), l, n, number);
  EXPECT_EQ(l.str(), loc);
  EXPECT_EQ(number, 4);
  VXDBLK(Field::of("none"), l, n, number);
  EXPECT_EQ(number, -999);
  EXPECT_EQ(l.str(), "");
  char path[256];
  EXPECT_EQ(vx_layer_path("landdb.parcels", path, 256), -1);
  EXPECT_EQ(vx_layer_path(".landdb.parcels.a.b", path, 256), 0);
  EXPECT_EQ(std::string(path), loc + "/parcels/a.b");
  EXPECT_EQ(vx_layer_path("other.parcels.a", path, 256), -2);
  // In order, the layer is "../x", the library is empty because two dots adjoin, the layer is the
  // absolute "/x", and the library is empty again.
  for (const char* bad : {"landdb.parcels.../x", "landdb.../x.a", "landdb.parcels./x", "landdb..a"})
    EXPECT_EQ(vx_layer_path(bad, path, 256), -1) << bad;
  Chars<8> target("t");
  int32_t st = 9;
  VXLYEX(Field::of("landdb.parcels.owners"), target, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(vxaddC("a", "b", 1, 2, 3.0, 4.0, 5), -1);
}

TEST_F(VxlibTest, MessageSwitchDoesNotNest) {
  std::string watchFile = home.file("watch.log");
  MESWAT(2, Field::of(watchFile));
  MESSAG(1);  // restore before any silencing: nothing
  EXPECT_EQ(VALMES(2), 1);
  MESSAG(0);
  EXPECT_EQ(VALMES(2), 0);
  EXPECT_EQ(VALMES(9), -1) << "the watch file is closed while messages are off";
  {
    MessageCapture cap;
    informC("quiet");
    EXPECT_FALSE(cap.has("quiet"));
  }
  // Had this call saved the settings again, the restore below would bring back silence and no
  // watch file.
  MESSAG(0);  // a second silencing does nothing
  // Any value but 0 restores, so 7 does the same as 1.
  messagC(7);
  EXPECT_EQ(VALMES(2), 1);
  EXPECT_EQ(VALMES(9), 1);
  Chars<256> name;
  VALMESCHR(1, name);
  EXPECT_EQ(name.str(), watchFile);
  messagC(1);
  EXPECT_EQ(VALMES(2), 1);
  // A user's partial silencing survives a quiet operation.
  MESOFF(1);
  MESSAG(0);
  MESSAG(1);
  EXPECT_EQ(VALMES(), 1);
  MESON();
}

TEST_F(VxlibTest, LocksLockNothing) {
  int32_t channel = 0, st = 9;
  LOCK_LAYER(Field::of("landdb.parcels.owners"), 2, 0, channel, st);
  EXPECT_EQ(channel, 1);
  EXPECT_EQ(st, 0);
  LOCK_TABLO(Field::of("landdb@gis@t"), 1, 0, channel, st);
  EXPECT_EQ(channel, 1);
  EXPECT_EQ(lock_layerC("a.b.c", 1, 0), 1);
  EXPECT_EQ(lock_tabloC("a@b@c", 2, 0), 1);
  UNLOCK_LAYER(1);
  unlock_tabloC(1);
  UNLOCK_TABLO(5);  // the archive knows no lock 4: nothing happens
  MessageCapture cap;
  // 3 and 0 lie just outside the valid access codes 1 and 2.
  EXPECT_EQ(endCode([&] { LOCK_LAYER(Field::of("a.b.c"), 3, 0, channel, st); }), 0);
  EXPECT_TRUE(cap.has("Invalid access code."));
  EXPECT_EQ(endCode([&] { LOCK_TABLO(Field::of("t"), 0, 0, channel, st); }), 0);
  EXPECT_EQ(endCode([] { UNLOCK_TABLO(0); }), 0);
  EXPECT_TRUE(cap.has("Invalid channel number."));
}

TEST_F(VxlibTest, StubWrappers) {
  // The old text shows that the wrapper clears the field when the client hands back nothing.
  Chars<8> out("junk");
  int32_t st = 9;
  VXSTBF(1, 2, out, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(out.str(), "");
  Chars<8> a("x"), b("y"), c("z");
  int32_t v = 0;
  VXSTBK(Field::of("n"), 12, a, b, c, v, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(a.str() + b.str() + c.str(), "");
  int32_t p1 = 3, p2 = 4;
  VXVWTG(Field::of("n"), 1, 0, p1, p2, out, 0, st);
  EXPECT_EQ(st, 0);
  // Starting from 3 and 4, the sum would still be 7 if the client's pair were not copied back.
  EXPECT_EQ(p1 + p2, 0);
  VXSTBG(st);
  EXPECT_EQ(st, 0);
}

}  // namespace
