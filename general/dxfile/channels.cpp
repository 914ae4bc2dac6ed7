// The channel table and the routines that open, create, read, write and close drawings on it.
// A channel remembers why its last read failed, so a command can tell a clean end of file from
// a damaged drawing although both give status -1.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include "general/dxfile/dxfile.h"
#include "general/dxfile/dxinternal.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/units.h"

namespace dxf {
namespace {
struct ChannelTable {
  std::array<Channel, kChannels> c;
  void reset() { c.fill(Channel{}); }
};
ChannelTable& table() {
  static ChannelTable t;
  return t;
}

// Text files on logical units; the name's own component is lower-cased, with the name as typed
// as the fall-back, as the text-file layer does for every command.
int32_t openText(CText name, int32_t& unit, bool create) {
  int32_t st = 0;
  LUNGET(unit, st);
  if (st != 0) return -1;
  std::string typed = Field::str(name);
  std::string lower = gvLowerName(typed);
  UnitOpen how = create ? UnitOpen::New : UnitOpen::Old;
  if (gvUnitOpen(unit, lower, how) == 0 || (lower != typed && gvUnitOpen(unit, typed, how) == 0))
    return 0;
  LUNGIV(unit);
  return -1;
}
void closeText(int32_t unit) {
  gvUnitClose(unit);
  LUNGIV(unit);
}
}  // namespace

Channel* channel(int32_t number) {
  if (number < 1 || number > kChannels) return nullptr;
  return &table().c[static_cast<std::size_t>(number - 1)];
}

}  // namespace dxf

using dxf::Channel;

void DXINIT() { dxf::table().reset(); }

void DXSLOT(int32_t& channel) {
  for (int32_t n = 1; n <= dxf::kChannels; ++n) {
    if (!dxf::channel(n)->inuse) {
      channel = n;
      return;
    }
  }
  channel = -1;
}

void DXEXIS(CText name, int32_t& release, int32_t& binary, int32_t& crflag, int32_t& status) {
  release = binary = crflag = 0;
  MEXIST(name, status);
  if (status != 0) return;
  MESRTN("DXEXIS");
  int32_t slot = 0, st = 0;
  dxopnC(&slot, name.data(), static_cast<int32_t>(name.size()), 1, &st);
  if (st != 0) {
    NONFTL("Error opening DXF file (DXEXIS)");
    status = -2;
    return;
  }
  std::array<char, 24> head{};
  dxiofC(slot, 2, head.data(), 24, &st);
  dxclsC(slot);
  if (st != 0) {
    NONFTL("Error reading DXF file (DXEXIS)");
    status = -2;
    return;
  }
  if (std::string_view(head.data(), 18) == dxf::kSentinel) {
    binary = 1;
    release = (head[22] == 0 && head[23] == 0) ? 13 : -1;
  } else {
    crflag = std::find(head.begin(), head.begin() + 22, '\r') != head.begin() + 22 ? 1 : 0;
  }
  status = 0;
}

void DXOPEN(int32_t& channel, CText name, int32_t& status) {
  int32_t release = 0, binary = 0, crflag = 0;
  DXEXIS(name, release, binary, crflag, status);
  if (status != 0) return;
  MESRTN("DXOPEN");
  DXSLOT(channel);
  if (channel < 0) {
    NONFTL("ERROR -- too many DXF files open.");
    status = -1;
    return;
  }
  int32_t handle = 0;
  if (binary) {
    dxopnC(&handle, name.data(), static_cast<int32_t>(name.size()), 1, &status);
    if (status == 0) {
      std::array<char, 22> sentinel{};
      dxiofC(handle, 2, sentinel.data(), 22, &status);
      if (status != 0) dxclsC(handle);
    }
  } else {
    status = dxf::openText(name, handle, false);
  }
  if (status != 0) {
    NONFTL("ERROR -- failed to open DXF file.");
    return;
  }
  Channel& ch = *dxf::channel(channel);
  ch = Channel{};
  ch.inuse = 1;
  ch.handle = handle;
  ch.binary = binary;
  ch.crflag = crflag;
  ch.precision = -1;
  ch.where = binary ? 22 : 0;
}

void DXCREA(int32_t& channel, CText name, const int32_t& binary, const int32_t& precision,
            int32_t& status) {
  MESRTN("DXCREA");
  DXSLOT(channel);
  if (channel < 0) {
    NONFTL("ERROR -- too many DXF files open.");
    channel = 0;
    status = -1;
    return;
  }
  int32_t handle = 0;
  if (binary) {
    dxopnC(&handle, name.data(), static_cast<int32_t>(name.size()), 2, &status);
    if (status == 0) {
      std::string sentinel(dxf::kSentinel);
      sentinel += std::string{'\r', '\n', '\x1a', '\0'};
      dxiofC(handle, 1, sentinel.data(), 22, &status);
      if (status != 0) dxclsC(handle);
    }
  } else {
    status = dxf::openText(name, handle, true);
  }
  if (status != 0) {
    channel = 0;
    status = -1;
    return;
  }
  Channel& ch = *dxf::channel(channel);
  ch = Channel{};
  ch.inuse = 1;
  ch.handle = handle;
  ch.binary = binary ? 1 : 0;
  ch.precision = precision;
}

