// The coordinate-system description report and the SHOW answer. Numbers are written with five
// decimals unless a line says otherwise; report lines are 80 characters.
#include "project/projectsys/prjdesc.h"

#include <array>
#include <string>

#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/rptprj.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"
#include "platform/gvfeat/coverage.h"
#include "project/projectsys/projectsys.h"

namespace {
// PRJSHW compares these with the kind DINTRP returns for the keyword, so they have to agree with
// the installed vocabulary. A word whose code is not handled there ends in the default branch with
// status 1.
enum : int32_t {
  kUnits = 200, kProjection = 715, kFlip = 2065, kXshift = 3003, kYshift = 3004, kQuadrant = 3005,
  kZunits = 3006, kZone = 3007, kDatum = 3008, kFipszone = 3012, kFormat = 3013, kSpheroid = 3014,
  kDensify = 3015, kGeneralize = 3016,
};
constexpr std::size_t kLine = 80;

std::string num(double v, int32_t decimals = 5) {
  Chars<64> t;
  CHRNUM(v, decimals, t);
  return t.str();
}
// The text is cut to width and stored even when the lookup fails, so callers must go by the result
// and not by whether out is empty.
bool name(int32_t code, int32_t kind, std::size_t width, std::string& out) {
  Chars<64> n;
  int32_t st = 0;
  PRJNAM(code, n, kind, st);
  out = std::string(n.view().substr(0, width));
  return st == 0;
}

// The values read from the projection file, in the reader's argument order.
struct Values {
  int32_t flip = 0, quadrant = 0, projection = 0, zone = 0, units = 0, zunits = 0, spheroid = 0;
  int32_t densifyFlag = 0, generalizeFlag = 0, datum = 0;
  double xshift = 0, yshift = 0, unitsFactor = 0, zunitsFactor = 0, densify = 0, generalize = 0;
  std::array<double, 15> p{};
  Chars<40> zunitsName;
  Chars<80> format;
};

// One report line: the template filled with the texts into 80 characters and written.
bool line(const char* templ, std::initializer_list<std::string> texts) {
  // MESSUB takes no texts of its own: they are handed over one by one beforehand, in the order of
  // the template's %1, %2 numbers.
  for (const auto& t : texts) meschrC(t.c_str());
  Chars<kLine> out;
  MESSUB(Field::of(templ), out);
  int32_t st = 0;
  P23WRT(out, static_cast<int32_t>(kLine), st);
  return st == 0;
}
// An odd remainder leaves the extra blank on the right: the 29-character report title leaves 51
// blanks, 25 of them before it.
bool centred(const char* text) {
  Chars<kLine> out(text);
  CHRJST(out, static_cast<int32_t>(kLine), 2);
  int32_t st = 0;
  P23WRT(out, static_cast<int32_t>(kLine), st);
  return st == 0;
}
bool blank() {
  Chars<kLine> out;
  int32_t st = 0;
  P23WRT(out, static_cast<int32_t>(kLine), st);
  return st == 0;
}

// A label is right-justified in 12 columns and its value left-justified in 18, so "Zone" comes out
// after 8 blanks and the values of successive lines start in one column.
constexpr const char* kPair = "%1,12% %2,-18%";
constexpr const char* kTwo = "%1,12% %2,-18%             %3,12% %4,-18%";
constexpr const char* kTwoShort = "%1,12% %2,-18%             %3,12% %4,-11%";

// The report lines after the title; status 0, 1 or -2.
int32_t report(const Values& v) {
  std::string proj, sph;
  // Both names are looked up before anything is written, so a bad projection or spheroid code
  // gives -2 with no partial report. A bad units code is found only after several lines are out.
  if (!name(v.projection, 1, 24, proj) || !name(v.spheroid, 3, 24, sph)) return -2;
  if (!blank() || !centred("COORDINATE SYSTEM DESCRIPTION") || !blank()) return 1;
  if (!line(kPair, {"Projection", proj})) return 1;
  if (v.projection == 1) {
    // Outside 1 to 9999 the zone counts as not given; zone 0 prints NOT DEFINED.
    std::string z = v.zone >= 1 && v.zone <= 9999 ? std::to_string(v.zone) : "NOT DEFINED";
    if (!line(kPair, {"Zone", z})) return 1;
  } else if (v.projection == 2) {
    // A zone of 10000 or more carries a FIPS number with 10000 added: 13301 prints as Fipszone
    // 3301, while a smaller number prints unchanged under Zone.
    bool fips = v.zone >= 10000;
    if (!line(kPair, {fips ? "Fipszone" : "Zone", std::to_string(fips ? v.zone - 10000 : v.zone)}))
      return 1;
  }
  static const char* kDatums[6] = {"", "NAD27", "NAD83", "HPGN", "OLD_HAWAIIAN", "ALASKAN_ISLANDS"};
  std::string datum;
  // A code matched by none of these branches leaves the text empty and the line is left out, as
  // for datum 11. The name for -8888 comes from the shared state, not from v.
  if (v.datum >= 1 && v.datum <= 5) datum = kDatums[v.datum];
  else if (v.datum == -10) datum = "NONE";
  else if (v.datum == -8888) datum = prjcmn().datumName.str();
  else if (v.datum == -9999) datum = "USER_DEFINED";
  if (!datum.empty() && !line(kPair, {"Datum", datum})) return 1;
  if (v.datum == -9999) {
    const PrjDatumSet& d = prjcmn().datumSet[0];
    if (!line("                   %1% %2% %3% %4% %5% %6% %7%",
              {num(d.dx, 3), num(d.dy, 3), num(d.dz, 3), num(d.rx, 4), num(d.ry, 4), num(d.rz, 4),
               num(d.ds, 4)}))
      return 1;
  }
  // Zero means no z-units and prints nothing. Code 7 shows its factor and code 9 the name stored
  // with the definition.
  if (v.zunits != 0) {
    std::string z;
    if (v.zunits == 1 || v.zunits == 2) {
      if (!name(v.zunits, 5, 40, z)) return -2;
    } else if (v.zunits == 7) {
      z = num(v.zunitsFactor);
    } else if (v.zunits == 9) {
      z = v.zunitsName.str();
    }
    if (!line(kPair, {"Zunits", z})) return 1;
  }
  std::string units;
  if (v.units == 7) units = num(v.unitsFactor);
  else if (!name(v.units, 2, 40, units)) return -2;
  // A positive first parameter means the axes were given explicitly. The spheroid name then gives
  // way to DEFINED, and the two axes follow on a line of their own further down.
  if (!line(kTwo, {"Units", units, "Spheroid", v.p[0] > 0 ? "DEFINED" : sph})) return 1;
  if ((v.xshift != 0 || v.yshift != 0) &&
      !line(kTwoShort, {"Xshift", num(v.xshift), "Yshift", num(v.yshift)}))
    return 1;
  if (v.densifyFlag == 1 || v.generalizeFlag == 1) {
    // The line appears when either flag is 1, so the other half needs a text; the blanks push NO
    // to the right end of its 11-column field.
    std::string d = v.densifyFlag == 1 ? num(v.densify) : "         NO";
    std::string g = v.generalizeFlag == 1 ? num(v.generalize) : "         NO";
    if (!line(kTwoShort, {"Densify", d, "Generalize", g})) return 1;
  }
  if (v.p[0] > 0 && !line(kTwoShort, {"Major Axis", num(v.p[0]), "Minor Axis", num(v.p[1])}))
    return 1;
  if (!line("%1%", {"Parameters:"})) return 1;
  // PRJPAR takes the code and the parameters as writable arguments and may change the code, so it
  // works on copies and v stays as read.
  std::array<double, 15> p = v.p;
  int32_t code = v.projection, st = 0;
  PRJPAR(code, p, v.zone, 2, 0, st);
  return st == 0 ? 0 : -2;
}
}  // namespace

