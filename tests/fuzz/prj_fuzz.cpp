// Fuzzes the projection-file reader PRJRDR: any bytes as a coverage's projection file. It must
// give a definition, defaults or a failed status with its message.
#include <array>

#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvfeat/coverage.h"
#include "project/projectsys/projectsys.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {
// Creates one coverage at start-up, asks PRJPTH where its projection file lies, and then
// overwrites that file with each input before PRJRDR reads it back through the coverage name. The
// entire input is the file, with no selector byte. The coverage name and path are kept for the
// whole process, while the library's reader state is reset for each input.
Chars<128> gCover;
std::string gPath;

void writeSeeds() {
  fuzz::seed("utm.prj",
             "Projection    UTM\nZone          13\nDatum         NAD83\nZunits        NO\n"
             "Units         METERS\nSpheroid      GRS1980\nXshift        0.0000000000\n"
             "Yshift        0.0000000000\nParameters\n");
  // Exercises the optional entries: a user-defined datum with seven numbers, units given as a
  // factor, and parameters running over several lines with trailing remarks.
  fuzz::seed("tm.prj",
             "Projection    TRANSVERSE\n"
             "Datum USER_DEFINED 1.500 -2.000 3.000 0.1000 0.2000 0.3000 1.2500\n"
             "Zunits        FATHOMS\nUnits         3.2808333333\nXshift        100.5000000000\n"
             "Yshift        -20.2500000000\nDensify       5.0000000000\n"
             "Generalize    0.5000000000\nQuadrant      SE\nFormat        (2F12.3)\n"
             "Flip          YES\nParameters 6378137.0000000000  6356752.3140000002\n"
             "0.99960000 /* scale factor at central meridian\n"
             "-105 0  0.000 /* longitude of central meridian\n"
             " 40 0  0.000 /* latitude of origin\n"
             "500000.00000 /* false easting (meters)\n0.00000 /* false northing (meters)\n");
  fuzz::seed("short.prj", "Projection UTM\nZone 5\n");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  writeSeeds();
  gCover.set("roads");
  int32_t st = 0, kind = 0;
  // The coverage has to exist before any input is run, as inputs supply only its projection file.
  CCREAT(gCover, st);
  Chars<128> p;
  PRJPTH(gCover, kind, p, st);
  gPath = p.str();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writeFile(gPath, data, size);
  // Line, interpreter, parser and projection state is cleared so that a result depends on this
  // input alone. PRJVOC comes after the resets so that they cannot undo what it sets up.
  gvLinesReset();
  lntReset();
  prsReset();
  prjcmnReset();
  PRJVOC();
  int32_t nameKind = 0, flip = 0, quadrant = 0, projection = 0, zone = 0, units = 0, zunits = 0;
  int32_t spheroid = 0, densifyFlag = 0, generalizeFlag = 0, datum = 0, status = 0;
  double xshift = 0, yshift = 0, unitsFactor = 0, zunitsFactor = 0, densify = 0, generalize = 0;
  std::array<double, 15> p{};
  Chars<40> zname;
  Chars<80> format;
  fuzz::run([&] {
    PRJRDR(gCover, nameKind, flip, xshift, yshift, quadrant, projection, zone, units, unitsFactor,
           zunits, zunitsFactor, zname, spheroid, p, format, densifyFlag, densify, generalizeFlag,
           generalize, datum, status);
  });
  return 0;
}
