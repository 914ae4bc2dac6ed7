// The interpreter's current projection: the coordinate system of the data set last described.
// One 82-word record that travels between commands inside the ZML environment, set through
// the base library's RPTPRJ (call-back 38) and read item by item as the PRJ$ texts.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// The record as it lies in memory and in the stream: doubles first, then the integers, then
// the two texts. A projection code of -1 means nothing is set.
struct ZmlProjection {
  double xshift = 0, yshift = 0, unitsFactor = 0, zunitsFactor = 0;
  std::array<double, 15> params{};
  double densifyDistance = 0, generalizeDistance = 0;
  int32_t quadrant = 0, projection = -1, zone = 0, units = 0, zunits = 0, spheroid = 0;
  int32_t densifyFlag = 0, generalizeFlag = 0, datum = 0, flip = 0;
  Chars<40> zunitsName;
  Chars<80> format;
  void reset() { *this = ZmlProjection(); }
};
static_assert(sizeof(ZmlProjection) == 82 * 4);
ZmlProjection& zmlprj();

// 1 when a projection is set (code not -1), else 0.
int32_t SPJTST();
// The 82 words to and from the argument stream. A stream that ends inside the record is the
// fatal "End of SFILE (SPJRCV)"; the record is then left as it was.
void SPJSND();
void SPJRCV();
// Base call-back 38: fills the record from the data set's projection file through projection
// entry 0 (code 45 when no reader is registered); the status is the entry's.
void SPJSET(CText name, int32_t& nameKind, int32_t& status);
// The text of one PRJ$ item (1 to 14, 101 to 121; any other item is blank), 1024 characters.
Chars<1024> SPJRPT(const int32_t& item);
// The 15-character parameter texts: a packed angle as "D MM SS.ssss", radians shown so, and a
// plain number.
std::string SPJDMS(double packed);
std::string SPJRAD(double radians);
std::string SPJNUM(double value);
