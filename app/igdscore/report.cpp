// Report texts of the element layer: element type names, the one-line element report and
// the messages for an element whose words to follow are out of range.
#include <bit>

#include "app/igdscore/igdscore.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"

namespace {
// Maps one element type code to the label printed for it. igdsTypeName returns the stored pointer
// itself, so the names must stay string literals or have the same lifetime.
struct TypeName {
  int32_t type;
  const char* name;
};
const TypeName kTypeNames[] = {
    {kIgdsCellLibraryHeader, "Cell Library Header:"}, {kIgdsCellHeader, "Cell:"},
    {kIgdsLine, "Line:"}, {kIgdsLineString, "Line String:"},
    {kIgdsGroupData, "Group Data Element:"}, {kIgdsShape, "Shape:"}, {kIgdsTextNode, "Text Node:"},
    {kIgdsDigitizerSetup, "Digitizer Setup Data Element:"},
    {kIgdsDesignHeader, "Design File Header Element:"},
    {kIgdsLevelSymbology, "Level Symbology Element:"}, {kIgdsCurve, "Curve:"},
    {kIgdsComplexChain, "Complex String:"}, {kIgdsConic, "Conic:"},
    {kIgdsComplexShape, "Complex Shape:"}, {kIgdsEllipse, "Ellipse:"}, {kIgdsArc, "Arc:"},
    {kIgdsText, "Text Element:"}, {kIgdsSurfaceHeader, "Surface:"}, {kIgdsSolidHeader, "Solid:"},
    {kIgdsBsplinePole, "B-Spline Pole:"}, {kIgdsPointString, "Point String:"},
    {kIgdsCone, "Circular Truncated Cone:"}, {kIgdsBsplineSurfaceHeader, "B-Spline Surface:"},
    {kIgdsBsplineSurfaceBoundary, "B-Spline Surface Boundary:"},
    {kIgdsBsplineKnot, "B-Spline Knot:"}, {kIgdsBsplineCurveHeader, "B-Spline Curve:"},
    {kIgdsBsplineWeightFactor, "B-Spline Weight Factor:"},
    {kIgdsApplication, "MicroStation Application Element:"},
    {kIgdsRasterHeader, "Raster Header:"}, {kIgdsRasterComponent, "Raster Component:"},
};

// Sequence, block, word in block and byte offset of an element starting at word `start`.
void placeValues(int32_t sequence, int32_t start) {
  // Words count from 1 and hold two bytes, and the widening keeps a large word number from
  // overflowing when doubled. Word 257 gives byte 512, so block 2, word 1. The four values are
  // queued in the order of %1% to %4% in the message the caller issues next.
  int64_t byte = 2 * (int64_t(start) - 1);
  MESINT(sequence);
  MESINT(int32_t(byte / 512 + 1));
  MESINT(int32_t((byte % 512) / 2 + 1));
  MESINT(int32_t(byte));
}

// The level of a cell header's level indicator (words 23-26) in a given element.
int32_t cellLevel(std::span<const uint16_t> e) {
  // The lowest set bit decides the level: word 24 holding 0x0004 gives 16 * 1 + 2 + 1 = 19. Words
  // past the end of a short element count as 0, and the top bit of word 26, which would be level
  // 64, is reported as 0.
  for (std::size_t n = 23; n <= 26; ++n) {
    uint16_t w = n <= e.size() ? e[n - 1] : 0;
    if (w == 0 && n < 26) continue;
    if (w == 0) return 0;
    int32_t level = 16 * int32_t(n - 23) + std::countr_zero(w) + 1;
    return level >= 64 ? 0 : level;
  }
  return 0;
}
}  // namespace

const char* igdsTypeName(int32_t type) {
  // An unlisted type yields a blank rather than null, so the result can be printed without a test.
  for (const auto& t : kTypeNames)
    if (t.type == type) return t.name;
  return " ";
}

void IGDSLR(std::span<const uint16_t> element, Text line) {
  uint16_t w1 = element.size() > 0 ? element[0] : 0;
  uint16_t w18 = element.size() > 17 ? element[17] : 0;
  // The mask drops the top bit of word 1, so an element marked deleted is reported with the same
  // type as a live one.
  int32_t type = (w1 >> 8) & 0x7F;
  MESINT(type == kIgdsCellHeader ? cellLevel(element) : w1 & 0x3F);
  // Word 18 is split into its high byte, low three bits and middle five bits, in that print order:
  // 0x0325 gives 3, 5 and 4.
  MESINT((w18 >> 8) & 0xFF);
  MESINT(w18 & 7);
  MESINT((w18 >> 3) & 0x1F);
  MESINT(type);
  if (type != kIgdsCellHeader) {
    MESSUB("%1,-5%%2,-5%%3,-5%%4,-5%%5,-5% ", line);
    return;
  }
  // Words 20 and 21 hold the six-character cell name, three characters to a word; a word the
  // element lacks is taken as 0.
  std::array<uint16_t, 2> name{};
  for (std::size_t i = 0; i < 2; ++i) name[i] = element.size() > 19 + i ? element[19 + i] : 0;
  Chars<6> cell;
  R50DEC(2, name, cell, 6);
  MESCHR(cell, 6);
  MESSUB("%1,-5%%2,-5%%3,-5%%4,-5%%5,-5%  %6,6%", line);
}

// Reports from the reader state in igdsrd: the met fields describe the element that failed, the
// last fields the one before it, hence seq - 1 for the second position.
void igdsInvalidElement(CText design) {
  placeValues(igdsrd.seq, igdsrd.metStart);
  INFORM("Invalid element at Sequence %1%, Block %2%, Word %3%, Byte %4%");
  MESINT(igdsrd.metType);
  MESINT(igdsrd.metFollow);
  INFORM("Type %1% had invalid words-to-follow %2%");
  placeValues(igdsrd.seq - 1, igdsrd.lastStart);
  INFORM("Last valid element at Sequence %1%, Block %2%, Word %3%, Byte %4%");
  MESINT(igdsrd.lastType);
  MESINT(igdsrd.lastFollow);
  INFORM("Type %1% with words-to-follow %2%");
  // The last line says what the numbers above mean for the file.
  MESCHR(design);
  if (igdsrd.seq <= 1) ERROR("%1% is not a design file: its first element cannot be read.");
  MESINT(2 * (igdsrd.metStart - 1));
  ERROR("The design file %1% is damaged: the element at byte %2% cannot be read.");
}

std::string igdsReadFailure(CText design) {
  std::string name = Field::str(design);
  long long size = gvFileSize(name);
  // A size below zero means that no size could be had, so the open failure is looked up instead.
  // Every other non-empty file is reported as cut short, so this fits only a read that ran past
  // the end.
  if (size == 0) return name + ": The file is empty";
  if (size < 0) return name + ": " + gvOpenFailure(name);
  return name + " is cut short: it ends at byte " + std::to_string(size) + ", inside an element and before its end word";
}
