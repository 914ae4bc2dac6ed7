// O_EXCL with O_NOFOLLOW refuses any name that exists, a link included; a few tries cover the
// rare clash of random names.
#include "platform/gvbase/scratchfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

namespace {
// Makes scratch files in the directory chosen by tempDir, either named and left closed for the
// caller to reopen, or nameless and reachable only through the returned descriptor.
std::string tempDir() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}
}  // namespace

int32_t gvCreateScratchFile(std::string_view stem, std::string_view ext, std::string& path) {
  std::string dir = tempDir();
  static std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(stem);
    uint64_t r = rng();
    // One 64-bit draw is enough for twelve base-36 digits, as 36^12 is below 2^64.
    for (int i = 0; i < 12; ++i, r /= 36) name += kDigits[r % 36];
    std::string p = dir + "/" + name + std::string(ext);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      path = p;
      return 0;
    }
    // Only a name clash is worth another try; other errors would meet the next name too.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

int gvOpenAnonymousScratch() {
  std::string dir = tempDir();
  int fd = -1;
#ifdef O_TMPFILE
  fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  // Also reached when the file system refuses O_TMPFILE. Unlinking the open file removes its name,
  // while its data lasts until the descriptor closes.
  if (fd < 0) {
    std::string t = dir + "/gavscratch-XXXXXX";
    fd = ::mkostemp(t.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(t.c_str());
  }
  return fd;
}
