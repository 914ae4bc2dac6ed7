// Projection definitions: the projection state prjcmn (side 1 input, side 2 output), the code
// tables, the save record and the calls through the projection call table.
// Angles in a side's parameters are packed DDDMMSS.ss, except for codes 10 and 21..55 (radians).
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

constexpr int32_t kPrjUnknown = 45;  // projection number of UNKNOWN
constexpr int32_t kPrjSaveWords = 150;

// One side of the projection state.
struct PrjSide {
  int32_t projection = 0;
  int32_t zone = 0;
  int32_t units = 0;
  double unitsFactor = 0;
  int32_t zunits = 0;
  double zunitsFactor = 0;
  Chars<40> zunitsName;
  int32_t spheroid = 0;
  std::array<double, 15> params{};
  int32_t densifyFlag = 0;
  double densifyDistance = 0;
  int32_t generalizeFlag = 0;
  double generalizeDistance = 0;
  int32_t quadrant = 0;
  int32_t datum = 0;
  double xshift = 0;
  double yshift = 0;
  Chars<80> format;
  Chars<128> reserved;
  int32_t reset = 0;
  std::array<std::array<double, 3>, 2> forward{};
  std::array<std::array<double, 3>, 2> reverse{};
};

// A datum set: the axes a and b and the seven shift values.
struct PrjDatumSet {
  double a = 0, b = 0, dx = 0, dy = 0, dz = 0, rx = 0, ry = 0, rz = 0, ds = 0;
};

struct PrjCommon {
  int32_t current = 0;
  double centralMeridian = 0;
  std::array<PrjSide, 2> side;
  Chars<16> datumName;
  std::array<PrjDatumSet, 2> datumSet;
};

// The process's projection state, and its reset to zeros and blanks (start-up and tests).
PrjCommon& prjcmn();
void prjcmnReset();
// Side s (1 or 2) of the state; any other number gives side 1.
PrjSide& prjSide(int32_t s);

// Stores one side (IOPT 1 or 2, else FATAL "Bad IOPT code. Must be 1 OR 2."), applies the zone
// rule and builds the forward and reverse matrices; flip 1 exchanges x and y. Status 0.
void PRJINI(const int32_t& flip, const double& xshift, const double& yshift,
            const int32_t& quadrant, const int32_t& projection, const int32_t& zone,
            const int32_t& units, const double& unitsFactor, const int32_t& zunits,
            const double& zunitsFactor, CText zunitsName, const int32_t& spheroid,
            std::span<const double> parameters, const int32_t& densifyFlag,
            const double& densifyDistance, const int32_t& generalizeFlag,
            const double& generalizeDistance, const int32_t& IOPT, const int32_t& datum,
            int32_t& status);
// The current-side word (the IOPT that PRJINI stored last).
void PRJCUR(int32_t& side);
// Stores the central-meridian value, or hands it to the routine that a command links in its
// place (dlgconvert's empty one); nullptr gives the store back.
void PRJCMS(const double& value);
using PrjCmsRoutine = void (*)(const double& value);
void prjSetCmsRoutine(PrjCmsRoutine routine);
// Stores the side word and every value into side 1 as given, without checks or matrices.
void PRJIN1(const int32_t& currentSide, const double& xshift, const double& yshift,
            const int32_t& quadrant, const int32_t& projection, const int32_t& zone,
            const int32_t& units, const double& unitsFactor, const int32_t& zunits,
            const double& zunitsFactor, CText zunitsName, const int32_t& spheroid,
            std::span<const double> parameters, CText formatText, const int32_t& densifyFlag,
            const double& densifyDistance, const int32_t& generalizeFlag,
            const double& generalizeDistance, int32_t& status);
// Units check: 0, -1 for a units code that does not fit the projection (NONFTL), FATAL for a
// units code outside 0..7. Projection 45 takes any units. The third argument is ignored.
void PRJGET(const int32_t& projection, const int32_t& units, const int32_t& ignored,
            int32_t& status);
// The name of |code| in table kind 1 projection, 2 units, 3 spheroid, 4 quadrant, 5 z-units,
// 6 datum, 7 flip. Status 0, or -1 for a code without a name (kinds 4..7 then write "BAD ...").
void PRJNAM(const int32_t& code, Text name, const int32_t& kind, int32_t& status);
// Copy one side (1 or 2) into the 150-word save record and back; PRJRST then clears the side's
// reset word. Other side numbers do nothing.
void PRJSAV(const int32_t& side, std::span<int32_t> record);
void PRJRST(const int32_t& side, std::span<const int32_t> record);
// Stores the side's reset word.
void PRJSFG(const int32_t& side, const int32_t& value);
// The base library's datum-set selector: read (PRJGDS) and set (PRJSDS).
void PRJGDS(int32_t& selector);
void PRJSDS(const int32_t& selector);
// The projection-file reader (call id 0) and writer (id 1), called through the projection call
// table. Status 0 first; without a reader PRJCL0 gives projection 45, without a writer PRJCL1
// does nothing.
void PRJCL0(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift, double& yshift,
            int32_t& quadrant, int32_t& projection, int32_t& zone, int32_t& units,
            double& unitsFactor, int32_t& zunits, double& zunitsFactor, Text zunitsName,
            int32_t& spheroid, std::span<double> parameters, Text format, int32_t& densifyFlag,
            double& densifyDistance, int32_t& generalizeFlag, double& generalizeDistance,
            int32_t& datum, int32_t& status);
