// Nothing lost: a run of any of the seven commands that fails (bad input, an existing or a
// guarded output, a signal, a kill, a full disk) leaves every file that was there before byte for
// byte the same and nothing new that reads as complete; a successful export still replaces.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kLayers = "$rest\ny\n";  // every layer of a drawing, at dxfimport's prompt

// A drawing of n short lines on one layer, in rows of a thousand.
void writeDrawing(const fs::path& path, int n) {
  std::ofstream out(path);
  out << "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < n; ++i)
    out << "  0\nLINE\n  8\nROADS\n 10\n" << i % 1000 << "\n 20\n" << i / 1000 << "\n 30\n0.0\n 11\n"
        << i % 1000 + 0.5 << "\n 21\n" << i / 1000 + 0.5 << "\n 31\n0.0\n";
  out << "  0\nENDSEC\n  0\nEOF\n";
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string s;
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  if (ec) return s;
  s.resize(n);
  in.read(s.data(), static_cast<std::streamsize>(n));
  return s;
}

std::string fmt(const char* f, auto... v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, v...);
  return buf;
}

// The control file of a VDX set: UTM zone 17, metres, four control points that map table
// coordinates 0..10 by 0..8 to 0..10000 by 0..8000.
void writeVdxControl(const fs::path& path) {
  std::vector<std::string> h = {"VDX KEEP SET", std::string(47, ' ') + fmt("%3d", 1) + std::string(11, ' ') + fmt("%3d", 0), "", ""};
  for (int i = 0; i < 3; ++i) {
    std::string l(10, ' ');
    for (int k = 0; k < 5; ++k) l += fmt("%15.4f", 0.0);
    h.push_back(l);
  }
  h.push_back(std::string(10, ' ') + fmt("%5d", 17) + std::string(10, ' ') + fmt("%5d", 2));
  h.push_back(std::string(47, ' ') + fmt("%3d", 4));
  h.insert(h.end(), {"", "", ""});
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 8}, {0, 8}}) {
    h.push_back(std::string(7, ' ') + fmt("%8.3f%8.3f", x, y) + std::string(31, ' ') + fmt("%19.8f", x * 1000));
    h.push_back(std::string(54, ' ') + fmt("%19.8f", y * 1000));
  }
  writeLines(path, h);
}

// Every file under dir with its bytes, the session directory left out.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> s;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    std::string rel = fs::relative(it->path(), dir).string();
    if (rel.rfind(".gav", 0) == 0 || it->path().filename() == ".gav") {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory() && !it->is_regular_file()) continue;  // a pipe the test made
    s[rel] = it->is_directory() ? std::string("<dir>") : bytesOf(it->path());
  }
  return s;
}

std::string bash(const std::string& script, const fs::path& dir) {
  return runProgram("/bin/bash", {"-c", script}, dir).output;
}

// The shared inputs, made once per size by the commands themselves: a workspace with a coverage
// of n arcs named by the size ("med", "mid", "big"), a workspace "<p>ws" holding one coverage for
// the VDX direction, and the design, DLG, DIME and VDX files exported from them.
struct FixtureSet {
  std::unique_ptr<CommandWorkspace> ws;
  fs::path dir;
  bool ok = false;
};
FixtureSet& fixtureSet(const std::string& p) {
  static std::map<std::string, FixtureSet> sets;
  return sets[p];
}
void makeFixtures(const std::string& p, int n, bool full) {
  FixtureSet& f = fixtureSet(p);
  if (!f.dir.empty()) return;
  f.ws = std::make_unique<CommandWorkspace>();
  f.dir = f.ws->path();
  writeDrawing(f.dir / (p + ".dxf"), n);
  auto run = [&](std::vector<std::string> args, const std::string& input = "") {
    RunResult r = f.ws->gavexec(std::move(args), input);
    if (r.exit != 0) ADD_FAILURE() << r.output;
    return r.exit == 0;
  };
  f.ok = run({"dxfimport", p + ".dxf", p}, kLayers) && run({"igdsexport", p, p + ".dgn"});
  if (!full || !f.ok) return;
  fs::create_directories(f.dir / (p + "ws"));
  f.ok = run({"--workspace", p + "ws", "dxfimport", "../" + p + ".dxf", "layer"}, kLayers) &&
         run({"dlgconvert", "1", p + ".dlg", p}) && run({"dimeconvert", "1", p, p + ".dime"}) &&
         run({"vdxconvert", "COVER", p + "ws", p + "." + p + "s"});
  // The way back reads a control file and a border beside the layer files.
  writeVdxControl(f.dir / (p + "." + p + "s"));
  writeLines(f.dir / (p + "s.border"),
             {fmt("%5d", 5), "   0.000   0.000  10.000   0.000  10.000   8.000   0.000   8.000   0.000   0.000"});
}

class Keep : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    for (const char* p : {"med", "mid", "big"}) fixtureSet(p) = FixtureSet();
  }
  // A fixture set into the test's workspace.
  void useFixtures(const std::string& p, int n, bool full) {
    makeFixtures(p, n, full);
    ASSERT_TRUE(fixtureSet(p).ok);
    for (const auto& e : fs::directory_iterator(fixtureSet(p).dir))
      if (e.path().filename() != ".gav")
        fs::copy(e.path(), dir_ / e.path().filename(), fs::copy_options::recursive);
  }
  // A small disk mounted by a test goes before the workspace is removed.
  void TearDown() override { ::umount2((dir_ / "small").c_str(), 0); }

  RunResult gavexec(std::vector<std::string> args, const std::string& input = "") {
    return ws_.gavexec(std::move(args), input);
  }
  // The files that a run left under a temporary or journal name anywhere in the workspace.
  std::vector<std::string> debris() {
    std::vector<std::string> left;
    for (const auto& [name, bytes] : snapshot(dir_))
      if (name.find(".~") != std::string::npos || name.find(".jnl") != std::string::npos)
        left.push_back(name);
    return left;
  }
  // What a failed run may leave: every file that was there as it was, and nothing new that
  // gvdump reads as a complete coverage.
  void expectNothingLost(const std::map<std::string, std::string>& before, const std::string& what) {
    SCOPED_TRACE(what);
    auto after = snapshot(dir_);
    for (const auto& [name, bytes] : before) {
      auto it = after.find(name);
      if (it == after.end()) {
        ADD_FAILURE() << name << " is gone";
        continue;
      }
      EXPECT_TRUE(it->second == bytes) << name << " was changed";
    }
    for (const auto& [name, bytes] : after) {
      if (before.count(name)) continue;
      fs::path p(name);
      std::string parent = p.parent_path().string();
      if (parent != "" && parent != "small") continue;  // inside something new, checked there
      if (p.filename() == "tablo") continue;
      if (bytes != "<dir>") {
        ADD_FAILURE() << name << " is a new file";
        continue;
      }
      RunResult d = runBin("gvdump", {"coverage", name}, dir_);
      EXPECT_NE(d.exit, 0) << name << " reads as a complete coverage\n" << d.output;
    }
    EXPECT_TRUE(debris().empty()) << debris().front();
  }
  CommandWorkspace ws_;
  const fs::path dir_ = ws_.path();
};

