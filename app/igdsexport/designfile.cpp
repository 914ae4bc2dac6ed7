// Design-file routines of igdsexport: create, open, close, delete, the element reader used on
// seed, cell library and source files, the element write and the end word.
// The buffer holds words in native order; they are put into file order only in a copy.
#include <algorithm>

#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/wordfile.h"

namespace {
// Reads count words at position into the buffer from word `first`, in native order.
void readWords(int32_t unit, int32_t position, int32_t first, int32_t count, int32_t& status) {
  auto span = std::span<uint16_t>(igx.eb.w).subspan(static_cast<std::size_t>(first - 1),
                                                     static_cast<std::size_t>(count));
  MXFER(unit, position, 2, span, count, status);
  if (status != 0) return;
  for (uint16_t& w : span) SWI2LN(w);
}
}  // namespace

void IGDCRE(int32_t& unit, CText name, int32_t& status) { MCREAT(unit, name, status); }

void IGDOPN(int32_t& unit, CText name, int32_t mode, int32_t& status) {
  MOPEN(unit, name, mode, status);
  if (status != 0) return;
  int32_t words = 0;
  MWORDB(unit, words, status);
  if (status != 0) {
    MCLOSE(unit);  // a failed open leaves no unit behind
    return;
  }
  if (words == 0) status = 1;
}

void IGDCLS(int32_t unit) { MCLOSE(unit); }

void IGDDEL(CText name, int32_t& status) { MDELET(name, status); }

void IGDRDE(int32_t unit, int32_t& position, int32_t& status) {
  status = 0;
  for (;;) {
    readWords(unit, position, 1, 1, status);
    if (status != 0) return;
    ++position;
    if (igx.eb(1) == kIgdsEndWord) {
      igx.curType = kIgdsEndOfDesign;
      return;
    }
    readWords(unit, position, 2, 1, status);
    if (status != 0) return;
    ++position;
    int32_t follow = igx.eb(2);
    igx.curType = (igx.eb(1) >> 8) & 127;
    if (igx.eb(1) & 0x8000) {
      position += follow;
      continue;
    }
    if (follow < kIgdsMinFollow || follow > kIgdsMaxFollow) {
      status = 1;
      return;
    }
    readWords(unit, position, 3, follow, status);
    if (status != 0) return;
    position += follow;
    // A short element must not show the words of the one read before it.
    std::fill(igx.eb.w.begin() + follow + 2, igx.eb.w.end(), uint16_t{0});
    return;
  }
}

void IGDSW(int32_t unit, int32_t length, int32_t linkage, int32_t& status) {
  status = 0;
  if (length >= 1 && length <= kIgdsMaxWords) {
    igx.eb(2) = static_cast<uint16_t>(length - 2);
    igx.eb(kIgdsAttrIndexWord) = static_cast<uint16_t>(length - linkage - 16);
    std::array<uint16_t, kIgdsMaxWords> out;
    std::copy_n(igx.eb.w.begin(), length, out.begin());
    for (int32_t i = 0; i < length; ++i) SWI2NL(out[static_cast<std::size_t>(i)]);
    MXFER(unit, igx.outPos, 1, std::span<uint16_t>(out), length, status);
  } else {
    status = -1;
  }
  if (status != 0) {
    MESRTN(Field::of("IGDSW"));
    FATAL(Field::of("Cannot write element to output IGDS file (IGDSW)"));
  }
  igx.outPos += length;
}

void WRTEOD(int32_t unit) {
  igx.eb(1) = kIgdsEndWord;
  int32_t status = 0;
  IGDSW(unit, 1, 0, status);
}
