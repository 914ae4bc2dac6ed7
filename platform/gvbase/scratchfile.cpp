// O_EXCL with O_NOFOLLOW refuses any name that exists, a link included; a few tries cover the
// rare clash of random names.
#include "platform/gvbase/scratchfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

int32_t gvCreateScratchFile(std::string_view stem, std::string_view ext, std::string& path) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  static std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(stem);
    uint64_t r = rng();
    for (int i = 0; i < 12; ++i, r /= 36) name += kDigits[r % 36];
    std::string p = dir + "/" + name + std::string(ext);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      path = p;
      return 0;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}
