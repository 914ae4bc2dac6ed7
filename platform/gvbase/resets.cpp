// The registry of resets, built during static initialisation.
#include "platform/gvbase/resets.h"

#include <utility>

namespace {
std::vector<std::pair<std::string, ResetFn>>& registry() {
  static std::vector<std::pair<std::string, ResetFn>> r;
  return r;
}
}  // namespace

void gvRegisterReset(const char* name, ResetFn fn) {
  std::string key = name ? name : "";
  for (auto& [n, f] : registry()) {
    if (n == key) {
      f = fn;
      return;
    }
  }
  registry().emplace_back(std::move(key), fn);
}

void gvResetProcessState() {
  // Copied: a reset may (rarely) register another block on first use.
  auto steps = registry();
  for (const auto& [name, fn] : steps)
    if (fn) fn();
}

std::vector<std::string> gvResetNames() {
  std::vector<std::string> names;
  for (const auto& [n, f] : registry()) names.push_back(n);
  return names;
}
