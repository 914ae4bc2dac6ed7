// Child processes for the end-to-end tests: fork, pipes for the input and the output, exec,
// with a deadline.
#include "tests/e2e/e2e.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

// Runs a program in a forked child and hands back what it printed and how it ended. gavexec and
// runBin only prepare the path and arguments; runProgram does the work and fills the RunResult.
// The text helpers then search that captured output, so they start no process.
std::string binPath(const std::string& name) { return std::string(GAV_BIN_DIR) + "/" + name; }

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& dir,
                     const std::map<std::string, std::string>& env, const std::string& input) {
  // If a pipe cannot be made, this is returned as it stands, with exit -1 and no output.
  RunResult r;
  int in[2], out[2];
  if (::pipe(in) != 0) return r;
  if (::pipe(out) != 0) {
    ::close(in[0]), ::close(in[1]);
    return r;
  }
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    // Exit 126 means the directory could not be entered, 127 below that exec failed.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    for (const auto& [k, v] : env) {
      if (v.empty())
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> argv;
    // The pointers lead into words, which must stay unchanged until execv; the null ends the list.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::signal(SIGPIPE, SIG_IGN);
  // With SIGPIPE ignored, a child that quits without reading makes this write fail instead of
  // ending the test process.
  if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  char buf[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    // Recomputed each turn, so the limit covers the whole run and not each wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    ssize_t n = ::read(out[0], buf, sizeof buf);
    // End of file comes only once no process holds the write end, hence the parent's earlier close
    // of out[1].
    if (n <= 0) break;
    r.output.append(buf, static_cast<std::size_t>(n));
    if (r.output.size() > (16u << 20)) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(out[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  // A child killed above by SIGKILL (9) gives 128 + 9 = 137.
  r.exit = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

RunResult gavexec(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  const std::map<std::string, std::string>& env) {
  std::vector<std::string> a{"--session", (dir / ".gav").string()};
  a.insert(a.end(), args.begin(), args.end());
  return runProgram(binPath("gavexec"), a, dir, env);
}

RunResult runBin(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& dir, const std::string& input) {
  return runProgram(program.find('/') == std::string::npos ? binPath(program) : program, args, dir,
                    {}, input);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool hasLine(const std::string& out, const std::string& line) {
  // The newline put in front lets the first line match; a final line without its newline does not.
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

std::string lastLine(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // "Error: x", a blank line and then a traceback gives "Error: x".
    if (l == "Traceback (most recent routine first):") break;
    lines.push_back(l);
  }
  while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
  return lines.empty() ? std::string() : lines.back();
}
