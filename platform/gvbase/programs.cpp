// Programs run with posix_spawn. Programs started without waiting are reaped at the next
// start, so they leave no lasting zombie behind.
#include "platform/gvbase/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {
// Set by each wait and each failed start; a program started with mode 3 leaves it unchanged.
int32_t lastExit = 0;
std::vector<pid_t> background;

// With WNOHANG a program that is still running gives 0 and stays in the list. A finished one is
// dropped, as is one that is no longer a child (ECHILD). The index moves on only when nothing was
// erased, because erasing shifts the next entry into place.
void reapBackground() {
  for (std::size_t i = 0; i < background.size();) {
    int ws = 0;
    pid_t r = ::waitpid(background[i], &ws, WNOHANG);
    if (r == background[i] || (r < 0 && errno == ECHILD)) {
      background.erase(background.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

int32_t waitFor(pid_t pid) {
  int ws = 0;
  // A signal caught by this process can interrupt the wait, which is then repeated.
  while (::waitpid(pid, &ws, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// Starts argv with the given standard input and output files (empty: inherited).
int spawn(const std::vector<std::string>& words, const std::string& in, const std::string& out,
          bool search, pid_t& pid) {
  if (words.empty()) return -1;
  int inFd = -1, outFd = -1;
  // O_CLOEXEC keeps this descriptor itself out of the child; the copy made by dup2 below does not
  // carry the flag and stays open there.
  if (!in.empty() && (inFd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC)) < 0) return -1;
  if (!out.empty() &&
      (outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) < 0) {
    if (inFd >= 0) ::close(inFd);
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (inFd >= 0) posix_spawn_file_actions_adddup2(&fa, inFd, 0);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&fa, outFd, 1);
  std::vector<char*> argv;
  // The pointers refer to the strings in words, which must stay unchanged until the spawn call
  // returns.
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  reapBackground();
  int rc = search ? ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ)
                  : ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (inFd >= 0) ::close(inFd);
  if (outFd >= 0) ::close(outFd);
  return rc == 0 ? 0 : -1;
}

std::string userShell() {
  const char* s = std::getenv("SHELL");
  return s && *s ? s : "/bin/sh";
}
}  // namespace

// A quote may open in the middle of a word: f"g h"i gives the one word "fg hi". Inside quotes the
// other quote character is ordinary text, a pair with nothing between gives an empty word, and an
// unclosed quote runs to the end of the line.
std::vector<std::string> gvCommandWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string w;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      char q = line[i];
      if (q == '\'' || q == '"') {
        ++i;
        while (i < line.size() && line[i] != q) w += line[i++];
        if (i < line.size()) ++i;
      } else {
        w += line[i++];
      }
    }
    words.push_back(std::move(w));
  }
  return words;
}

void PRGEXE(CText line, int32_t mode, CText input, CText output, int32_t& status) {
  status = -1;
  auto words = gvCommandWords(Field::view(line));
  if (words.empty()) return;
  // A name without a slash is looked up in PATH; one with a slash is used as a path.
  bool search = words[0].find('/') == std::string::npos;
  pid_t pid = 0;
  if (spawn(words, Field::str(input), Field::str(output), search, pid) != 0) {
    lastExit = -1;
    return;
  }
  // Status tells only that the program started; how it ended is in lastExit.
  status = 0;
  if (mode == 3) {
    background.push_back(pid);
    return;
  }
  lastExit = waitFor(pid);
}

void OPRSYS(CText command) {
  std::string c = Field::str(command);
  std::vector<std::string> words = c.empty() ? std::vector<std::string>{userShell()}
                                             : std::vector<std::string>{"/bin/sh", "-c", c};
  pid_t pid = 0;
  // Only a $SHELL value without a slash needs the PATH search, since "/bin/sh" has one.
  if (spawn(words, {}, {}, words[0].find('/') == std::string::npos, pid) != 0) {
    lastExit = -1;
    return;
  }
  lastExit = waitFor(pid);
}

void gvShellWithInput(std::string_view command, std::string_view input, int32_t& status) {
  pid_t pid = 0;
  status = -1;
  // The command is a single argument of sh, while the input name goes to spawn, which opens it.
  if (spawn({"/bin/sh", "-c", std::string(command)}, std::string(input), {}, false, pid) != 0) {
    lastExit = -1;
    return;
  }
  status = 0;
  lastExit = waitFor(pid);
}

int32_t gvLastExitStatus() { return lastExit; }
