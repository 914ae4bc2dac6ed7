// The record scrambler and the encoded-file routines. Kinds 2 and 3 work on blocks of five
// characters and touch only the printable characters other than the blank, so an encoded
// record never holds a line end, and blanks stay blanks: an encoded record that lost trailing
// blanks on its way still decodes to the same text.
#include "zml/encsys/encsys.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string>

#include "base/afile/afile.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/units.h"

namespace {
// The program's own tables: the marker of kind 1, the order in which the characters of a block
// of five are written, and the shifts of kind 3 by position in the record.
constexpr char kMarker = '}';
// Encoded character i of a block is plain character kOrder[i]: "abcde" is written "daebc". It must
// stay a permutation of 0 to 4, or decoding would lose characters.
constexpr std::array<int, 5> kOrder = {3, 0, 4, 1, 2};
// Each shift is below kSpan, which keeps the decoding shift kSpan - shift positive. The list
// repeats every 13 positions of the record, not per block.
constexpr std::array<int, 13> kShift = {17, 5, 61, 29, 43, 11, 73, 37, 2, 89, 23, 53, 7};
constexpr int kLow = 33, kSpan = 94;  // '!' to '~'

// Taken as unsigned, so that bytes above 127 do not turn negative where char is signed.
bool shiftable(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= kLow && u < kLow + kSpan;
}
// Wraps within the printable range: '~' shifted by 17 gives '1', and '1' shifted by 94 - 17 = 77
// gives '~' again. Needs a shiftable character and a shift that is not negative.
char shifted(char c, int by) {
  int v = static_cast<unsigned char>(c) - kLow;
  return static_cast<char>(kLow + (v + by) % kSpan);
}

[[noreturn]] void badKind(const char* routine, const char* text) {
  mesrtnC(routine);
  FATAL(Field::of(text));
}

// Kinds 2 and 3 on a record padded to whole blocks.
void scramble(int32_t kind, std::string& r, bool encode) {
  // Length 7 becomes 10 and 0 stays 0. When decoding, this also puts back blanks that were lost
  // from the end.
  r.resize((r.size() + 4) / 5 * 5, ' ');
  // Shifts go by position in the encoded record, so decoding must undo them before the characters
  // move back.
  if (kind == 3 && !encode)
    for (std::size_t p = 0; p < r.size(); ++p)
      if (shiftable(r[p])) r[p] = shifted(r[p], kSpan - kShift[p % kShift.size()]);
  // The block is copied first because its characters are overwritten while others are still to be
  // read.
  for (std::size_t b = 0; b < r.size(); b += 5) {
    std::array<char, 5> in{};
    for (int i = 0; i < 5; ++i) in[static_cast<std::size_t>(i)] = r[b + static_cast<std::size_t>(i)];
    for (int i = 0; i < 5; ++i) {
      auto o = static_cast<std::size_t>(kOrder[static_cast<std::size_t>(i)]);
      if (encode) r[b + static_cast<std::size_t>(i)] = in[o];
      else r[b + o] = in[static_cast<std::size_t>(i)];
    }
  }
  // Blanks are skipped, so the fill stays blank: "ab" is filled to five, reordered to " a b " and
  // shifted to " f ! ".
  if (kind == 3 && encode)
    for (std::size_t p = 0; p < r.size(); ++p)
      if (shiftable(r[p])) r[p] = shifted(r[p], kShift[p % kShift.size()]);
}

// Text beyond the field is cut and length tells what was kept; the rest is blanked so that nothing
// of a longer earlier record remains.
void toField(const std::string& r, Text record, int32_t& length) {
  std::size_t n = std::min(r.size(), record.size());
  std::copy_n(r.begin(), n, record.begin());
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(n), record.end(), ' ');
  length = static_cast<int32_t>(n);
}
// A negative length reads as an empty record, and one beyond the field as the whole field.
std::string fromField(CText record, int32_t length) {
  auto n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(record.size())));
  return std::string(record.data(), n);
}

// [DATE] -VFULL: "DD Mmm YY hh:mm:ss" and the day's full name.
std::string dateText() {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d %s %02d %02d:%02d:%02d %s", t.tm_mday, kMonths[t.tm_mon % 12],
                t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec, kDays[t.tm_wday % 7]);
  return buf;
}

using gvtext::rtrim;
}  // namespace

std::string encEncodeLine(int32_t kind, std::string_view line) {
  std::string r(line);
  switch (kind) {
    case 1: return kMarker + r;
    case 2:
    case 3: scramble(kind, r, true); return r;
    default: badKind("ENCENC", "Invalid ENCTYP (ENCENC)");
  }
}