void PRJDSC(CText coverage, int32_t& nameKind, const int32_t& reportFlag, int32_t& status) {
  std::array<int32_t, kPrjSaveWords> saved{};
  // This must come before PRJCL0, because the read can overwrite side 1. Both the failure path and
  // the normal path restore from this record before returning, and the report takes the definition
  // from v, so restoring early does not disturb it.
  PRJSAV(1, saved);
  Values v;
  Chars<128> cover;
  cover.set(Field::view(coverage));
  PRJCL0(cover, nameKind, v.flip, v.xshift, v.yshift, v.quadrant, v.projection, v.zone, v.units,
         v.unitsFactor, v.zunits, v.zunitsFactor, v.zunitsName, v.spheroid, v.p, v.format,
         v.densifyFlag, v.densify, v.generalizeFlag, v.generalize, v.datum, status);
  // A failed read may have changed side 1 as well; it is put back either way.
  if (status != 0) {
    PRJRST(1, saved);
    return;
  }
  int32_t one = 1, st = 0;
  // This runs even when no report is wanted, since it sets the interpreter's projection. Its
  // status is not passed on to the caller.
  RPTPRJ(cover, one, st);
  PRJRST(1, saved);
  if (reportFlag == 0) return;
  Chars<128> path;
  // A missing file reads with status 0, so only this check tells it from a real definition.
  // Starting at -1 makes a failed path lookup or an empty path count as no file.
  int32_t exists = -1;
  PRJPTH(cover, nameKind, path, st);
  if (st == 0 && path.len() > 0) AEXIST(path, exists);
  if (exists != 0) {
    status = blank() && centred("NO COORDINATE SYSTEM DEFINED") ? 0 : 1;
    return;
  }
  status = report(v);
}

