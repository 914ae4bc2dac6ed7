// Shared set-up of the fuzz harnesses: process ends throw ProcessEnd, messages are dropped, and
// every run works in one scratch directory. Harnesses that make their own seeds write them when
// GAV_FUZZ_SEEDS names a directory (see docs/fuzzing.md).
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gvbase/end.h"
#include "platform/gvbase/messages.h"

namespace fuzz {

// Once per process: throwing ends, silent messages, a fresh working directory, GAVHOME.
inline void start() {
  gvSetEndThrows(true);
  gvSetLineSink([](Severity, const std::string&) {});
  std::string t = (std::filesystem::temp_directory_path() / "gavfuzz-XXXXXX").string();
  if (::mkdtemp(t.data())) std::filesystem::current_path(t);
  if (!std::getenv("GAVHOME")) ::setenv("GAVHOME", GAV_SOURCE_DIR "/share", 1);
}

inline void writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Writes one seed into the GAV_FUZZ_SEEDS directory when it is set; false when it is not.
inline bool seed(const std::string& name, const std::string& bytes) {
  const char* dir = std::getenv("GAV_FUZZ_SEEDS");
  if (!dir) return false;
  std::filesystem::create_directories(dir);
  std::ofstream(std::string(dir) + "/" + name, std::ios::binary) << bytes;
  return true;
}

// Runs f, swallowing the ProcessEnd of a command ending with its message.
template <class F>
int run(F&& f) {
  try {
    f();
  } catch (const ProcessEnd& e) {
    return e.code;
  }
  return -1;
}

}  // namespace fuzz
