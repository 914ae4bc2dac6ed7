// RPTIMG and its record. The record is the process's own; it does not travel to the next
// command, so IMG$ variables read as not set there until an image is described again.
#include "general/rptcov/rptimg.h"

#include <array>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "general/rptcov/rptsteps.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/resets.h"

namespace {
using rptcov::badCode;

// The value arrays use the numbering of the RPI accessors less one, so code 1 is element 0 and a
// reordering here changes what each code returns. The described flag stands apart from the values:
// a failed description clears the flag but leaves the older values in place.
struct ImageRecord {
  std::array<double, 10> doubles{};
  std::array<int32_t, 4> ints{};
  int32_t described = 0;
  std::array<Chars<128>, 7> texts;
};
// Built on first use, and the one copy that RPTIMG fills and the accessors read.
ImageRecord& rec() {
  static ImageRecord r;
  return r;
}
void recReset() { rec() = ImageRecord(); }
GAV_REGISTER_RESET("image description record", recReset);

// Codes 1 to 5 pick their own word, so 2 gives GRAYSCALE; the range test keeps any other code from
// indexing outside the table.
const char* typeText(int32_t c) {
  static const char* const kTexts[] = {"UNKNOWN", "MONOCHROME", "GRAYSCALE", "PSEUDOCOLOR", "MULTIBAND", "TRUECOLOR"};
  return c >= 1 && c <= 5 ? kTexts[c] : "UNKNOWN";
}
// The flags count from 1, not 0: a zero is neither true nor false and reads as UNKNOWN.
const char* flagText(int32_t f) { return f == 1 ? ".TRUE." : f == 2 ? ".FALSE." : "UNKNOWN"; }
}  // namespace

void RPTIMG(CText name, const int32_t& print, int32_t& status) {
  ImageRecord& r = rec();
  // Cleared before any work, so the early return below leaves the image unset.
  r.described = 0;
  int32_t type = -1, st = 0;
  Chars<128> full;
  IMGIDN(type, name, full, st);  // its status is not consulted

  Chars<128> format;
  int32_t cls = 0, comp = 0, cmap = 0, rot = 0, depth = 0, bands = 0;
  std::array<int32_t, 2> size{};
  std::array<float, 4> stats{};
  std::array<double, 4> box{};
  std::array<double, 2> cell{};
  // Overwrites the status that IMGIDN left in st, so only this call decides whether the
  // description succeeded.
  IMGINF(name, cls, format, comp, cmap, rot, depth, bands, size, stats, box, cell, st);
  if (st != 0) {
    if (print) {
      MESCHR(name);
      NONFTL(Field::of("Unable to describe image %1%"));
    }
    status = -1;
    return;
  }
  r.described = 1;
  EFILE(r.texts[0], full);
  r.texts[1] = full;
  r.texts[2] = format;
  r.texts[3].set(typeText(cls));
  r.texts[4].set(flagText(comp));
  r.texts[5].set(flagText(cmap));
  r.texts[6].set(flagText(rot));
  // The order is fixed by the RPIDBL codes: four statistics, four box values, two cell sizes.
  r.doubles = {stats[0], stats[1], stats[2], stats[3], box[0], box[1], box[2], box[3], cell[0], cell[1]};
  r.ints = {depth, size[0], size[1], bands};
  status = 0;
  // The report replaces the status just set, while the record stays described even if printing
  // fails.
  if (print) PRTIMG(name, format, cls, comp, cmap, rot, depth, bands, size, stats, box, cell, status);
}

int32_t RPIINT(const int32_t& code) {
  // badCode does not return, so the subtraction below never yields an index outside the array.
  if (code < 1 || code > 4) badCode("RPIINT");
  return rec().ints[std::size_t(code - 1)];
}
double RPIDBL(const int32_t& code) {
  if (code < 1 || code > 10) badCode("RPIDBL");
  return rec().doubles[std::size_t(code - 1)];
}
void RPICHR(Text field, const int32_t& code) {
  if (code < 1 || code > 7) badCode("RPICHR");
  Field::set(field, rec().texts[std::size_t(code - 1)].view());
}
int32_t RPIQDS() { return rec().described; }
void RPICLR() { rec().described = 0; }
