// Private to the DXF group library: the channel table, the value kinds of each form and the
// readers and writers of the two forms. Other modules use dxfile.h only.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "general/dxfile/dxfile.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/text.h"

namespace dxf {

struct Channel {
  int32_t inuse = 0;
  int32_t handle = 0;  // logical unit (ASCII) or byte-stream slot (binary)
  int32_t binary = 0;
  int32_t crflag = 0;
  int32_t precision = -1;
  int32_t fault = 0;   // DxFault of the last failed read
  int64_t where = 0;   // lines read (ASCII) or bytes read (binary)
};
constexpr int32_t kChannels = 10;
Channel* channel(int32_t number);  // nullptr outside 1..10

enum class Kind { None, Text, Real, Int2, Int4, Chunk, Long };
// Kind of a value as the ASCII reader and the block store read it.
Kind asciiReadKind(int32_t code);
// Kind as the binary reader reads it.
Kind binaryReadKind(int32_t code);
// Kind as the writers write it; the binary form uses Int2/Int4 and None for "code only".
Kind asciiWriteKind(int32_t code);
Kind binaryWriteKind(int32_t code);

// One group in flight. `value` is the caller's field cut to the length it gave.
struct Group {
  int32_t code = 0;
  Text value;
  double real = 0.0;
  int32_t ivalue = 0;
};

// Puts the value text, left-justified, into g.value and types it by the code's kind.
// 0, or kDxMalformed.
int32_t typeAsciiValue(Group& g, std::string_view text);
// The value text as it is kept: without its leading and trailing blanks.
std::string_view keptValue(std::string_view text);
// Types a kept value text (cut to its field) by the code's kind into real or ivalue; a chunk's
// bytes ([n, bytes]) go to *chunk when given. 0, or kDxMalformed.
int32_t typeKeptValue(int32_t code, std::string_view value, double& real, int32_t& ivalue,
                      std::string* chunk = nullptr);
// Parses an ASCII code line ("(I8)" after the CR is removed). 0, or kDxMalformed.
int32_t parseAsciiCode(std::string_view line, int32_t& code);

// Reads one ASCII group from the channel. 0, or -1 with ch.fault set.
int32_t asciiRead(Channel& ch, Group& g);
// The same read without a value field: value is the kept text cut to width, valid until the
// next read of the channel; a chunk is checked but not decoded. 0, or -1 with ch.fault set.
int32_t asciiReadKept(Channel& ch, int32_t& code, std::string_view& value, double& real,
                      int32_t& ivalue, std::size_t width);
int32_t asciiWrite(Channel& ch, const Group& g, CText value);
// Formats code and value lines by the ASCII writer's rules.
void formatAscii(const Group& g, CText value, int32_t precision, std::string& codeLine,
                 std::string& valueLine);

// A value text as Field::view gives a field holding it: without the blanks after it, up to a
// NUL in it, without the blanks before that NUL.
inline std::string_view keptText(std::string_view v) {
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  const void* nul = v.empty() ? nullptr : std::memchr(v.data(), '\0', v.size());
  if (!nul) return v;
  v = v.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - v.data()));
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

// Collects the groups of one entity from an ASCII channel into e (its members but the group
// reset by the caller), up to
// the code-0 group, whose kept value goes into e.group (blanked when a read fails first): the
// groups as asciiReadKept gives them. 0, or -1 with ch.fault set.
int32_t asciiCollect(Channel& ch, DxfEntity& e);

// The field set to the value and upper-cased; the blanks that pad it need no folding.
inline void setUpper(Text field, std::string_view value) {
  Field::set(field, value);
  CHRFCS(field.first(std::min(value.size(), field.size())));
}

// Keeps one group in the entity record (codes 0 and failures are the caller's); text() gives
// the group's value as Field::view gives it, asked only of the codes that keep a text.
template <class TextOf>
inline void keepGroup(DxfEntity& e, int32_t code, TextOf text, double real, int32_t ivalue) {
  if (code >= 10 && code <= 13) {
    e.x[static_cast<std::size_t>(code - 10)] = real;
    e.npts = std::max(e.npts, code - 9);
  } else if (code >= 20 && code <= 23) {
    e.y[static_cast<std::size_t>(code - 20)] = real;
    e.npts = std::max(e.npts, code - 19);
  } else {
    switch (code) {
      case 1: e.text.set(text()); break;
      case 2: e.name.set(text()); break;
      case 5: e.handle.set(text()); break;
      case 6: setUpper(e.ltype, text()); break;
      case 7: setUpper(e.style, text()); break;
      case 8: setUpper(e.layer, text()); break;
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

int32_t binaryRead(Channel& ch, Group& g);
int32_t binaryWrite(Channel& ch, const Group& g, CText value);

constexpr std::string_view kSentinel = "AutoCAD Binary DXF";

}  // namespace dxf