// The seven commands, each in a run that writes more than a small disk holds. {out} stands for
// the directory the outputs go to.
struct Conversion {
  const char* what;
  std::vector<std::string> args;
  const char* input;
  const char* output;  // the exported file, or the coverage or workspace made
};
std::vector<Conversion> conversions() {
  return {
      {"dxfimport", {"dxfimport", "{p}.dxf", "{out}/c1"}, kLayers, "c1"},
      {"igdsimport", {"igdsimport", "{p}.dgn", "{out}/c2"}, kLayers, "c2"},
      {"igdsexport", {"igdsexport", "{p}", "{out}/k.dgn"}, "", "k.dgn"},
      {"dlgconvert 1", {"dlgconvert", "1", "{out}/p.dlg", "{p}"}, "", "p.dlg"},
      {"dlgconvert 2", {"dlgconvert", "2", "2", "{p}.dlg", "{out}/c3"}, "", "c3"},
      {"dimeconvert 1", {"dimeconvert", "1", "{p}", "{out}/d.dime"}, "", "d.dime"},
      {"dimeconvert 2", {"dimeconvert", "2", "{out}/c4", "{p}.dime"}, "", "c4"},
      {"vdxconvert COVER", {"vdxconvert", "COVER", "{p}ws", "{out}/v.out"}, "", "out.menus"},
      {"vdxconvert VDX", {"vdxconvert", "VDX", "{p}.{p}s", "{out}/nws"}, "", "nws"},
  };
}
std::vector<std::string> placed(std::vector<std::string> args, const std::string& out,
                                const std::string& p = "med") {
  for (auto& a : args) {
    for (std::size_t at; (at = a.find("{out}")) != std::string::npos;) a.replace(at, 5, out);
    for (std::size_t at; (at = a.find("{p}")) != std::string::npos;) a.replace(at, 3, p);
  }
  return args;
}
}  // namespace

// Each conversion of the full-disk tests works where there is room, so that their failures
// come from the disk alone.
TEST_F(Keep, EveryConversionWorksWithRoom) {
  useFixtures("med", 5000, true);
  fs::create_directories(dir_ / "out");
  for (const Conversion& c : conversions()) {
    RunResult r = gavexec(placed(c.args, "out"), c.input);
    EXPECT_EQ(r.exit, 0) << c.what << "\n" << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "out" / c.output)) << c.what;
  }
  EXPECT_TRUE(debris().empty()) << debris().front();
}

// A failed export leaves the file that had its name as it was; a successful one replaces it.
TEST_F(Keep, AFailedExportLeavesTheExistingFile) {
  useFixtures("med", 5000, true);
  writeLines(dir_ / "junk.dgn", {"not a design file"});
  struct Case {
    std::vector<std::string> args;
    const char* output;
  };
  const Case failures[] = {
      {{"igdsexport", "med", "k.dgn", "0", "2", "junk.dgn"}, "k.dgn"},
      {{"igdsexport", "nosuchcover", "k.dgn"}, "k.dgn"},
      {{"igdsexport", "med", "k.dgn", "0", "2", std::string(GAV_SOURCE_DIR) + "/share/seed3d.dgn", "2"}, "k.dgn"},
      {{"dlgconvert", "1", "p.dlg", "nosuchcover"}, "p.dlg"},
      {{"dlgconvert", "1", "p.dlg", "med", " ", "0", "0", "nosuch.prj"}, "p.dlg"},
      {{"dimeconvert", "1", "nosuchcover", "d.dime"}, "d.dime"},
      {{"vdxconvert", "COVER", "nosuchworkspace", "v.set"}, "set.menus"},
  };
  for (const Case& c : failures) {
    writeLines(dir_ / c.output, {"precious"});
    auto before = snapshot(dir_);
    RunResult r = gavexec(c.args);
    EXPECT_NE(r.exit, 0) << c.args[0] << " " << c.args[1] << "\n" << r.output;
    expectNothingLost(before, c.args[0] + " " + c.args[1] + " " + c.args[2]);
  }
  for (const Case& c : {Case{{"igdsexport", "med", "k.dgn"}, "k.dgn"},
                        Case{{"dlgconvert", "1", "p.dlg", "med"}, "p.dlg"},
                        Case{{"dimeconvert", "1", "med", "d.dime"}, "d.dime"},
                        Case{{"vdxconvert", "COVER", "medws", "v.set"}, "set.menus"}}) {
    writeLines(dir_ / c.output, {"precious"});
    RunResult r = gavexec(c.args);
    EXPECT_EQ(r.exit, 0) << r.output;
    EXPECT_NE(bytesOf(dir_ / c.output), "precious\n") << c.output;
    EXPECT_GT(fs::file_size(dir_ / c.output), 0u) << c.output;
  }
  EXPECT_TRUE(debris().empty());
}

// Bad input and an existing output, for each of the seven commands: the run fails and leaves
// every file as it was, the existing coverage included.
TEST_F(Keep, BadInputOrAnExistingOutputLeavesEverything) {
  useFixtures("med", 5000, true);
  writeLines(dir_ / "junk.dxf", {"  0", "SECTION", "  2", "ENTITIES", "  0", "LINE", "  8"});
  writeLines(dir_ / "junk.dgn", {"not a design file"});
  writeLines(dir_ / "junk.dlg", {"not a DLG file"});
  writeLines(dir_ / "junk.js", {"not a VDX header"});
  struct Case {
    std::vector<std::string> args;
    const char* input;
  };
  const Case cases[] = {
      {{"dxfimport", "junk.dxf", "c1"}, kLayers},
      {{"dxfimport", "med.dxf", "med"}, kLayers},
      {{"dxfdescribe", "junk.dxf"}, ""},
      {{"igdsimport", "junk.dgn", "c2"}, kLayers},
      {{"igdsimport", "med.dgn", "med"}, kLayers},
      {{"igdsexport", "med", "k.dgn", "0", "2", "junk.dgn"}, ""},
      {{"dlgconvert", "2", "2", "junk.dlg", "c3"}, ""},
      {{"dlgconvert", "2", "2", "med.dlg", "med"}, ""},
      {{"dlgconvert", "1", "p.dlg", "nosuchcover"}, ""},
      {{"dimeconvert", "2", "c4", "nosuch.dime"}, ""},
      {{"dimeconvert", "2", "med", "med.dime"}, ""},
      {{"dimeconvert", "1", "nosuchcover", "d.dime"}, ""},
      {{"vdxconvert", "VDX", "junk.js", "nws"}, ""},
      {{"vdxconvert", "VDX", "med.meds", "medws"}, ""},
      {{"vdxconvert", "COVER", "nosuchworkspace", "v.out"}, ""},
  };
  writeLines(dir_ / "k.dgn", {"precious"});
  writeLines(dir_ / "p.dlg", {"precious"});
  writeLines(dir_ / "d.dime", {"precious"});
  writeLines(dir_ / "out.menus", {"precious"});
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    auto before = snapshot(dir_);
    RunResult r = gavexec(c.args, c.input);
    EXPECT_NE(r.exit, 0) << what << "\n" << r.output;
    expectNothingLost(before, what);
  }
}

// An export refuses a name inside a coverage or TABLO directory, and vdxconvert VDX any existing
// path as its new workspace, before it writes anything.
TEST_F(Keep, OutputNamesInsideTheWorkspacesOwnFilesAreRefused) {
  useFixtures("med", 5000, true);
  fs::create_directories(dir_ / "plain");
  writeLines(dir_ / "plain" / "notes.txt", {"mine"});
  writeLines(dir_ / "afile", {"mine"});
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"dlgconvert", "1", "tablo/gav.dir", "med"}, "lies inside the TABLO directory"},
      {{"dlgconvert", "1", "med/x.dlg", "med"}, "lies inside the coverage directory"},
      {{"igdsexport", "med", "med/arc.adf"}, "lies inside the coverage directory"},
      {{"igdsexport", "med", "tablo/x.dgn"}, "lies inside the TABLO directory"},
      {{"dimeconvert", "1", "med", "tablo/gav.dir"}, "lies inside the TABLO directory"},
      {{"vdxconvert", "COVER", "medws", "medws/layer/v.set"}, "lies inside the coverage directory"},
      {{"vdxconvert", "VDX", "med.meds", "plain"}, "plain already exists"},
      {{"vdxconvert", "VDX", "med.meds", "med"}, "med already exists"},
      {{"vdxconvert", "VDX", "med.meds", "afile"}, "afile already exists"},
  };
  for (const Case& c : cases) {
    auto before = snapshot(dir_);
    RunResult r = gavexec(c.args);
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_TRUE(has(r.output, c.message)) << c.message << "\n" << r.output;
    EXPECT_EQ(snapshot(dir_), before) << c.args[0] << " " << c.args[2];
  }
}

