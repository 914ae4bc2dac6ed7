// Start-up, argument stream and end of a command, run as a user runs it: the probe program
// through gavexec --program, and directly where the test must choose the IPC base name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gvbase/stream.h"
#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
std::string letters(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + i % 26));
  return s;
}

RunResult probe(const TempDir& d, const std::string& types, std::vector<std::string> args,
                const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> a{"--program", binPath("argprobe"), "--types", types};
  a.insert(a.end(), args.begin(), args.end());
  return gavexec(a, d.path(), env);
}
}  // namespace

TEST(CommandRun, ReadsEveryKindOfArgumentAndEndsAok) {
  TempDir d;
  auto r = probe(d, "t,i,i,r,d,t,t,t,t,t", {"iirdttttt", "42", "-7", "1.5", "-2.000000000000001",
                                            "", "abcd", letters(128), letters(200), letters(400)});
  ASSERT_EQ(r.exit, 0) << r.output;
  for (const std::string& line :
       {std::string("i=42"), std::string("i=-7"), std::string("r=1.5"),
        std::string("d=-2.0000000000000009"), std::string("t0="), std::string("t4=abcd"),
        "t128=" + letters(128), "t200=" + letters(200), "t319=" + letters(319)})
    EXPECT_TRUE(hasLine(r.output, line)) << line << "\n" << r.output;
  // The command environment came after the arguments: the stream stayed in step.
  EXPECT_NE(r.output.find("state mes=0 ws=" + d.path().string() + " "), std::string::npos)
      << r.output;
  EXPECT_TRUE(fs::exists(d.path() / ".gav/env.state"));
  // The IPC files are gone.
  for (const auto& e : fs::directory_iterator(d.path() / ".gav"))
    EXPECT_EQ(e.path().filename().string().rfind("ipc", 0), std::string::npos) << e.path();
}

TEST(CommandRun, TheReplyIsTheNextRunsStateUnchanged) {
  TempDir d;
  auto r1 = probe(d, "t", {"/S"});
  ASSERT_EQ(r1.exit, 0) << r1.output;
  std::string after1 = fileBytes(d.path() / ".gav/env.state");
  auto r2 = probe(d, "t", {"/"});
  ASSERT_EQ(r2.exit, 0) << r2.output;
  std::string want = "state mes=1 ws=" + d.path().string() +
                     " cov=roads prj=3 isp=3 log=1:probe.log cpg=ISO8859_1";
  EXPECT_TRUE(hasLine(r2.output, want)) << r2.output;
  // Passed on unchanged: the second reply is the first one word for word.
  EXPECT_EQ(fileBytes(d.path() / ".gav/env.state"), after1);

  // A failed command does not pass its state on.
  auto r3 = probe(d, "t", {"x"});
  EXPECT_EQ(r3.exit, 2);
  EXPECT_EQ(fileBytes(d.path() / ".gav/env.state"), after1);
}

TEST(CommandRun, InterpreterPartTravelsOnlyWithTheCommandsThatCarryIt) {
  TempDir d;
  std::map<std::string, std::string> zml{{"GAV_PROBE_ZML", "1"}};
  auto r = gavexec({"--program", binPath("argprobe"), "--types", "t,i", "--interp", "i/", "5"},
                   d.path(), zml);
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(hasLine(r.output, "i=5")) << r.output;
  std::vector<int32_t> w;
  ASSERT_EQ(gvWordFileRead((d.path() / ".gav/zml.state").string(), w), 0);
  EXPECT_EQ(w, (std::vector<int32_t>{0, 0}));
  // A command without the interpreter between them leaves that part alone.
  r = probe(d, "t", {"/"});
  EXPECT_EQ(r.exit, 0) << r.output;
  ASSERT_EQ(gvWordFileRead((d.path() / ".gav/zml.state").string(), w), 0);
  EXPECT_EQ(w, (std::vector<int32_t>{0, 0}));
}

