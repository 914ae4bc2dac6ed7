/*
 * Answers whether a path is writable, asking the installed hook first and access() only when none
 * is set.
 */
#include "platform/gvbase/writeaccess.h"

#include <unistd.h>

namespace {
std::function<bool(const std::string&)>& hook() {
  static std::function<bool(const std::string&)> h;
  return h;
}
}  // namespace

bool gvCanWrite(const std::string& path) {
  if (hook()) return hook()(path);
  return ::access(path.c_str(), W_OK) == 0;
}

void gvSetWriteAccessHook(std::function<bool(const std::string&)> h) { hook() = std::move(h); }