// The process of a command that gavexec started, or 0.
pid_t commandOf(pid_t gavexec) {
  std::ifstream in("/proc/" + std::to_string(gavexec) + "/task/" + std::to_string(gavexec) + "/children");
  long pid = 0;
  return in >> pid ? static_cast<pid_t>(pid) : 0;
}

// True once the command's run journal (in the workspace, or in the workspace it makes) shows
// that the run has made something: a table entry recorded, or a file or directory it recorded
// that exists and is not empty.
bool madeSomething(const fs::path& ws, pid_t pid) {
  std::string head = "gavrun." + std::to_string(pid) + ".";
  for (const fs::path& d : {ws, ws / "nws"}) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(d, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string n = it->path().filename().string();
      if (n.rfind(head, 0) != 0 || n.size() < 4 || n.compare(n.size() - 4, 4, ".jnl") != 0) continue;
      std::ifstream in(it->path());
      for (std::string line; std::getline(in, line);) {
        if (line.size() < 3 || line[1] != '\t') continue;
        if (line[0] == 'T') return true;
        fs::path p = d / line.substr(2, line.find('\t', 2) - 2);  // relative to the journal's directory
        std::error_code e2;
        if (fs::is_directory(p, e2) ? !fs::is_empty(p, e2) : fs::file_size(p, e2) > 0 && !e2) return true;
      }
    }
  }
  return false;
}
// True while the command's run journal is there.
bool journaled(const fs::path& ws, pid_t pid) {
  std::string head = "gavrun." + std::to_string(pid) + ".";
  for (const fs::path& d : {ws, ws / "nws"}) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(d, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string n = it->path().filename().string();
      if (n.rfind(head, 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".jnl") == 0) return true;
    }
  }
  return false;
}

// Starts gavexec with the arguments in ws, the input in ws/in.txt on its standard input and its
// output into out (a name in ws, or /dev/null): its process id.
pid_t startGavexec(const fs::path& ws, const std::vector<std::string>& args, const std::string& input,
                   const char* out) {
  std::ofstream(ws / "in.txt") << input;
  std::vector<std::string> argv = {"gavexec", "--session", ".gav"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::string program = binPath("gavexec");
  std::string dir = ws.string();
  pid_t g = ::fork();
  if (g == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int in = ::open("in.txt", O_RDONLY), o = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0), ::dup2(o, 1), ::dup2(o, 2);
    ::execv(program.c_str(), cargv.data());
    ::_exit(127);
  }
  return g;
}

struct KillRun {
  bool killed = false;  // false: the run ended before its journal was seen
  int exit = -1;        // gavexec's exit status
  std::string output;
};

// Runs gavexec in the workspace and sends the command a signal (SIGKILL unless another is named)
// as soon as its run journal shows that it has made something. The command is stopped first and
// the journal looked for again, so the signal always meets a run still under way; a signal it
// catches is taken when it is continued. Every wait is bounded.
KillRun killWhenJournaled(const fs::path& ws, const std::vector<std::string>& args, const std::string& input,
                          int signal = SIGKILL) {
  KillRun k;
  pid_t g = startGavexec(ws, args, input, "run.out");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  bool ended = false, watching = true;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(g, &status, WNOHANG) == g) {
      ended = true;
      break;
    }
    pid_t c = watching ? commandOf(g) : 0;
    if (c > 0 && madeSomething(ws, c)) {
      ::kill(c, SIGSTOP);
      if (journaled(ws, c)) {
        ::kill(c, signal);
        k.killed = true;
      }
      ::kill(c, SIGCONT);
      watching = false;
    }
    ::usleep(watching ? 300 : 5000);
  }
  if (!ended) {
    ADD_FAILURE() << "gavexec did not end within two minutes";
    ::kill(g, SIGKILL);
    if (pid_t c = commandOf(g)) ::kill(c, SIGKILL);
    ::waitpid(g, &status, 0);
  }
  k.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  k.output = fileBytes(ws / "run.out");
  fs::remove(ws / "run.out");
  fs::remove(ws / "in.txt");
  return k;
}

