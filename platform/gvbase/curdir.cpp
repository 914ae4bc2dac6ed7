// Current directory routines. DPUSH keeps the directories it left on a stack; DPOP returns to
// the top one and drops it.
#include "platform/gvbase/curdir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& stack() {
  static std::vector<fs::path> s;
  return s;
}
}  // namespace

void DCREAT(CText dir, int32_t& status) {
  std::error_code ec;
  std::string d = Field::str(dir);
  status = !d.empty() && fs::create_directory(d, ec) && !ec ? 0 : -1;
}

void DPUSH(CText dir, int32_t& status) {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  if (ec) return status = -1, void();
  DSET(dir, status);
  if (status == 0) stack().push_back(here);
}

void DPOP() {
  if (stack().empty()) return;
  std::error_code ec;
  fs::current_path(stack().back(), ec);
  stack().pop_back();
}

void DSET(CText dir, int32_t& status) {
  std::error_code ec;
  std::string d = Field::str(dir);
  if (d.empty()) return status = -1, void();
  fs::current_path(d, ec);
  status = ec ? -1 : 0;
}

void DGET(Text name) {
  std::error_code ec;
  Field::set(name, fs::current_path(ec).string());
}
