// Running one command as the command processor does: the argument stream written from the
// session state and the typed arguments, the program started with the IPC base name, its
// status file read and its reply kept as the session state for the next command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Exit statuses of gavexec.
constexpr int kExitAok = 0;
constexpr int kExitError = 1;
constexpr int kExitFatal = 2;
constexpr int kExitNoStatus = 3;
constexpr int kExitUsage = 64;  // gavexec's own failures: usage, program, session directory

struct Invocation {
  std::string program;              // path of the program to start
  std::string label;                // name in messages
  std::string kinds;                // one of t, i, r, d per value
  std::vector<std::string> values;  // the arguments as typed
  bool interpreter = false;         // gets and gives the ZML part
  std::string sessionDir;
  std::string workspace;
};

// Encodes one argument of the kind into stream words; false with a reason when the text is
// not a value of that kind.
bool encodeArgument(char kind, const std::string& text, std::vector<int32_t>& words,
                    std::string& why);

// The session state: the interpreter's part (two frames) and the command environment (seven
// sections). Missing files give the start state; damaged ones are reported and replaced.
struct SessionWords {
  std::vector<int32_t> interp;
  std::vector<int32_t> env;
};
SessionWords loadSession(const std::string& dir);
// Splits a reply into its parts; false when it is damaged (wrong order, counts, leftovers).
bool splitReply(const std::vector<int32_t>& reply, bool interpreter, SessionWords& out);
// The environment with its workspace section replaced by the given path.
std::vector<int32_t> withWorkspace(const std::vector<int32_t>& env, const std::string& path);

// Runs the invocation and gives gavexec's exit status.
int runInvocation(const Invocation& inv);
