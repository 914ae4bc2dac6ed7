// Running programs as a user would: gavexec and the commands in <build>/bin, in a directory
// of the test's choosing, with their output captured.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct RunResult {
  int exit = -1;       // exit status, or 128 + signal
  std::string output;  // stdout and stderr together
};

// The path of a program in <build>/bin.
std::string binPath(const std::string& name);
// Runs the program with its arguments in the directory, with extra environment settings
// (an empty value unsets the variable).
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& dir,
                     const std::map<std::string, std::string>& env = {});
// Runs gavexec with the arguments (a --session in the directory is added first).
RunResult gavexec(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  const std::map<std::string, std::string>& env = {});
