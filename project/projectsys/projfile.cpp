// A coverage's projection file: the writer PRJCRE and the reader PRJRDR that the feature
// library calls through the projection call table. The file is keyword lines that the
// projection-definition parser reads back; it is written to a temporary name and renamed into
// place only when complete, so a failed write never replaces a good file.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/afile/afile.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/prjcall.h"
#include "platform/gvbase/rdfile.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/units.h"
#include "platform/gvfeat/coverage.h"
#include "project/projectsys/projectsys.h"

namespace {
// Turns a coverage's projection definition into a text file and back. The writer makes its checks
// and looks up its names before it opens anything; then writeLines puts out the keyword lines,
// PRJPAR in mode 3 adds the parameters' lines on the same unit, and a rename puts the result in
// place. The reader makes the file the line source, lets PRJPRS fill the arguments and repeats the
// writer's PRJGET check; a missing or refused file ends in defaults(). The shifts of a
// user-defined datum and the text of a named one are not arguments but come from prjcmn(), which
// must hold them before a write.
constexpr std::size_t kRecord = 80;

std::string number(double v, int32_t decimals) {
  Chars<64> t;
  CHRNUM(v, decimals, t);
  return t.str();
}

// The lookup's result goes back through status; callers that look up several names keep a separate
// status for each, so that a later success cannot hide an earlier failure.
std::string name(int32_t code, int32_t kind, int32_t& status) {
  Chars<24> n;
  PRJNAM(code, n, kind, status);
  return n.str();
}

// One keyword line: the keyword in 13 characters, a blank and the value, blank-padded to 80.
bool line(int32_t unit, const std::string& keyword, const std::string& value) {
  // The fixed keyword width puts the value in column 15: "Zone" is padded from 4 characters to 13,
  // then comes the template's blank, then "13".
  Chars<13> kw(keyword);
  Chars<kRecord> rec;
  MESCHR(kw, 13);
  MESCHR(Field::of(value), 0);
  MESFUL("%1% %2%", rec);
  return gvUnitWrite(unit, std::string_view(rec.data(), kRecord)) == 0;
}
// Puts out text without the keyword column; writeLines uses it for the bare Parameters heading,
// which has no value.
bool raw(int32_t unit, const std::string& text) {
  Chars<kRecord> rec(text);
  return gvUnitWrite(unit, std::string_view(rec.data(), kRecord)) == 0;
}

// An empty result tells writeLines to leave the Datum line out, as for datum 0. Code -8888 has no
// word of its own and takes the name held in prjcmn().
std::string datumWord(int32_t datum) {
  switch (datum) {
    case -10: return "NONE";
    case 1: return "NAD27";
    case 2: return "NAD83";
    case 3: return "HPGN";
    case 4: return "OLD_HAWAIIAN";
    case 5: return "ALASKAN_ISLANDS";
    case 11: return "NAD27   CNT";
    case 12: return "NAD83   CNT";
    case -8888: return prjcmn().datumName.str();
    case 7200: return "WGS72";
    case 8400: return "WGS84";
    default: return "";
  }
}

// Writes every line of the definition; false when a line cannot be written.
bool writeLines(int32_t unit, int32_t flip, double xshift, double yshift, int32_t quadrant,
                int32_t projection, int32_t zone, int32_t units, double unitsFactor,
                int32_t zunits, double zunitsFactor, CText zunitsName,
                const std::string& projName, const std::string& sphName,
                const std::string& quadName, std::span<const double> p, CText format,
                int32_t densifyFlag, double densifyDistance, int32_t generalizeFlag,
                double generalizeDistance, int32_t datum) {
  bool ok = line(unit, "Projection", projName);
  // Only these two projections carry a zone line. A zone of 10000 or more is a FIPS zone with
  // 10000 added, so 13301 is written as Fipszone 3301; a zone below 1 gives no line.
  if (projection == 1 || projection == 2) {
    if (zone >= 10000)
      ok = ok && line(unit, "Fipszone", std::to_string(zone - 10000));
    else if (zone >= 1)
      ok = ok && line(unit, "Zone", std::to_string(zone));
  }
  // Projection 19 gets no Datum line, whatever datum the caller passes.
  if (projection != 19) {
    // The seven values of a user-defined datum come from the second shared datum set and are
    // rounded here: the first three to 3 decimals, the other four to 4. Finer digits do not
    // survive a write and a read.
    if (datum == -9999) {
      const PrjDatumSet& s = prjcmn().datumSet[1];
      // The arguments are queued in the order the template numbers them, keyword first. The nine
      // words are set one blank apart instead of using the keyword column.
      MESCHR(Field::of("Datum"));
      MESCHR(Field::of("USER_DEFINED"));
      for (double v : {s.dx, s.dy, s.dz}) MESCHR(Field::of(number(v, 3)));
      for (double v : {s.rx, s.ry, s.rz, s.ds}) MESCHR(Field::of(number(v, 4)));
      Chars<kRecord> rec;
      MESFUL("%1% %2% %3% %4% %5% %6% %7% %8% %9%", rec);
      ok = ok && gvUnitWrite(unit, std::string_view(rec.data(), kRecord)) == 0;
    } else {
      std::string w = datumWord(datum);
      if (!w.empty()) ok = ok && line(unit, "Datum", w);
    }
  }
  std::string z;
  if (zunits == 0) z = "NO";
  if (zunits == 1) z = "FEET";
  if (zunits == 2) z = "METERS";
  if (zunits == 7) z = number(zunitsFactor, 10);
  if (zunits == 9) z = Field::str(zunitsName);
  ok = ok && line(unit, "Zunits", z);
  int32_t st = 0;
  ok = ok && line(unit, "Units", units == 7 ? number(unitsFactor, 10) : name(units, 2, st));
  // A positive p[0] means the spheroid is given by the two numbers on the Parameters line, so its
  // name is left out. The test at the end must stay the exact opposite of this one, or the file
  // would hold both or neither.
  if (p[0] <= 0) ok = ok && line(unit, "Spheroid", sphName);
  ok = ok && line(unit, "Xshift", number(xshift, 10));
  ok = ok && line(unit, "Yshift", number(yshift, 10));
  if (densifyFlag != 0) ok = ok && line(unit, "Densify", number(densifyDistance, 10));
  if (generalizeFlag != 0) ok = ok && line(unit, "Generalize", number(generalizeDistance, 10));
  // Quadrant 1 and flip 2 are the values defaults() sets, and they get no line.
  if (quadrant > 1) ok = ok && line(unit, "Quadrant", quadName);
  if (Field::len(format) > 0) ok = ok && line(unit, "Format", Field::str(format));
  if (flip == 1) ok = ok && line(unit, "Flip", "YES");
  // This heading must come last among the keyword lines, because PRJPAR writes the parameters' own
  // lines straight after it.
  if (p[0] > 0) {
    MESCHR(Field::of(number(p[0], 10)));
    MESCHR(Field::of(number(p[1], 10)));
    Chars<kRecord> rec;
    MESFUL("Parameters %1%  %2%", rec);
    ok = ok && gvUnitWrite(unit, std::string_view(rec.data(), kRecord)) == 0;
  } else {
    ok = ok && raw(unit, "Parameters");
  }
  return ok;
}

// Sets every definition argument, so nothing from a half-read file is left behind. It does not
// touch the reader's status, which lets a failed read report -1 and still hand back a usable
// definition.
void defaults(int32_t& flip, double& xshift, double& yshift, int32_t& quadrant,
              int32_t& projection, int32_t& zone, int32_t& units, double& unitsFactor,
              int32_t& zunits, double& zunitsFactor, Text zunitsName, int32_t& spheroid,
              std::span<double> p, Text format, int32_t& densifyFlag, double& densifyDistance,
              int32_t& generalizeFlag, double& generalizeDistance, int32_t& datum) {
  flip = 2;
  xshift = yshift = 0;
  quadrant = 1;
  projection = kPrjUnknown;
  datum = 0;
  zone = 0;
  units = 2;
  unitsFactor = 0;
  zunits = 0;
  zunitsFactor = 0;
  Field::blank(zunitsName);
  spheroid = 0;
  for (double& v : p) v = 0;
  Field::blank(format);
  densifyFlag = generalizeFlag = 0;
  densifyDistance = generalizeDistance = 0;
}
}  // namespace

