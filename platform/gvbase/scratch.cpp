// Scratch names: directory, process id and a counter, tested against the file system so that
// a name left by an earlier run of the same process id is not reused.
#include "platform/gvbase/scratch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

void SCRNAM(Text name) {
  static int counter = 0;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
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