// SIGINT, SIGTERM and SIGHUP end a command FATAL with its own message, through its failure
// path: nothing it made is left, and an existing output stays as it was.
TEST_F(Keep, SignalsEndTheRunThroughItsFailurePath) {
  struct Case {
    int signal;
    const char* name;
    std::vector<std::string> args;
    const char* made;
  };
  useFixtures("big", 200000, false);
  writeLines(dir_ / "k.dgn", {"precious"});
  // Each signal reaches the command once its journal shows it has made something.
  const Case cases[] = {
      {SIGTERM, "TERM", {"dxfimport", "big.dxf", "sig"}, "sig"},
      {SIGINT, "INT", {"dxfimport", "big.dxf", "sig"}, "sig"},
      {SIGHUP, "HUP", {"igdsimport", "big.dgn", "sig"}, "sig"},
      {SIGTERM, "TERM", {"igdsexport", "big", "k.dgn"}, "k.dgn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args[0]);
    auto before = snapshot(dir_);
    KillRun k;
    for (int tries = 0; tries < 3 && !k.killed; ++tries) {
      k = killWhenJournaled(dir_, c.args, "$rest\ny\n", c.signal);
      if (!k.killed) {
        EXPECT_EQ(k.exit, 0) << k.output;
        if (std::string(c.made) != "k.dgn") fs::remove_all(dir_ / c.made);
        writeLines(dir_ / "k.dgn", {"precious"});
      }
    }
    ASSERT_TRUE(k.killed) << "each run ended before its signal";
    EXPECT_EQ(k.exit, 2) << k.output;
    EXPECT_TRUE(has(k.output, std::string("Command interrupted by SIG") + c.name)) << k.output;
    expectNothingLost(before, c.args[0]);
    if (std::string(c.made) != "k.dgn") {
      EXPECT_FALSE(fs::exists(dir_ / c.made));
    }
  }
  {
    // Waiting at the layer prompt, the coverage already made: a pipe opened for reading and
    // writing never ends, so the read of the prompt blocks until the signal comes.
    SCOPED_TRACE("TERM at the layer prompt");
    ASSERT_EQ(::mkfifo((dir_ / "hold").c_str(), 0600), 0);
    auto before = snapshot(dir_);
    // Job control gives the background job its own process group and keeps SIGINT deliverable.
    std::string out = bash("set -m; " + binPath("gavexec") + " --session .gav dxfimport big.dxf wait 0<> hold"
                               " > run.out 2>&1 & G=$!; C=; "
                               "for i in $(seq 200); do C=$(cat /proc/$G/task/$G/children 2>/dev/null); "
                               "[ -n \"$C\" ] && break; sleep 0.05; done; sleep 1.5; "
                               "kill -TERM $C; wait $G; echo rc=$?",
                           dir_);
    std::string run = fileBytes(dir_ / "run.out");
    fs::remove(dir_ / "run.out");
    EXPECT_TRUE(has(out, "rc=2")) << out << run;
    EXPECT_TRUE(has(run, "Command interrupted by SIGTERM")) << run;
    expectNothingLost(before, "dxfimport at the prompt");
    EXPECT_FALSE(fs::exists(dir_ / "wait"));
  }
  // The rerun is not blocked by anything the interrupted runs left.
  writeDrawing(dir_ / "small.dxf", 20);
  RunResult r = gavexec({"dxfimport", "small.dxf", "sig"}, kLayers);
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_FALSE(has(r.output, "Unable to")) << r.output;
}

// SIGKILL, which no handler catches, leaves the run's journal: gvdump calls a half-made coverage
// incomplete, and the next command removes what the dead run made, so that every file is as it
// was before the run, and the rerun works and adopts nothing. For each of the seven commands,
// killed as soon as its journal is written.
TEST_F(Keep, AKilledRunIsUndoneByTheNextCommand) {
  useFixtures("med", 5000, true);
  int runs = 0;
  for (const Conversion& c : conversions()) {
    SCOPED_TRACE(c.what);
    writeLines(dir_ / "k.dgn", {"precious"});
    auto before = snapshot(dir_);
    // A run that ends before its journal is seen is tried again, a few times.
    KillRun k;
    for (int tries = 0; tries < 3 && !k.killed; ++tries) {
      k = killWhenJournaled(dir_, placed(c.args, ".", "med"), c.input);
      if (!k.killed) {
        EXPECT_EQ(k.exit, 0) << k.output;
        fs::remove_all(dir_ / c.output);
      }
    }
    ASSERT_TRUE(k.killed) << "each run ended before its kill";
    EXPECT_EQ(k.exit, 3) << k.output;
    EXPECT_EQ(bytesOf(dir_ / "k.dgn"), "precious\n");
    fs::path made = dir_ / c.output;
    if (fs::is_directory(made) && fs::exists(made / "arc.adf")) {
      RunResult d = runBin("gvdump", {"coverage", c.output}, dir_);
      EXPECT_NE(d.exit, 0) << d.output;
    }
    // A command that only reads the workspace (and fails: no such coverage) clears what the
    // dead run left: every file is then as it was before the run, the TABLO directory too.
    RunResult clear = gavexec({"dlgconvert", "1", "x.dlg", "nosuchcover"});
    EXPECT_NE(clear.exit, 0) << clear.output;
    EXPECT_TRUE(has(clear.output, "interrupted run")) << clear.output;
    auto cleared = snapshot(dir_);
    EXPECT_TRUE(cleared == before) << "what the killed run made is not all gone";
    for (const auto& [name, bytes] : cleared)
      if (!before.count(name)) ADD_FAILURE() << name << " is left";
    // The rerun is not blocked and adopts nothing.
    writeDrawing(dir_ / "tiny.dxf", 3);
    std::string tiny = "tiny" + std::to_string(++runs);
    RunResult r = gavexec({"dxfimport", "tiny.dxf", tiny}, kLayers);
    EXPECT_EQ(r.exit, 0) << r.output;
    fs::remove(dir_ / "tiny.dxf");
    before = snapshot(dir_);
    RunResult again = gavexec(placed(c.args, ".", "med"), c.input);
    EXPECT_EQ(again.exit, 0) << again.output;
    EXPECT_FALSE(has(again.output, "Unable to")) << again.output;
    auto after = snapshot(dir_);
    for (const auto& [name, bytes] : before) {
      if (name.rfind("tablo", 0) == 0 || name == std::string(c.output)) continue;  // replaced
      EXPECT_TRUE(after[name] == bytes) << name;
    }
    EXPECT_TRUE(debris().empty()) << debris().front();
    fs::remove_all(dir_ / c.output);
  }
}

// A file size limit: every command that writes fails with a message and leaves nothing lost.
TEST_F(Keep, AFileSizeLimitFailsEveryCommand) {
  useFixtures("med", 5000, true);
  for (const Conversion& c : conversions()) {
    auto before = snapshot(dir_);
    std::string line = binPath("gavexec") + " --session .gav";
    for (const std::string& a : placed(c.args, ".")) line += " '" + a + "'";
    std::string out = bash("printf '" + std::string(c.input) + "' > in.txt; ulimit -f 64; " + line +
                               " < in.txt; echo rc=$?; rm -f in.txt",
                           dir_);
    EXPECT_FALSE(has(out, "rc=0")) << c.what << "\n" << out;
    EXPECT_TRUE(has(out, "File too large") || has(out, "Unable to write") || has(out, "Cannot write") ||
                has(out, "Cannot sort"))
        << c.what << "\n" << out;
    expectNothingLost(before, c.what);
    fs::remove_all(dir_ / c.output);
  }
  // dxfdescribe writes nothing but its status: the limit does not touch it.
  std::string out = bash("ulimit -f 64; " + binPath("gavexec") + " --session .gav dxfdescribe med.dxf; echo rc=$?", dir_);
  EXPECT_TRUE(has(out, "rc=0")) << out;
}

// A full disk (a 200 KiB file system): every command that writes there fails and leaves nothing
// lost. Mounting needs root; elsewhere the test says why it is skipped.
TEST_F(Keep, AFullDiskFailsEveryCommand) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  useFixtures("med", 5000, true);
  fs::create_directories(dir_ / "small");
  std::string out = bash("mount -t tmpfs -o size=200k tmpfs small 2>&1; echo rc=$?", dir_);
  if (!has(out, "rc=0")) GTEST_SKIP() << "cannot mount a tmpfs here: " << out;
  for (const Conversion& c : conversions()) {
    // The small disk holds a workspace of its own with an existing file in it.
    writeLines(dir_ / "small" / "precious.txt", {"precious"});
    auto before = snapshot(dir_);
    std::vector<std::string> args = placed(c.args, "small");
    RunResult r = gavexec(args, c.input);
    EXPECT_NE(r.exit, 0) << c.what << "\n" << r.output;
    EXPECT_TRUE(has(r.output, "No space left on device") || has(r.output, "Unable to write") ||
                has(r.output, "Cannot write"))
        << c.what << "\n" << r.output;
    expectNothingLost(before, c.what);
    for (const auto& e : fs::directory_iterator(dir_ / "small"))
      if (e.path().filename() != "precious.txt" && e.path().filename() != "tablo") fs::remove_all(e.path());
  }
}

namespace {
// Runs gavexec in ws and stops the command (SIGSTOP) as soon as its run journal shows that it
// has made something. The gavexec and the command process, or 0 and 0 when the run ended first.
std::vector<std::string> tabloTables(const fs::path& ws, const std::string& head);
// With a table head, it waits until the TABLO directory also holds a table of that head.
std::pair<pid_t, pid_t> stopWhenJournaled(const fs::path& ws, const std::vector<std::string>& args,
                                          const std::string& input, const std::string& tableHead) {
  pid_t g = startGavexec(ws, args, input, "/dev/null");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(g, &status, WNOHANG) == g) break;
    pid_t c = commandOf(g);
    if (c > 0 && madeSomething(ws, c) && (tableHead.empty() || !tabloTables(ws, tableHead).empty())) {
      ::kill(c, SIGSTOP);
      if (journaled(ws, c)) return {g, c};
      ::kill(c, SIGCONT);
    }
    ::usleep(300);
  }
  ::kill(g, SIGKILL);
  if (pid_t c = commandOf(g)) ::kill(c, SIGKILL);
  ::waitpid(g, nullptr, 0);
  return {0, 0};
}

char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s;
  std::getline(in, s);
  std::size_t close = s.rfind(')');
  return close == std::string::npos || close + 2 >= s.size() ? 0 : s[close + 2];
}