void DXCLOS(const int32_t& channel) {
  Channel* ch = dxf::channel(channel);
  if (!ch || !ch->inuse) return;
  if (ch->binary)
    dxclsC(ch->handle);
  else
    dxf::closeText(ch->handle);
  *ch = Channel{};
}

void DXDELE(CText name, const int32_t&, int32_t& status) {
  // Both forms are plain files here; the word-file layer deletes the same way.
  ADELET(name, status);
}

void DXREAD(const int32_t& channel, int32_t& code, Text value, double& real, int32_t& ivalue,
            const int32_t& length, int32_t& status) {
  code = 0;
  ivalue = 0;
  real = 0.0;
  status = -1;
  Channel* ch = dxf::channel(channel);
  if (!ch || !ch->inuse) {
    Field::blank(value);
    return;
  }
  dxf::Group g;
  g.value = value.first(std::min(value.size(), static_cast<std::size_t>(std::max(length, 0))));
  // An ASCII group always fills its part of the field; a binary one may leave it.
  Field::blank(ch->binary ? value : value.subspan(g.value.size()));
  status = ch->binary ? dxf::binaryRead(*ch, g) : dxf::asciiRead(*ch, g);
  if (status != 0) {
    Field::blank(value);
    return;
  }
  code = g.code;
  real = g.real;
  ivalue = g.ivalue;
}

void DXWRIT(const int32_t& channel, const int32_t& code, CText value, const double& real,
            const int32_t& ivalue, const int32_t& length, int32_t& status) {
  status = -1;
  Channel* ch = dxf::channel(channel);
  if (!ch || !ch->inuse) return;
  dxf::Group g;
  g.code = code;
  g.real = real;
  g.ivalue = ivalue;
  CText v = value.first(std::min(value.size(), static_cast<std::size_t>(std::max(length, 0))));
  status = ch->binary ? dxf::binaryWrite(*ch, g, v) : dxf::asciiWrite(*ch, g, v);
}

int32_t dxfault(int32_t channel) {
  Channel* ch = dxf::channel(channel);
  return ch ? ch->fault : 0;
}

int64_t dxwhere(int32_t channel) {
  Channel* ch = dxf::channel(channel);
  return ch ? ch->where : 0;
}

std::string dxdamage(CText file, int32_t channel, bool inEntities, bool sawEofGroup) {
  Channel* ch = dxf::channel(channel);
  if (!ch) return {};
  std::string name = Field::str(file);
  std::string where = (ch->binary ? "byte " : "line ") + std::to_string(ch->where);
  std::string why;
  switch (ch->fault) {
    case kDxMalformed:
      // Not one group of the file reads: it is some other kind of file.
      if (!ch->binary && ch->where <= 2) return name + " is not a DXF file: its first group cannot be read.";
      why = "a group that cannot be read near " + where;
      break;
    case kDxTruncated: why = "the file ends inside a group near " + where; break;
    default:
      if (inEntities) why = "the file ends inside its ENTITIES section";
      else if (!sawEofGroup) why = "the file ends without its EOF group";
      break;
  }
  return why.empty() ? why : "The DXF file " + name + " is damaged: " + why + ".";
}

std::string dxrefusal(CText file) { return gvOpenFailure(Field::view(file)); }

std::string dxtooshort(CText file) {
  // A DXF file's first 24 bytes tell its form (DXEXIS reads them); fewer cannot be a drawing.
  constexpr long long kHead = 24;
  std::string name = Field::str(file);
  long long size = gvFileSize(name);
  if (size <= 0 || size >= kHead) return {};
  std::ifstream in(name, std::ios::binary);
  if (!in) in.open(gvLowerName(name), std::ios::binary);
  std::string head(static_cast<std::size_t>(size), '\0');
  if (!in.read(head.data(), size)) return {};
  // As for a longer file: one whose first line is no group code is some other kind of file.
  std::string_view first(head);
  first = first.substr(0, first.find('\n'));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  int32_t code = 0;
  if (head.rfind(dxf::kSentinel, 0) != 0 && dxf::parseAsciiCode(first, code) != 0)
    return name + " is not a DXF file: its first group cannot be read.";
  return "The DXF file " + name + " is damaged: it holds only " + std::to_string(size) + " bytes.";
}
