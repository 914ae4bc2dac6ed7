// Seed transfer: a new design file starts with the seed's design file header, digitizer
// setup, level symbology and group data elements; the first header gives the run its units.
// A seed without a design file header is refused: every coordinate depends on its units.
#include <algorithm>

#include "app/igdsexport/igdsexport.h"
#include "app/igdscore/igdscore.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/wordfile.h"

namespace {
// Header fields by byte offset from the start of the element in the buffer.
uint16_t word16(int32_t byte) { return igx.eb(byte / 2 + 1); }
double unsigned32(int32_t byte) {
  uint32_t v = (static_cast<uint32_t>(word16(byte)) << 16) | word16(byte + 2);
  return static_cast<double>(v);
}
double vax(int32_t byte) {
  double v = 0;
  auto first = igx.eb.w.begin() + byte / 2;
  std::array<uint16_t, 4> words;
  std::copy_n(first, 4, words.begin());
  VAXDBL(words, v);
  return v;
}
// Two characters of a word, the first in the low byte, in a 4-character field.
Chars<4> twoChars(int32_t byte) {
  uint16_t w = word16(byte);
  char c[2] = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
  for (char& ch : c)
    if (static_cast<unsigned char>(ch) < ' ' || static_cast<unsigned char>(ch) > '~') ch = ' ';
  return Chars<4>(std::string_view(c, 2));
}

void copyElement(int32_t unit, int32_t length) {
  std::array<uint16_t, kIgdsMaxWords> out;
  std::copy_n(igx.eb.w.begin(), length, out.begin());
  for (int32_t i = 0; i < length; ++i) SWI2NL(out[static_cast<std::size_t>(i)]);
  int32_t status = 0;
  MXFER(unit, igx.outPos, 1, std::span<uint16_t>(out), length, status);
  if (status != 0) {
    MESRTN(Field::of("IGDSW"));
    FATAL(Field::of("Cannot write element to output IGDS file (IGDSW)"));
  }
  igx.outPos += length;
}
}  // namespace

void MUSUPU() {
  MESRTN(Field::of("MUSUPU"));
  INFORM(Field::of(" "));
  INFORM(Field::of("Seed/Source design file information:"));
  INFORM(Field::of(" "));
  MESINT(igx.eb(1) & 63);
  MESINT((igx.eb(3) >> 8) & 127);
  MESINT(igx.eb(3) & 127);
  INFORM(Field::of("IGDS File Format Revision Number: %1%.%2%.%3%"));
  INFORM(Field::of(" "));
  INFORM(Field::of("Master Units information:"));

  auto nonZero = [](double v) { return v == 0 ? 1.0 : v; };
  double muPerDu = nonZero(unsigned32(kIgdsHeaderMasterPerDesignByte));
  UnitState& u = igx.units;
  u.suPerMu = nonZero(unsigned32(kIgdsHeaderSubPerMasterByte));
  u.puPerSu = nonZero(unsigned32(kIgdsHeaderUorPerSubByte));
  MESDBL(muPerDu, 3);
  MESDBL(u.suPerMu, 3);
  MESDBL(u.puPerSu, 3);
  INFORM(Field::of("MU/DU %1% SU/MU %2% PU/SU %3%"));
  MESCHR(twoChars(kIgdsHeaderMasterNameByte), 4);
  MESCHR(twoChars(kIgdsHeaderSubNameByte), 4);
  INFORM(Field::of("Master Units Name: %1% Sub Units Name: %2%"));

  u.orgx = vax(kIgdsHeaderOriginByte);
  u.orgy = vax(kIgdsHeaderOriginByte + 8);
  u.orgz = 0;
  MESDBL(u.orgx, 3);
  MESDBL(u.orgy, 3);
  if (igx.dim3) {
    u.orgz = vax(kIgdsHeaderOriginByte + 16);
    MESDBL(u.orgz, 3);
    INFORM(Field::of("Global Xorigin: %1% Global Yorigin: %2% Global Zorigin: %3%"));
  } else {
    INFORM(Field::of("Global Xorigin: %1% Global Yorigin: %2%"));
  }
  u.set = true;
  INFORM(Field::of(" "));
  INFORM(Field::of("General Design File Information:"));

  int32_t next = word16(kIgdsHeaderNextTextNodeByte);
  igx.textNode = next - 1;
  MESINT(next);
  INFORM(Field::of("Next text node number is: %1%"));
  MESINT((word16(kIgdsHeaderFontByte) >> 8) & 127);
  MESINT(word16(kIgdsHeaderJustificationByte) & 127);
  INFORM(Field::of("Active font: %1% Textnode Justification: %2%"));
  igx.textSizeA = unsigned32(kIgdsHeaderTextSizeByte);
  igx.textSizeB = unsigned32(kIgdsHeaderTextSizeByte + 4);
  MESDBL(igx.textSizeA, 0);
  MESDBL(igx.textSizeB, 0);
  INFORM(Field::of("Default character height: %1% UORs width %2% UORs"));
  INFORM(Field::of(" "));
}

