// Replays a fuzz harness's seeds as an ordinary test: the harness's own seeds (written by its
// start-up into a scratch GAV_FUZZ_SEEDS directory) and every file named or inside a directory
// named on the command line, each fed once to the harness. A reader that crashes, reads past its
// data or trips a sanitizer on a seed fails the test; the harnesses themselves stay libFuzzer
// programs for the fuzz build.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace fs = std::filesystem;

namespace {
// The files of a path: itself, or the regular files inside it in name order.
std::vector<fs::path> filesOf(const fs::path& p) {
  std::vector<fs::path> out;
  if (fs::is_directory(p)) {
    for (const auto& e : fs::directory_iterator(p))
      if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
  } else if (fs::is_regular_file(p)) {
    out.push_back(p);
  }
  return out;
}

bool feed(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const fs::path start = fs::current_path();
  std::string seeds = (fs::temp_directory_path() / "gavseeds-XXXXXX").string();
  if (!::mkdtemp(seeds.data())) {
    std::fprintf(stderr, "cannot make a seed directory\n");
    return 2;
  }
  ::setenv("GAV_FUZZ_SEEDS", seeds.c_str(), 1);
  std::vector<fs::path> given;
  for (int i = 1; i < argc; ++i) given.push_back(fs::absolute(argv[i]));
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  // An empty input first, as libFuzzer does: the harnesses without a start-up of their own
  // write their seeds on the first call.
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(""), 0);
  int n = 0;
  for (const fs::path& f : filesOf(seeds)) n += feed(f);
  for (const fs::path& p : given) {
    std::vector<fs::path> files = filesOf(p);
    if (files.empty()) {
      std::fprintf(stderr, "no seed files in %s\n", p.c_str());
      return 1;
    }
    for (const fs::path& f : files) n += feed(f);
  }
  // The harness's scratch directory (it works in one under the temporary directory) and the
  // seeds go.
  std::error_code ec;
  fs::path scratch = fs::current_path(ec);
  fs::current_path(start, ec);
  if (scratch != start && scratch.filename().string().rfind("gavfuzz-", 0) == 0) fs::remove_all(scratch, ec);
  fs::remove_all(seeds, ec);
  std::printf("%d seeds replayed\n", n);
  if (n == 0) {
    std::fprintf(stderr, "no seeds to replay\n");
    return 1;
  }
  return 0;
}
