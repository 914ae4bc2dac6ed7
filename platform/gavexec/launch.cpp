// The launcher's run of one command. The command environment is checked section by section
// when it comes back, so a damaged reply never becomes the next command's state.
#include "platform/gavexec/launch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gavexec/statecheck.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/text.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr int kSections = 7;
// The command reads its IPC file names into a 128-character field: the base name with the
// longest of its suffixes must fit, or the command would open a cut name.
constexpr std::size_t kIpcNameMax = 128;
constexpr std::size_t kBaseNameMax = kIpcNameMax - sizeof(".status") + 1;

void say(const std::string& s) { std::fprintf(stderr, "gavexec: %s\n", s.c_str()); }

std::vector<int32_t> startEnv() {
  std::vector<int32_t> w;
  for (int32_t tag = kSecMessages; tag <= kSecCodePage; ++tag) {
    w.push_back(tag);
    w.push_back(0);
  }
  return w;
}

// Walks n length-framed parts ([count][count words]) from pos.
bool skipFrames(const std::vector<int32_t>& w, std::size_t& pos, int n) {
  for (int k = 0; k < n; ++k) {
    if (pos >= w.size()) return false;
    int32_t c = w[pos];
    if (c < 0 || static_cast<std::size_t>(c) > w.size() - pos - 1) return false;
    pos += 1 + static_cast<std::size_t>(c);
  }
  return true;
}

// Walks the seven sections of the command environment, which must come in their order.
bool skipSections(const std::vector<int32_t>& w, std::size_t& pos) {
  for (int32_t tag = kSecMessages; tag <= kSecCodePage; ++tag) {
    if (w.size() - pos < 2 || w[pos] != tag) return false;
    int32_t c = w[pos + 1];
    if (c < 0 || static_cast<std::size_t>(c) > w.size() - pos - 2) return false;
    pos += 2 + static_cast<std::size_t>(c);
  }
  return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The IPC base name as the command, started in the workspace, will find it.
std::string baseNameFor(const std::string& dir, const std::string& workspace) {
  std::string name = "ipc" + std::to_string(::getpid());
  std::string abs = (fs::absolute(dir) / name).lexically_normal().string();
  if (abs.size() <= kBaseNameMax) return abs;
  std::error_code ec;
  std::string rel = fs::relative(abs, workspace, ec).string();
  if (!ec && !rel.empty() && rel.size() <= kBaseNameMax) return rel;
  return {};
}

std::string statusWord(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}
}  // namespace

bool encodeArgument(char kind, const std::string& text, std::vector<int32_t>& words,
                    std::string& why) {
  errno = 0;
  char* end = nullptr;
  switch (kind) {
    case 't': {
      // The launcher's texts are not cut: the command's reader decides what it keeps.
      int32_t len = static_cast<int32_t>(text.size());
      std::vector<int32_t> packed(static_cast<std::size_t>(len / 4 + 1));
      CHRSTR(CText(text.data(), text.size()), len, packed);
      words.push_back(len);
      words.insert(words.end(), packed.begin(), packed.end());
      return true;
    }
    case 'i': {
      long long v = std::strtoll(text.c_str(), &end, 10);
      if (text.empty() || *end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
        why = "not an integer";
        return false;
      }
      words.push_back(static_cast<int32_t>(v));
      return true;
    }
    case 'r':
    case 'd': {
      double v = std::strtod(text.c_str(), &end);
      if (text.empty() || *end || errno == ERANGE || !std::isfinite(v)) {
        why = "not a number";
        return false;
      }
      if (kind == 'r') {
        float f = static_cast<float>(v);
        int32_t w;
        std::memcpy(&w, &f, 4);
        words.push_back(w);
      } else {
        int32_t w[2];
        std::memcpy(w, &v, 8);
        words.insert(words.end(), w, w + 2);
      }
      return true;
    }
    default:
      why = std::string("unknown argument kind '") + kind + "'";
      return false;
  }
}

namespace {
// A state that the commands would refuse is renamed beside itself, so the next command starts
// afresh instead of failing for ever, and the user can still look at it.
void setAside(const std::string& path, const std::string& what) {
  std::string aside = path + ".refused";
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec)
    say(what + "; it could not be set aside (" + ec.message() + "); starting afresh");
  else
    say(what + "; it was set aside as " + aside + "; starting afresh");
}
}  // namespace

