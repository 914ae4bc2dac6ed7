// What the end-to-end tests of TABLO tables held in a database share on either backend: the
// dbtables command run through gavexec, and a run killed once it has written its table.
#pragma once
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"

namespace {
const std::string kTables = std::string(GAV_BINARY_DIR) + "/tests/dbtables";
const std::string kDxf = std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf";
// dxfimport's answers for kDxf: both layers, as arcs and as points with their texts.
const std::string kAnswers = "roads arcs\nwells points textannotations\nend\ny\n";

[[maybe_unused]] RunResult tables(const CommandWorkspace& ws, const std::string& mode, const std::string& table,
                                  const std::string& rows, const std::string& session = "") {
  std::vector<std::string> args;
  if (!session.empty()) args = {"--session", (ws.path() / session).string()};
  for (const std::string& a : {std::string("--program"), kTables, std::string("--types"), std::string("t,t,t"), mode,
                               table, rows})
    args.push_back(a);
  // dbtables is not beside dbserver: the environment names the server.
  return runProgram(binPath("gavexec"), args, ws.path(), {{"GAV_DBSERVER", binPath("dbserver")}});
}

// Two dxfimport runs started together, 20 times, each time into an empty database: two
// workspaces whose settings file holds `setting`, importing the coverages "one" and "two".
// Empty when both ended AOK every time with their tables as file tables hold them; else
// what went wrong first.
[[maybe_unused]] std::string firstRunsTogether(const std::function<std::string(int)>& setting,
                                               const std::function<void()>& empty = [] {}) {
  CommandWorkspace files;
  for (const char* c : {"one", "two"})
    if (files.gavexec({"dxfimport", kDxf, c}, kAnswers).exit != 0) return "the file run failed";
  for (int i = 0; i < 20; ++i) {
    empty();
    CommandWorkspace a, b;
    for (const CommandWorkspace* w : {&a, &b}) {
      std::filesystem::create_directories(w->path() / "tablo");
      std::ofstream(w->path() / "tablo" / "gavdb.cfg") << setting(i) << "\n";
    }
    auto one = std::async(std::launch::async, [&] { return a.gavexec({"dxfimport", kDxf, "one"}, kAnswers); });
    auto two = std::async(std::launch::async, [&] { return b.gavexec({"dxfimport", kDxf, "two"}, kAnswers); });
    RunResult r1 = one.get(), r2 = two.get();
    std::string at = "run " + std::to_string(i + 1) + ": ";
    if (r1.exit != 0 || r2.exit != 0) return at + r1.output + "\n----\n" + r2.output;
    for (const char* t : {"ACODE", "XCODE", "TIC", "BND"}) {
      if (a.table(std::string("ONE.") + t) != files.table(std::string("ONE.") + t)) return at + "ONE." + t + " differs";
      if (b.table(std::string("TWO.") + t) != files.table(std::string("TWO.") + t)) return at + "TWO." + t + " differs";
    }
  }
  return std::string();
}

// dxfimport into a workspace whose TABLO setting is `setting`, a database that cannot be
// reached: the run ends ERROR at its first table with one message that names the setting's
// connection (`named`) and the reason, nothing after it, and no table, coverage or TABLO
// directory file kept.
// Empty when so; else what went wrong.
[[maybe_unused]] std::string unreachableRun(const std::string& setting, const std::string& named,
                                            const std::string& reason) {
  CommandWorkspace ws;
  std::filesystem::create_directories(ws.path() / "tablo");
  std::ofstream(ws.path() / "tablo" / "gavdb.cfg") << setting << "\n";
  RunResult r = ws.gavexec({"dxfimport", kDxf, "sites"}, kAnswers);
  std::string out = r.output, wrong;
  if (r.exit != 1) wrong += "exit " + std::to_string(r.exit) + "; ";
  std::size_t at = out.find("Error: Cannot reach the database of the TABLO setting " + named + ": ");
  if (at == std::string::npos) return wrong + "no message naming the setting:\n" + out;
  std::string rest = out.substr(at);
  std::size_t nl = rest.find('\n');
  std::string line = rest.substr(0, nl), after = nl == std::string::npos ? "" : rest.substr(nl + 1);
  if (line.find(reason) == std::string::npos) wrong += "no reason '" + reason + "'; ";
  if (out.find("Error:") != at || out.find("Error:", at + 1) != std::string::npos) wrong += "more than one error; ";
  for (const char* no : {"damaged", "Unable", "written", " pg"})
    if (out.find(no) != std::string::npos) wrong += std::string("'") + no + "' said; ";
  if (after.find_first_not_of(" \n") != std::string::npos) wrong += "lines after the message; ";
  if (std::filesystem::exists(ws.path() / "sites")) wrong += "the coverage is kept; ";
  // The TABLO directory holds its settings file alone, as before the run.
  for (const auto& e : std::filesystem::directory_iterator(ws.path() / "tablo"))
    if (e.path().filename() != "gavdb.cfg") wrong += "tablo/" + e.path().filename().string() + " is left; ";
  return wrong.empty() ? std::string() : wrong + "\n" + out;
}

// Runs dbtables "load" of TABLE with 100,000 rows and ends it by the signal in the middle of
// the table's load (its insert has reached the server, the rows are on their way): true when
// the signal was sent while the run was loading.
[[maybe_unused]] bool signalMidLoad(const CommandWorkspace& ws, const std::string& table, int sig) {
  const std::string log = (ws.path() / ("statements." + table + ".log")).string();
  std::promise<RunResult> done;
  std::thread t([&] {
    std::vector<std::string> args = {"--program", kTables, "--types", "t,t,t", "load", table, "100000"};
    done.set_value(runProgram(binPath("gavexec"), args, ws.path(),
                              {{"GAV_DBSERVER", binPath("dbserver")}, {"GAV_DBSERVER_LOG", log}}));
  });
  bool sent = false;
  for (int i = 0; i < 1200 && !sent; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.find("insert into \"" + table + "\"") == std::string::npos &&
        text.find("insert into  \"" + table + "\"") == std::string::npos)
      continue;
    pid_t victim = 0;
    FILE* p = popen(("pgrep -f '^" + kTables + " " + ws.path().string() + "/'").c_str(), "r");
    if (p) {
      if (std::fscanf(p, "%d", &victim) != 1) victim = 0;
      pclose(p);
    }
    if (victim > 0) sent = kill(victim, sig) == 0;
  }
  RunResult r = done.get_future().get();
  t.join();
  // Ended before the signal came, the run kept its table: not what the caller asked for.
  return sent && r.exit != 0;
}