TEST(CommandRun, ErrorAndFatalEnds) {
  TempDir d;
  struct Case {
    std::string script;
    int exit;
    std::string message;
    bool traceback;
  };
  const Case cases[] = {
      {"/E", 1, "Probe ends with an error", false},
      {"/F", 2, "Probe ends with a fatal error", true},
      {"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", 2, "Cannot read argument (ARGRIN)", true},
      {"x", 2, "Cannot read argument (ARGRIN)", true},
  };
  for (const auto& c : cases) {
    auto r = probe(d, "t", {c.script});
    EXPECT_EQ(r.exit, c.exit) << c.script << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Traceback") != std::string::npos, c.traceback) << r.output;
  }
}

TEST(CommandRun, VersionMismatchStopsWithoutAStatusFile) {
  TempDir d;
  auto r = probe(d, "t", {"/"}, {{"GAV_LIBRARY_VERSION", "7.0.4"}});
  EXPECT_EQ(r.exit, 3) << r.output;
  EXPECT_NE(r.output.find("Program expects libraries for \"7.1.2\" version of GAV,\n"
                          "The dynamic libraries found are for the \"7.0.4\" version of GAV.\n"
                          "Exit!\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("state"), std::string::npos);
  // Blanks after the version do not count.
  r = probe(d, "t", {"/"}, {{"GAV_LIBRARY_VERSION", "7.1.2   "}});
  EXPECT_EQ(r.exit, 0) << r.output;
}

namespace {
// Writes an argument stream by hand: the script and the seven empty sections.
void writeStream(const std::string& path, const std::string& script) {
  std::vector<int32_t> w{static_cast<int32_t>(script.size())};
  std::vector<int32_t> t(script.size() / 4 + 1, 0x20202020);
  std::memcpy(t.data(), script.data(), script.size());
  w.insert(w.end(), t.begin(), t.end());
  for (int32_t tag = 1; tag <= 7; ++tag) {
    w.push_back(tag);
    w.push_back(0);
  }
  ASSERT_EQ(gvWordFileWrite(path, w), 0);
}
}  // namespace

TEST(CommandRun, DebugMarkerReplacesTheCommandWord) {
  TempDir d;
  writeStream(d.file("dbg.sfile"), "/");
  std::ofstream(d.file("DEBUG_TANGLER")) << d.file("dbg") << "\n";
  auto r = runProgram(binPath("argprobe"), {"no-such-base"}, d.path());
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_FALSE(fs::exists(d.file("DEBUG_TANGLER")));
  EXPECT_EQ(fileBytes(d.file("dbg.status")), "AOK             \n");

  // With the access word set elsewhere, that marker is the one.
  writeStream(d.file("dbg.sfile"), "/");
  std::ofstream(d.file("DEBUG_SESAME7")) << d.file("dbg") << "\n";
  r = runProgram(binPath("argprobe"), {"no-such-base"}, d.path(), {{"GAV_ACCESS_WORD", "SESAME7"}});
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_FALSE(fs::exists(d.file("DEBUG_SESAME7")));
}

TEST(CommandRun, StaleStatusFileIsDeletedBeforeTheStreamOpens) {
  TempDir d;
  writeStream(d.file("old.sfile"), "A");  // aborts right after the start, before any end
  std::ofstream(d.file("old.status")) << "AOK             \n";
  auto r = runProgram(binPath("argprobe"), {d.file("old")}, d.path());
  EXPECT_NE(r.exit, 0);
  EXPECT_FALSE(fs::exists(d.file("old.status")));

  // A word that names no stream is not a start by gavexec: the command says how to run it,
  // fails, and leaves the files beside that name alone.
  std::ofstream(d.file("gone.status")) << "AOK             \n";
  r = runProgram(binPath("argprobe"), {d.file("gone")}, d.path());
  EXPECT_EQ(r.exit, 2);
  // The user's problem first and alone: how to start it, not which stream is missing.
  EXPECT_EQ(r.output.rfind("Fatal: argprobe is started through gavexec: gavexec argprobe ARG", 0), 0u)
      << r.output;
  EXPECT_EQ(r.output.find("ARGRCV"), std::string::npos) << r.output;
  EXPECT_EQ(fileBytes(d.file("gone.status")), "AOK             \n");
}

TEST(CommandRun, AProgramStartedFromAShellSaysToUseGavexecAndWritesNothing) {
  TempDir d;
  fs::create_directories(d.file("maps"));
  std::ofstream(d.file("maps/screw.dxf")) << "0\nEOF\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"../maps/screw.dxf"}}) {
    fs::create_directories(d.file("work"));
    auto r = runProgram(binPath("dxfdescribe"), args, d.file("work"));
    EXPECT_EQ(r.exit, 2) << r.output;
    EXPECT_NE(r.output.find("dxfdescribe is started through gavexec"), std::string::npos) << r.output;
    EXPECT_EQ(std::distance(fs::directory_iterator(d.file("maps")), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(d.file("work")));
  }
}

TEST(Gavexec, UsageErrorsAndPlaceholders) {
  TempDir d;
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string message;
  };
  const Case cases[] = {
      {{}, 64, "usage: gavexec"},
      {{"nosuchcommand"}, 64, "unknown command nosuchcommand"},
      {{"--program", binPath("argprobe"), "--types", "t,i", "i"}, 64, "does not match"},
      {{"--program", binPath("argprobe"), "--types", "t,i", "i", "4x"}, 64, "is not an integer"},
      {{"--program", binPath("argprobe"), "--types", "t,d", "d", "nan"}, 64, "is not a number"},
      {{"--program", d.file("none"), "--types", "t", "i"}, 64, "cannot start"},
      {{"igdsimport", "in.dgn", std::string(129, 'c')}, 64,
       "argument 2 (<output coverage>) is longer than the 128 characters that igdsimport reads"},
  };
  for (const auto& c : cases) {
    auto r = gavexec(c.args, d.path());
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // A command whose table is not written yet says so; a written one shows its usage. The
  // tables fill in as the commands land, so each command is checked by what it answers.
  for (const char* cmd : {"igdsimport", "igdsexport", "dxfimport", "dxfdescribe", "dlgconvert",
                          "dimeconvert", "vdxconvert"}) {
    auto r = gavexec({cmd, "--help"}, d.path());
    if (r.exit == 64)
      EXPECT_NE(r.output.find(std::string("the argument table of ") + cmd + " is not filled in yet"),
                std::string::npos) << r.output;
    else
      EXPECT_NE(r.output.find(std::string("usage: gavexec ") + cmd), std::string::npos) << r.output;
  }
}

TEST(Gavexec, SessionFromEnvironmentAndWorkspaceOption) {
  TempDir d;
  fs::create_directory(d.path() / "ws");
  auto r = runProgram(binPath("gavexec"),
                      {"--workspace", "ws", "--program", binPath("argprobe"), "--types", "t", "/"},
                      d.path(), {{"GAV_SESSION", d.file("sess")}});
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("ws=" + (d.path() / "ws").string() + " "), std::string::npos) << r.output;
  // The command runs in its workspace.
  EXPECT_TRUE(hasLine(r.output, "cwd=" + (d.path() / "ws").string())) << r.output;
  r = runProgram(binPath("gavexec"),
                 {"--workspace", "nonesuch", "--program", binPath("argprobe"), "--types", "t", "/"},
                 d.path());
  EXPECT_EQ(r.exit, 64);
  EXPECT_NE(r.output.find("the workspace is not a directory"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(d.path() / "sess/env.state"));
  // ".." after a directory that does not exist goes nowhere, as in the shell: not into ws.
  r = runProgram(binPath("gavexec"),
                 {"--workspace", "nonesuch/../ws", "--program", binPath("argprobe"), "--types", "t", "/"},
                 d.path(), {{"GAV_SESSION", d.file("sess")}});
  EXPECT_EQ(r.exit, 64) << r.output;
  EXPECT_NE(r.output.find("the workspace is not a directory"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("cwd="), std::string::npos) << r.output;
}

TEST(Gavexec, LongSessionPathsGoRelativeToTheWorkspace) {
  TempDir d;
  fs::path deep = d.path() / std::string(120, 'w');
  fs::create_directories(deep);
  auto r = runProgram(binPath("gavexec"),
                      {"--session", ".gav", "--program", binPath("argprobe"), "--types", "t,i", "i/",
                       "9"},
                      deep);
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(hasLine(r.output, "i=9")) << r.output;
  // Nowhere short enough: a clear refusal.
  fs::path elsewhere = d.path() / std::string(130, 's');
  r = runProgram(binPath("gavexec"),
                 {"--session", elsewhere.string(), "--program", binPath("argprobe"), "--types", "t",
                  "/"},
                 d.path());
  EXPECT_EQ(r.exit, 64) << r.output;
  EXPECT_NE(r.output.find("too long"), std::string::npos) << r.output;
}

// Around the longest IPC base name that the command's name field takes with its ".status"
// suffix: each run either works or is refused before anything starts, never leaving a stray
// file behind or a command without its arguments.
TEST(Gavexec, IpcNamesThatWouldBeCutAreRefused) {
  TempDir d;
  for (std::size_t n = 100; n <= 125; ++n) {
    SCOPED_TRACE(n);
    // A session directory given relative to the workspace, far from a short absolute path.
    fs::path ws = d.path() / std::string(140, 'a') / std::to_string(n);
    fs::create_directories(ws);
    std::string session = std::string(n - 2, 's');
    auto r = runProgram(binPath("gavexec"),
                        {"--session", session, "--program", binPath("argprobe"), "--types", "t,i",
                         "i/", "9"},
                        ws);
    if (r.exit == 0) {
      EXPECT_TRUE(hasLine(r.output, "i=9")) << r.output;
    } else {
      EXPECT_EQ(r.exit, 64) << r.output;
      EXPECT_NE(r.output.find("too long"), std::string::npos) << r.output;
    }
    std::vector<std::string> left;
    if (fs::exists(ws / session))
      for (const auto& e : fs::directory_iterator(ws / session)) left.push_back(e.path().filename());
    for (const auto& f : left) EXPECT_TRUE(f == "env.state" || f == "zml.state") << f;
  }
}

// A session state whose sections are whole but hold a value out of range is set aside by
// the next command, which runs with a fresh state; the state after it is sound again.
TEST(Gavexec, AStateTheCommandsRefuseIsSetAside) {
  TempDir d;
  fs::create_directories(d.path() / ".gav");
  std::vector<int32_t> env;
  for (int32_t tag = 1; tag <= 7; ++tag) {
    env.push_back(tag);
    env.push_back(tag == 1 ? 1 : 0);
    if (tag == 1) env.push_back(5);  // message level 5
  }
  ASSERT_EQ(gvWordFileWrite((d.path() / ".gav" / "env.state").string(), env), 0);
  for (int run = 0; run < 2; ++run) {
    auto r = runProgram(binPath("gavexec"),
                        {"--session", ".gav", "--program", binPath("argprobe"), "--types", "t,i",
                         "i/", "9"},
                        d.path());
    EXPECT_EQ(r.exit, 0) << run << r.output;
    EXPECT_TRUE(hasLine(r.output, "i=9")) << r.output;
    EXPECT_EQ(r.output.find("set aside") != std::string::npos, run == 0) << r.output;
  }
  EXPECT_TRUE(fs::exists(d.path() / ".gav" / "env.state.refused"));
}
