// A run that fails says so: its exit status through gavexec is never 0, and the last line it
// shows names the reason (the input, and what is wrong with it). A traceback after a fatal
// message is not what the user is told, so the last line is the one before it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/workspace.h"
#include "tests/igds/dgnbuild.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {
const std::string kDrawing = std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf";
const std::string kVdx = std::string(GAV_SOURCE_DIR) + "/tests/vdx/fixtures/set.abc";
const char* kLayers = "roads arcs\nwells points\nend\ny\n";

std::vector<std::string> linesOf(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// One severity word a line, and no line said twice in a row.
void expectPlainLines(const std::string& out, const std::string& what) {
  static const std::regex doubled("^(Warning|Error|Fatal): +(WARNING|ERROR|FATAL|Warning|Error|Fatal)\\b");
  std::vector<std::string> lines = linesOf(out);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "Traceback (most recent routine first):") lines.resize(i);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_FALSE(std::regex_search(lines[i], doubled)) << what << ": " << lines[i] << "\n" << out;
    if (i > 0 && lines[i].find_first_not_of(' ') != std::string::npos) {
      EXPECT_NE(lines[i], lines[i - 1]) << what << ": said twice\n" << out;
    }
  }
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void cutTo(const fs::path& from, const fs::path& to, std::size_t bytes) { writeFile(to, readFile(from).substr(0, bytes)); }