void PRJCRE(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift, double& yshift,
            int32_t& quadrant, int32_t& projection, int32_t& zone, int32_t& units,
            double& unitsFactor, int32_t& zunits, double& zunitsFactor, Text zunitsName,
            int32_t& spheroid, std::span<double> parameters, Text format, int32_t& densifyFlag,
            double& densifyDistance, int32_t& generalizeFlag, double& generalizeDistance,
            int32_t& datum, int32_t& status) {
  status = 0;
  Chars<128> path;
  int32_t st = 0;
  PRJPTH(coverage, nameKind, path, st);
  // The size test guards the 15 values copied further down and the p[0] and p[1] that writeLines
  // reads.
  if (st != 0 || path.len() == 0 || parameters.size() < 15) {
    status = -1;
    return;
  }
  PRJGET(projection, units, 0, st);
  if (st != 0) {
    status = -1;
    return;
  }
  // The names are looked up before the temporary file is created, so a code without a name fails
  // with nothing on disk to clean up.
  int32_t s1 = 0, s2 = 0, s3 = 0;
  std::string projName = name(projection, 1, s1);
  std::string sphName = name(spheroid, 3, s2);
  std::string quadName = name(quadrant, 4, s3);
  if (s1 != 0 || s2 != 0 || s3 != 0) {
    status = -1;
    return;
  }
  std::string target = path.str();
  // The temporary name differs only by its suffix, so both files are in the same directory and the
  // rename does not have to cross file systems.
  std::string temp = target + ".new";
  int32_t unit = 0;
  ACREAT(unit, Field::of(temp), st);
  if (st != 0) {
    status = -1;
    return;
  }
  bool ok = writeLines(unit, flip, xshift, yshift, quadrant, projection, zone, units, unitsFactor,
                       zunits, zunitsFactor, zunitsName, projName, sphName, quadName, parameters,
                       format, densifyFlag, densifyDistance, generalizeFlag, generalizeDistance,
                       datum);
  // The parameters' own lines; the writer's copy of the zone is the one written.
  int32_t code = projection;
  // PRJPAR gets the zone without the FIPS offset, 3301 for 13301, in a local variable, so the
  // caller's zone keeps its value.
  int32_t writtenZone = zone >= 10000 ? zone - 10000 : zone;
  // A family may settle fixed values while it walks; the caller's parameters stay as given.
  std::array<double, 15> copy{};
  std::copy_n(parameters.begin(), 15, copy.begin());
  // Starting at -1 after a failed keyword line skips PRJPAR and sends control to the cleanup
  // below.
  int32_t pst = ok ? 0 : -1;
  if (ok) PRJPAR(code, copy, writtenZone, 3, unit, pst);
  // The unit is closed on success and failure alike, and before the rename, so that the file is
  // finished when it takes the real name.
  ACLOSE(unit);
  // The rename is tried only when all lines were written. Either failure removes the temporary
  // file and leaves the target as it was.
  if (pst != 0 || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    status = -1;
    return;
  }
  status = 0;
}