SessionWords loadSession(const std::string& dir) {
  SessionWords s;
  std::vector<int32_t> w;
  std::string env = dir + "/env.state", interp = dir + "/zml.state";
  std::size_t pos = 0;
  std::string why;
  bool read = gvWordFileRead(env, w) == 0;
  if (read && skipSections(w, pos) && pos == w.size() && stateValuesValid(w, why)) {
    s.env = std::move(w);
  } else {
    if (fs::exists(env)) {
      setAside(env, why.empty() ? "the session's command environment is damaged"
                                : "the session's command environment holds a " + why +
                                      " that commands refuse");
    }
    s.env = startEnv();
  }
  pos = 0;
  if (gvWordFileRead(interp, w) == 0 && skipFrames(w, pos, 2) && pos == w.size()) {
    s.interp = std::move(w);
  } else {
    if (fs::exists(interp)) setAside(interp, "the session's ZML environment is damaged");
    s.interp = {0, 0};
  }
  return s;
}

bool splitReply(const std::vector<int32_t>& reply, bool interpreter, SessionWords& out) {
  std::size_t pos = 0;
  if (interpreter) {
    if (!skipFrames(reply, pos, 2)) return false;
    out.interp.assign(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(pos));
  }
  std::size_t envStart = pos;
  if (!skipSections(reply, pos) || pos != reply.size()) return false;
  out.env.assign(reply.begin() + static_cast<std::ptrdiff_t>(envStart), reply.end());
  return true;
}

std::vector<int32_t> withWorkspace(const std::vector<int32_t>& env, const std::string& path) {
  std::vector<int32_t> out;
  std::size_t pos = 0;
  for (int32_t tag = kSecMessages; tag <= kSecCodePage && pos + 2 <= env.size(); ++tag) {
    std::size_t n = static_cast<std::size_t>(env[pos + 1]);
    if (tag == kSecWorkspace) {
      std::vector<int32_t> text;
      gvPackText(path, text);
      out.push_back(tag);
      out.push_back(static_cast<int32_t>(text.size()));
      out.insert(out.end(), text.begin(), text.end());
    } else {
      out.insert(out.end(), env.begin() + static_cast<std::ptrdiff_t>(pos),
                 env.begin() + static_cast<std::ptrdiff_t>(pos + 2 + n));
    }
    pos += 2 + n;
  }
  return out;
}

