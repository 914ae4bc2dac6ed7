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

// The text fields lie one after the other, from group to handle: one fill blanks them all.
static_assert(std::is_standard_layout_v<DxfEntity> && std::is_trivially_copyable_v<DxfEntity>);
static_assert(offsetof(DxfEntity, text) == offsetof(DxfEntity, group) + sizeof(DxfEntity::group) &&
              offsetof(DxfEntity, name) == offsetof(DxfEntity, text) + sizeof(DxfEntity::text) &&
              offsetof(DxfEntity, layer) == offsetof(DxfEntity, name) + sizeof(DxfEntity::name) &&
              offsetof(DxfEntity, ltype) == offsetof(DxfEntity, layer) + sizeof(DxfEntity::layer) &&
              offsetof(DxfEntity, style) == offsetof(DxfEntity, ltype) + sizeof(DxfEntity::ltype) &&
              offsetof(DxfEntity, handle) == offsetof(DxfEntity, style) + sizeof(DxfEntity::style));

void DxfEntity::reset() {
  // Every member to its initial value, as a blank record has it; filling the text fields (in
  // one run of bytes) is cheaper than copying a whole blank record for every entity.
  constexpr std::size_t kFrom = offsetof(DxfEntity, group);
  constexpr std::size_t kTo = offsetof(DxfEntity, handle) + sizeof(DxfEntity::handle);
  std::memset(reinterpret_cast<char*>(this) + kFrom, ' ', kTo - kFrom);
  x = {};
  y = {};
  npts = 0;
  thick = v40 = v41 = v42 = a50 = elev = 0;
  a51 = 360.0;
  color = flags = 0;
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
  e.reset();
  const int32_t length = 255;
  if (dxf::Channel* ch = directChannel(source)) {
    // The groups as DXREAD would give them, without writing each value into the group field:
    // only the code-0 group that ends the entity stays in it.
    status = dxf::asciiCollect(*ch, e);
    return;
  }
  for (;;) {
    int32_t code = 0, ivalue = 0;
    double real = 0.0;
    readGroup(source, code, e.group, real, ivalue, length, status);
    if (status < 0 || code == 0) return;
    dxf::keepGroup(e, code, e.group, real, ivalue);
  }
}
