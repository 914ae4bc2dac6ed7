// Call tables kept by family; the registration order is kept so that it can be checked.
#include "platform/gvbase/calltab.h"

#include "platform/gvbase/resets.h"

#include <map>
#include <memory>
#include <string>

// Both members hold the same ids: byId serves lookups, while order has one entry per id, in order
// of first registration.
struct CallTable {
  std::map<int32_t, CallFn> byId;
  std::vector<std::pair<int32_t, CallFn>> order;
};

namespace {
std::map<std::string, std::unique_ptr<CallTable>>& families() {
  // Built on first use, so registrations made during static initialisation elsewhere do not depend
  // on the link order.
  static std::map<std::string, std::unique_ptr<CallTable>> f;
  return f;
}
}  // namespace

CallTable* gvCallFamily(const char* family) {
  // A null name shares the table of the empty name.
  auto& slot = families()[family ? family : ""];
  if (!slot) slot = std::make_unique<CallTable>();
  return slot.get();
}

CallTable* BASE_Call(int32_t) { return gvCallFamily("base"); }
CallTable* PROJECT_Call(int32_t) { return gvCallFamily("project"); }

void CALL_SetCall(CallTable* table, int32_t id, CallFn fn) {
  if (!table) return;
  auto it = table->byId.find(id);
  if (it == table->byId.end()) {
    table->order.emplace_back(id, fn);
  } else {
    // Replaces the routine in place: registering 16, 17 and then 16 again leaves the order 16, 17.
    for (auto& e : table->order)
      if (e.first == id) e.second = fn;
  }
  table->byId[id] = fn;
}

CallFn CALL_GetCall(CallTable* table, int32_t id) {
  if (!table) return nullptr;
  auto it = table->byId.find(id);
  return it == table->byId.end() ? nullptr : it->second;
}

std::vector<std::pair<int32_t, CallFn>> gvCallOrder(CallTable* table) {
  return table ? table->order : std::vector<std::pair<int32_t, CallFn>>{};
}

void gvCallReset() {
  // Tables are emptied but not removed, so pointers handed out by gvCallFamily stay valid.
  for (auto& [name, t] : families()) {
    t->byId.clear();
    t->order.clear();
  }
}
GAV_REGISTER_RESET("call tables", gvCallReset);
