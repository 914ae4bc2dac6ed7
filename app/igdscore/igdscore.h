// IGDS design-file elements: the element reader of igdsimport and the small conversions that
// igdsexport shares (VAX D-floating, unsigned 32-bit, Radix-50, rotation quaternions).
// Element words are numbered from 1 as in the file; a 32-bit value is two words, high first.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "app/igdscore/elements.h"
#include "platform/gvbase/field.h"


// The element reader's static block: the current element and everything decoded from it.
struct IgdsReader {
  std::array<uint16_t, kIgdsMaxWords> buf;  // word n of the element is buf[n - 1]; zero past it
  int32_t bufUsed = kIgdsMaxWords;           // words of buf that may be other than zero
  int32_t pos;            // next word to read (1-based)
  int32_t seq;            // sequence number of the current element
  int32_t start;          // word position of the current element's first word
  int32_t follow;         // words to follow of the current element
  int32_t metStart;       // the element met last (deleted ones and skipped components too):
  int32_t metType;        // its start, type and words to follow, for the messages
  int32_t metFollow;
  int32_t lastStart;      // last valid element: start, type and words to follow (for messages)
  int32_t lastType;
  int32_t lastFollow;
  // Header fields (kept from the previous element for a type 9 element).
  int32_t type, level, ggroup, eclass, colour, style, weight;
  Chars<8> props;         // properties bits 15..8 as "1"/"0"; the 5th is the linkage bit
  // Range: x and y in master units, z in UORs.
  double xlow, ylow, xhigh, yhigh, zlow, zhigh;
  Chars<6> cellName;      // Radix-50 name of a cell header; blank otherwise
  Chars<255> text;        // the element's text for the attribute tables
  int32_t attptr;         // linkage word file pointer, -1 none
  // The open complex element: type 2, 7, 12 or 14 (0 none), its end position, its feature id.
  int32_t cpxType, cpxEnd, cpxFid;
  // Units of the design file, from the first design file header met.
  double orgx, orgy, orgz;        // global origin in UORs
  double subPerMaster, uorPerSub, uorPerMaster;
  Chars<2> masterName;
  int32_t headerPending;  // 1 until the design file header has been read
  // Set by the import before a pass: 1 for a 2-D design file; 1 when some layer entry keeps
  // cell components (SYMBOL); complex chains, shapes and text nodes always keep theirs.
  int32_t dim2;
  int32_t symbol;
  int32_t components;

  void reset();   // everything to its start-up value, then igdsStartFile()
};
extern IgdsReader igdsrd;

// Once per design file, before the first pass: header pending, no units (1.0 UOR per master
// unit), z range 0.
void igdsStartFile();
// At the start of each pass: sequence 0, word position 1, no open complex element. Both also
// empty the reader's window on the file (the words it read ahead), so a pass over another file
// on the same unit number never sees the words of the last one.
void igdsStartPass();

// Reads the next element that is not deleted into the buffer and decodes it. Status 0 read;
// 1 end word (type -1); -10 invalid words to follow; other negative values are MXFER's.
void IGDSELM(int32_t unit, int32_t& status);
// Skips the components of the open complex element; position is where reading goes on.
// Status 0, 1 at the end word (type -1), or the read status.
void IGDSKP(int32_t unit, int32_t& position, int32_t& status);
// The lowest level set in the level indicator of the cell header in the buffer (0 for none).
int32_t CELLEV();
// The report line of the element in the buffer: level, colour, style, weight, type (and name).
void IGDSLR(std::span<const uint16_t> element, Text line);
// The four INFORM lines of an invalid element, then ERROR saying that the design file is no
// design file (its first element) or damaged (does not return).
[[noreturn]] void igdsInvalidElement(CText design);
// Why a design file read failed: it is empty, cut short at its size, or cannot be opened.
std::string igdsReadFailure(CText design);
// The report name of an element type ("Line:", "Cell:" ...), blank for other types.
const char* igdsTypeName(int32_t type);

// A VAX D-floating value of four words (machine order) as a double; result 1.
int32_t VAXDBL(std::span<const uint16_t> words, double& value);
// A 32-bit value in machine order taken as unsigned.
double U32DBL(int32_t value);
// Decodes count Radix-50 words into 3 x count characters, blank-padded into the text; result 1.
int32_t R50DEC(int32_t count, std::span<uint16_t> words, Text text, int32_t length);
// The rotation about the view axis of a quaternion of eight words (four 32-bit values, high
// word first, w first): angle in degrees [0, 360), scale, mirror flag 1 when mirrored.
void QUAANG(std::span<const uint16_t> words, double& scale, double& angle, int32_t& mirror);
// The quaternion of a rotation of angle degrees about the view axis, terms x, y, z, w scaled
// by 2147483647; the angle is returned in radians; status 0.
void ANGQUA(double& angle, std::span<double, 4> quat, int32_t& status);

// Number of words of the current element (words to follow + 2).
inline int32_t igdsLength() { return igdsrd.follow + 2; }
// A 32-bit value from two words, high word first.
inline int32_t igdsPair(uint16_t high, uint16_t low) {
  return int32_t((uint32_t(high) << 16) | uint32_t(low));
}
// Bounded access to the element in the buffer: words beyond the current element give false.
inline bool igdsWord(int32_t n, uint16_t& value) {
  if (n < 1 || n > igdsLength() || n > kIgdsMaxWords) return false;
  value = igdsrd.buf[static_cast<std::size_t>(n - 1)];
  return true;
}
// The signed 32-bit value of words n, n + 1 (high word first).
inline bool igdsInt32(int32_t n, int32_t& value) {
  uint16_t hi = 0, lo = 0;
  if (!igdsWord(n, hi) || !igdsWord(n + 1, lo)) return false;
  value = igdsPair(hi, lo);
  return true;
}
// The VAX D-floating value of words n .. n + 3.
bool igdsVax(int32_t n, double& value);