void PRJCL1(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift, double& yshift,
            int32_t& quadrant, int32_t& projection, int32_t& zone, int32_t& units,
            double& unitsFactor, int32_t& zunits, double& zunitsFactor, Text zunitsName,
            int32_t& spheroid, std::span<double> parameters, Text format, int32_t& densifyFlag,
            double& densifyDistance, int32_t& generalizeFlag, double& generalizeDistance,
            int32_t& datum, int32_t& status);
// Radians to degrees and degrees to radians, in place.
void PRJR2D(double& angle);
void PRJD2R(double& angle);
// 1 when x and y are equal or of one sign and within the relative rounding of a double, else 0.
int32_t PRJREQ(const double& x, const double& y);

// Parameter values in the three modes of a family: 1 ask (parser mode 0 new line, 1 same line),
// 2 report line, 3 projection-file line on the unit (above 0). The description is the current
// prompt text. Status 0, or -1 (a bad answer after its message, a failed report line, mode 3
// without a unit, an unknown mode); a failed answer leaves the value as it was.
// An angle: packed DDDMMSS.ss, or radians for code 10 and codes above 20.
void PRJPDM(const int32_t& parserMode, const int32_t& code, double& value, const int32_t& mode,
            const int32_t& unit, int32_t& status);
// A plain number shown with 5 decimals (PRJPDB) or 8 (PRJPSF, scale factors).
void PRJPDB(const int32_t& parserMode, double& value, const int32_t& mode, const int32_t& unit,
            int32_t& status);
void PRJPSF(const int32_t& parserMode, double& value, const int32_t& mode, const int32_t& unit,
            int32_t& status);
// The text of a choice (the first `length` characters); mode 1 asks nothing.
void PRJPTX(CText text, const int32_t& length, const int32_t& mode, const int32_t& unit,
            int32_t& status);
// The display text "sD MM SS.sss" of an angle of the projection code into the field's first
// `length` characters.
void PRJDMF(const int32_t& code, const double& angle, Text field, const int32_t& length);

// Walks the parameters of the projection in mode 1 (ask), 2 (report) or 3 (write on the unit);
// only the STEREOGRAPHIC family changes the code (10 or 32 by the type chosen). Status 0 or -1.
void PRJPAR(int32_t& code, std::span<double> P, const int32_t& zone, const int32_t& mode,
            const int32_t& unit, int32_t& status);

struct VocWord;
// The 163 words of the projection vocabulary, and their installation as vocabulary 2.
std::span<const VocWord> prjVocabulary();
void PRJVOC();

// Reads one projection definition from the line interpreter (vocabulary 2). Mode 1 stops at
// the first error, 2 starts from the values passed in, others start from the defaults and read
// on after an error. Status 0 after PARAMETERS, -1 on an error, END, QUIT or a read failure.
void PRJPRS(int32_t& flip, double& xshift, double& yshift, int32_t& quadrant, int32_t& projection,
            int32_t& zone, int32_t& units, double& unitsFactor, int32_t& zunits,
            double& zunitsFactor, Text zunitsName, int32_t& spheroid, std::span<double> parameters,
            Text format, int32_t& densifyFlag, double& densifyDistance, int32_t& generalizeFlag,
            double& generalizeDistance, const int32_t& mode, int32_t& datum, int32_t& status);
// The command's SHOW answer for a keyword other than PARAMETERS: the answer into the field
// (128 characters), status 0 when the keyword is known.
using PrjShowHook = void (*)(CText keyword, Text answer, int32_t& status);
void prjSetShowHook(PrjShowHook hook);

// The projection-file writer and reader (the projection call table's argument list). The
// writer: status 0, or -1 for units that do not fit, a code without a name or a file that
// cannot be written (a good file already there is then kept). The reader: a missing file gives
// projection 45 with status 0; a file that does not read gives the same defaults with -1.
void PRJCRE(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift, double& yshift,
            int32_t& quadrant, int32_t& projection, int32_t& zone, int32_t& units,
            double& unitsFactor, int32_t& zunits, double& zunitsFactor, Text zunitsName,
            int32_t& spheroid, std::span<double> parameters, Text format, int32_t& densifyFlag,
            double& densifyDistance, int32_t& generalizeFlag, double& generalizeDistance,
            int32_t& datum, int32_t& status);
void PRJRDR(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift, double& yshift,
            int32_t& quadrant, int32_t& projection, int32_t& zone, int32_t& units,
            double& unitsFactor, int32_t& zunits, double& zunitsFactor, Text zunitsName,
            int32_t& spheroid, std::span<double> parameters, Text format, int32_t& densifyFlag,
            double& densifyDistance, int32_t& generalizeFlag, double& generalizeDistance,
            int32_t& datum, int32_t& status);
// Registers the writer (ids 1 and 3) and the reader (ids 0 and 2); returns 0.
int32_t PRJREG();
// PRJREG at command start-up, its result in the status.
void PRJRGS(int32_t& status);
