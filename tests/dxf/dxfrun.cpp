// Child processes for the DXF end-to-end tests: fork, pipes for stdin and the output, exec,
// with a deadline.
#include "tests/dxf/dxfrun.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace fs = std::filesystem;

namespace {
Outcome runArgv(std::vector<std::string> words, const fs::path& dir, const std::string& input) {
  Outcome r;
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return r;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    r.output.append(buf, static_cast<std::size_t>(n));
    if (r.output.size() > (1u << 20)) {  // a prompt asked over and over
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(out[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.exit = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}
}  // namespace

Outcome run(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
            const std::string& input) {
  std::vector<std::string> words{std::string(GAV_BIN_DIR) + "/" + program};
  words.insert(words.end(), args.begin(), args.end());
  return runArgv(words, dir, input);
}

Outcome runShell(const std::string& command, const fs::path& dir) {
  return runArgv({"/bin/sh", "-c", command}, dir, "");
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
  return run("gavexec", args, dir_, input);
}
Outcome DxfWorkspace::gvdump(std::vector<std::string> args) { return run("gvdump", args, dir_); }
bool DxfWorkspace::exists(const std::string& cover) { return fs::exists(dir_ / cover); }
