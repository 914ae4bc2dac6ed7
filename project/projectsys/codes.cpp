// Code tables of the projection state: numbers of projections, units, spheroids, quadrants,
// z-units, datums and the flip option to their names. Projection names are exact as written to
// projection files; their first 16 characters are words of the projection vocabulary.
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/gvbase/field.h"
#include "project/projectsys/projectsys.h"

namespace {
// Turns code numbers into names for the projection state. Each table pairs codes with names;
// PRJNAM chooses the table by kind and find searches it by code, so entries may have gaps and
// stand in any order. A miss gives status -1, and kinds 4 to 7 then also write a "BAD ..." text,
// while kinds 1 to 3 leave the caller's name as it was.
struct Code {
  int32_t code;
  const char* name;
};

// Codes 20, 21 and 27 have no entry and so fail. Codes 10 and 32 share one name, so the name alone
// does not lead back to a code.
constexpr Code kProjections[] = {
    {0, "GEOGRAPHIC"},          {1, "UTM"},
    {2, "STATEPLANE"},          {3, "ALBERS"},
    {4, "LAMBERT"},             {5, "MERCATOR"},
    {6, "POLAR"},               {7, "POLYCONIC"},
    {8, "EQUIDISTANT"},         {9, "TRANSVERSE"},
    {10, "STEREOGRAPHIC"},      {11, "LAMBERT_AZIMUTHAL"},
    {12, "AZIMUTHAL"},          {13, "GNOMONIC"},
    {14, "ORTHOGRAPHIC"},       {15, "PERSPECTIVE"},
    {16, "SINUSOIDAL"},         {17, "EQUIRECTANGULAR"},
    {18, "MILLER"},             {19, "OLD___GRINTEN"},
    {22, "OLD___OBLIQUE_MERCA"}, {23, "CHAMBERLIN"},
    {24, "BIPOLAR_OBLIQUE"},    {25, "TWO_POINT_EQUIDIST"},
    {26, "ECKERT4"},            {28, "MOLLWEIDE"},
    {29, "ROBINSON"},           {30, "CYLINDRICAL"},
    {31, "ECKERT6"},            {32, "STEREOGRAPHIC"},
    {33, "CRASTER_PARABOLIC"},  {34, "OLD___HAMMER-AITOFF"},
    {35, "GALL_STEREOGRAPHIC"}, {36, "OLD___SIMPLE_CONIC"},
    {37, "FLAT_POLAR_QUARTIC"}, {38, "UNIVERSAL_POLAR"},
    {39, "SPACE_OBLIQUE_MERCA"}, {40, "TIMES"},
    {41, "BONNE"},              {42, "NEWZEALAND_GRID"},
    {43, "GREATBRITAIN_GRID"},  {44, "ALASKA_GRID"},
    {45, "UNKNOWN"},            {46, "CASSINI"},
    {47, "RSO"},                {48, "ALASKA_E"},
    {49, "GEOCENTRIC"},         {50, "LOCAL"},
    {51, "GRINTEN"},            {52, "HAMMER-AITOFF"},
    {53, "OBLIQUE_MERCATOR"},   {54, "SIMPLE_CONIC"},
    {55, "EQUIDISTANT_CONIC"},
};

constexpr Code kUnits[] = {{0, "RADIANS"}, {1, "FEET"}, {2, "METERS"}, {3, "DS"},
                           {4, "DD"},      {5, "DM"},   {6, "DMS"}};

// The codes jump from 27 to 36, so the position is not the code: 36 stands at index 28.
constexpr Code kSpheroids[] = {
    {0, "CLARKE1866"},         {1, "CLARKE1880"},        {2, "BESSEL"},
    {3, "INTERNATIONAL1967"},  {4, "INTERNATIONAL1909"}, {5, "WGS1972"},
    {6, "EVEREST"},            {7, "WGS1966"},           {8, "GRS1980"},
    {9, "AIRY"},               {10, "MODIFIEDEVEREST"},  {11, "MODAIRY"},
    {12, "WALBECK"},           {13, "SOUTHEASTASIA"},    {14, "AUSTRALIANNATIONAL"},
    {15, "KRASOVSKY"},         {16, "HOUGH"},            {17, "MERCURY1960"},
    {18, "MERCURY1968"},       {19, "SPHERE"},           {20, "SPHERE=VOLUME"},
    {21, "SPHERE=RADIUS"},     {22, "FISCHER1960"},      {23, "FISCHER1968"},
    {24, "HELMERT1906"},       {25, "MODIFIEDFISCHER1960"}, {26, "SOUTHAMERICAN1969"},
    {27, "WGS84"},             {36, "EVEREST1956"},      {37, "EVEREST1969"},
    {38, "EVEREST_SS"},
};

constexpr Code kQuadrants[] = {{1, "NE"}, {2, "SE"}, {3, "SW"}, {4, "NW"}};
// Code 7 is left out on purpose of the lookup, since PRJNAM answers it before searching.
constexpr Code kZunits[] = {{0, "NO"}, {1, "FEET"}, {2, "METERS"}, {9, "UNKNOWN"}};
// "NONE" is 10, so a zero code is not a datum here and ends as "BAD DATUM".
constexpr Code kDatums[] = {{10, "NONE"}, {1, "NAD27"}, {2, "NAD83"}, {3, "HPGN"}};
constexpr Code kFlips[] = {{1, "YES"}, {2, "NO"}};

template <std::size_t N>
const char* find(const Code (&table)[N], int32_t code) {
  // The first match wins; a code not in the table yields a null pointer, which PRJNAM takes as a
  // miss.
  for (const Code& c : table)
    if (c.code == code) return c.name;
  return nullptr;
}
}  // namespace

void PRJNAM(const int32_t& code, Text name, const int32_t& kind, int32_t& status) {
  // The most negative word has no absolute value; it names nothing.
  int32_t a = code == INT32_MIN ? -1 : std::abs(code);
  const char* found = nullptr;
  const char* bad = nullptr;
  switch (kind) {
    case 1: found = find(kProjections, a); break;
    case 2: found = find(kUnits, a); break;
    case 3: found = find(kSpheroids, a); break;
    // The comma sets the "BAD" text even when the lookup succeeds; it is used only if found is
    // null. The sign was dropped before, so -2 also gives "SE".
    case 4: found = find(kQuadrants, a), bad = "BAD QUAD"; break;
    case 5:
      // Units per metre: the caller writes the factor itself.
      if (a == 7) {
        // Succeeds with the name untouched, so the caller must not expect a text for this code.
        status = 0;
        return;
      }
      found = find(kZunits, a), bad = "BAD Z-UNITS";
      break;
    case 6: found = find(kDatums, a), bad = "BAD DATUM"; break;
    case 7: found = find(kFlips, a), bad = "BAD FLIP"; break;
    default: break;
  }
  if (found) {
    Field::set(name, found);
    status = 0;
    return;
  }
  // Still a failure: the text is for display and the status stays -1.
  if (bad) Field::set(name, bad);
  status = -1;
}