// A run of dxfimport that has made its coverage and waits at the layer prompt, holding the
// coverage until it is given its answers.
class LiveRun {
 public:
  LiveRun(const CommandWorkspace& ws, const std::string& cover) : ws_(ws), cover_(cover) {
    int in[2];
    if (::pipe(in) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addchdir_np(&fa, ws.path().c_str());
    std::string gavexec = binPath("gavexec"), session = ws.file(".gav");
    std::vector<char*> argv = {gavexec.data(), const_cast<char*>("--session"), session.data(),
                               const_cast<char*>("dxfimport"), const_cast<char*>(kDrawing.c_str()),
                               cover_.data(), nullptr};
    if (::posix_spawn(&pid_, gavexec.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    input_ = in[1];
    // Held once its journal names the coverage it made.
    for (int i = 0; i < 3000 && holder_ == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (const auto& e : fs::directory_iterator(ws.path())) {
        std::string name = e.path().filename().string();
        if (name.rfind("gavrun.", 0) == 0 && fs::is_directory(ws.path() / cover_) &&
            readFile(e.path()).find(cover_) != std::string::npos)
          holder_ = std::stol(name.substr(7));
      }
    }
  }
  ~LiveRun() {
    const char answers[] = "end\nn\n";
    if (input_ >= 0) {
      if (::write(input_, answers, sizeof answers - 1) < 0) ::kill(pid_, SIGTERM);
      ::close(input_);
    }
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  long holder() const { return holder_; }

 private:
  const CommandWorkspace& ws_;
  std::string cover_;
  pid_t pid_ = 0;
  int input_ = -1;
  long holder_ = 0;
};

struct Case {
  const char* what;
  std::vector<std::string> args;  // gavexec's: the command and its arguments
  std::string input;
  int exit;
  std::string last;  // the last line holds this
};

void runCases(const CommandWorkspace& ws, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = ws.gavexec(c.args, c.input);
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_NE(r.exit, 0) << r.output;
    EXPECT_NE(lastLine(r.output).find(c.last), std::string::npos) << "last line: " << lastLine(r.output) << "\n"
                                                                  << r.output;
    expectPlainLines(r.output, c.what);
  }
}

// A design file with elements of no type that igdsimport converts: two of type 19.
void writeUnconvertible(const std::string& path) {
  dgnfix::DesignFile d;
  dgnfix::Units u;
  d.add(d.header(u));
  d.add(d.other(19, dgnfix::Words(10, 0)));
  d.add(d.other(19, dgnfix::Words(10, 0)));
  d.write(path);
}
}  // namespace

// Runs that end "AOK" although they made nothing, lost a table, exported a half-made coverage
// or read a cut-short drawing.
TEST(FailureStatus, FailuresThatEndedWithStatusZero) {
  CommandWorkspace ws;
  writeUnconvertible(ws.file("points.dgn"));
  writeFile(ws.path() / "cut.dxf", "  0\nSECTION\n  2\nENTITIES\n");
  // At the layer prompt the TABLO directory becomes a file: no table can be created.
  writeFile(ws.path() / "breaktablo.sh", "rm -rf tablo\necho junk > tablo\n");
  const std::vector<Case> cases = {
      {"dxfimport, no layer matches", {"dxfimport", kDrawing, "c1"}, "nothere arcs\nend\ny\n", 1,
       "converts on the layers and options entered; coverage c1 was not created."},
      {"dxfimport, answered n", {"dxfimport", kDrawing, "c1"}, "roads arcs\nend\nn\n", 1,
       "The layer list was declined; coverage c1 was not created."},
      {"dxfimport, the layer list ended at once and accepted", {"dxfimport", kDrawing, "c1"}, "end\ny\n", 1,
       "No entity of " + kDrawing + " converts on the layers and options entered; coverage c1 was not created."},
      {"dxfimport, the layer list ended at once and declined", {"dxfimport", kDrawing, "c1"}, "end\nn\n", 1,
       "The layer list was declined; coverage c1 was not created."},
      {"igdsimport, only type-19 elements", {"igdsimport", "points.dgn", "c2"}, "$rest\ny\n", 1,
       "No element of points.dgn was converted (skipped: 1 of type 9 (Design File Header Element), 2 of type 19 "
       "(Solid)); coverage c2 was not created."},
      {"igdsimport, answered n", {"igdsimport", "points.dgn", "c2"}, "end\nn\n", 1,
       "The layer list was declined; coverage c2 was not created."},
      {"dxfdescribe of a drawing cut short", {"dxfdescribe", "cut.dxf"}, "", 1,
       "The DXF file cut.dxf is damaged: the file ends without its EOF group."},
      {"dxfimport of the same drawing", {"dxfimport", "cut.dxf", "c4"}, "$rest\ny\n", 1,
       "The DXF file cut.dxf is damaged: the file ends without its EOF group."},
      // Last: the workspace keeps no TABLO directory after it.
      {"a table that cannot be created", {"dxfimport", kDrawing, "c3"}, "&system sh breaktablo.sh\n" + std::string(kLayers), 1,
       "Its attribute table cannot be created: the TABLO directory " + ws.file("tablo") +
           " cannot take it: Not a directory."},
  };
  runCases(ws, cases);
  for (const char* c : {"c1", "c2", "c3", "c4"}) EXPECT_FALSE(ws.exists(c)) << c;
}

// A coverage that another live run is still making is neither exported nor made again; the
// loser of two runs says which run holds the name, or that the coverage exists.
TEST(FailureStatus, ACoverageAnotherRunHoldsOrThatExistsIsRefusedWithTheReason) {
  CommandWorkspace ws;
  ASSERT_EQ(ws.run("dxfimport", {kDrawing, "done"}, kLayers).exit, 0);
  ASSERT_EQ(ws.run("dimeconvert", {"1", "done", "done.dime"}).exit, 0);
  {
    LiveRun live(ws, "live");
    ASSERT_NE(live.holder(), 0) << "the live run never made its coverage";
    std::string held = "Coverage live is being made by another run (process " + std::to_string(live.holder()) + ")";
    const std::vector<Case> cases = {
        {"igdsexport of it", {"igdsexport", "live", "live.dgn"}, "", 1, held},
        {"dimeconvert 1 of it", {"dimeconvert", "1", "live", "live.dime"}, "", 1, held},
        {"dxfimport making it too", {"dxfimport", kDrawing, "live"}, kLayers, 2, held},
        {"dimeconvert 2 making it too", {"dimeconvert", "2", "live", "done.dime"}, "", 1, held},
        {"dxfimport of a coverage that exists", {"dxfimport", kDrawing, "done"}, kLayers, 2,
         "Coverage done already exists."},
    };
    runCases(ws, cases);
    EXPECT_FALSE(ws.exists("live.dgn"));
    EXPECT_FALSE(ws.exists("live.dime"));
  }
  EXPECT_EQ(ws.gvdump({"coverage", "done"}).exit, 0);
}

// gvdump geojson of a coverage whose code table or TABLO directory is damaged: the message goes
// to standard error, never into the GeoJSON, and the dump fails.
TEST(FailureStatus, GeojsonOfDamagedTablesFails) {
  CommandWorkspace ws;
  ASSERT_EQ(ws.run("dxfimport", {kDrawing, "sites"}, kLayers).exit, 0);
  fs::path tablo = ws.path() / "tablo";
  fs::path keep = ws.path() / "tablo.good";
  fs::copy(tablo, keep);
  auto forEachData = [&](auto change) {
    for (const auto& e : fs::directory_iterator(tablo))
      if (e.path().extension() == ".dat") change(e.path());
  };
  struct Damage {
    const char* what;
    std::function<void()> make;
    std::string last;
  };
  const std::vector<Damage> damages = {
      {"code tables cut short", [&] { forEachData([](const fs::path& p) { fs::resize_file(p, 100); }); }, "is damaged"},
      {"code tables overwritten",
       [&] { forEachData([](const fs::path& p) { writeFile(p, std::string(400, 'x')); }); }, "is damaged"},
      {"TABLO directory cut short", [&] { fs::resize_file(tablo / "gav.dir", 200); },
       "is damaged (size is not a whole number of records)"},
      {"TABLO directory overwritten", [&] { writeFile(tablo / "gav.dir", std::string(380, 'x')); }, "is damaged"},
      {"TABLO directory file emptied", [&] { fs::resize_file(tablo / "gav.dir", 0); },
       "File ./tablo/gav.dir is damaged (it is empty)"},
      {"TABLO directory file removed, its data files left", [&] { fs::remove(tablo / "gav.dir"); },
       "File ./tablo/gav.dir is damaged (it is missing, but the TABLO directory holds data files)"},
      {"TABLO directory a plain file",
       [&] {
         fs::remove_all(tablo);
         writeFile(tablo, "x\n");
       },
       "File ./tablo is damaged (a file, not a directory)"},
      {"TABLO directory file a directory, its data files left",
       [&] {
         fs::remove(tablo / "gav.dir");
         fs::create_directory(tablo / "gav.dir");
       },
       "File ./tablo/gav.dir is damaged (a directory, not a file)"},
      {"TABLO directory a link to nothing",
       [&] {
         fs::remove_all(tablo);
         fs::create_symlink("nowhere", tablo);
       },
       "File ./tablo is damaged (a link to nothing)"},
      {"TABLO directory a link to itself",
       [&] {
         fs::remove_all(tablo);
         fs::create_symlink("tablo", tablo);
       },
       "File ./tablo cannot be read (Too many levels of symbolic links)"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    fs::remove_all(tablo);
    fs::copy(keep, tablo);
    d.make();
    std::string cmd = "'" + binPath("gvdump") + "' geojson sites > out.json 2> err.txt";
    RunResult r = runProgram("/bin/sh", {"-c", cmd}, ws.path());
    std::string out = readFile(ws.path() / "out.json"), err = readFile(ws.path() / "err.txt");
    EXPECT_NE(r.exit, 0) << err;
    EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
    // The line naming what is left out first, the reason last, as in the text dump.
    EXPECT_EQ(err.rfind("gvdump: damaged tables of coverage sites (their properties are left out)\n", 0), 0u) << err;
    EXPECT_NE(lastLine(err).find(d.last), std::string::npos) << err;
    expectPlainLines(err, d.what);
    // The text dump of the coverage leaves no table out silently either.
    RunResult c = ws.gvdump({"coverage", "sites"});
    EXPECT_EQ(c.exit, 1) << c.output;
    EXPECT_NE(c.output.find(d.last), std::string::npos) << c.output;
  }
  // A workspace without a TABLO directory, or with one that holds neither a directory file nor
  // a data file, holds a coverage without tables; so does one whose data file another run's
  // journal names (it is making the first table, and writes the directory file after it).
  const fs::path journal = ws.path() / "gavrun.2147483000.1.jnl";  // a process id no live process has
  struct NoTables {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<NoTables> noTables = {
      {"no TABLO directory", [] {}},
      {"an empty TABLO directory", [] {}},
      {"a first table being made",
       [&] {
         fs::copy(keep / "gav0000.dat", tablo / "gav0000.dat");
         writeFile(journal, "T\ttablo\tOTHER.AAT\t0\n");
       }},
  };
  for (const NoTables& n : noTables) {
    SCOPED_TRACE(n.what);
    fs::remove_all(tablo);
    if (n.what != std::string("no TABLO directory")) fs::create_directory(tablo);
    n.make();
    std::string cmd = "'" + binPath("gvdump") + "' geojson sites > out.json 2> err.txt";
    RunResult r = runProgram("/bin/sh", {"-c", cmd}, ws.path());
    EXPECT_EQ(r.exit, 0) << readFile(ws.path() / "err.txt");
    EXPECT_EQ(readFile(ws.path() / "err.txt").find("damaged"), std::string::npos) << readFile(ws.path() / "err.txt");
    RunResult c = ws.gvdump({"coverage", "sites"});
    EXPECT_EQ(c.exit, 0) << c.output;
  }
  fs::remove(journal);
}

// gvdump of a coverage whose feature file, table or TABLO directory is damaged: what could be
// read is on standard output as in a good run, with no message in it, and the reason is the
// last line on standard error; a damaged feature file is not blamed on the tables.
TEST(FailureStatus, DumpOfADamagedCoverageEndsWithTheReason) {
  CommandWorkspace ws;
  ASSERT_EQ(ws.run("dxfimport", {kDrawing, "t"}, kLayers).exit, 0);
  fs::path tablo = ws.path() / "tablo", cover = ws.path() / "t";
  fs::copy(tablo, ws.path() / "tablo.good");
  fs::copy(cover, ws.path() / "t.good");
  auto dump = [&](const std::string& mode, std::string& out, std::string& err) {
    std::string cmd = "'" + binPath("gvdump") + "' " + mode + " > out.txt 2> err.txt";
    RunResult r = runProgram("/bin/sh", {"-c", cmd}, ws.path());
    out = readFile(ws.path() / "out.txt");
    err = readFile(ws.path() / "err.txt");
    return r.exit;
  };
  std::string good, goodErr;
  ASSERT_EQ(dump("coverage t", good, goodErr), 0) << goodErr;
  // The data file of T.ACODE, the first table the import made.
  const fs::path acode = tablo / "gav0000.dat";
  struct Damage {
    const char* what;
    std::function<void()> make;
    std::string mode;
    std::string last;    // the last line on standard error holds this
    std::string head;    // standard output begins with this
    int exit = 1;        // 0: a file the mode does not read, nothing said of it
  };
  const std::string covHead = "coverage t precision double\nboundary 0 0 100 120\ntics 4\n";
  const std::vector<Damage> damages = {
      {"directory file emptied", [&] { fs::resize_file(tablo / "gav.dir", 0); }, "coverage t",
       "File ./tablo/gav.dir is damaged (it is empty)", good.substr(0, good.find("table "))},
      {"data file cut short", [&] { fs::resize_file(acode, 100); }, "coverage t", "tablo/gav0000.dat is damaged",
       good.substr(0, good.find("table "))},
      {"TABLO directory a plain file",
       [&] {
         fs::remove_all(tablo);
         writeFile(tablo, "x\n");
       },
       "coverage t", "File ./tablo is damaged (a file, not a directory)", good.substr(0, good.find("table "))},
      {"arc file cut short", [&] { fs::resize_file(cover / "arc.adf", 150); }, "coverage t",
       "File t/arc.adf is damaged", covHead},
      {"table data cut short", [&] { fs::resize_file(acode, fs::file_size(acode) - 10); }, "table tablo T.ACODE",
       "File tablo/gav0000.dat is damaged", ""},
      // A table that cannot be opened for a damaged TABLO directory: the directory's damage last.
      {"directory file emptied, a table", [&] { fs::resize_file(tablo / "gav.dir", 0); }, "table tablo T.ACODE",
       "File tablo/gav.dir is damaged (it is empty)", ""},
      {"directory file removed, a table", [&] { fs::remove(tablo / "gav.dir"); }, "table tablo T.ACODE",
       "File tablo/gav.dir is damaged (it is missing, but the TABLO directory holds data files)", ""},
      {"TABLO directory a plain file, a table",
       [&] {
         fs::remove_all(tablo);
         writeFile(tablo, "x\n");
       },
       "table tablo T.ACODE", "File tablo is damaged (a file, not a directory)", ""},
      {"TABLO directory a link to a file, a table",
       [&] {
         fs::remove_all(tablo);
         writeFile(ws.path() / "tablo.file", "x\n");
         fs::create_symlink("tablo.file", tablo);
       },
       "table tablo T.ACODE", "File tablo is damaged (a file, not a directory)", ""},
      {"arc file cut short, as GeoJSON", [&] { fs::resize_file(cover / "arc.adf", 150); }, "geojson t",
       "File t/arc.adf is damaged", "{\"type\":\"FeatureCollection\","},
      {"arc file a directory", [&] {
         fs::remove(cover / "arc.adf");
         fs::create_directory(cover / "arc.adf");
       }, "coverage t", "File t/arc.adf is damaged (a directory, not a file)",
       good.substr(0, good.find("arcs ")) + "labels 2\n"},
      {"arc file a directory, as GeoJSON", [&] {
         fs::remove(cover / "arc.adf");
         fs::create_directory(cover / "arc.adf");
       }, "geojson t", "File t/arc.adf is damaged (a directory, not a file)", "{\"type\":\"FeatureCollection\","},
      {"annotation file a directory", [&] { fs::create_directory(cover / "txt.adf"); }, "coverage t",
       "File t/txt.adf is damaged (a directory, not a file)", good.substr(0, good.find("table "))},
      {"annotation file a directory, as GeoJSON", [&] { fs::create_directory(cover / "txt.adf"); }, "geojson t",
       "File t/txt.adf is damaged (a directory, not a file)", "{\"type\":\"FeatureCollection\","},
      // The boundary line alone is left out: the tics, arcs, labels and tables follow.
      {"boundary file cut short", [&] { fs::resize_file(cover / "bnd.adf", 30); }, "coverage t",
       "File t/bnd.adf is damaged", "coverage t precision double\n" + good.substr(good.find("tics 4\n"))},
      {"tic file cut short", [&] { fs::resize_file(cover / "dbltic.adf", 30); }, "coverage t",
       "File t/dbltic.adf is damaged", "coverage t precision double\nboundary 0 0 100 120\narcs 2\n"},
      // The GeoJSON reads neither the boundary nor the tics.
      {"boundary file cut short, as GeoJSON", [&] { fs::resize_file(cover / "bnd.adf", 30); }, "geojson t", "",
       "{\"type\":\"FeatureCollection\",", 0},
      {"tic file cut short, as GeoJSON", [&] { fs::resize_file(cover / "dbltic.adf", 30); }, "geojson t", "",
       "{\"type\":\"FeatureCollection\",", 0},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    fs::remove_all(tablo);
    fs::remove_all(cover);
    fs::copy(ws.path() / "tablo.good", tablo);
    fs::copy(ws.path() / "t.good", cover);
    d.make();
    std::string out, err;
    EXPECT_EQ(dump(d.mode, out, err), d.exit) << err;
    EXPECT_EQ(out.rfind(d.head, 0), 0u) << out;
    if (d.exit == 0) {
      EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
      continue;
    }
    EXPECT_EQ(err.rfind("gvdump: damaged coverage t ", 0), d.mode == "table tablo T.ACODE" ? std::string::npos : 0u) << err;
    for (const char* word : {"damaged", "Error", "gvdump"}) EXPECT_EQ(out.find(word), std::string::npos) << out;
    EXPECT_NE(lastLine(err).find(d.last), std::string::npos) << err;
    // The tables are whole: they are not said to be damaged.
    if (d.what == std::string("arc file cut short") || d.mode == "geojson t") {
      EXPECT_EQ(err.find("damaged tables"), std::string::npos) << err;
    }
    expectPlainLines(err, d.what);
  }
}

// A TABLO directory that cannot be searched: the system's reason, not a missing directory file
// (its names can still be listed).
TEST(FailureStatus, DumpOfATabloDirectoryWithoutSearchPermissionGivesTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root: a directory without search permission is searched all the same";
  CommandWorkspace ws;
  ASSERT_EQ(ws.run("dxfimport", {kDrawing, "t"}, kLayers).exit, 0);
  const fs::path tablo = ws.path() / "tablo";
  fs::permissions(tablo, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::remove);
  struct Mode {
    std::string args, last;
  };
  const std::vector<Mode> modes = {{"coverage t", "File ./tablo/gav.dir cannot be read (Permission denied)"},
                                   {"geojson t", "File ./tablo/gav.dir cannot be read (Permission denied)"},
                                   {"table tablo T.ACODE", "File tablo/gav.dir cannot be read (Permission denied)"}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.args);
    std::string cmd = "'" + binPath("gvdump") + "' " + m.args + " > out.txt 2> err.txt";
    RunResult r = runProgram("/bin/sh", {"-c", cmd}, ws.path());
    std::string err = readFile(ws.path() / "err.txt");
    EXPECT_EQ(r.exit, 1) << err;
    EXPECT_NE(lastLine(err).find(m.last), std::string::npos) << err;
    EXPECT_EQ(err.find("missing"), std::string::npos) << err;
  }
  fs::permissions(tablo, fs::perms::owner_exec, fs::perm_options::add);
}

// What a newcomer meets: every failure names its input and what is wrong with it, last and once;
// the user's problem comes first; one severity word a line; vdxconvert's two directions.
TEST(FailureStatus, EveryFailureNamesItsInputAndWhatIsWrong) {
  CommandWorkspace ws;
  ASSERT_EQ(ws.run("dxfimport", {kDrawing, "sites"}, kLayers).exit, 0);
  fs::create_directories(ws.path() / "adir");
  writeFile(ws.path() / "empty", "");
  std::string prose;
  for (int i = 0; i < 30; ++i) prose += "This is a line of prose, of no format a command reads at all.\n";
  writeFile(ws.path() / "prose.txt", prose);
  for (const auto& e : fs::directory_iterator(fs::path(kVdx).parent_path())) fs::copy(e.path(), ws.path() / e.path().filename());
  cutTo(kVdx, ws.path() / "cut.abc", 300);
  // Fewer bytes than the drawing check reads.
  writeFile(ws.path() / "short.dxf", "0\nSECTION\n2\nENTITIES\n");
  writeFile(ws.path() / "few.txt", "a note\n");
  const std::string shortDrawing = "The DXF file short.dxf is damaged: it holds only 21 bytes.";
  const std::string fewBytes = "few.txt is not a DXF file: its first group cannot be read.";
  const std::vector<Case> cases = {
      {"dxfdescribe, a drawing of a few bytes", {"dxfdescribe", "short.dxf"}, "", 1, shortDrawing},
      {"dxfimport, a drawing of a few bytes", {"dxfimport", "short.dxf", "c1"}, "$rest\ny\n", 1, shortDrawing},
      {"dxfdescribe, a few bytes of text", {"dxfdescribe", "few.txt"}, "", 1, fewBytes},
      {"dxfimport, a few bytes of text", {"dxfimport", "few.txt", "c1"}, "$rest\ny\n", 1, fewBytes},
      {"igdsimport, not a design file", {"igdsimport", "prose.txt", "c1"}, "$rest\ny\n", 1,
       "prose.txt is not a design file: its first element cannot be read."},
      {"igdsimport, an empty file", {"igdsimport", "empty", "c1"}, "$rest\ny\n", 2, "empty: The file is empty"},
      {"dlgconvert 2, an empty file", {"dlgconvert", "2", "2", "empty", "c1"}, "", 1,
       "The DLG file empty cannot be converted: it is empty."},
      {"dlgconvert 2, a directory", {"dlgconvert", "2", "2", "adir", "c1"}, "", 2, "Is a directory"},
      {"dlgconvert 2, not a DLG file", {"dlgconvert", "2", "2", "prose.txt", "c1"}, "", 1,
       "The DLG file prose.txt cannot be converted: it is"},
      {"dxfdescribe, an empty file", {"dxfdescribe", "empty"}, "", 2, "The file is empty"},
      {"dxfdescribe, a directory", {"dxfdescribe", "adir"}, "", 2, "Is a directory"},
      {"dxfdescribe, not a DXF file", {"dxfdescribe", "prose.txt"}, "", 1,
       "prose.txt is not a DXF file: its first group cannot be read."},
      {"igdsexport, an empty seed", {"igdsexport", "sites", "o.dgn", "0", "2", "empty"}, "", 1,
       "empty: The file is empty"},
      {"igdsexport, a directory for a coverage", {"igdsexport", "adir", "o.dgn"}, "", 1,
       "adir is a directory that holds no coverage"},
      {"vdxconvert VDX, not a VDX file", {"vdxconvert", "VDX", "prose.txt", "w1"}, "", 1,
       "prose.txt is not a VDX file: line 2 is not a VDX header line"},
      {"vdxconvert VDX, cut short", {"vdxconvert", "VDX", "cut.abc", "w1"}, "", 1,
       "cut.abc is cut short: it ends before line"},
      {"igdsexport into a missing directory", {"igdsexport", "sites", "nodir/o.dgn"}, "", 1,
       "nodir/o.dgn: No such file or directory"},
      {"dimeconvert 1 into a missing directory", {"dimeconvert", "1", "sites", "nodir/o.dime"}, "", 1,
       "No such file or directory"},
      {"dimeconvert 2 of an empty file", {"dimeconvert", "2", "c1", "empty"}, "", 1, "empty: The file is empty"},
      {"dimeconvert 2 of no DIME file", {"dimeconvert", "2", "c1", "prose.txt"}, "", 1,
       "prose.txt: none of its 30 records holds the coordinates of an arc"},
      {"vdxconvert, another direction word", {"vdxconvert", "BOGUS", "set.abc", "w1"}, "", 1,
       "Unknown direction BOGUS: the direction is VDX (a VDX file set to coverages) or COVER (coverages to a "
       "VDX file set)."},
  };
  runCases(ws, cases);
  EXPECT_FALSE(ws.exists("o.dgn"));
  EXPECT_FALSE(ws.exists("w1"));
  EXPECT_FALSE(ws.exists("c1"));
  // A file of a few bytes did open: no open failure is reported for it.
  for (const char* f : {"short.dxf", "few.txt"}) {
    RunResult r = ws.run("dxfdescribe", {f});
    EXPECT_EQ(r.output.find("Could not open"), std::string::npos) << r.output;
    r = ws.run("dxfimport", {f, "c1"}, "$rest\ny\n");
    EXPECT_EQ(r.output.find("Error opening"), std::string::npos) << r.output;
  }

  // Said once: the drawing check is not repeated by the open.
  RunResult d = ws.run("dxfdescribe", {"adir"});
  std::string detail = "Error reading DXF file (DXEXIS)";
  EXPECT_EQ(d.output.find(detail), d.output.rfind(detail)) << d.output;
  // The missing output directory alone, not the run journal first.
  RunResult x = ws.run("igdsexport", {"sites", "nodir/o.dgn"});
  EXPECT_EQ(x.output.find("run journal"), std::string::npos) << x.output;
  // A severity word of the message's own stands alone.
  RunResult a = ws.run("dimeconvert", {"1", "sites", "sites.dime"});
  EXPECT_EQ(a.exit, 0) << a.output;
  EXPECT_TRUE(hasLine(a.output, " WARNING Cannot open AAT, no arc attributes")) << a.output;
  // Without gavexec, even with --help: how to start it, first and alone.
  RunResult h = runProgram(binPath("dxfimport"), {"--help"}, ws.path());
  EXPECT_EQ(h.exit, 2);
  EXPECT_EQ(h.output, "Fatal: dxfimport is started through gavexec: gavexec dxfimport ARG ... "
                      "(gavexec dxfimport --help lists its arguments)\n");
  // The two directions in any case: "vdx" makes the workspace.
  RunResult v = ws.run("vdxconvert", {"vdx", "set.abc", "w2"});
  EXPECT_EQ(v.exit, 0) << v.output;
  EXPECT_TRUE(ws.exists("w2"));
}

// An export's output named through a directory that does not exist ("a/.." with no a) is
// refused as the file system refuses it, whatever lies where the name would lead as text:
// the run fails for that reason and makes nothing, here or above the workspace.
TEST(FailureStatus, OutputsNamedThroughAMissingDirectoryAreRefused) {
  CommandWorkspace ws;
  ASSERT_EQ(ws.run("dxfimport", {kDrawing, "sites"}, kLayers).exit, 0);
  const std::string esc = "esc" + std::to_string(::getpid());
  writeFile(ws.path() / "o.dgn", "mine\n");
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(ws.path()))
      if (e.path().filename() != ".gav" && e.path().parent_path().filename() != ".gav")
        names.push_back(e.path().string() + " " + std::to_string(e.is_regular_file() ? fs::file_size(e.path()) : 0));
    std::sort(names.begin(), names.end());
    return names;
  };
  struct Command {
    const char* name;
    std::function<std::vector<std::string>(const std::string&)> args;
    int exit;
  };
  const std::vector<Command> commands = {
      {"igdsexport", [](const std::string& o) { return std::vector<std::string>{"igdsexport", "sites", o + ".dgn"}; }, 1},
      {"dimeconvert 1",
       [](const std::string& o) { return std::vector<std::string>{"dimeconvert", "1", "sites", o + ".dime"}; }, 1},
      {"dlgconvert 1",
       [](const std::string& o) { return std::vector<std::string>{"dlgconvert", "1", o + ".dlg", "sites"}; }, 2},
      {"vdxconvert COVER",
       [](const std::string& o) { return std::vector<std::string>{"vdxconvert", "COVER", ".", o + ".abc"}; }, 1},
  };
  const std::vector<std::string> names = {"a/../o", "./a/../b/../o", "a/../sites/x", "a/../tablo/x", "a/../../" + esc};
  const std::vector<std::string> before = listing();
  for (const Command& c : commands)
    for (const std::string& n : names) {
      SCOPED_TRACE(std::string(c.name) + " " + n);
      RunResult r = ws.gavexec(c.args(n));
      EXPECT_EQ(r.exit, c.exit) << r.output;
      EXPECT_NE(lastLine(r.output).find("No such file or directory"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("lies inside"), std::string::npos) << r.output;
      EXPECT_EQ(listing(), before);
      for (const char* ext : {".dgn", ".dime", ".dlg", ".abc"}) EXPECT_FALSE(fs::exists(ws.path().parent_path() / (esc + ext)));
    }
}
