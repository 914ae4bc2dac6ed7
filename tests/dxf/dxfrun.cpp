// The DXF end-to-end tests' workspace: a fresh directory per test, programs run through the
// shared end-to-end runner.
#include "tests/dxf/dxfrun.h"

#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

Outcome runShell(const std::string& command, const fs::path& dir) {
  return runProgram("/bin/sh", {"-c", command}, dir);
}

void DxfWorkspace::SetUp() {
  char tmpl[] = "/tmp/dxf_e2eXXXXXX";
  dir_ = ::mkdtemp(tmpl);
}
void DxfWorkspace::TearDown() { fs::remove_all(dir_); }
std::string DxfWorkspace::fixture(const std::string& name) {
  return std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/" + name;
}
Outcome DxfWorkspace::gavexec(std::vector<std::string> args, const std::string& input) {
  args.insert(args.begin(), {"--session", (dir_ / ".gav").string()});
  return runBin("gavexec", args, dir_, input);
}
Outcome DxfWorkspace::gvdump(std::vector<std::string> args) { return runBin("gvdump", args, dir_); }
bool DxfWorkspace::exists(const std::string& cover) { return fs::exists(dir_ / cover); }