// The names of the live tables of the TABLO directory of ws that start with head.
std::vector<std::string> tabloTables(const fs::path& ws, const std::string& head) {
  std::vector<std::string> names;
  std::string dir = bytesOf(ws / "tablo" / "gav.dir");
  for (std::size_t at = 0; at + 380 <= dir.size(); at += 380) {
    std::string name = dir.substr(at, 32);
    name.erase(name.find_last_not_of(' ') + 1);
    if (dir[at + 63] == 0 && name.rfind(head, 0) == 0) names.push_back(name);
  }
  return names;
}
}  // namespace

// A workspace copied with a dead run's journal: a command in the copy undoes the copy's half-made
// coverage and never touches the original, whose complete coverage was rerun meanwhile. An
// entry of a journal that leads outside its workspace (an older journal's absolute path, a
// workspace moved away and its old path used again) is reported and left alone.
TEST_F(Keep, ACopiedWorkspacesJournalUndoesOnlyTheCopy) {
  fs::path a = dir_ / "A", b = dir_ / "B";
  fs::create_directories(a);
  writeDrawing(dir_ / "big.dxf", 60000);
  KillRun k;
  for (int tries = 0; tries < 3 && !k.killed; ++tries) {
    k = killWhenJournaled(a, {"dxfimport", "../big.dxf", "nd"}, kLayers);
    if (!k.killed) fs::remove_all(a / "nd");
  }
  ASSERT_TRUE(k.killed) << k.output;
  bash("cp -a A B", dir_);
  // The rerun in A undoes A's own half-made coverage and makes it complete.
  RunResult rerun = runProgram(binPath("gavexec"), {"--session", ".gav", "dxfimport", "../big.dxf", "nd"}, a, {}, kLayers);
  ASSERT_EQ(rerun.exit, 0) << rerun.output;
  ASSERT_EQ(runBin("gvdump", {"coverage", "nd"}, a).exit, 0);
  auto original = snapshot(a);
  // Any command in B: B's half-made coverage goes, A stays byte for byte.
  RunResult inB = runProgram(binPath("gavexec"), {"--session", ".gav", "dlgconvert", "1", "x.dlg", "nosuchcover"}, b);
  EXPECT_TRUE(has(inB.output, "interrupted run")) << inB.output;
  EXPECT_FALSE(has(inB.output, a.string())) << inB.output;
  EXPECT_TRUE(snapshot(a) == original) << "a command in the copy changed the original";
  EXPECT_FALSE(fs::exists(b / "nd"));
  for (const auto& e : fs::directory_iterator(b)) EXPECT_NE(e.path().extension(), ".jnl") << e.path();

  // A journal whose entries lead out of B (as one written with absolute paths, or one of a
  // workspace moved away from the path A now has): reported, nothing acted on.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  writeLines(b / ("gavrun." + std::to_string(dead) + ".1.jnl"),
             {"C\t" + (a / "nd").string(), "F\t../A/big.dxf", "T\t" + (a / "tablo").string() + "\tND.AAT\t1"});
  fs::copy(dir_ / "big.dxf", a / "big.dxf");
  original = snapshot(a);
  inB = runProgram(binPath("gavexec"), {"--session", ".gav", "dlgconvert", "1", "x.dlg", "nosuchcover"}, b);
  EXPECT_TRUE(has(inB.output, "lies outside the workspace")) << inB.output;
  EXPECT_FALSE(has(inB.output, "Removed what")) << inB.output;
  EXPECT_TRUE(snapshot(a) == original) << "an entry outside the workspace was acted on";
  EXPECT_FALSE(fs::exists(b / ("gavrun." + std::to_string(dead) + ".1.jnl")));
}

// A workspace copied with hard links (cp -al, a snapshot of rsync --link-dest) shares its files
// bytes with the original until one is replaced: a run in the copy leaves every file of the
// original as it was, the TABLO directory's included.
TEST_F(Keep, ARunInAHardLinkedCopyLeavesTheOriginal) {
  fs::path a = dir_ / "A", b = dir_ / "B";
  fs::create_directories(a);
  writeDrawing(dir_ / "small.dxf", 200);
  RunResult made = runProgram(binPath("gavexec"), {"--session", ".gav", "dxfimport", "../small.dxf", "keep"}, a, {}, kLayers);
  ASSERT_EQ(made.exit, 0) << made.output;
  bash("cp -al A B && rm -rf B/.gav", dir_);
  auto original = snapshot(a);
  for (const char* cover : {"one", "two"}) {
    RunResult r = runProgram(binPath("gavexec"), {"--session", ".gav", "dxfimport", "../small.dxf", cover}, b, {}, kLayers);
    ASSERT_EQ(r.exit, 0) << r.output;
  }
  RunResult exported = runProgram(binPath("gavexec"), {"--session", ".gav", "dlgconvert", "1", "x.dlg", "one"}, b);
  EXPECT_EQ(exported.exit, 0) << exported.output;
  EXPECT_TRUE(snapshot(a) == original) << "a run in the copy changed the original";
  EXPECT_EQ(runBin("gvdump", {"table", "tablo", "ONE.ACODE"}, b).exit, 0);
  EXPECT_EQ(runBin("gvdump", {"table", "tablo", "KEEP.ACODE"}, a).exit, 0);
  EXPECT_NE(runBin("gvdump", {"table", "tablo", "ONE.ACODE"}, a).exit, 0);
}

// A coverage name is checked before anything is made: a name whose tables the TABLO directory
// could not hold, ".", "..", an empty name, a coverage inside another and a name that differs
// from a coverage only by case are refused with the reason, the workspace and its parent stay
// as they were, and every table stays readable.
TEST_F(Keep, CoverageNamesThatWouldHarmTheWorkspaceAreRefused) {
  fs::path ws = dir_ / "ws";
  fs::create_directories(ws);
  writeDrawing(dir_ / "small.dxf", 5);
  auto import = [&](const std::string& name) {
    return runProgram(binPath("gavexec"), {"--session", ".gav", "dxfimport", "../small.dxf", name}, ws, {}, kLayers);
  };
  ASSERT_EQ(import("keep").exit, 0);
  struct Case {
    std::string name;
    const char* message;
  } cases[] = {
      {"na\xc3\xafve", "the byte 0xC3 (a character outside ASCII)"},
      {"a\tb", "a tab"},
      {"a b", "a blank"},
      {".", "the workspace directory itself"},
      {"..", "a directory that holds the workspace"},
      {"keep/inner", "inside the coverage keep"},
      {"Keep", "differs only by case from the coverage keep"},
      {"KEEP", "differs only by case from the coverage keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = snapshot(dir_);
    RunResult r = import(c.name);
    EXPECT_NE(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r.output, "is refused")) << r.output;
    EXPECT_TRUE(has(r.output, c.message)) << r.output;
    EXPECT_TRUE(snapshot(dir_) == before) << "something was made";
  }
  EXPECT_EQ(runBin("gvdump", {"coverage", "keep"}, ws).exit, 0);
  EXPECT_EQ(runBin("gvdump", {"table", "tablo", "KEEP.ACODE"}, ws).exit, 0);
  ASSERT_EQ(import("keep2").exit, 0);
}

