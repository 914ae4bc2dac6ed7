/*
 * Answers a yes/no switch: a value set by gvSetNames83 wins until RESET83 clears it, and otherwise
 * GAV_NAMES83 turns it off only when it is exactly "0".
 */
#include "platform/gvbase/names83.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {
std::optional<bool>& chosen() {
  static std::optional<bool> c;
  return c;
}
}  // namespace

bool YES83ISON() {
  if (chosen()) return *chosen();
  const char* s = std::getenv("GAV_NAMES83");
  return !(s && std::string(s) == "0");
}

void gvSetNames83(bool on) { chosen() = on; }

bool IS83WORKSPACE(const std::string& probe) {
  std::filesystem::path tablo = std::filesystem::path(probe).parent_path() / "tablo";
  std::error_code ec;
  // Tested first, so gav.dir decides when both entries exist; with neither, the general switch
  // answers.
  if (std::filesystem::exists(tablo / "gav.dir", ec)) return true;
  if (std::filesystem::exists(tablo / "gavdr9", ec)) return false;
  return YES83ISON();
}

void RESET83() { chosen().reset(); }
