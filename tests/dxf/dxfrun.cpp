// The DXF end-to-end tests' workspace: a fresh directory per test, programs run through the
// shared end-to-end runner.
#include "tests/dxf/dxfrun.h"

#include <fstream>

#include <stdlib.h>
#include <unistd.h>

#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

// Supplies the helpers of the DXF tests. Program runs go through the shared workspace object, or
// through /bin/sh when a test needs pipes or background jobs, and files are found by name under
// the test's directory.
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
void DxfWorkspace::write(const std::string& name, const std::string& text) const {
  std::ofstream(path(name)) << text;
}
Outcome DxfWorkspace::scripted(const std::string& cover, const std::string& typed,
                               const std::vector<std::string>& events,
                               std::map<std::string, std::string> env) {
  // The event file must be complete before the program starts. Its path replaces any
  // GAV_WIN32_SCRIPT the caller passed.
  writeLines(path("events.txt"), events);
  env["GAV_WIN32_SCRIPT"] = path("events.txt");
  return ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), cover}, typed, env);
}
std::string DxfWorkspace::control(const std::string& dump, int id) {
  // The spaces on both sides keep id 1 from matching id 12.
  std::size_t at = dump.find(" id " + std::to_string(id) + " ");
  if (at == std::string::npos) return "";
  // On the first line rfind finds nothing, and npos + 1 wraps to 0, the start of the dump.
  std::size_t start = dump.rfind('\n', at) + 1;
  return dump.substr(start, dump.find('\n', at) - start);
}
std::string DxfWorkspace::read(const std::string& name) const {
  return fileBytes(path(name));
}