// A coverage (or new workspace) named by a path through a directory that does not exist is
// refused by every command that makes one, as the file system refuses the path, before anything
// is made anywhere; the same place named as the file system reaches it ("../esc") works and
// reads back.
TEST_F(Keep, ACoveragePathThroughAMissingDirectoryIsRefused) {
  useFixtures("med", 5000, true);
  fs::create_directories(dir_ / "w");
  struct Case {
    std::vector<std::string> args;  // {cov}: the coverage or workspace name
    const char* input;
    const char* reason;
  } cases[] = {
      {{"dxfimport", "../med.dxf", "{cov}"}, kLayers, "the directory that would hold it, "},
      {{"igdsimport", "../med.dgn", "{cov}"}, kLayers, "the directory that would hold it, "},
      {{"dlgconvert", "2", "2", "../med.dlg", "{cov}"}, "", "the directory that would hold it, "},
      {{"dimeconvert", "2", "{cov}", "../med.dime"}, "", "the directory that would hold it, "},
      {{"vdxconvert", "VDX", "../med.meds", "{cov}"}, "", " Cannot create workspace a/../../esc."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto named = [&](const std::string& cov) {
      std::vector<std::string> a = {"--workspace", "w"};
      for (const std::string& x : c.args) a.push_back(x == "{cov}" ? cov : x);
      return a;
    };
    auto before = snapshot(dir_);
    RunResult r = gavexec(named("a/../../esc"), c.input);
    EXPECT_NE(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r.output, c.reason)) << r.output;
    EXPECT_TRUE(has(r.output, c.args[0] == "vdxconvert" ? "No such file or directory" : "does not exist")) << r.output;
    EXPECT_TRUE(snapshot(dir_) == before) << "something was made";
    EXPECT_FALSE(fs::exists(dir_ / "esc"));
    std::string esc = "esc" + std::to_string(++n);
    r = gavexec(named("../" + esc), c.input);
    ASSERT_EQ(r.exit, 0) << r.output;
    if (c.args[0] == "vdxconvert") {
      EXPECT_EQ(runBin("gvdump", {"coverage", "../" + esc + "/border"}, dir_ / "w").exit, 0);
      EXPECT_EQ(runBin("gvdump", {"table", "../" + esc + "/tablo", "BORDER.TIC"}, dir_ / "w").exit, 0);
    } else {
      RunResult d = runBin("gvdump", {"coverage", "../" + esc}, dir_ / "w");
      EXPECT_EQ(d.exit, 0) << d.output;
      for (std::string t : {".TIC", ".BND"}) {
        d = runBin("gvdump", {"table", "../tablo", "ESC" + std::to_string(n) + t}, dir_ / "w");
        EXPECT_EQ(d.exit, 0) << d.output;
      }
    }
  }
}

// A run killed but not yet reaped (a zombie: its gavexec is stopped) is dead: the rerun right
// after removes what it left and works. Until then gvdump calls its tables incomplete. A run that
// is alive and holds the name makes a second run say so, with its process id.
TEST_F(Keep, AKilledRunNotYetReapedIsDeadAndALiveOneHoldsItsName) {
  useFixtures("med", 5000, false);
  writeDrawing(dir_ / "small.dxf", 5);
  auto [g, c] = stopWhenJournaled(dir_, {"igdsimport", "med.dgn", "nd"}, kLayers, "ND.");
  ASSERT_GT(c, 0) << "the run ended before it was seen";
  // Alive, stopped: a second run of the name is told who holds it.
  RunResult race = gavexec({"dxfimport", "small.dxf", "nd"}, kLayers);
  EXPECT_NE(race.exit, 0) << race.output;
  EXPECT_TRUE(has(race.output, "is being made by another run (process " + std::to_string(c) + ")")) << race.output;
  // Killed with its gavexec stopped: a zombie until gavexec goes on.
  ::kill(g, SIGSTOP);
  ::kill(c, SIGKILL);
  for (int i = 0; i < 200 && processState(c) != 'Z'; ++i) ::usleep(10000);
  ASSERT_EQ(processState(c), 'Z');
  std::vector<std::string> tables = tabloTables(dir_, "ND.");
  ASSERT_FALSE(tables.empty());
  for (const std::string& t : tables) {
    RunResult d = runBin("gvdump", {"table", "tablo", t}, dir_);
    EXPECT_NE(d.exit, 0) << t << "\n" << d.output;
    EXPECT_TRUE(has(d.output, "incomplete table")) << d.output;
  }
  RunResult again = gavexec({"dxfimport", "small.dxf", "nd"}, kLayers);
  ::kill(g, SIGKILL);
  ::kill(g, SIGCONT);
  ::waitpid(g, nullptr, 0);
  EXPECT_EQ(again.exit, 0) << again.output;
  EXPECT_TRUE(has(again.output, "interrupted run (process " + std::to_string(c) + ")")) << again.output;
  EXPECT_EQ(runBin("gvdump", {"coverage", "nd"}, dir_).exit, 0);
  EXPECT_TRUE(debris().empty()) << debris().front();
}

namespace {
// Field 22 of /proc/PID/stat: the process's start time, which its journal's name carries.
std::string startTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s, f;
  std::getline(in, s);
  std::size_t close = s.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(s.substr(close + 2));
  for (int i = 3; i <= 22 && rest >> f; ++i) {
  }
  return f;
}
// Starts gavexec (output into ws/run.out) and stops its command before the command has made a
// file anywhere (no journal of it in the workspace or in out): the gavexec and the command, or
// 0 and 0.
std::pair<pid_t, pid_t> stopAtStart(const fs::path& ws, const std::vector<std::string>& args,
                                    const std::string& input, const fs::path& out) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    pid_t g = startGavexec(ws, args, input, "run.out"), c = 0;
    for (int i = 0; i < 200000 && (c = commandOf(g)) == 0; ++i) ::usleep(50);
    if (c > 0) ::kill(c, SIGSTOP);
    if (c > 0 && !journaled(ws, c) && !journaled(out, c)) return {g, c};
    ::kill(g, SIGKILL);
    if (c > 0) ::kill(c, SIGKILL);
    ::waitpid(g, nullptr, 0);
  }
  return {0, 0};
}
}  // namespace

