// Running dxfimport, dxfdescribe and gvdump as a user would: through gavexec in a fresh
// workspace directory, with typed answers on standard input and the output captured.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"

using Outcome = RunResult;

// Runs a shell command line in dir.
Outcome runShell(const std::string& command, const std::filesystem::path& dir = ".");

class DxfWorkspace : public ::testing::Test {
 protected:
  // A fixture drawing of tests/dxf/fixtures.
  std::string fixture(const std::string& name);
  Outcome gavexec(std::vector<std::string> args, const std::string& input = "");
  Outcome gvdump(std::vector<std::string> args);
  bool exists(const std::string& cover);
  // Files of the workspace: the path of a name, a file written with the text, a file's text.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const;
  // The line of a window dump that shows the control with the id, or "" when it has none.
  static std::string control(const std::string& dump, int id);
  std::string read(const std::string& name) const;
  // Runs dxfimport on the two-layer drawing into cover with the typed lines and the window event
  // script (events.txt), and any further environment settings.
  Outcome scripted(const std::string& cover, const std::string& typed, const std::vector<std::string>& events,
                   std::map<std::string, std::string> env = {});
  CommandWorkspace ws_;
  const std::filesystem::path dir_ = ws_.path();
};
