// Child processes for the end-to-end tests: fork, a pipe for the output, exec.
#include "tests/e2e/e2e.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

std::string binPath(const std::string& name) { return std::string(GAV_BIN_DIR) + "/" + name; }

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& dir,
                     const std::map<std::string, std::string>& env) {
  RunResult r;
  int fd[2];
  if (::pipe(fd) != 0) return r;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd[1], 1);
    ::dup2(fd[1], 2);
    ::close(fd[0]);
    ::close(fd[1]);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    for (const auto& [k, v] : env) {
      if (v.empty())
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fd[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<std::size_t>(n));
  ::close(fd[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.exit = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

RunResult gavexec(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  const std::map<std::string, std::string>& env) {
  std::vector<std::string> a{"--session", (dir / ".gav").string()};
  a.insert(a.end(), args.begin(), args.end());
  return runProgram(binPath("gavexec"), a, dir, env);
}
