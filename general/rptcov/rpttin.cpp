// RPTTIN and its record. The TIN is loaded through the active-TIN table, its header items are
// read and it is dropped again; the report is written here rather than by the TIN library.
#include "general/rptcov/rpttin.h"

#include <cstring>
#include <string>

#include "gavlib/tinio/tinentries.h"
#include "general/rptcov/rptsteps.h"
#include "platform/gvbase/justify.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/namefold.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"

namespace {
using rptcov::badCode;
using rptcov::line;
using rptcov::centred;

// The arrays follow the RTI codes less one. rptTinPack and rptTinUnpack copy them by fixed byte
// counts, so a change of size or type here needs the same change in both.
struct TinRecord {
  std::array<double, 4> doubles{};
  std::array<float, 2> reals{};
  std::array<int32_t, 2> ints{};
  int32_t described = 0;
  Chars<128> name, full;
};
TinRecord& rec() {
  static TinRecord r;
  return r;
}
void recReset() { rec() = TinRecord(); }
GAV_REGISTER_RESET("TIN description record", recReset);

// The report of the record; false when a line could not be written.
bool report(CText name, float version) {
  const TinRecord& r = rec();
  // The small addition guards against a float just under its decimal value: 6.1 is held as about
  // 6.0999999, whose first decimal would be cut to 0. With it, 6.1001 gives major 6 and minor 1.
  double v = static_cast<double>(version) + 0.0001;
  auto major = static_cast<int32_t>(v);
  auto minor = static_cast<int32_t>((v - major) * 10);
  MESINT(major);
  MESINT(minor);
  MESCHR(name);
  Chars<79> title;
  // The three queued values are used up here, before the lines below queue their own.
  MESSUB(Field::of("Description of %1%.%2% TIN %3%"), title);
  if (!centred(title.str()) || !line(" ")) return false;
  if (!centred("TIN Topology") || !line(" ")) return false;
  MESINT(r.ints[0]);
  MESINT(r.ints[1]);
  // A positive width pads on the left, so the node count ends right against the next label.
  if (!line("                Nodes = %1,20%Triangles = %2%") || !line(" ")) return false;
  if (!centred("Surface value range") || !line(" ")) return false;
  MESDBL(static_cast<double>(r.reals[0]), 4);
  MESDBL(static_cast<double>(r.reals[1]), 4);
  if (!line("                Min Z = %1,20%Max Z = %2%") || !line(" ")) return false;
  if (!centred("TIN Boundary") || !line(" ")) return false;
  MESDBL(r.doubles[0], 4);
  MESDBL(r.doubles[1], 4);
  if (!line("                Min X = %1,20%Min Y = %2%")) return false;
  MESDBL(r.doubles[2], 4);
  MESDBL(r.doubles[3], 4);
  return line("                Max X = %1,20%Max Y = %2%");
}
}  // namespace

void RPTTIN(CText name, const int32_t& print, int32_t& status) {
  Chars<128> full;
  ANAME(name, full, 0);
  CHRFLW(full);  // the data set's own name in lower case; its directories keep theirs
  TINRST();
  int32_t st = 0;
  TINACT(name, 5, st);
  // Unlike the image and stack descriptions, this message does not depend on print.
  if (st != 0) {
    MESCHR(name);
    NONFTL(Field::of("Unable to load environment for %1%"));
    status = -1;
    return;
  }
  int32_t triangles = 0, nodes = 0;
  double extent[4] = {0, 0, 0, 0};
  float zMin = 0, zMax = 0, version = 0;
  // TINVAL writes through the address it is given, so each variable must have the type of its
  // item: integers for 13 and 14, four doubles for 6, floats for 9, 10 and 12.
  TINVAL(13, &triangles);
  TINVAL(14, &nodes);
  TINVAL(6, extent);
  TINVAL(9, &zMin);
  TINVAL(10, &zMax);
  TINVAL(12, &version);
  // Dropped as soon as the items are copied out, so a report that fails later cannot leave the TIN
  // active.
  TINDRP(st);

  // The record is untouched until here, which is how a failed load keeps the earlier description
  // and its flag.
  TinRecord& r = rec();
  r.described = 1;
  EFILE(r.name, full);
  r.full = full;
  r.doubles = {extent[0], extent[1], extent[2], extent[3]};
  r.reals = {zMin, zMax};
  // Nodes go first, although triangles were read first.
  r.ints = {nodes, triangles};
  status = 0;
  // A report cut short changes only the status; the record stays described.
  if (print && !report(name, version)) status = 1;
}

int32_t RTIINT(const int32_t& code) {
  if (code < 1 || code > 2) badCode("RTIINT");
  return rec().ints[std::size_t(code - 1)];
}
float RTIRL(const int32_t& code) {
  if (code < 1 || code > 2) badCode("RTIRL");
  return rec().reals[std::size_t(code - 1)];
}
double RTIDBL(const int32_t& code) {
  if (code < 1 || code > 4) badCode("RTIDBL");
  return rec().doubles[std::size_t(code - 1)];
}
void RTICHR(Text field, const int32_t& code) {
  if (code < 1 || code > 2) badCode("RTICHR");
  Field::set(field, (code == 1 ? rec().name : rec().full).view());
}
int32_t RTIQDS() { return rec().described; }

// Words 0-7 hold the four doubles, 8-9 the two floats, 10-11 the integers and 12 the flag. The
// numbers are copied as raw bytes, not converted, so the reader must use the same layout.
void rptTinPack(std::array<int32_t, 13>& words, std::array<char, 256>& names) {
  const TinRecord& r = rec();
  std::memcpy(words.data(), r.doubles.data(), 32);
  std::memcpy(words.data() + 8, r.reals.data(), 8);
  words[10] = r.ints[0];
  words[11] = r.ints[1];
  words[12] = r.described;
  // Each name takes its full 128 characters, so the second starts at a fixed offset and no length
  // is stored.
  std::memcpy(names.data(), r.name.c.data(), 128);
  std::memcpy(names.data() + 128, r.full.c.data(), 128);
}

// Mirrors rptTinPack step for step and replaces the whole record; a change to one offset must be
// made in both.
void rptTinUnpack(const std::array<int32_t, 13>& words, const std::array<char, 256>& names) {
  TinRecord& r = rec();
  std::memcpy(r.doubles.data(), words.data(), 32);
  std::memcpy(r.reals.data(), words.data() + 8, 8);
  r.ints = {words[10], words[11]};
  // Any nonzero word counts as described and is stored as 1, the value RTIQDS reports.
  r.described = words[12] != 0 ? 1 : 0;
  std::memcpy(r.name.c.data(), names.data(), 128);
  std::memcpy(r.full.c.data(), names.data() + 128, 128);
}