void SEDXFR(int32_t unit, CText seed, int32_t& headerPos, int32_t& status) {
  MESRTN(Field::of("SEDXFR"));
  headerPos = -1;
  int32_t in = -1;
  IGDOPN(in, seed, 1, status);
  if (status != 0) {
    if (status == 1) IGDCLS(in);
    MESCHR(seed);
    NONFTL(Field::of("Cannot open input IGDS seed file %1%"));
    gvHoldReason(Field::str(seed) + ": " + gvOpenFailure(Field::view(seed)));
    return;
  }
  MESCHR(seed);
  INFORM(Field::of("Transferring type 9, 8, 10 and 5 elements from seed design file %1%..."));
  int32_t pos = 1;
  igx.outPos = 1;
  bool copied = false;  // some element of type 9, 8 or 10
  bool header = false;
  for (;;) {
    int32_t start = pos;
    IGDRDE(in, pos, status);
    if (status < 0) {
      // A seed cut short (no end word) or unreadable: say so, the driver only adds
      // "Conversion failed".
      IGDCLS(in);
      MESINT(status);
      MESCHR(seed);
      NONFTL(Field::of("Error %1% reading IGDS seed file %2%"));
      gvHoldReason(Field::str(seed) + " is cut short: it ends inside the element starting at byte " +
                   std::to_string(2 * (static_cast<int64_t>(start) - 1)) + ", before its end word");
      status = -1;
      return;
    }
    if (status == 1) {
      // A damaged element: its length cannot be trusted, so nothing after it is either.
      IGDCLS(in);
      MESINT(start);
      MESCHR(seed);
      NONFTL(Field::of("Invalid element at word %1% of IGDS seed file %2%"));
      gvHoldReason(start == 1 ? Field::str(seed) + " is not a design file: its first element cannot be read"
                              : Field::str(seed) + " is damaged: the element at byte " +
                                    std::to_string(2 * (static_cast<int64_t>(start) - 1)) + " cannot be read");
      status = -1;
      return;
    }
    int32_t type = igx.curType;
    if (type == kIgdsEndOfDesign) break;
    if (type != kIgdsDesignHeader && type != kIgdsDigitizerSetup && type != kIgdsLevelSymbology &&
        type != kIgdsGroupData)
      continue;
    if (type == kIgdsDesignHeader && !header) {
      // The header's dimension (bit 6 of byte 1214) tells readers how to read every element:
      // a seed of the other dimension would make the whole output unreadable.
      bool seed3d = (word16(kIgdsHeaderDimensionByte) & 0x40) != 0;
      if (seed3d != igx.dim3) {
        IGDCLS(in);
        MESCHR(seed);
        NONFTL(Field::of(seed3d ? "Seed design file %1% is three-dimensional; the output is two-dimensional"
                                : "Seed design file %1% is two-dimensional; the output is three-dimensional"));
        status = -1;
        return;
      }
      headerPos = igx.outPos;
      MUSUPU();
      header = true;
    }
    if (type != kIgdsGroupData) copied = true;
    copyElement(unit, igx.eb(2) + 2);
  }
  IGDCLS(in);
  status = -1;
  if (!copied) {
    MESRTN(Field::of("SEDXFR"));
    NONFTL(Field::of(
        "Detected End-of-Design file without having transferred type 9, 8 and 10 records"));
    return;
  }
  if (!header) {
    MESCHR(seed);
    NONFTL(Field::of("Seed design file %1% has no design file header (type 9) element"));
    return;
  }
  status = 0;
}
