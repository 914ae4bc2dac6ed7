// The binary form: a one-byte group code (255 escapes to a two-byte code), then the value in
// little-endian bytes by the code's binary kind. An end of file at a code byte is the clean end;
// anywhere else the file was cut inside a group.
#include <algorithm>
#include <cmath>
#include <string>

#include "general/dxfile/dxfile.h"
#include "general/dxfile/dxinternal.h"
#include "platform/gvbase/bytes.h"

namespace dxf {
namespace {

bool readBytes(Channel& ch, char* buf, int32_t n) {
  int32_t st = 0;
  dxiofC(ch.handle, 2, buf, n, &st);
  if (st != 0) return false;
  ch.where += n;
  return true;
}

// Binary DXF values are little-endian.
int16_t le16(const unsigned char* b) {
  return gvI16(std::span<const unsigned char, 2>(b, 2), ByteOrder::Little);
}
int32_t le32(const unsigned char* b) {
  return gvI32(std::span<const unsigned char, 4>(b, 4), ByteOrder::Little);
}

}  // namespace

int32_t binaryRead(Channel& ch, Group& g) {
  unsigned char b[8];
  if (!readBytes(ch, reinterpret_cast<char*>(b), 1)) {
    ch.fault = kDxEnd;
    return -1;
  }
  auto cut = [&] {
    ch.fault = kDxTruncated;
    return -1;
  };
  g.code = b[0];
  if (b[0] == 255) {
    if (!readBytes(ch, reinterpret_cast<char*>(b), 2)) return cut();
    g.code = le16(b);
  }
  switch (binaryReadKind(g.code)) {
    case Kind::Text: {
      // Bytes up to the terminating zero; a longer text than the work buffer is cut, but the
      // stream is read to its terminator so that the next group starts in the right place.
      std::string s;
      char c = 0;
      for (;;) {
        if (!readBytes(ch, &c, 1)) return cut();
        if (c == '\0') break;
        if (s.size() < 255) s.push_back(c);
      }
      Field::set(g.value, s);
      return 0;
    }
    case Kind::Real: {
      if (!readBytes(ch, reinterpret_cast<char*>(b), 8)) return cut();
      g.real = gvF64(std::span<const unsigned char, 8>(b, 8), ByteOrder::Little);
      // As in the text form: a NaN or an infinity is no coordinate, and would pass every
      // range test downstream.
      if (!std::isfinite(g.real)) {
        ch.fault = kDxMalformed;
        return -1;
      }
      return 0;
    }
    case Kind::Int2:
      if (!readBytes(ch, reinterpret_cast<char*>(b), 2)) return cut();
      g.ivalue = le16(b);
      return 0;
    case Kind::Int4:
    case Kind::Long:
      if (!readBytes(ch, reinterpret_cast<char*>(b), 4)) return cut();
      g.ivalue = le32(b);
      return 0;
    case Kind::Chunk: {
      if (!readBytes(ch, reinterpret_cast<char*>(b), 1)) return cut();
      std::string s(1, static_cast<char>(b[0]));
      std::string data(b[0], '\0');
      if (b[0] > 0 && !readBytes(ch, data.data(), b[0])) return cut();
      s += data;
      Field::set(g.value, s);
      return 0;
    }
    case Kind::None:
      return 0;
  }
  return 0;
}

int32_t binaryWrite(Channel& ch, const Group& g, CText value) {
  // Codes below 0 and from 255 to 999 have no binary form.
  if (g.code < 0 || (g.code >= 255 && g.code <= 999)) return -1;
  std::string out;
  auto put = [&](auto v) {
    char b[sizeof v];
    gvPutBytes(std::span<char>(b), 0, ByteOrder::Little, v);
    out.append(b, sizeof v);
  };
  if (g.code >= 1000) {
    out.push_back(static_cast<char>(255));
    put(static_cast<uint16_t>(g.code));
  } else {
    out.push_back(static_cast<char>(g.code));
  }
  switch (binaryWriteKind(g.code)) {
    case Kind::Text:
      if (value.size() >= 256) return -1;
      out.append(Field::view(value));
      out.push_back('\0');
      break;
    case Kind::Real: {
      put(g.real);
      break;
    }
    case Kind::Int2:
      put(static_cast<uint16_t>(g.ivalue));
      break;
    case Kind::Int4:
    case Kind::Long:
      put(static_cast<uint32_t>(g.ivalue));
      break;
    case Kind::Chunk:
      if (value.size() >= 128) return -1;
      out.push_back(static_cast<char>(value.size()));
      out.append(value.data(), value.size());
      break;
    case Kind::None:
      break;
  }
  int32_t st = 0;
  dxiofC(ch.handle, 1, out.data(), static_cast<int32_t>(out.size()), &st);
  return st == 0 ? 0 : -1;
}

}  // namespace dxf
