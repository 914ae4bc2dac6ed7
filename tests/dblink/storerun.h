// What the end-to-end tests of TABLO tables held in a database share on either backend: the
// dbtables command run through gavexec, and a run killed once it has written its table.
#pragma once
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
