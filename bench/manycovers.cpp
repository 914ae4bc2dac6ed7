// A workspace-wide run on many coverages: vdxconvert VDX builds a workspace of one coverage per
// layer of a generated VDX set (440 by default), then vdxconvert COVER writes the set back from
// it. Prints the wall time of each run; what the TABLO directory costs per table shows here.
// Usage: manycovers [LAYERS [DIR]] (DIR kept afterwards; by default a temporary one, removed).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vdx/vdxfixture.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {
// Runs gavexec of this build in dir with its output to log: the exit status, or -1.
int gavexec(const fs::path& dir, const std::vector<std::string>& args, const fs::path& log) {
  std::vector<std::string> all = {GAV_BINARY_DIR "/bin/gavexec", "--session", (dir / ".gav").string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool timed(const char* what, const fs::path& dir, const std::vector<std::string>& args) {
  auto t0 = std::chrono::steady_clock::now();
  int rc = gavexec(dir, args, dir / (std::string(what) + ".log"));
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%-28s %9.3f s  exit %d\n", what, s, rc);
  if (rc != 0) std::printf("  see %s\n", (dir / (std::string(what) + ".log")).c_str());
  return rc == 0;
}
}  // namespace

int main(int argc, char** argv) {
  int layers = argc > 1 ? std::atoi(argv[1]) : 440;
  bool keep = argc > 2;
  fs::path dir = keep ? fs::path(argv[2]) : fs::temp_directory_path() / ("manycovers." + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "back");
  if (layers < 1 || !vdxFixLayerSet(dir.string(), layers)) {
    std::fprintf(stderr, "manycovers: cannot write the VDX set of %d layers in %s\n", layers, dir.c_str());
    return 1;
  }
  std::printf("%d layers (%d coverages with the border)\n", layers, layers + 1);
  bool ok = timed("vdxconvert VDX (build)", dir, {"vdxconvert", "VDX", "many.abc", "ws"}) &&
            timed("vdxconvert COVER (read)", dir, {"vdxconvert", "COVER", "ws", "back/many.abc"});
  std::size_t covers = 0;
  for (const auto& e : fs::directory_iterator(dir / "ws"))
    if (e.is_directory() && e.path().filename() != "tablo") ++covers;
  std::printf("coverages made: %zu\n", covers);
  if (!keep) fs::remove_all(dir);
  return ok && covers == static_cast<std::size_t>(layers) + 1 ? 0 : 1;
}
