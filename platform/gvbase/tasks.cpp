/*
 * Starts a program, waits for it to end and reduces the outcome to one code. TSKEXE turns its
 * fields into strings and passes them to gvRunProgram with the program as the only argument. Each
 * run leaves 0 or 1 in a status shared by the whole process, which SCSTAT returns until the next
 * run replaces it.
 */
#include "platform/gvbase/tasks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {
int32_t& lastStatus() {
  static int32_t s = 0;
  return s;
}
}  // namespace

int32_t gvRunProgram(const std::vector<std::string>& argv, const std::string& input,
                     const std::string& output) {
  // Failure is assumed first, so every early return below leaves 1 behind.
  lastStatus() = 1;
  if (argv.empty()) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!input.empty()) posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The pointers refer to the strings in argv, which outlive the call; posix_spawn needs the null
  // at the end.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int ws = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR waits again.
  while (waitpid(pid, &ws, 0) < 0)
    if (errno != EINTR) return -1;
  // A child ended by a signal has no exit status.
  if (!WIFEXITED(ws)) return -1;
  int32_t code = WEXITSTATUS(ws);
  // A child that could not execute its program exits 127.
  if (code == 127) return -1;
  if (code == 0) lastStatus() = 0;
  return code;
}

void TSKEXE(CText program, CText input, CText output, int32_t& status) {
  status = gvRunProgram({std::string(Field::view(program))}, std::string(Field::view(input)),
                        std::string(Field::view(output)));
}

int32_t SCSTAT() { return lastStatus(); }
