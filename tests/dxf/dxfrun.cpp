// The DXF end-to-end tests' workspace: a fresh directory per test, programs run through the
// shared end-to-end runner.
#include "tests/dxf/dxfrun.h"

#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

Outcome runShell(const std::string& command, const fs::path& dir) {
  return runProgram("/bin/sh", {"-c", command}, dir);
}

std::string DxfWorkspace::fixture(const std::string& name) {
  return std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/" + name;
}
Outcome DxfWorkspace::gavexec(std::vector<std::string> args, const std::string& input) {
  return ws_.gavexec(std::move(args), input);
}
Outcome DxfWorkspace::gvdump(std::vector<std::string> args) { return ws_.gvdump(args); }
bool DxfWorkspace::exists(const std::string& cover) { return ws_.exists(cover); }
