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

// The field set to the value and upper-cased; the blanks that pad it need no folding.
void setUpper(Text field, std::string_view value) {
  Field::set(field, value);
  CHRFCS(field.first(std::min(value.size(), field.size())));
}

// Keeps one group in the record (codes 0 and failures are the caller's); value is the group's
// field, or its kept text.
void take(DxfEntity& e, int32_t code, CText value, double real, int32_t ivalue) {
  if (code >= 10 && code <= 13) {
    e.x[static_cast<std::size_t>(code - 10)] = real;
    e.npts = std::max(e.npts, code - 9);
  } else if (code >= 20 && code <= 23) {
    e.y[static_cast<std::size_t>(code - 20)] = real;
    e.npts = std::max(e.npts, code - 19);
  } else {
    switch (code) {
      case 1: e.text.set(Field::view(value)); break;
      case 2: e.name.set(Field::view(value)); break;
      case 5: e.handle.set(Field::view(value)); break;
      case 6: setUpper(e.ltype, Field::view(value)); break;
      case 7: setUpper(e.style, Field::view(value)); break;
      case 8: setUpper(e.layer, Field::view(value)); break;
      case 30:
      case 38: e.elev = real; break;
      case 39: e.thick = real; break;
      case 40: e.v40 = real; break;
      case 41: e.v41 = real; break;
      case 42: e.v42 = real; break;
      case 50: e.a50 = real; break;
      case 51: e.a51 = real; break;
      case 62: e.color = ivalue; break;
      case 70: e.flags = ivalue; break;
      default: break;
    }
  }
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
    for (;;) {
      int32_t code = 0, ivalue = 0;
      double real = 0.0;
      std::string_view value;
      if (dxf::asciiReadKept(*ch, code, value, real, ivalue, e.group.size()) != 0) {
        Field::blank(e.group);
        status = -1;
        return;
      }
      status = 0;
      if (code == 0) {
        e.group.set(value);
        return;
      }
      take(e, code, Field::of(value), real, ivalue);
    }
  }
  for (;;) {
    int32_t code = 0, ivalue = 0;
    double real = 0.0;
    readGroup(source, code, e.group, real, ivalue, length, status);
    if (status < 0 || code == 0) return;
    take(e, code, e.group, real, ivalue);
  }
}
