// The thread table and its names.
#include "zml/zml/threads.h"

#include "platform/gvbase/resets.h"
#include "zml/zml/records.h"

ThreadTable& thrtab() {
  static ThreadTable t;
  return t;
}
ThreadNames& thrnames() {
  static ThreadNames n;
  return n;
}
namespace {
void thrtabReset() {
  thrtab() = ThreadTable();
  thrnames() = ThreadNames();
}
}  // namespace
GAV_REGISTER_RESET("thrtab", thrtabReset);

std::string_view currentThreadName() {
  int32_t c = thrtab().curthr;
  if (c < 1 || c > ThreadTable::kSlots) return "";
  return thrnames().name[static_cast<std::size_t>(c - 1)].view();
}