void PRJSHW(Text answer, CText keyword, int32_t& status) {
  status = 0;
  int32_t side = 0;
  PRJCUR(side);
  const PrjSide& s = prjSide(side == 2 ? 2 : 1);
  // The keyword goes through the interpreter as if it were an input line, so it is recognised by
  // the vocabulary in force and comes back as a code.
  DINLIN(keyword);
  Chars<128> text;
  int32_t kind = 0, len = 0, iv = 0;
  double dv = 0;
  DINTRP(kind, text, len, iv, dv);
  std::string a;
  bool ok = true;
  switch (kind) {
    case kProjection: ok = name(s.projection, 1, 128, a); break;
    case kUnits:
      if (s.units == 7) a = num(s.unitsFactor);
      else ok = name(s.units, 2, 128, a);
      break;
    case kZunits:
      // Any other code leaves the answer blank but still counts as answered, with status 0.
      if (s.zunits >= 0 && s.zunits <= 2) ok = name(s.zunits, 5, 128, a);
      else if (s.zunits == 7) a = num(s.zunitsFactor);
      else if (s.zunits == 9) a = s.zunitsName.str();
      break;
    case kSpheroid: ok = name(s.spheroid, 3, 128, a); break;
    case kZone: a = s.projection == 1 || s.projection == 2 ? std::to_string(s.zone) : "0"; break;
    case kFipszone:
      // Zone 13301 answers 3301 here and 13301 for ZONE; outside projection 2 the answer is 0,
      // whatever the zone.
      a = s.projection == 2 ? std::to_string(s.zone >= 10000 ? s.zone - 10000 : s.zone) : "0";
      break;
    case kXshift: a = num(s.xshift); break;
    case kYshift: a = num(s.yshift); break;
    case kDatum: {
      static const char* kNames[4] = {"UNKNOWN", "NAD27", "NAD83", "HPGN"};
      if (s.datum >= 0 && s.datum <= 3) a = kNames[s.datum];
      break;
    }
    case kQuadrant: ok = name(s.quadrant, 4, 128, a); break;
    case kFormat: a = s.format.str(); break;
    case kDensify: a = s.densifyFlag == 1 ? num(s.densifyDistance) : "NO"; break;
    case kGeneralize: a = s.generalizeFlag == 1 ? num(s.generalizeDistance) : "NO"; break;
    case kFlip:
      // The side keeps its flip only in the forward matrix: x taken from y.
      a = s.forward[0][0] == 0 && s.forward[0][1] != 0 ? "YES" : "NO";
      break;
    default: ok = false; break;
  }
  // On failure the caller's answer field is left untouched.
  if (!ok) {
    status = 1;
    return;
  }
  Chars<128> full(a);
  Field::set(answer, full.view());
}

void prjShowAnswer(CText keyword, Text answer, int32_t& status) { PRJSHW(answer, keyword, status); }
