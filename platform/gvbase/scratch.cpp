// Scratch names live in a directory of this process's own (created on first use, owner-only,
// removed with what is left in it at the end of the process), so no other user can create or
// replace a file under a name before its caller creates it.
#include "platform/gvbase/scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {
std::string& privateDir() {
  static std::string dir;
  return dir;
}
// Only a directory this process made itself is ever removed.
std::string& madeDir() {
  static std::string dir;
  return dir;
}
pid_t& madeBy() {
  static pid_t pid = 0;
  return pid;
}
void removePrivateDir() {
  std::error_code ec;
  // A forked child that exits leaves its parent's directory alone.
  if (!madeDir().empty() && madeBy() == ::getpid()) std::filesystem::remove_all(madeDir(), ec);
}
// The directory, made on first use: "gav" with the process id and a random lower-case suffix,
// created by mkdir, which fails rather than reuse a name someone else holds.
const std::string& scratchDir() {
  std::string& dir = privateDir();
  if (!dir.empty()) return dir;
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  std::random_device rd;
  std::mt19937 gen(rd());
  for (int tries = 0; tries < 100; ++tries) {
    std::string suffix;
    for (int k = 0; k < 8; ++k) suffix.push_back(static_cast<char>('a' + gen() % 26));
    std::string d = base + "/gav" + std::to_string(::getpid()) + "_" + suffix;
    if (::mkdir(d.c_str(), 0700) == 0) {
      dir = madeDir() = d;
      madeBy() = ::getpid();
      std::atexit(removePrivateDir);
      return dir;
    }
    if (errno != EEXIST) break;
  }
  // No private directory can be made: names in the temporary directory itself, as before.
  dir = base;
  return dir;
}
}  // namespace

void SCRNAM(Text name) {
  static int counter = 0;
  const std::string& dir = scratchDir();
  std::string path;
  std::error_code ec;
  do {
    path = dir + "/gavscr" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + ".tmp";
  } while (std::filesystem::exists(path, ec));
  Field::set(name, path);
}

void scrnamC(char* name, int32_t namelen) {
  if (!name || namelen <= 0) return;
  Chars<128> f;
  SCRNAM(f);
  std::snprintf(name, static_cast<std::size_t>(namelen), "%s", f.str().c_str());
}