int runInvocation(const Invocation& inv) {
  if (inv.kinds.size() != inv.values.size()) {
    say("the number of arguments does not match their kinds");
    return kExitUsage;
  }
  std::vector<int32_t> args;
  for (std::size_t i = 0; i < inv.values.size(); ++i) {
    std::string why;
    if (!encodeArgument(inv.kinds[i], inv.values[i], args, why)) {
      say("argument " + std::to_string(i + 1) + " (\"" + inv.values[i] + "\") is " + why);
      return kExitUsage;
    }
  }
  // Only the session directory itself is made: a mistyped parent is refused, not created.
  std::error_code ec;
  if (!fs::is_directory(inv.sessionDir)) fs::create_directory(inv.sessionDir, ec);
  if (!fs::is_directory(inv.sessionDir)) {
    fs::path given(inv.sessionDir);
    fs::path parent = (given.has_filename() ? given : given.parent_path()).parent_path();
    std::error_code pec;
    if (!parent.empty() && !fs::exists(parent, pec))
      say("cannot make the session directory " + inv.sessionDir + ": its parent " + parent.string() +
          " does not exist");
    else
      say("cannot make the session directory " + inv.sessionDir);
    // The system's reason on the next line: a part of the path that is a file, or no access.
    // A file of that name is there: it is not a directory (mkdir's own word would be "File exists").
    std::error_code xec;
    const bool aFile = fs::exists(inv.sessionDir, xec);
    std::fprintf(stderr, "%s\n", ec && !aFile ? ec.message().c_str() : std::strerror(ENOTDIR));
    return kExitUsage;
  }
  std::string base = baseNameFor(inv.sessionDir, inv.workspace);
  if (base.empty()) {
    say("the session directory's path is too long for the IPC name: " + inv.sessionDir);
    return kExitUsage;
  }
  if (!fs::is_directory(inv.workspace)) {
    say("the workspace is not a directory: " + inv.workspace);
    struct stat ws{};
    std::fprintf(stderr, "%s\n", std::strerror(::stat(inv.workspace.c_str(), &ws) != 0 ? errno : ENOTDIR));
    return kExitUsage;
  }
  // gavexec itself reaches the IPC files by their absolute names.
  std::string ipc = (fs::absolute(inv.sessionDir) / fs::path(base).filename()).string();
  std::string sfile = ipc + ".sfile", status = ipc + ".status";
  SessionWords state = loadSession(inv.sessionDir);

  // The interpreter's frames are most of the stream: it is made in one buffer of its size.
  std::vector<int32_t> env = withWorkspace(state.env, inv.workspace);
  std::vector<int32_t> stream;
  stream.reserve((inv.interpreter ? state.interp.size() : 0) + args.size() + env.size());
  if (inv.interpreter) stream = state.interp;
  stream.insert(stream.end(), args.begin(), args.end());
  stream.insert(stream.end(), env.begin(), env.end());
  if (gvWordFileWrite(sfile, stream) != 0) {
    say("cannot write the argument stream " + sfile);
    return kExitUsage;
  }
  fs::remove(status, ec);
  struct stat written{};
  ::stat(sfile.c_str(), &written);

  std::vector<char*> argv{const_cast<char*>(inv.program.c_str()), const_cast<char*>(base.c_str()),
                          nullptr};
  pid_t pid;
  std::fflush(nullptr);
  // The command runs in its workspace, so that the names it is given resolve there.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, inv.workspace.c_str());
  // Like a shell, gavexec lets an interrupt reach the command and waits to clean up after it;
  // the command gets the default handling back.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t deflt;
  sigemptyset(&deflt);
  sigaddset(&deflt, SIGINT);
  sigaddset(&deflt, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &deflt);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  struct sigaction ignore{}, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  int rc = ::posix_spawn(&pid, inv.program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  int wstatus = 0;
  if (rc == 0)
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  if (rc != 0) {
    say("cannot start " + inv.program + ": " + std::strerror(rc));
    fs::remove(sfile, ec);
    return kExitUsage;
  }

  int result = kExitNoStatus;
  if (fs::exists(status)) {
    std::string word = statusWord(status);
    if (word == "AOK") result = kExitAok;
    else if (word == "ERROR") result = kExitError;
    else if (word == "FATAL") result = kExitFatal;
    else say(inv.label + " left an unknown status \"" + word + "\"");
    struct stat now{};
    // The reply replaces the argument stream under the same name; the same file means none.
    // A command writes a reply only once it has received its state (ARGEND), so every reply
    // is kept whatever the end: the interpreter's variables and running ZML file survive a
    // failed conversion. A command that failed before it took its state leaves none.
    bool replied = ::stat(sfile.c_str(), &now) == 0 && !sameFile(now, written);
    bool interpGiven = inv.interpreter && state.interp != std::vector<int32_t>{0, 0};
    if (!replied && result == kExitFatal && interpGiven) {
      // Only the ZML and plot frames are not checked here; a command that ended fatally
      // while taking them refused them, and they would stop every later command.
      setAside(inv.sessionDir + "/zml.state", inv.label + " refused the session's ZML environment");
    }
    if (replied) {
      std::vector<int32_t> reply;
      SessionWords next;  // both parts come from the reply
      std::string why;
      bool whole = gvWordFileRead(sfile, reply) == 0 && splitReply(reply, inv.interpreter, next);
      if (!whole) {
        say("the reply of " + inv.label + " is damaged; the session state is kept");
      } else if (!stateValuesValid(next.env, why)) {
        // Kept, it would make every later command end "Cannot read session state".
        say("the reply of " + inv.label + " holds a " + why +
            " that commands refuse; the session state is kept");
      } else if (gvWordFileWrite(inv.sessionDir + "/env.state", next.env) != 0 ||
                 (inv.interpreter &&
                  gvWordFileWrite(inv.sessionDir + "/zml.state", next.interp) != 0)) {
        say("cannot save the session state in " + inv.sessionDir);
      }
    }
  } else {
    say(inv.label + " left no status file");
    if (WIFSIGNALED(wstatus)) say(inv.label + " was ended by signal " + std::to_string(WTERMSIG(wstatus)));
  }
  fs::remove(sfile, ec);
  fs::remove(status, ec);
  return result;
}
