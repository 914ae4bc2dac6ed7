// Typed access to the decoded values: each accessor checks the argument number and the
// record's type before it hands the value over.
#include <algorithm>
#include <string>
#include <vector>

#include "gavlib/clisys/values.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/recstore.h"

namespace {
// The record of argument n, after the number check; an unreadable record is an empty one.
std::vector<int32_t> record(const int32_t& n, const char* name) {
  // Arguments count from 1. The result has at least one word on every path, so callers may read
  // r[0] without a test.
  if (n < 1 || n > clisys().argCount) {
    mesrtnC(name);
    mesintC(n);
    fatalC("%1% is a bad argument number!");
    return {0};
  }
  std::vector<int32_t> r;
  if (!cli::getRecord(n, r) || r.empty()) r.assign(1, 0);
  return r;
}
void mismatch(const char* name) {
  mesrtnC(name);
  fatalC("Argument type mis-match!");
}
}  // namespace

void CLIKND(const int32_t& n, int32_t& type) {
  if (n < 1 || n > clisys().argCount) {
    mesrtnC("CLIKND");
    mesintC(n);
    fatalC("%1% is a bad argument number!");
    return;
  }
  // The type comes from the argument table, not from the stored record. After a bad number it
  // keeps the caller's value.
  type = clisys().args[static_cast<std::size_t>(n)].type;
}

void CLISTR(const int32_t& n, Text text) {
  auto r = record(n, "CLISTR");
  int32_t t = r[0];
  // Besides the named types, every type of -9 or below is handed over as text.
  if (t == kCliString || t == kCliEol || t == kCliCoverage || t == kCliTin || t == kCliQuery || t <= -9) {
    std::string s = cli::wordsText(r);
    Field::set(text, s);
    return;
  }
  mismatch("CLISTR");
}

void CLIINT(const int32_t& n, int32_t& value) {
  auto r = record(n, "CLIINT");
  // The size test guards r[1], because a record that could not be read has only one word.
  if ((r[0] == kCliInteger || r[0] == kCliKeyword) && r.size() >= 2) {
    value = r[1];
    return;
  }
  mismatch("CLIINT");
}

void CLIREL(const int32_t& n, float& value) {
  auto r = record(n, "CLIREL");
  if (r[0] == kCliReal || r[0] == kCliAngle) {
    value = cli::wordReal(r, 1);
    return;
  }
  mismatch("CLIREL");
}

void CLIDBL(const int32_t& n, double& value) {
  auto r = record(n, "CLIDBL");
  if (r[0] == kCliDouble || r[0] == kCliValue) {
    // A double takes two words and the first one starts at word 2; word 1 is not used here.
    value = cli::wordsDouble(r, 2);
    return;
  }
  mismatch("CLIDBL");
}

void CLIBOX(const int32_t& n, std::span<double, 4> box) {
  if (n < 1 || n > clisys().argCount) {
    mesrtnC("CLIBOX");
    mesintC(n);
    fatalC("%1% is a bad argument number!");
    return;
  }
  std::vector<int32_t> r;
  // Fetches the record itself instead of using record(), so that an unreadable one gets its own
  // message and not a type mismatch.
  if (!cli::getRecord(n, r) || r.empty()) {
    mesrtnC("CLIBOX");
    fatalC("Error fetching argument from memory.");
    return;
  }
  if (r[0] != kCliBox) {
    mesrtnC("CLIBOX");
    mesintC(n);
    mesintC(r[0]);
    fatalC("Argument type mis-match on %1%: got %2%, expected 9.");
    return;
  }
  // The four values start at words 2, 4, 6 and 8.
  for (std::size_t k = 0; k < 4; ++k) box[k] = cli::wordsDouble(r, 2 + 2 * k);
}

void CLIPNT(const int32_t& n, double& x, double& y) {
  auto r = record(n, "CLIPOINT");
  if (r[0] == kCliXy) {
    x = cli::wordsDouble(r, 2);
    y = cli::wordsDouble(r, 4);
    return;
  }
  mismatch("CLIPNT");
}

void CLIPLY(const int32_t& n, std::span<double> xy, int32_t& count) {
  auto r = record(n, "CLIPLY");
  if (r[0] != kCliPolygon || r.size() < 2) {
    mismatch("CLIPLY");
    return;
  }
  // The count is that of the record even if xy is too short for it, so a caller must compare it
  // with its own space.
  count = r[1];
  // Only whole points are stored: five elements take two points. Each point uses four words, so
  // the second has x at word 6 and y at word 8.
  for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(count, 0)) && 2 * k + 1 < xy.size(); ++k) {
    xy[2 * k] = cli::wordsDouble(r, 2 + 4 * k);
    xy[2 * k + 1] = cli::wordsDouble(r, 4 + 4 * k);
  }
}

void CLIGET(int32_t option, Text command, int32_t& argCount, std::span<int32_t> types, Text texts,
            int32_t textLength, std::span<int32_t> ints, std::span<float> reals,
            std::span<double> doubles, int32_t& commandCode, int32_t& usageCode, int32_t& status) {
  CLINEXT(option, command, usageCode, argCount, commandCode, status);
  if (status != 0) return;
  std::size_t w = static_cast<std::size_t>(std::max(textLength, 0));
  for (int32_t n = 1; n <= argCount; ++n) {
    // Argument n uses place n - 1 in each array, whatever its type. A real as third argument goes
    // to reals[2], and the places of other types are left untouched.
    auto i = static_cast<std::size_t>(n - 1);
    int32_t t = 0;
    CLIKND(n, t);
    if (i < types.size()) types[i] = t;
    switch (t) {
      case kCliInteger:
      case kCliKeyword:
        if (i < ints.size()) CLIINT(n, ints[i]);
        break;
      case kCliReal:
      case kCliAngle:
        if (i < reals.size()) CLIREL(n, reals[i]);
        break;
      case kCliDouble:
      case kCliValue:
        if (i < doubles.size()) CLIDBL(n, doubles[i]);
        break;
      case kCliString:
      case kCliEol:
      case kCliCoverage:
      case kCliTin:
      case kCliQuery:
        // Each text has a slot of w characters: with w = 32 the third argument fills characters 64
        // to 95. A slot that does not fit completely is skipped without a message.
        if ((i + 1) * w <= texts.size() && w > 0) CLISTR(n, texts.subspan(i * w, w));
        break;
      // Boxes, points and polygons show only in types; the caller fetches them with CLIBOX, CLIPNT
      // or CLIPLY.
      default:
        break;
    }
  }
}

void CLIEND() {
  auto& c = clisys();
  // A handle of -1 means no store, so a second call does not delete it twice. USGEND runs each
  // time.
  if (c.values >= 0) MVDEL(c.values);
  c.values = -1;
  USGEND();
}
