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
// (an empty value unsets the variable) and the input on its standard input. A program still
// running after two minutes, or writing more than 16 MiB, is killed: a prompt that asks for
// ever fails the test instead of hanging it.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& dir,
                     const std::map<std::string, std::string>& env = {},
                     const std::string& input = "");
// Runs gavexec with the arguments (a --session in the directory is added first).
RunResult gavexec(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  const std::map<std::string, std::string>& env = {});
// Runs a program of <build>/bin (or one named by its path) in the directory with the input on
// its standard input.
RunResult runBin(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& dir, const std::string& input = "");

// True when the text contains the part anywhere.
bool has(const std::string& text, const std::string& part);
// True when the output holds the line as one whole line of its own.
bool hasLine(const std::string& out, const std::string& line);
// The last line the user is told: the traceback of a fatal end and blank lines left out.
std::string lastLine(const std::string& out);