// Links planted, by someone who may write in a shared workspace or output directory, at each
// name a run is about to create there (its journal, the TABLO directory's and tables' temporary
// files, an export's temporary file): the run refuses the name, fails saying why, and the file
// the link leads to stays as it was.
TEST_F(Keep, LinksPlantedAtTheNamesARunCreatesAreRefused) {
  useFixtures("med", 5000, false);
  fs::create_directories(dir_ / "out");
  const std::string victim = (dir_ / "victim.txt").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* input;
    const char* reason;
    // The names to plant, for the command's process id and start time.
    std::vector<std::string> (*names)(const std::string& pid, const std::string& start);
  } cases[] = {
      {"journal in the workspace", {"dxfimport", "med.dxf", "j1"}, kLayers, "Unable to write the run journal",
       [](const std::string& pid, const std::string& start) {
         return std::vector<std::string>{"gavrun." + pid + "." + start + ".jnl"};
       }},
      {"TABLO directory temporary", {"dxfimport", "med.dxf", "j2"}, kLayers, "tablo/gav.dir (File exists)",
       [](const std::string& pid, const std::string&) { return std::vector<std::string>{"tablo/gav.dir.tmp" + pid}; }},
      {"table temporaries", {"dxfimport", "med.dxf", "j3"}, kLayers, ".dat (File exists)",
       [](const std::string& pid, const std::string&) {
         std::vector<std::string> n;
         for (int k = 0; k < 100; ++k) n.push_back("tablo/gav" + fmt("%04d", k) + ".dat.tmp" + pid);
         return n;
       }},
      {"TABLO directory and table temporaries", {"dxfimport", "med.dxf", "j4"}, kLayers, "(File exists)",
       [](const std::string& pid, const std::string&) {
         std::vector<std::string> n{"tablo/gav.dir.tmp" + pid};
         for (int k = 0; k < 100; ++k) n.push_back("tablo/gav" + fmt("%04d", k) + ".dat.tmp" + pid);
         return n;
       }},
      {"journal in a shared output directory", {"igdsexport", "med", "out/k.dgn"}, "", "Unable to write the run journal",
       [](const std::string& pid, const std::string& start) {
         return std::vector<std::string>{"out/gavrun." + pid + "." + start + ".jnl"};
       }},
      {"export temporary in a shared output directory", {"igdsexport", "med", "out/k.dgn"}, "", "k.dgn",
       [](const std::string& pid, const std::string&) { return std::vector<std::string>{"out/k.dgn.~" + pid + ".1"}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeLines(victim, {"another user's file"});
    const std::string kept = bytesOf(victim);
    const std::vector<std::string> tables = tabloTables(dir_, "");
    auto [g, cmd] = stopAtStart(dir_, c.args, c.input, dir_ / "out");
    ASSERT_GT(cmd, 0) << "the command was not caught before it made a file";
    std::vector<std::string> names = c.names(std::to_string(cmd), startTicks(cmd));
    for (const std::string& n : names) fs::create_symlink(victim, dir_ / n);
    ::kill(cmd, SIGCONT);
    int status = 0;
    ::waitpid(g, &status, 0);
    std::string out = bytesOf(dir_ / "run.out");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << out;
    EXPECT_TRUE(has(out, c.reason)) << out;
    EXPECT_EQ(bytesOf(victim), kept);
    for (const std::string& n : names) fs::remove(dir_ / n);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "k.dgn"));
    EXPECT_TRUE(debris().empty()) << debris().front();
    // The TABLO directory lists the tables it had, each of which reads, and nothing else.
    EXPECT_EQ(tabloTables(dir_, ""), tables);
    for (const std::string& t : tables) {
      RunResult d = runBin("gvdump", {"table", "tablo", t}, dir_);
      EXPECT_EQ(d.exit, 0) << t << "\n" << d.output;
    }
  }
  // Nothing the failed runs left refuses a run under the same name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult again = gavexec(c.args, c.input);
    EXPECT_EQ(again.exit, 0) << again.output;
    fs::remove(dir_ / "out" / "k.dgn");
  }
}

// A run that fails or is killed leaves no TABLO directory, and no TABLO directory file, that
// it made itself; a TABLO directory that was there keeps what it held, and nothing more.
TEST_F(Keep, AFailedRunLeavesNoTabloDirectoryItMade) {
  writeDrawing(dir_ / "small.dxf", 10);
  auto names = [](const fs::path& d) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().filename() != ".gav") n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  };
  auto run = [](const fs::path& ws, std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), {"--session", ".gav"});
    return runProgram(binPath("gavexec"), args, ws, {}, input);
  };
  // A run that converts nothing, in a workspace without a TABLO directory and in one whose
  // TABLO directory holds only a file of the user's.
  for (bool tablo : {false, true}) {
    SCOPED_TRACE(tablo ? "a TABLO directory without its directory file" : "no TABLO directory");
    fs::path ws = dir_ / (tablo ? "held" : "fresh");
    fs::create_directories(ws);
    if (tablo) {
      fs::create_directories(ws / "tablo");
      writeLines(ws / "tablo" / "notes.txt", {"mine"});
    }
    RunResult r = run(ws, {"dxfimport", "../small.dxf", "c1"}, "nothere arcs\nend\ny\n");
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_EQ(names(ws), tablo ? std::vector<std::string>{"tablo"} : std::vector<std::string>{}) << r.output;
    if (tablo) {
      EXPECT_EQ(names(ws / "tablo"), std::vector<std::string>{"notes.txt"});
    }
    // A run under the name then makes it.
    r = run(ws, {"dxfimport", "../small.dxf", "c1"}, kLayers);
    EXPECT_EQ(r.exit, 0) << r.output;
    EXPECT_EQ(runBin("gvdump", {"table", "tablo", "C1.ACODE"}, ws).exit, 0);
  }
  // A run killed once it has made its tables: the next command in the workspace removes them,
  // and the TABLO directory the run made with them.
  writeDrawing(dir_ / "big.dxf", 60000);
  fs::path ws = dir_ / "killed";
  fs::create_directories(ws);
  auto [g, c] = stopWhenJournaled(ws, {"dxfimport", "../big.dxf", "nd"}, kLayers, "ND.");
  ASSERT_GT(c, 0) << "the run ended before its tables were seen";
  ::kill(c, SIGKILL);
  ::waitpid(g, nullptr, 0);
  ASSERT_TRUE(fs::exists(ws / "tablo" / "gav.dir"));
  fs::remove(ws / "in.txt");
  RunResult r = run(ws, {"dlgconvert", "1", "x.dlg", "nosuchcover"}, "");
  EXPECT_TRUE(has(r.output, "interrupted run")) << r.output;
  EXPECT_EQ(names(ws), std::vector<std::string>{}) << r.output;
}

