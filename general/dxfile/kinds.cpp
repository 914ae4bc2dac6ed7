// Value kinds by group code. The readers of the two forms differ: the binary form carries no
// value at all for most text codes above 79, and four-byte integers from 1080 on.
#include "general/dxfile/dxinternal.h"

namespace dxf {

Kind asciiReadKind(int32_t code) {
  if (code < 0) return Kind::Text;
  if (code <= 9) return Kind::Text;
  if (code <= 59) return Kind::Real;
  if (code <= 79) return Kind::Int2;
  if (code <= 139) return Kind::Text;
  if (code <= 149) return Kind::Real;
  if (code <= 169) return Kind::Text;
  if (code <= 179) return Kind::Int2;
  if (code <= 209) return Kind::Text;
  if (code <= 239) return Kind::Real;
  if (code <= 1003) return Kind::Text;
  if (code == 1004) return Kind::Chunk;
  if (code <= 1009) return Kind::Text;
  if (code <= 1059) return Kind::Real;
  if (code <= 1079) return Kind::Int2;  // 1071 included: the ASCII form reads any integer
  return Kind::Text;
}

Kind binaryReadKind(int32_t code) {
  if (code < 0) return Kind::None;
  if (code <= 9) return Kind::Text;
  if (code <= 59) return Kind::Real;
  if (code <= 79) return Kind::Int2;
  if (code <= 139) return Kind::None;
  if (code <= 149) return Kind::Real;
  if (code <= 169) return Kind::None;
  if (code <= 179) return Kind::Int2;
  if (code <= 209) return Kind::None;
  if (code <= 239) return Kind::Real;
  if (code <= 999) return Kind::None;
  if (code <= 1003) return Kind::Text;
  if (code == 1004) return Kind::Chunk;
  if (code <= 1009) return Kind::Text;
  if (code <= 1059) return Kind::Real;
  if (code == 1071) return Kind::Int4;
  if (code <= 1079) return Kind::Int2;
  return Kind::Int4;
}

// The writers follow the readers for 140-149 and 170-179 too, so that what they write reads
// back: a real of code 140 written as its (possibly blank) text would come back as 0.
Kind asciiWriteKind(int32_t code) {
  if (code >= 0 && code <= 9) return Kind::Text;
  if ((code >= 10 && code <= 59) || (code >= 140 && code <= 149) ||
      (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059))
    return Kind::Real;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) ||
      (code >= 1060 && code <= 1070) || (code >= 1072 && code <= 1079))
    return Kind::Int2;
  if (code == 1004) return Kind::Chunk;
  if (code == 1071) return Kind::Long;
  return Kind::Text;
}

Kind binaryWriteKind(int32_t code) {
  if (code >= 1080) return Kind::Int4;
  if (code == 1071) return Kind::Int4;
  Kind k = asciiWriteKind(code);
  if (k == Kind::Text && !((code >= 0 && code <= 9) || (code >= 1000 && code <= 1009)))
    return Kind::None;  // code only
  return k;
}

}  // namespace dxf