void PRJRDR(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift, double& yshift,
            int32_t& quadrant, int32_t& projection, int32_t& zone, int32_t& units,
            double& unitsFactor, int32_t& zunits, double& zunitsFactor, Text zunitsName,
            int32_t& spheroid, std::span<double> parameters, Text format, int32_t& densifyFlag,
            double& densifyDistance, int32_t& generalizeFlag, double& generalizeDistance,
            int32_t& datum, int32_t& status) {
  status = 0;
  flip = quadrant = projection = zone = units = zunits = spheroid = 0;
  densifyFlag = generalizeFlag = datum = 0;
  xshift = yshift = unitsFactor = zunitsFactor = densifyDistance = generalizeDistance = 0;
  Field::blank(zunitsName);
  Field::blank(format);
  auto giveDefaults = [&] {
    defaults(flip, xshift, yshift, quadrant, projection, zone, units, unitsFactor, zunits,
             zunitsFactor, zunitsName, spheroid, parameters, format, densifyFlag,
             densifyDistance, generalizeFlag, generalizeDistance, datum);
  };
  Chars<128> path;
  // exists starts as "not found", so a path that cannot be built is treated like a missing file.
  int32_t st = 0, exists = -1;
  PRJPTH(coverage, nameKind, path, st);
  if (st == 0 && path.len() > 0) AEXIST(path, exists);
  // A missing file is not an error: the caller gets the defaults, status 0 and no message.
  if (exists != 0) {
    giveDefaults();
    return;
  }
  int32_t rst = 0;
  RDFILE(path, 0, rst);
  if (rst == 0) {
    const int32_t mode = 1;
    PRJPRS(flip, xshift, yshift, quadrant, projection, zone, units, unitsFactor, zunits,
           zunitsFactor, zunitsName, spheroid, parameters, format, densifyFlag, densifyDistance,
           generalizeFlag, generalizeDistance, mode, datum, st);
    // Gives the line source back after the parse, whether it succeeded or not; otherwise later
    // reads would still go to this file.
    RDZML();
    // Runs only after a good parse, so that it cannot overwrite the parser's failure in st.
    if (st == 0) PRJGET(projection, units, 0, st);
  }
  if (rst != 0 || st != 0) {
    MESCHR(coverage);
    NONFTL("PROJECT error for %1% defaulting to Projection UNKNOWN");
    status = -1;
    giveDefaults();
  }
}

// Each routine is registered under two keys, so a change to either one reaches both of its
// entries.
int32_t PRJREG() {
  CALL_SetProject<kProjectWriter>(&PRJCRE);
  CALL_SetProject<kProjectReader>(&PRJRDR);
  CALL_SetProject<kProjectWriter2>(&PRJCRE);
  CALL_SetProject<kProjectReader2>(&PRJRDR);
  return 0;
}

void PRJRGS(int32_t& status) { status = PRJREG(); }
