/*
 * Checks the name functions directly and whole conversions on small workspaces built in temporary
 * directories. The helpers write files and 380-byte table directory records, CONVERTWORKSPACE runs
 * on the result, and the tests compare file names, file contents and captured messages. Since it
 * answers 0 for refused and failed conversions too, the tests also ask cvwLastConverted. The
 * interrupt flag and the write access hook outlast a single test, so a test that sets one has to
 * put it back.
 */
#include "gavlib/wrksys/convert.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/gvbase/writeaccess.h"
#include "gavlib/wrksys/testnames.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent directories as needed and replaces the contents of a file that is already
// there.
void touch(const fs::path& p, const std::string& body = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << body;
}

// A set, so comparisons do not depend on directory order; subdirectories are listed along with the
// files.
std::set<std::string> names(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// One 380-byte directory record; number < 0 makes a free record.
std::string record(const std::string& table, int number, bool old, bool external = false) {
  // Starts as all zero bytes, so a record is live unless byte 63 is set below.
  std::string r(380, '\0');
  std::string name = table;
  name.resize(32, ' ');
  r.replace(0, 32, name);
  char f[16];
  std::snprintf(f, sizeof f, old ? "GAV%03d  " : "GAV%04d ", number < 0 ? 0 : number);
  r.replace(32, 8, f);
  r.replace(40, 8, "        ");
  if (number < 0) r[63] = 1;
  // A non-zero byte 71 says the data files are not required, so tables built without them bring no
  // warning.
  r[71] = 1;
  // "XX" in bytes 78 and 79 makes the converter treat the table's dat file as holding a path.
  r[78] = external ? 'X' : ' ';
  r[79] = external ? 'X' : ' ';
  return r;
}

// An empty list still creates the file, and its presence alone is enough to make a workspace
// eligible.
void writeDir(const fs::path& file, const std::vector<std::string>& recs) {
  std::string all;
  for (const auto& r : recs) all += r;
  touch(file, all);
}

// Works from the destructor, so the shared state is reset even when a failed ASSERT leaves the
// test early.
struct Restore {
  ~Restore() {
    gvSetWriteAccessHook(nullptr);
    cvwResetBreakForTests();
  }
};

}  // namespace

