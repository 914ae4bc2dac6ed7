// The header information file: one keyword entry per line, read through the command's line
// interpreter. The first bad entry ends the reading; the offending line is shown to the user.
#include <cmath>
#include <string>

#include "app/dlgconvert/dlgconvert.h"
#include "gavlib/angles/angles.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "project/projectsys/projectsys.h"

namespace {
// Fills a DlgHeaderInfo from a header information file. RDHIF takes the first token of a line and
// passes its code to entry, whose case pulls the remaining tokens in the order they stand, so the
// parser calls cannot be rearranged. A helper that fails prints its own message and returns false;
// RDHIF then closes the file and shows the line. Entries stored before the bad one stay in the
// structure, and a repeated keyword replaces the earlier value.
enum : int32_t {
  kText = 100, kMapName, kCategory, kSourceDate, kResolution, kControlPoint, kScale, kSection,
  kLargestContour, kLargestBathy, kSmallestContour, kSmallestBathy, kHdatum, kVdatum, kCenter,
  kNE = 3110, kSE = 3111, kSW = 3112, kNW = 3113, kEnd = 8001,
};

// The rest of the current line into the field (blank when there is none).
void restInto(Text field) {
  Chars<1024> rest;
  int32_t len = 0, st = 0, maxlen = 1024;
  PRSRST(1, rest, maxlen, len, st);
  if (st != 0) {
    Field::blank(field);
    return;
  }
  std::string_view v = rest.view();
  std::size_t first = v.find_first_not_of(' ');
  // Leading blanks are dropped. An all-blank rest becomes an empty view, since substr with npos
  // would throw.
  Field::set(field, first == std::string_view::npos ? std::string_view() : v.substr(first));
}

// Returning false lets a caller report and fail in one expression, as in `st == 0 ||
// entryError(...)`.
bool entryError(const char* text) {
  NONFTL(Field::of(text));
  return false;
}

// Takes a primary date, an optional integer revision and an optional qualifier. The entry values
// 1980 1985 P give the date "1980, 1985" and the qualifier "P"; 1980 alone leaves the second and
// third parts blank.
bool sourceDate(DlgHeaderInfo& info) {
  int32_t primary = 0, st = 0;
  PRSINT(1, primary, st);
  if (st != 0) return entryError("Bad primary source date.");
  std::string date = std::to_string(primary);
  int32_t kind = 0;
  PRSPEK(1, kind, st);
  std::string second = " ", third = " ";
  if (st == 0 && kind == kTokInteger) {
    int32_t revision = 0;
    PRSINT(1, revision, st);
    if (st != 0) return entryError("Bad revision source date.");
    second.assign(1, ',');  // assign from a literal trips a false GCC 12 -Wrestrict
    third = std::to_string(revision);
    // Peeked again because `kind` still describes the revision; the qualifier test below needs the
    // token after it.
    PRSPEK(1, kind, st);
  } else if (st == 0 && kind == kTokReal) {
    // A real number here is refused, as it would otherwise be taken for the qualifier.
    return entryError("Bad revision source date.");
  }
  // Cleared first, so that an entry without a qualifier does not keep that of an earlier one.
  Field::blank(info.qualifier);
  if (st == 0 && kind != kTokEndOfLine && kind != kTokReadFailed) {
    Chars<80> q;
    int32_t len = 0;
    PRSSTR(1, q, len, st);
    // Only the first character is kept; a longer word is accepted and cut.
    if (st == 0) info.qualifier.set(q.view().substr(0, 1));
  }
  MESCHR(Field::of(date));
  MESCHR(Field::of(second), 1);
  MESCHR(Field::of(third));
  Chars<40> out;
  MESSUB(Field::of("%1%%2% %3%"), out);
  info.sourceDate.set(out.view());
  return true;
}

bool controlPoint(DlgHeaderInfo& info) {
  int32_t kind = 0, st = 0;
  PRSTOK(1, kind, st);
  if (st != 0 || kind == kTokEndOfLine || kind == kTokReadFailed)
    return entryError("Bad control point entry.");
  int32_t which = -1;
  const char* name = "";
  switch (kind) {
    case kSW: which = 0; name = "SW"; break;
    case kNW: which = 1; name = "NW"; break;
    case kNE: which = 2; name = "NE"; break;
    case kSE: which = 3; name = "SE"; break;
    default: return entryError("Control points must be of type SW, NW, NE or SE.");
  }
  static const char* const kBad[4] = {"Bad Latitude in %1% Control Point.",
                                      "Bad Longitude in %1% Control Point.",
                                      "Bad Map X in %1% Control Point.",
                                      "Bad Map Y in %1% Control Point."};
  // Latitude, longitude, map x and map y are gathered here and stored only when all four have been
  // read, so a bad entry leaves the point as it was.
  std::array<double, 4> v{};
  for (int i = 0; i < 4; ++i) {
    PRSDBL(1, v[i], st);
    if (st != 0) {
      MESCHR(Field::of(name));
      return entryError(kBad[i]);
    }
  }
  info.control[which] = v;
  return true;
}

// One entry; false after its error message.
bool entry(int32_t code, DlgHeaderInfo& info) {
  int32_t st = 0;
  switch (code) {
    case kText: restInto(info.text); return true;
    case kMapName: restInto(info.mapName); return true;
    case kCategory: restInto(info.category); return true;
    case kSection: restInto(info.section); return true;
    case kLargestContour: restInto(info.largestContour); return true;
    case kLargestBathy: restInto(info.largestBathy); return true;
    case kSmallestContour: restInto(info.smallestContour); return true;
    case kSmallestBathy: restInto(info.smallestBathy); return true;
    case kSourceDate: return sourceDate(info);
    case kResolution:
      PRSDBL(1, info.resolution, st);
      return st == 0 || entryError("Illegal RESOLUTION value in Header Information File.");
    case kScale:
      PRSINT(1, info.scale, st);
      return st == 0 || entryError("Illegal SCALE value in Header Information File.");
    case kControlPoint: return controlPoint(info);
    case kHdatum:
      PRSINT(1, info.hdatum, st);
      return st == 0 || entryError("Invalid horizontal datum code.");
    case kVdatum:
      PRSINT(1, info.vdatum, st);
      return st == 0 || entryError("Invalid vertical datum code.");
    case kCenter:
      DMSPRS(info.centerLat, st);
      if (st != 0) return entryError("Illegal DLGCENTER lat value in Header Information File.");
      DMSPRS(info.centerLon, st);
      if (st != 0) return entryError("Illegal DLGCENTER long value in Header Information File.");
      return true;
    default: return entryError("Unrecognized Keyword in Header Information File.");
  }
}
}  // namespace