// Something other than a journal file at a dead run's journal name (a symbolic link planted
// there, leading to a file of journal lines that name the workspace's files; a pipe): the
// recovery never reads through it, undoes nothing, leaves it where it is, and the run stops
// saying which journal it cannot recover and why.
TEST_F(Keep, AJournalNameThatIsNoJournalFileStopsTheRun) {
  writeDrawing(dir_ / "small.dxf", 10);
  const fs::path ws = dir_ / "w";
  fs::create_directories(ws / "mine");
  writeLines(ws / "keepme.txt", {"mine"});
  writeLines(ws / "mine" / "notes.txt", {"mine"});
  const fs::path victim = dir_ / "victim.jnl";
  writeLines(victim, {"F\tkeepme.txt", "W\tmine"});
  const std::string kept = bytesOf(victim);
  const fs::path journal = ws / "gavrun.2147483000.1.jnl";  // a process id no live process has
  auto run = [&](const char* input) {
    return runProgram(binPath("gavexec"), {"--session", ".gav", "dxfimport", "../small.dxf", "c1"}, ws, {}, input);
  };
  struct Case {
    const char* what;
    void (*plant)(const fs::path& at, const fs::path& victim);
    const char* reason;
  } cases[] = {
      {"a symbolic link", [](const fs::path& at, const fs::path& v) { fs::create_symlink(v, at); },
       "is a symbolic link, which is never followed"},
      {"a pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
       "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(journal, victim);
    RunResult r = run(kLayers);
    EXPECT_NE(r.exit, 0) << r.output;
    std::string out = r.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    std::string last = out.substr(out.rfind('\n') + 1);
    EXPECT_TRUE(has(last, journal.string() + " " + c.reason)) << r.output;
    EXPECT_EQ(bytesOf(victim), kept);
    EXPECT_EQ(bytesOf(ws / "keepme.txt"), "mine\n");
    EXPECT_EQ(bytesOf(ws / "mine" / "notes.txt"), "mine\n");
    EXPECT_TRUE(fs::exists(fs::symlink_status(journal))) << "the journal name was removed";
    for (const auto& e : fs::directory_iterator(ws)) EXPECT_NE(e.path().extension(), ".rcv") << e.path();
    EXPECT_FALSE(fs::exists(ws / "c1"));
    fs::remove(journal);
  }
  RunResult r = run(kLayers);
  EXPECT_EQ(r.exit, 0) << r.output;
}

// dimeconvert 2 sorts a large DIME file through a scratch file in the temporary directory the
// user names ($TMPDIR): one that does not exist fails the sort, one that does serves it.
TEST_F(Keep, DimeconvertSortsInTheTemporaryDirectoryOfTMPDIR) {
  useFixtures("med", 5000, true);
  RunResult r = ws_.gavexec({"dimeconvert", "2", "t1", "med.dime"}, "", {{"TMPDIR", (dir_ / "none").string()}});
  EXPECT_NE(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Cannot sort the DIME records")) << r.output;
  EXPECT_FALSE(fs::exists(dir_ / "t1"));
  fs::create_directories(dir_ / "scratch");
  r = ws_.gavexec({"dimeconvert", "2", "t2", "med.dime"}, "", {{"TMPDIR", (dir_ / "scratch").string()}});
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(runBin("gvdump", {"coverage", "t2"}, dir_).exit, 0);
}

// A killed vdxconvert VDX does not block its rerun: the half-built workspace goes first.
TEST_F(Keep, AKilledVdxconvertVdxIsRerunAtOnce) {
  useFixtures("med", 5000, true);
  int killed = 0;
  for (int round = 0; round < 3; ++round) {
    KillRun k = killWhenJournaled(dir_, {"vdxconvert", "VDX", "med.meds", "nv"}, "");
    if (!k.killed) {
      fs::remove_all(dir_ / "nv");
      continue;
    }
    ++killed;
    RunResult r = gavexec({"vdxconvert", "VDX", "med.meds", "nv"});
    EXPECT_EQ(r.exit, 0) << r.output;
    EXPECT_FALSE(has(r.output, "already exists")) << r.output;
    fs::remove_all(dir_ / "nv");
  }
  EXPECT_GT(killed, 0) << "every run ended before its kill";
}

// While a live vdxconvert VDX builds a workspace, a second run for that name is refused and told
// which run holds it.
TEST_F(Keep, AWorkspaceBeingBuiltIsRefusedNamingItsRun) {
  useFixtures("med", 5000, true);
  auto [g, c] = stopWhenJournaled(dir_, {"vdxconvert", "VDX", "med.meds", "nv"}, "", "");
  ASSERT_GT(c, 0) << "the run ended before it was seen";
  RunResult race = gavexec({"vdxconvert", "VDX", "med.meds", "nv"});
  ::kill(c, SIGCONT);
  int status = 0;
  ::waitpid(g, &status, 0);
  EXPECT_NE(race.exit, 0) << race.output;
  EXPECT_TRUE(has(race.output, "Workspace nv is being made by another run (process " + std::to_string(c) + ")"))
      << race.output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run did not finish";
  EXPECT_TRUE(fs::exists(dir_ / "nv" / "tablo" / "gav.dir"));
}

// An export of a coverage whose feature file is cut short or malformed fails after the damage
// message, and the user's existing file stays as it was.
TEST_F(Keep, AnExportOfADamagedCoverageFailsAndKeepsTheOldFile) {
  writeDrawing(dir_ / "small.dxf", 50);
  ASSERT_EQ(gavexec({"dxfimport", "small.dxf", "roads"}, kLayers).exit, 0);
  std::string arcs = bytesOf(dir_ / "roads" / "arc.adf");
  const struct {
    const char* what;
    std::string bytes;
  } damage[] = {{"cut", arcs.substr(0, arcs.size() / 2)}, {"malformed", "GVFEAT01ARC " + arcs.substr(12, 4) + std::string("\x02\0\0\0\xff\xff\xff\x7f", 8) + arcs.substr(24)}};
  const std::vector<std::vector<std::string>> exports = {
      {"igdsexport", "roads", "k.dgn"}, {"dlgconvert", "1", "p.dlg", "roads"}, {"dimeconvert", "1", "roads", "d.dime"}};
  for (const auto& d : damage) {
    std::ofstream(dir_ / "roads" / "arc.adf", std::ios::binary | std::ios::trunc) << d.bytes;
    for (const auto& args : exports) {
      SCOPED_TRACE(std::string(d.what) + " " + args[0]);
      std::string out = args[0] == "igdsexport" ? "k.dgn" : args[0] == "dlgconvert" ? "p.dlg" : "d.dime";
      writeLines(dir_ / out, {"precious"});
      auto before = snapshot(dir_);
      RunResult r = gavexec(args);
      EXPECT_NE(r.exit, 0) << r.output;
      EXPECT_TRUE(has(r.output, "roads/arc.adf is damaged")) << r.output;
      expectNothingLost(before, args[0]);
    }
  }
}

// A run that only reads its workspace writes no journal into it: an export from a read-only
// workspace to a writable directory works, and the workspace stays as it was.
TEST_F(Keep, AnExportFromAReadOnlyWorkspaceWorks) {
  fs::path ws = dir_ / "ws", ro = dir_ / "ro", out = dir_ / "out";
  fs::create_directories(ws);
  fs::create_directories(out);
  writeDrawing(dir_ / "small.dxf", 50);
  ASSERT_EQ(gavexec({"--workspace", "ws", "dxfimport", "../small.dxf", "roads"}, kLayers).exit, 0);
  fs::path readOnly = ws;
  bool mounted = false;
  if (::geteuid() == 0) {
    // Root writes through permissions: a read-only bind mount stops it.
    fs::create_directories(ro);
    std::string m = bash("mount --bind ws ro && mount -o remount,ro,bind ro; echo rc=$?", dir_);
    mounted = has(m, "rc=0");
    if (!mounted) GTEST_SKIP() << "cannot mount a read-only view here: " << m;
    readOnly = ro;
  } else {
    bash("chmod -R a-w ws", dir_);
  }
  auto before = snapshot(ws);
  const std::vector<std::vector<std::string>> exports = {
      {"igdsexport", "roads", (out / "k.dgn").string()},
      {"dlgconvert", "1", (out / "p.dlg").string(), "roads"},
      {"dimeconvert", "1", "roads", (out / "d.dime").string()}};
  for (const auto& args : exports) {
    std::vector<std::string> a = {"--workspace", readOnly.string()};
    a.insert(a.end(), args.begin(), args.end());
    RunResult r = gavexec(a);
    EXPECT_EQ(r.exit, 0) << args[0] << "\n" << r.output;
    EXPECT_FALSE(has(r.output, "run journal")) << r.output;
  }
  EXPECT_TRUE(fs::exists(out / "k.dgn") && fs::exists(out / "p.dlg") && fs::exists(out / "d.dime"));
  if (mounted) ::umount2(ro.c_str(), 0);
  else bash("chmod -R u+w ws", dir_);
  EXPECT_TRUE(snapshot(ws) == before) << "the workspace was written";
  for (const auto& e : fs::directory_iterator(out)) EXPECT_NE(e.path().extension(), ".jnl") << e.path();
}

// dlgconvert 2 on a disk with only a small part of the room it needs: whichever write fails
// (the arcs, the boundary at the end), the run fails and leaves no coverage and no journal.
TEST_F(Keep, AnImportOnAnAlmostFullDiskLeavesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  useFixtures("med", 5000, true);
  fs::create_directories(dir_ / "small");
  for (int kb : {8, 12, 16, 24, 40}) {
    SCOPED_TRACE(std::to_string(kb) + " KiB");
    std::string m = bash("mount -t tmpfs -o size=" + std::to_string(kb) + "k tmpfs small 2>&1; echo rc=$?", dir_);
    if (!has(m, "rc=0")) GTEST_SKIP() << "cannot mount a tmpfs here: " << m;
    RunResult r = gavexec({"dlgconvert", "2", "2", "med.dlg", "small/nl"});
    EXPECT_NE(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r.output, "No space left on device")) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "small" / "nl")) << r.output;
    for (const auto& e : fs::directory_iterator(dir_ / "small"))
      EXPECT_NE(e.path().extension(), ".jnl") << e.path();
    ::umount2((dir_ / "small").c_str(), 0);
  }
}
