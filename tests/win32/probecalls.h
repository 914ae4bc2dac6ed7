// Tables of graphics entry calls run by grprobe through gavexec: each call with the line it
// must print, the lines expected in the order of the calls.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

// How grprobe runs: its steps (the calls file is added), the screen configuration, the window
// input and more environment settings.
struct ProbeRun {
  std::string steps = "quiet";
  // A 408 x 327 frame: its 400 x 300 client starts at (4, 23) of a snapshot.
  std::vector<std::string> screen = {"window 0 0 408 327", "SM_CXFRAME 4", "SM_CYFRAME 4", "SM_CYCAPTION 19"};
  std::vector<std::string> script;
  std::map<std::string, std::string> env;
};

inline RunResult runProbeCalls(const TempDir& d, const std::vector<std::string>& calls, const ProbeRun& how = {}) {
  writeLines(d.path() / "calls.txt", calls);
  writeLines(d.path() / "events.txt", how.script);
  writeLines(d.path() / "screen.txt", how.screen);
  std::map<std::string, std::string> env = how.env;
  env["GAV_WIN32_SCRIPT"] = d.file("events.txt");
  env["GAV_WIN32_CONFIG"] = d.file("screen.txt");
  return gavexec({"--program", binPath("grprobe"), "--types", "t", how.steps + ",calls=calls.txt"}, d.path(), env);
}

// Each line in the output, in this order.
inline void expectLinesInOrder(const RunResult& r, const std::vector<std::string>& lines) {
  const std::string out = "\n" + r.output;
  size_t from = 0;
  for (const std::string& line : lines) {
    size_t at = out.find("\n" + line + "\n", from);
    EXPECT_NE(at, std::string::npos) << "expected the line: " << line << "\n" << r.output;
    if (at != std::string::npos) from = at + 1;
  }
}

struct CallRow {
  const char* call;
  const char* answer;  // the line the call prints
};

// Runs the rows' calls and expects their answers in order.
inline void expectCallTable(const std::vector<CallRow>& rows, const ProbeRun& how = {}) {
  TempDir d;
  std::vector<std::string> calls, answers;
  for (const CallRow& r : rows) {
    calls.push_back(r.call);
    answers.push_back(r.answer);
  }
  expectLinesInOrder(runProbeCalls(d, calls, how), answers);
}