// Accepts either one real number of decimal degrees or three tokens for degrees, minutes and
// seconds. An integer takes the second form, so whole degrees still need their minutes and
// seconds. The result is packed as DDDMMSS.ss, the form DMSPAK takes. Status starts at -1, and the
// angle is set only on success.
void DMSPRS(double& angle, int32_t& status) {
  status = -1;
  int32_t kind = 0, st = 0;
  PRSPEK(1, kind, st);
  if (st != 0 || kind == kTokEndOfLine || kind == kTokReadFailed) return;
  if (kind == kTokReal) {
    double deg = 0;
    PRSDBL(1, deg, st);
    if (st != 0) return;
    // Packed from the absolute value: the sign belongs to the whole angle, not to each part.
    double rad = std::abs(deg) / 57.29577951308;
    PRJRDM(rad);
    angle = deg < 0 ? -rad : rad;
    status = 0;
    return;
  }
  Chars<80> word;
  int32_t len = 0;
  PRSSTR(1, word, len, st);
  if (st != 0) return;
  // The sign is taken from the text because the integer loses it for zero degrees: -0 30 0 must
  // give -3000, not 3000.
  bool negative = word.c[0] == '-';
  int32_t degrees = 0;
  DECINT(word, degrees, st);
  if (st != 0) {
    NONFTL(Field::of("Error parsing degrees"));
    return;
  }
  int32_t minutes = 0;
  PRSINT(1, minutes, st);
  if (st != 0 || minutes < 0 || minutes > 60) {
    NONFTL(Field::of("Error parsing minutes of degree"));
    return;
  }
  double seconds = 0;
  PRSDBL(1, seconds, st);
  if (st != 0 || seconds < 0 || seconds > 60) {
    NONFTL(Field::of("Error parsing seconds of degree"));
    return;
  }
  // Packed from the absolute degrees so that minutes and seconds add in the same direction: -45 30
  // 15.5 gives 453015.5, then -453015.5.
  double v = std::abs(static_cast<double>(degrees)) * 10000 + minutes * 100 + seconds;
  angle = (negative || degrees < 0) ? -v : v;
  status = 0;
}

// Status is 0 when the end keyword was reached, -1 when the file cannot be opened or read, and -2
// for a bad entry.
void RDHIF(CText file, DlgHeaderInfo& info, int32_t& status) {
  RDLOPN(file, Field::of("END"), status);
  if (status != 0) {
    MESCHR(file);
    NONFTL(Field::of("Unable to open %1% for reading."));
    status = -1;
    return;
  }
  for (;;) {
    int32_t kind = 0, st = 0;
    PRSTOK(0, kind, st);
    // Tested before the skip below: a lasting read failure would otherwise pass for a line to
    // ignore, and the loop might never end.
    if (kind == kTokReadFailed || st == kPrsReadFailed) {
      // A file that cannot be read further is not a header that was read.
      DLGFLC();
      RDLCLS();
      MESCHR(file);
      NONFTL(Field::of("Unable to read %1%."));
      status = -1;
      return;
    }
    if (kind == kEnd) break;
    // Lines that are empty or start with an unknown token are passed over without a message. A
    // keyword that has a code but no case in entry does end the reading.
    if (st != 0 || kind == kTokEndOfLine || kind == kTokUnknown) continue;
    if (!entry(kind, info)) {
      status = -2;
      RDLCLS();
      Chars<64> line;
      lntCurrentLine(line);
      MESCHR(line);
      NONFTL(Field::of("Error in Line: %1%"));
      DLGFLC();
      return;
    }
  }
  DLGFLC();
  RDLCLS();
  status = 0;
}
