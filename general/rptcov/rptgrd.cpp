// RPTGRD and its record, over the grid library's description of the grid.
#include "general/rptcov/rptgrd.h"

#include <cstring>
#include <string>

#include "general/rptcov/rptsteps.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/namefold.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvgridio/describe.h"

namespace {
using rptcov::badCode;

// The flag is kept apart from the values: clearing it leaves the earlier numbers and names
// readable, so callers have to ask RPGQDS whether they count.
struct GridRecord {
  std::array<double, 10> doubles{};
  std::array<int32_t, 5> ints{};
  int32_t described = 0;
  Chars<128> name, full;
};
GridRecord& rec() {
  static GridRecord r;
  return r;
}
void recReset() { rec() = GridRecord(); }
GAV_REGISTER_RESET("grid description record", recReset);
}  // namespace

// The flag is cleared before anything can fail, so a failed call never leaves an earlier grid
// marked as described. Once the record is filled, PRTGRD may still change the status, but the
// record stays described.
void RPTGRD(CText name, const int32_t& print, int32_t& status) {
  GridRecord& r = rec();
  r.described = 0;
  Chars<128> full;
  ANAME(name, full, 0);
  CHRFLW(full);  // the data set's own name in lower case; its directories keep theirs
  GridFacts f;
  int32_t st = 0;
  GRDDSD(name, f, st);
  if (st != 0) {
    if (print) {
      MESCHR(name);
      NONFTL(Field::of("Unable to describe grid %1%"));
    }
    status = -1;
    return;
  }
  r.described = 1;
  EFILE(r.name, full);
  r.full = full;
  // The order fixes the RPGDBL codes: 1-2 cell size, 3-6 box, 7-10 statistics.
  r.doubles = {f.cellSize[0], f.cellSize[1], f.box[0],   f.box[1],   f.box[2],
               f.box[3],      f.stats[0],    f.stats[1], f.stats[2], f.stats[3]};
  // The two sizes are swapped on purpose of the codes: code 1 reads size[1] and code 2 size[0].
  r.ints = {f.size[1], f.size[0], f.classes, f.cellType, f.vatBytes};
  status = 0;
  if (print) PRTGRD(name, f, status);
}

// Codes count from 1, and the index is in range only because badCode does not return.
int32_t RPGINT(const int32_t& code) {
  if (code < 1 || code > 5) badCode("RPGINT");
  return rec().ints[std::size_t(code - 1)];
}
double RPGDBL(const int32_t& code) {
  if (code < 1 || code > 10) badCode("RPGDBL");
  return rec().doubles[std::size_t(code - 1)];
}
void RPGCHR(Text field, const int32_t& code) {
  if (code < 1 || code > 2) badCode("RPGCHR");
  Field::set(field, (code == 1 ? rec().name : rec().full).view());
}
int32_t RPGQDS() { return rec().described; }
void RPGCLR() { rec().described = 0; }

void rptGridPack(std::array<int32_t, 25>& words, std::array<char, 256>& names) {
  const GridRecord& r = rec();
  // Ten doubles take 80 bytes, words 0-19; the five integers follow in words 20-24.
  std::memcpy(words.data(), r.doubles.data(), 80);
  std::memcpy(words.data() + 20, r.ints.data(), 20);
  std::memcpy(names.data(), r.name.c.data(), 128);
  std::memcpy(names.data() + 128, r.full.c.data(), 128);
}

void rptGridUnpack(const std::array<int32_t, 25>& words, const std::array<char, 256>& names) {
  GridRecord& r = rec();
  std::memcpy(r.doubles.data(), words.data(), 80);
  std::memcpy(r.ints.data(), words.data() + 20, 20);
  // The flag is not part of the packed layout, so restored values stay unmarked until RPTGRD next
  // succeeds.
  r.described = 0;
  std::memcpy(r.name.c.data(), names.data(), 128);
  std::memcpy(r.full.c.data(), names.data() + 128, 128);
}