// Kind 0 leaves the line alone, so a reader can call this for plain files too. For kinds 2 and 3
// the trim removes the fill and with it any trailing blanks of the plain record.
void encDecodeLine(int32_t kind, std::string& line) {
  switch (kind) {
    case 0: return;
    case 1:
      if (!line.empty()) line.erase(0, 1);
      return;
    case 2:
    case 3:
      scramble(kind, line, false);
      line = rtrim(std::move(line));
      return;
    default: badKind("ENCDEC", "Invalid ENCTYP (ENCDEC)");
  }
}

void ENCENC(const int32_t& kind, Text record, int32_t& length) {
  toField(encEncodeLine(kind, fromField(record, length)), record, length);
}

void ENCDEC(const int32_t& kind, Text record, int32_t& length) {
  // Kind 0 has to be caught here, since encDecodeLine accepts it.
  if (kind < 1 || kind > 3) badKind("ENCDEC", "Invalid ENCTYP (ENCDEC)");
  std::string r = fromField(record, length);
  encDecodeLine(kind, r);
  toField(r, record, length);
}

void ENCFIL(CText input, CText output, CText header, int32_t& status) {
  int32_t in = 0, out = 0, st = 0;
  AOPEN(in, input, st);
  if (st != 0) {
    status = -1;
    return;
  }
  ACREAT(out, output, st);
  if (st != 0) {
    ACLOSE(in);
    status = -2;
    return;
  }
  std::string head(Field::view(header));
  if (head.empty()) head = std::string(Field::view(input)) + " " + dateText();
  // The header is always encoded with kind 3, whatever digit it holds, so it can be decoded before
  // the file's kind is known.
  bool ok = gvUnitWrite(out, encEncodeLine(3, "3 " + head)) == 0;
  std::string rec;
  int rc = 0;
  while (ok && (rc = gvUnitRead(in, rec)) == 0) {
    if (rec.size() > 1024) rec.resize(1024);
    ok = gvUnitWrite(out, encEncodeLine(3, rtrim(rec))) == 0;
  }
  ACLOSE(in);
  int err = 0;
  // A read result of 1 is the normal end of input; another non-zero value is an error.
  // gvUnitFinish is reached only when all records were written, and its failure also discards the
  // output.
  if (!ok || rc != 1 || gvUnitFinish(out, err) != 0) {
    ACLOSE(out);
    ADELET(output, st);
    status = -3;
    return;
  }
  ACLOSE(out);
  status = 0;
}

void ENCRHD(CText file, Text header, int32_t& status) {
  Field::blank(header);
  int32_t unit = 0, st = 0;
  AOPEN(unit, file, st);
  if (st != 0) {
    status = -1;
    return;
  }
  std::string rec;
  int rc = gvUnitRead(unit, rec);
  // Closed before the result is looked at, so both outcomes release the unit.
  ACLOSE(unit);
  if (rc != 0) {
    status = -2;
    return;
  }
  encDecodeLine(3, rec);
  // Blanking the digit lets one search skip it and the blank after it: "3 my header" gives "my
  // header".
  if (!rec.empty()) rec[0] = ' ';
  std::size_t b = rec.find_first_not_of(' ');
  Field::set(header, b == std::string::npos ? std::string() : rec.substr(b));
  status = 0;
}

void ENCOPN(CText file, const int32_t& type, const int32_t& unit, int32_t& kind, int32_t& status) {
  kind = 0;
  status = 0;
  if (type != 0) {
    std::string ext = gvLowerName(gvPathExt(Field::view(file)));
    // Returns with kind 0 and status 0 before the file or a given unit is touched.
    if (ext != (type == 2 ? ".emf" : ".ezf")) return;
  }
  int32_t u = unit, st = 0;
  // u is a copy because AOPEN stores the new unit in it, while unit still tells whether the caller
  // owns the file.
  if (u == 0) {
    AOPEN(u, file, st);
    if (st != 0) {
      status = -3;
      return;
    }
  } else {
    gvUnitRewind(u);
  }
  std::string rec;
  int rc = gvUnitRead(u, rec);
  // A unit opened here is closed in any case, a given one only when the read failed.
  if (unit == 0 || rc != 0) ACLOSE(u);
  if (rc != 0) {
    status = -3;
    return;
  }
  encDecodeLine(3, rec);
  if (rec.empty() || rec[0] < '0' || rec[0] > '9') {
    if (unit != 0) ACLOSE(u);
    status = -3;
    return;
  }
  int32_t k = rec[0] - '0';
  // Status -4 leaves a given unit open, unlike the -3 returns above.
  if (k < 1 || k > 3) {
    status = -4;
    return;
  }
  kind = k;
}

// Leaves the unit at the first record after the header, where ENCOPN leaves a given unit on
// success.
void ENCRWD(const int32_t& unit) {
  gvUnitRewind(unit);
  std::string rec;
  if (gvUnitRead(unit, rec) != 0) {
    mesrtnC("ENCRWD");
    FATAL(Field::of("Cannot rewind encoded file"));
  }
}