TEST(Convert, DataDirectoryNamesBothWays) {
  struct Case {
    const char* old;
    const char* fresh;  // nullptr: the name stays in both directions
  };
  const Case cases[] = {
      {"q0x12y5", "w012005.adf"}, {"q3x7y123x", "z007123x.adf"}, {"roadspat", "roads.pat"},
      {"tic", "tic.adf"},         {"prj", "prj.adf"},            {"q1x12y5", "x012005.adf"},
      {"log", nullptr},           {"macro.zml", nullptr},        {"table.dbf", nullptr},
      {"tnxy", nullptr},          {"denv.", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    EXPECT_EQ(cvwNameToNew(c.old), c.fresh ? c.fresh : "");
    // Names that stay have no counterpart to convert back.
    if (c.fresh) {
      EXPECT_EQ(cvwNameToOld(c.fresh), c.old);
    }
  }
  // A tile name with a four-digit group has no tile form and keeps its name.
  EXPECT_EQ(cvwNameToNew("q0x1234y5"), "");
  // Names already in the target form are left alone rather than renamed twice.
  EXPECT_EQ(cvwNameToNew("roads.pat"), "");
  EXPECT_EQ(cvwNameToNew("tic.adf"), "");
  EXPECT_EQ(cvwNameToOld("roadspat"), "");
  EXPECT_EQ(cvwNameToOld("log"), "");
}

TEST(Convert, TinNames) {
  EXPECT_EQ(cvwTinName(true, "denv."), "tdenv.adf");
  EXPECT_EQ(cvwTinName(true, "mskx"), "tmsx.adf");
  EXPECT_EQ(cvwTinName(true, "prj"), "prj.adf");
  EXPECT_EQ(cvwTinName(true, "other"), "");
  EXPECT_EQ(cvwTinName(false, "tnz.adf"), "tnz");
  // Both directions know prj, although it has no t in front.
  EXPECT_EQ(cvwTinName(false, "prj.adf"), "prj");
  EXPECT_EQ(cvwTinName(false, "tnz"), "");
}

TEST(Convert, OldWorkspaceToNewAndBack) {
  TempDir tmp;
  Restore restore;
  fs::path ws = tmp.path() / "ws";
  for (const char* f : {"tic", "bnd", "roadspat", "log", "prj", "q0x12y5", "run.zml"}) touch(ws / "roads" / f);
  // A subdirectory of a coverage has to keep its name, as only regular files are renamed.
  fs::create_directories(ws / "roads" / "inner");
  for (const char* f : {"tdenv", "nxy.", "prj", "other"}) touch(ws / "surf" / f);
  touch(ws / "map1" / "env");
  fs::path tablo = ws / "tablo";
  // Live tables 0, 1 and 5 and one free record between them.
  writeDir(tablo / "gavdr9", {record("A.PAT", 0, true), record("FREE", -1, true), record("B.AAT", 1, true),
                              record("C.EXT", 5, true, true)});
  touch(tablo / "gavnsp", "ns");
  touch(tablo / "gav000dat");
  touch(tablo / "gav001dat");
  touch(tablo / "gav001nit", std::string(288, 'n'));  // two indexes
  touch(tablo / "gav0010001");
  touch(tablo / "gav0010002h");
  touch(tablo / "gav0010002.cti");
  // The external table names a coverage file by its old name.
  std::string ext = (ws / "roads" / "roadspat").string();
  // The blanks leave room for the new path, which is one character longer because of the dot in
  // roads.pat.
  touch(tablo / "gav005dat", ext + std::string(60, ' '));

  MessageCapture cap;
  ASSERT_EQ(CONVERTWORKSPACE(2, ws.c_str()), 0) << cap.text();
  EXPECT_TRUE(cvwLastConverted()) << cap.text();
  EXPECT_TRUE(cap.has("successfully converted")) << cap.text();
  EXPECT_EQ(names(ws / "roads"), (std::set<std::string>{"tic.adf", "bnd.adf", "roads.pat", "log", "prj.adf",
                                                         "w012005.adf", "run.zml", "inner"}));
  EXPECT_EQ(names(ws / "surf"), (std::set<std::string>{"tdenv.adf", "tnxy.adf", "prj.adf", "other"}));
  EXPECT_EQ(names(ws / "map1"), (std::set<std::string>{"env.dat"}));
  EXPECT_EQ(names(tablo), (std::set<std::string>{"gav.dir", "gav.nsp", "gav0000.dat", "gav0001.dat",
                                                  "gav0001.nit", "gav0001r.001", "gav0001h.002", "gav0001c.002",
                                                  "gav0002.dat"}));
  std::string dir = fileBytes(tablo / "gav.dir");
  ASSERT_EQ(dir.size(), 3u * 380);  // the free record is not copied
  EXPECT_EQ(dir.substr(32, 8), "GAV0000 ");
  EXPECT_EQ(dir.substr(380 + 32, 8), "GAV0001 ");
  // Table 5 is the third live record and so takes number 2, in its record as well as in its file
  // names.
  EXPECT_EQ(dir.substr(760 + 32, 8), "GAV0002 ");
  std::string moved = fileBytes(tablo / "gav0002.dat");
  std::string fresh = (ws / "roads" / "roads.pat").string();
  // The path is rewritten in place with blanks behind it, so the size does not change.
  EXPECT_EQ(moved.size(), ext.size() + 60);
  EXPECT_EQ(moved.substr(0, fresh.size()), fresh);

  // A second conversion the same way is refused; the way back restores the old names.
  cap.clear();
  EXPECT_EQ(CONVERTWORKSPACE(2, ws.c_str()), 0);
  EXPECT_FALSE(cvwLastConverted());
  EXPECT_TRUE(cap.has("is already a new workspace")) << cap.text();
  ASSERT_EQ(CONVERTWORKSPACE(1, ws.c_str()), 0);
  EXPECT_TRUE(cvwLastConverted()) << cap.text();
  EXPECT_EQ(names(ws / "roads"), (std::set<std::string>{"tic", "bnd", "roadspat", "log", "prj", "q0x12y5",
                                                         "run.zml", "inner"}));
  EXPECT_EQ(names(ws / "map1"), (std::set<std::string>{"env"}));
  // The way back restores the format but not every old name: table 5 stays number 2, and the index
  // that was .cti returns with the ending c.
  EXPECT_EQ(names(tablo), (std::set<std::string>{"gavdr9", "gavnsp", "gav000dat", "gav001dat", "gav001nit",
                                                  "gav0010001", "gav0010002h", "gav0010002c", "gav002dat"}));
  EXPECT_EQ(fileBytes(tablo / "gav002dat").substr(0, ext.size()), ext);
}

TEST(Convert, EveryFileOfALargeCoverageIsRenamed) {
  TempDir tmp;
  fs::path ws = tmp.path() / "ws";
  for (int i = 0; i < 2000; ++i) touch(ws / "big" / numbered("f", i));
  // The tic file is what marks the directory as a coverage; without it none of the others would be
  // renamed.
  touch(ws / "big" / "tic");
  // Coverages alone are not eligible, so an empty table directory file is added.
  writeDir(ws / "tablo" / "gavdr9", {});
  MessageCapture cap;
  ASSERT_EQ(CONVERTWORKSPACE(2, ws.c_str()), 0);
  ASSERT_TRUE(cvwLastConverted()) << cap.text();
  int adf = 0;
  for (const std::string& n : names(ws / "big")) adf += n.size() > 4 && n.substr(n.size() - 4) == ".adf";
  // The 2000 numbered files and tic.
  EXPECT_EQ(adf, 2001);
}

TEST(Convert, RefusalsChangeNothing) {
  Restore restore;
  struct Case {
    const char* what;
    int code;
    std::function<void(const fs::path&)> build;
    const char* message;
  };
  const Case cases[] = {
      {"mixture", 2,
       [](const fs::path& ws) {
         writeDir(ws / "tablo" / "gavdr9", {});
         writeDir(ws / "tablo" / "gav.dir", {});
       },
       "has a mixture of pre-70 and new coverages"},
      {"too many tables", 1,
       [](const fs::path& ws) {
         std::vector<std::string> recs;
         // One table more than the 999 that the old format accepts. The free record added after
         // the loop does not count.
         for (int i = 0; i < 1000; ++i) recs.push_back(record(numbered("T", i), i, false));
         recs.push_back(record("FREE", -1, false));
         writeDir(ws / "tablo" / "gav.dir", recs);
       },
       "There are too many tablo files in"},
      {"lone pre-6.0 TIN", 2, [](const fs::path& ws) { touch(ws / "old" / "env."); }, "is a pre-6.0 tin"},
      {"no write access", 2,
       [](const fs::path& ws) {
         touch(ws / "roads" / "tic");
         writeDir(ws / "tablo" / "gavdr9", {});
         std::string locked = (ws / "roads" / "tic").string();
         // Refuses a single file, which must be enough to stop the conversion before the first
         // rename.
         gvSetWriteAccessHook([locked](const std::string& p) { return p != locked; });
       },
       "You lack write access to the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    fs::path ws = tmp.path() / "ws";
    fs::create_directories(ws);
    c.build(ws);
    std::set<std::string> before = names(ws);
    MessageCapture cap;
    EXPECT_EQ(CONVERTWORKSPACE(c.code, ws.c_str()), 0);
    EXPECT_FALSE(cvwLastConverted());
    EXPECT_TRUE(cap.has(c.message)) << cap.text();
    EXPECT_TRUE(cap.has("not eligible for conversion.")) << cap.text();
    EXPECT_EQ(names(ws), before);
    // Cleared here so that the refusal of one case does not carry over into the next.
    gvSetWriteAccessHook(nullptr);
  }
  MessageCapture cap;
  // Only a missing directory or an interrupt gives -1; the refusals above give 0.
  EXPECT_EQ(CONVERTWORKSPACE(2, "/nonexistent/ws"), -1);
  EXPECT_TRUE(cap.has("does not exist.")) << cap.text();
}

TEST(Convert, ClashingRenameStopsTheTabloStep) {
  TempDir tmp;
  fs::path ws = tmp.path() / "ws";
  writeDir(ws / "tablo" / "gavdr9", {record("A", 0, true)});
  touch(ws / "tablo" / "gav000dat", "old");
  // Takes the name that gav000dat is to get, so the rename has to fail rather than replace it.
  touch(ws / "tablo" / "gav0000.dat", "someone else's");
  MessageCapture cap;
  EXPECT_EQ(CONVERTWORKSPACE(2, ws.c_str()), 0);
  EXPECT_FALSE(cvwLastConverted());
  EXPECT_TRUE(cap.has("ERROR: rename")) << cap.text();
  // The failure comes after the conversion has begun, hence this message and not the one about
  // intact data.
  EXPECT_TRUE(cap.has("data must be restored from backup")) << cap.text();
  EXPECT_EQ(fileBytes(ws / "tablo" / "gav0000.dat"), "someone else's");
  EXPECT_EQ(fileBytes(ws / "tablo" / "gav000dat"), "old");
}

TEST(Convert, ExternalPathThatNoLongerFitsFails) {
  TempDir tmp;
  fs::path ws = tmp.path() / "ws";
  touch(ws / "roads" / "tic");
  touch(ws / "roads" / "roadspat");
  writeDir(ws / "tablo" / "gavdr9", {record("X", 0, true, true)});
  // The path fills the data file exactly; its new name (with ".adf") no longer fits.
  touch(ws / "tablo" / "gav000dat", (ws / "roads" / "tic").string());
  MessageCapture cap;
  EXPECT_EQ(CONVERTWORKSPACE(2, ws.c_str()), 0);
  EXPECT_FALSE(cvwLastConverted());
  EXPECT_TRUE(cap.has("ERROR: write failed.")) << cap.text();
  // The data file has its new name by then, but its contents are untouched, because the length is
  // checked before anything is written.
  EXPECT_EQ(fileBytes(ws / "tablo" / "gav0000.dat"), (ws / "roads" / "tic").string());
}

TEST(Convert, InterruptLetsTheConversionFinishButAnswersMinusOne) {
  TempDir tmp;
  Restore restore;
  fs::path ws = tmp.path() / "ws";
  touch(ws / "roads" / "tic");
  writeDir(ws / "tablo" / "gavdr9", {});
  MessageCapture cap;
  // The flag is set before the conversion starts and must not keep it from running to its end.
  cvwOnBreak(SIGINT);
  // The handler has set SIGINT to be ignored for the whole process. Called directly, it has no
  // CONVERTWORKSPACE around it to undo that.
  std::signal(SIGINT, SIG_DFL);
  EXPECT_TRUE(cap.has("BREAK: Command will terminate"));
  EXPECT_EQ(CONVERTWORKSPACE(2, ws.c_str()), -1);
  EXPECT_TRUE(fs::exists(ws / "roads" / "tic.adf"));
  EXPECT_TRUE(fs::exists(ws / "tablo" / "gav.dir"));
}

TEST(Convert, WorldFilesOfImagesFollowTheFormat) {
  TempDir tmp;
  fs::path ws = tmp.path() / "ws";
  // A minimal BMP header is enough for the image library to identify the file.
  std::string bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  // The fields of the BMP header: an information header of 40 bytes, width and height 1, one
  // plane, 24 bits per pixel.
  bmp[14] = 40;
  bmp[18] = 1;
  bmp[22] = 1;
  bmp[26] = 1;
  bmp[28] = 24;
  touch(ws / "image.bmp", bmp);
  touch(ws / "image.bmpw", "1 0 0 -1 10 20\n");
  // An image does not make a workspace eligible, so the table directory file is needed here too.
  writeDir(ws / "tablo" / "gavdr9", {});
  MessageCapture cap;
  ASSERT_EQ(CONVERTWORKSPACE(2, ws.c_str()), 0);
  ASSERT_TRUE(cvwLastConverted()) << cap.text();
  // The short form keeps the first and last letters of the extension and adds w: bmp gives bpw.
  EXPECT_TRUE(fs::exists(ws / "image.bpw")) << cap.text();
  EXPECT_FALSE(fs::exists(ws / "image.bmpw"));
  ASSERT_EQ(CONVERTWORKSPACE(1, ws.c_str()), 0);
  EXPECT_TRUE(fs::exists(ws / "image.bmpw")) << cap.text();
}