// Runs dbtables "hold" for TABLE and kills it (SIGKILL) once it has written its table (its
// rows sent, its transaction open); the pid killed, 0 when it never got there.
[[maybe_unused]] pid_t killWhenWritten(const CommandWorkspace& ws, const std::string& table) {
  std::promise<RunResult> done;
  std::thread t([&] { done.set_value(tables(ws, "hold", table, "100")); });
  pid_t victim = 0;
  for (int i = 0; i < 300 && victim == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(ws.path() / ("written." + table))) continue;
    FILE* p = popen(("pgrep -f '^" + kTables + " " + ws.path().string() + "/'").c_str(), "r");
    if (p) {
      if (std::fscanf(p, "%d", &victim) != 1) victim = 0;
      pclose(p);
    }
  }
  if (victim > 0) kill(victim, SIGKILL);
  else std::ofstream(ws.path() / "go") << "";
  t.join();
  return victim;
}
// Loads TABLE with 50 rows, then has dbtables change row 7 and add a row, with the server's
// statement log on: the log of the change run ("" when a run failed). The table then reads as
// the same change made to a file table.
[[maybe_unused]] std::string changeOneRow(const CommandWorkspace& ws, const std::string& table) {
  if (tables(ws, "load", table, "50").exit != 0) return std::string();
  std::string log = (ws.path() / "statements.log").string();
  setenv("GAV_DBSERVER_LOG", log.c_str(), 1);
  RunResult r = tables(ws, "change", table, "7");
  unsetenv("GAV_DBSERVER_LOG");
  if (r.exit != 0 || r.output.find("put 0") == std::string::npos) return std::string();
  CommandWorkspace files;
  if (tables(files, "load", table, "50").exit != 0 || tables(files, "change", table, "7").exit != 0) return std::string();
  if (ws.table(table) != files.table(table)) return std::string();
  std::ifstream f(log);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}
}  // namespace
