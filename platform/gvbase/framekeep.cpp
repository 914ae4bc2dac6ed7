// Kept parts live for the process; a part received again replaces its copy.
#include "platform/gvbase/framekeep.h"

#include <map>
#include <span>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/stream.h"

namespace {
// A function-local static is built on first use, so it does not depend on the initialization order
// of other source files.
std::map<int32_t, std::vector<int32_t>>& kept() {
  static std::map<int32_t, std::vector<int32_t>> k;
  return k;
}
}  // namespace

void gvFrameKeep(int32_t part, std::vector<int32_t> words) { kept()[part] = std::move(words); }

bool gvFrameResend(int32_t part) {
  auto it = kept().find(part);
  // A part kept with no words counts as not kept, and nothing is written to the stream for it.
  if (it == kept().end() || it->second.empty()) return false;
  SWRITE(static_cast<int32_t>(it->second.size()), std::span<const int32_t>(it->second));
  return true;
}

void gvFrameKeepReset() { kept().clear(); }
GAV_REGISTER_RESET("kept frame parts", gvFrameKeepReset);
