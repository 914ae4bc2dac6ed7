// The entity collector: the groups of one entity into the shared record, up to the code-0
// group that names the next entity. Codes the record has no field for are read and dropped.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "general/dxfile/dxfile.h"
#include "general/dxfile/dxinternal.h"
#include "platform/gvbase/text.h"

DxfEntity DXFENT;

// The text fields after the group lie one after the other, to handle: one fill blanks them.
static_assert(std::is_standard_layout_v<DxfEntity> && std::is_trivially_copyable_v<DxfEntity>);
static_assert(offsetof(DxfEntity, name) == offsetof(DxfEntity, text) + sizeof(DxfEntity::text) &&
              offsetof(DxfEntity, layer) == offsetof(DxfEntity, name) + sizeof(DxfEntity::name) &&
              offsetof(DxfEntity, ltype) == offsetof(DxfEntity, layer) + sizeof(DxfEntity::layer) &&
              offsetof(DxfEntity, style) == offsetof(DxfEntity, ltype) + sizeof(DxfEntity::ltype) &&
              offsetof(DxfEntity, handle) == offsetof(DxfEntity, style) + sizeof(DxfEntity::style));

namespace {
// Every member but the group to its initial value: for a collection that sets the group itself.
void resetBody(DxfEntity& e) {
  constexpr std::size_t kFrom = offsetof(DxfEntity, text);
  constexpr std::size_t kTo = offsetof(DxfEntity, handle) + sizeof(DxfEntity::handle);
  std::memset(reinterpret_cast<char*>(&e) + kFrom, ' ', kTo - kFrom);
  e.x = {};
  e.y = {};
  e.npts = 0;
  e.thick = e.v40 = e.v41 = e.v42 = e.a50 = e.elev = 0;
  e.a51 = 360.0;
  e.color = e.flags = 0;
}
}  // namespace

void DxfEntity::reset() {
  // Every member to its initial value, as a blank record has it; filling the text fields (in
  // one run of bytes) is cheaper than copying a whole blank record for every entity.
  group.c.fill(' ');
  resetBody(*this);
}

namespace {
DxGroupSource groupSource = nullptr;

void readGroup(const int32_t& source, int32_t& code, Text value, double& real, int32_t& ivalue,
               const int32_t& length, int32_t& status) {
  if (groupSource)
    groupSource(source, code, value, real, ivalue, length, status);
  else
    DXREAD(source, code, value, real, ivalue, length, status);
}

// The ASCII channel DXFRD may read itself, or nullptr when the groups go through DXREAD or
// an installed source.
dxf::Channel* directChannel(int32_t source) {
  if (groupSource) return nullptr;
  dxf::Channel* ch = dxf::channel(source);
  return ch && ch->inuse && !ch->binary ? ch : nullptr;
}
}  // namespace

void dxSetGroupSource(DxGroupSource source) { groupSource = source; }

void DXFRD(const int32_t& source, int32_t& status) {
  DxfEntity& e = DXFENT;
  const int32_t length = 255;
  if (dxf::Channel* ch = directChannel(source)) {
    // The groups as DXREAD would give them, without writing each value into the group field:
    // only the code-0 group that ends the entity stays in it (or blanks, when a read fails).
    resetBody(e);
    status = dxf::asciiCollect(*ch, e);
    return;
  }
  e.reset();
  for (;;) {
    int32_t code = 0, ivalue = 0;
    double real = 0.0;
    readGroup(source, code, e.group, real, ivalue, length, status);
    if (status < 0 || code == 0) return;
    dxf::keepGroup(e, code, [&] { return e.group.view(); }, real, ivalue);
  }
}
