// The context table and its number writer. VALCTX answers in one 32-bit cell because its callers
// read some codes as reals and others as integers from the same routine.
#include "gavlib/ctxsys/ctxsys.h"

#include <bit>
#include <memory>
#include <string>

#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"

namespace {

// Keeps the one context table of the process and answers questions about it by code number. VALCTX
// reads either a general word or, through the current entry and its map, a word of that entry's
// row; VALCTS hands the same answer back through an argument. CTXNUM writes numbers to the
// precision that CTXPRE stored in the table. ctxReset assigns a fresh table in place, so
// references from ctxTable() stay valid.
std::unique_ptr<ContextTable>& holder() {
  static auto t = std::make_unique<ContextTable>();
  return t;
}

// Index in ContextTable::rows of each single-word per-row code.
int rowListOf(int32_t code) {
  switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 8: return 2;
    case 9: return 3;
    case 10: return 4;
    case 23: return 5;
    case 24: return 6;
    case 25: return 7;
    case 26: return 8;
    case 27: return 9;
    case 29: return 10;
    default: return -1;
  }
}

bool isReal(int32_t code) {
  switch (code) {
    case 1: case 3: case 5: case 7: case 8: case 9: case 15: case 24: case 25: case 26:
    case 28: case 29: case 30:
      return true;
    default:
      return false;
  }
}

}  // namespace

ContextTable& ctxTable() { return *holder(); }
void ctxReset() { *holder() = ContextTable(); }
GAV_REGISTER_RESET("context table", ctxReset);

int32_t ctxRealCell(float value) { return std::bit_cast<int32_t>(value); }

void CTXPRE(const int32_t& precision) { ctxTable().precision = precision; }

// Free format is tested first, then zero or more decimals. A negative precision gives the count of
// leading digits to keep: at -3, 12345 becomes "123xx." and, the sign not counting as a digit,
// -12345 becomes "-123xx.".
void CTXNUM(const double& value, Text field) {
  int32_t p = ctxTable().precision;
  if (p == kCtxFreeFormat) return CHRDBL(value, field);
  if (p >= 0) return CHRNUM(value, p, field);
  CHRNUM(value, 0, field);
  std::size_t len = Field::len(field);
  std::size_t sign = len > 0 && field[0] == '-' ? 1 : 0;
  // Digits beyond the first n of the integer part are masked, so a value is shown only to
  // the precision its source holds; the "." says the number goes on.
  std::size_t keep = static_cast<std::size_t>(-static_cast<int64_t>(p)) + sign;
  for (std::size_t i = keep; i < len; ++i) field[i] = 'x';
  if (len < field.size()) field[len] = '.';
}

void CTXHWD(std::span<const int32_t, 3> words, int32_t& value, int32_t& flag) {
  flag = 0;
  std::array<int32_t, 3> w{};
  // SWPWRD swaps in place, so it works on a copy and the caller's words stay as they are.
  MOVEI(words, w, 3);
  SWPWRD(std::span<int32_t>(w), 3);
  // The low 16 bits of the first swapped word, read as signed: 0xffff is -1 and raises the flag.
  // In that case value is left untouched.
  auto half = static_cast<int16_t>(static_cast<uint32_t>(w[0]) & 0xffffu);
  if (half < 0) {
    flag = -1;
    return;
  }
  value = half;
}

int32_t VALCTX(const int32_t& code) {
  if (code < 1 || code > 30) {
    MESRTN(Field::of("VALCTX"));
    FATAL(Field::of("BAD ITYPE "));
  }
  const ContextTable& t = ctxTable();
  bool inRange = t.current >= 1 && t.current <= kCtxRows;
  int row = -1;
  if (inRange) {
    // Both the current entry and the mapped row count from 1; if either is out of range, row stays
    // -1.
    int32_t r = t.entryMap[static_cast<std::size_t>(t.current - 1)];
    if (r >= 1 && r <= kCtxRows) row = r - 1;
  }
  int32_t word = 0;
  switch (code) {
    case 5: word = t.current; break;
    case 7: word = t.word7; break;
    case 13: word = t.word13; break;
    case 14: word = t.word14; break;
    case 15: word = t.precision; break;
    case 16: word = t.word16; break;
    case 30: word = t.word30; break;
    case 17: case 18: case 19: case 20: case 21: case 22: return 0;
    default: {
      // Without a row the cell is 0, which reads as zero both as an integer and as a real.
      if (row < 0) return 0;
      auto r = static_cast<std::size_t>(row);
      if (int k = rowListOf(code); k >= 0) {
        word = t.rows[static_cast<std::size_t>(k)][r];
      } else if (code == 6 || code == 4) {
        word = t.pairs[0][r][code == 6 ? 0 : 1];
      } else if (code == 11 || code == 12) {
        word = t.pairs[1][r][code == 11 ? 0 : 1];
      } else {  // 3, 28
        int32_t v = 0, flag = 0;
        CTXHWD(t.triples[code == 3 ? 0 : 1][r], v, flag);
        // Returned directly because the real is already built here; a flagged half word shows as
        // -1.0.
        return ctxRealCell(flag ? -1.0f : static_cast<float>(v));
      }
    }
  }
  // Real codes are converted before the bits are taken: precision 2 under code 15 returns the bits
  // of 2.0, not the integer 2. A caller must read the cell in the kind isReal gives for the code.
  return isReal(code) ? ctxRealCell(static_cast<float>(word)) : word;
}

void VALCTS(const int32_t& code, int32_t& cell) { cell = VALCTX(code); }
