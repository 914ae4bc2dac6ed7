// The workspace of an end-to-end test: a fresh directory under the system's temporary directory
// (TMPDIR), removed with everything in it at the end, in which gavexec runs the commands with
// the workspace's own session and gvdump reads back what they made.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

class CommandWorkspace {
 public:
  CommandWorkspace();
  ~CommandWorkspace();
  CommandWorkspace(const CommandWorkspace&) = delete;
  CommandWorkspace& operator=(const CommandWorkspace&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  // The path of a name inside the workspace, as a string.
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  // gavexec with the workspace's session (".gav" inside it) and the arguments (the command name
  // first), run in the workspace with the input on its standard input.
  RunResult gavexec(std::vector<std::string> args, const std::string& input = "",
                    const std::map<std::string, std::string>& env = {}) const;
  // The same with the command name apart.
  RunResult run(const std::string& command, std::vector<std::string> args,
                const std::string& input = "") const;
  // gvdump in the workspace.
  RunResult gvdump(const std::vector<std::string>& args) const;
  // gvdump's text of a table of a TABLO directory, and of a coverage.
  std::string table(const std::string& name, const std::string& tablo = "tablo") const;
  std::string coverage(const std::string& cover) const;

 private:
  std::filesystem::path dir_;
};
