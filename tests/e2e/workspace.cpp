// The end-to-end workspace: mkdtemp under the temporary directory, programs run through the
// shared runner.
#include "tests/e2e/workspace.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

CommandWorkspace::CommandWorkspace() {
  std::string t = (fs::temp_directory_path() / "gav-e2e-XXXXXX").string();
  // mkdtemp replaces the six X's inside t itself, so t holds the real directory name only after
  // this call succeeds.
  if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a workspace directory " + t);
  dir_ = t;
}

CommandWorkspace::~CommandWorkspace() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(dir_, ec);
}

RunResult CommandWorkspace::gavexec(std::vector<std::string> args, const std::string& input,
                                    const std::map<std::string, std::string>& env) const {
  // Goes ahead of the command name; calls on one workspace share this session path.
  args.insert(args.begin(), {"--session", (dir_ / ".gav").string()});
  return runProgram(binPath("gavexec"), args, dir_, env, input);
}

RunResult CommandWorkspace::run(const std::string& command, std::vector<std::string> args,
                                const std::string& input) const {
  // With gavexec's own insert, run("X", {"a"}) becomes --session <dir>/.gav X a.
  args.insert(args.begin(), command);
  return gavexec(std::move(args), input);
}

RunResult CommandWorkspace::gvdump(const std::vector<std::string>& args) const {
  return runProgram(binPath("gvdump"), args, dir_);
}

std::string CommandWorkspace::table(const std::string& name, const std::string& tablo) const {
  // The directory precedes the table name here, the reverse of the parameters; only the output
  // survives from the RunResult.
  return gvdump({"table", tablo, name}).output;
}

std::string CommandWorkspace::coverage(const std::string& cover) const {
  return gvdump({"coverage", cover}).output;
}
