// The projection-definition parser: one keyword a line, its values on the same line, up to
// PARAMETERS and the projection's parameter values. The current side of the projection state
// is rewritten after every accepted keyword so that SHOW can report the definition so far.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/progname.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/usage.h"
#include "project/projectsys/prjparse.h"
#include "project/projectsys/projectsys.h"

namespace {
// Keyword codes.
enum : int32_t {
  // These are the values keyword() compares with after run() has taken 8000 off larger codes, so
  // 715 stands for both 715 and 8715. They must agree with the codes of the active vocabulary.
  kQuit = 1, kUnits = 200, kShow = 413, kProjection = 715, kSkip = 2003, kFlip = 2065,
  kXshift = 3003, kYshift = 3004, kQuadrant = 3005, kZunits = 3006, kZone = 3007,
  kDatum = 3008, kParameters = 3009, kFipszone = 3012, kFormat = 3013, kSpheroid = 3014,
  kDensify = 3015, kGeneralize = 3016,
};
// Option and datum words.
enum : int32_t {
  // Several of these are used by position, not just by equality: the quadrant, spheroid and
  // projection words become numbers by subtracting the first code of their range. The datum words
  // from kNad83 to kAlaskanIslands lie inside the spheroid range, while kNad27 falls just below
  // it.
  kFeet = 2005, kMeters = 2006, kNone = 2901, kNad27 = 3019, kYes = 3100, kNo = 3101,
  kNE = 3110, kNW = 3113, kRadians = 3160, kDS = 3163, kDD = 3164, kDM = 3165, kDMS = 3166,
  kNad83 = 3028, kHpgn = 3048, kUserDefined = 3049, kCnt = 3050, kNadcon = 3051,
  kSeven = 3052, kThree = 3053, kOldHawaiian = 3054, kAlaskanIslands = 3055,
  kSpheroidFirst = 3020, kSpheroidLast = 3058, kProjectionFirst = 3220, kProjectionLast = 3275,
};

// The hook sits in a function-local static, so it is null until prjSetShowHook is called and is
// shared by every parse in the process.
PrjShowHook& showHook() {
  static PrjShowHook h = nullptr;
  return h;
}

struct Usage {
  const char* keyword;
  std::vector<const char*> lines;
};

const Usage kProjectionUsage = {
    "PROJECTION",
    {"< UNKNOWN | ALASKA_E | ALASKA_GRID | ALBERS |", "  AZIMUTHAL | BIPOLAR_OBLIQUE | BONNE | CASSINI |",
     "  CHAMBERLIN | CRASTER_PARABOLIC | CYLINDRICAL |", "  ECKERT4 | ECKERT6 | EQUIDISTANT |",
     "  EQUIRECTANGULAR | FLAT_POLAR_QUARTIC |", "  GALL_STEREOGRAPHIC | GEOCENTRIC | GEOGRAPHIC |",
     "  GNOMONIC | GREATBRITAIN_GRID | GRINTEN |", "  HAMMER-AITOFF | LAMBERT | LAMBERT_AZIMUTH |",
     "  LOCAL | MERCATOR | MILLER | MOLLWEIDE |", "  NEWZEALAND_GRID | OBLIQUE_MERCATOR |",
     "  ORTHOGRAPHIC | PERSPECTIVE | POLAR |", "  POLYCONIC | ROBINSON | RSO | SIMPLE_CONIC |",
     "  SINUSOIDAL | SPACE_OBLIQUE_MERCATOR |", "  STATEPLANE | STEREOGRAPHIC | TIMES |",
     "  TRANSVERSE | TWO_POINT_EQUIDISTANT |", "  UNIVERSAL_POLAR_STEREOGRAPHIC | UTM >"}};
const Usage kSpheroidUsage = {
    "SPHEROID",
    {"< AIRY | AUSTRALIAN | BESSEL | CLARKE1866 |",
     "  CLARKE1880 | EVEREST | EVEREST1956 | EVEREST1969 |",
     "  EVEREST_SS | FISCHER1960 | FISCHER1968 | GRS80 |",
     "  HAYFORD | HAYFORD1909 | HELMERT1906 | HOUGH |",
     "  INT1909 | INT1924 | INT1967 | KRASOVSKY |",
     "  MERCURY1960 | MERCURY1968 | MODAIRY | MODEVEREST |",
     "  MODIFIEDFISCHER1960 | NAD83 | SEASIA | SPHERE |",
     "  SOUTHAMERICAN1969 | WALBECK | WGS66 | WGS72 |", "  WGS84 >"}};
const Usage kFlipUsage = {"FLIP", {"<NO | YES>"}};
const Usage kXshiftUsage = {"XSHIFT", {"<distance>"}};
const Usage kYshiftUsage = {"YSHIFT", {"<distance>"}};
const Usage kQuadrantUsage = {"QUADRANT", {"<NE | SE | SW | NW>"}};
const Usage kZoneUsage = {"ZONE", {"<zone number>"}};
const Usage kFipsUsage = {"FIPSZONE", {"<zone_number>"}};
const Usage kDensifyUsage = {"DENSIFY", {"<NO | distance>"}};
const Usage kGeneralizeUsage = {"GENERALIZE", {"<NO | distance>"}};
const Usage kFormatUsage = {"FORMAT", {"<Fortran format>"}};
const Usage kUnitsUsage = {"UNITS", {"<DD | RADIANS | FEET | METERS | DS | DM |", " DMS | Units_per_meter >"}};
const Usage kZunitsUsage = {"ZUNITS", {"< NO | METERS | FEET | Units_per_meter | Other >"}};
const Usage kParametersUsage = {"PARAMETERS", {"{semi-major axis} {semi-minor axis}"}};
const Usage kShowUsage = {
    "SHOW",
    {"<PROJECTION | UNITS | SPHEROID | ZONE | FIPSZONE |",
     " XSHIFT | YSHIFT | DATUM | QUADRANT | FORMAT |",
     " PARAMETERS | DENSIFY | GENERALIZE | FLIP | ZUNITS >"}};

// The keyword is queued as a message argument before the first line, which is printed by USAGE;
// the later lines go through USAGEC, which continues that usage without naming the keyword again.
void printUsage(const Usage& u) {
  MESCMD(Field::of(u.keyword));
  for (std::size_t i = 0; i < u.lines.size(); ++i) {
    if (i == 0)
      USAGE(Field::of(u.lines[i]));
    else
      USAGEC(Field::of(u.lines[i]));
  }
}

// DATUM has two separate syntaxes, each printed as a usage of its own, so the keyword has to be
// queued once for each USAGE call.
void printDatumUsage() {
  MESCMD(Field::of("DATUM"));
  USAGE(Field::of("<name> {method}"));
  MESCMD(Field::of("DATUM"));
  USAGE(Field::of("USER_DEFINED <dx dy dz> {rx ry rz ds}"));
}

void inform(const char* text) { INFORM(Field::of(text)); }

// What one keyword line came to.
enum class Outcome { Accepted, Quit, Done, Error, UsageError, Unknown };

bool isNumber(int32_t kind) { return kind == kTokInteger || kind == kTokReal; }

// Handles one definition. run() reads the first word of a line and keyword() picks the handler,
// which reads the rest of the line, writes through v_ and returns an Outcome; run() alone turns
// that into messages, status and whether to go on.
class Parser {
 public:
  // References to the caller's own variables, so an accepted value is visible to the caller at
  // once and stays there even when the parse ends with status -1.
  struct Values {
    int32_t& flip;
    double& xshift;
    double& yshift;
    int32_t& quadrant;
    int32_t& projection;
    int32_t& zone;
    int32_t& units;
    double& unitsFactor;
    int32_t& zunits;
    double& zunitsFactor;
    Text zunitsName;
    int32_t& spheroid;
    std::span<double> params;
    Text format;
    int32_t& densifyFlag;
    double& densifyDistance;
    int32_t& generalizeFlag;
    double& generalizeDistance;
    int32_t& datum;
  };

  Parser(Values v, int32_t mode, int32_t& status) : v_(v), mode_(mode), status_(status) {}

  void run();

 private:
  // Asks the base library for the selected set at each use: selector 1 gives the first set and any
  // other value the second.
  PrjDatumSet& datumSet() {
    int32_t sel = 0;
    PRJGDS(sel);
    return prjcmn().datumSet[sel == 1 ? 0 : 1];
  }
  void defaults();
  void store();
  const Usage* usage_ = nullptr;  // the failed keyword's usage
  // Set in place of usage_ for DATUM, whose two syntaxes do not fit one Usage; run() looks at it
  // first.
  bool datumUsage_ = false;

  Outcome keyword(int32_t code);
  // Keeps only the address of u, so the usage must outlive the handler; the tables above are
  // namespace constants and do.
  Outcome usageError(const Usage& u) {
    usage_ = &u;
    return Outcome::UsageError;
  }
  Outcome flip();
  Outcome shift(double& target, const Usage& u);
  Outcome quadrant();
  Outcome projection();
  Outcome distance(int32_t& flag, double& dist, const char* negative, const char* word,
                   const Usage& u);
  Outcome zone(int32_t add, const Usage& u);
  Outcome units();
  Outcome zunits();
  Outcome spheroid();
  Outcome datum();
  Outcome namedDatum();
  Outcome parameters();
  Outcome format();
  Outcome show();

  Values v_;
  // 1 returns at the first error and 2 starts from the caller's values; in the modes other than 1,
  // reading goes on after an error.
  int32_t mode_;
  int32_t& status_;
  // The side of the projection state that store() writes, 1 or 2, fixed once at the start of
  // run().
  int32_t side_ = 1;
  // Projection numbers from PROJECTION start at 0, so -1 matches none of them and the first
  // PROJECTION line of a parse always clears the parameters.
  int32_t lastProjection_ = -1;
  Chars<32> program_;
};

// Gives the starting values for every mode but 2, in the same codes the handlers store: units 2 is
// METERS, quadrant 1 is NE and flip 2 is NO.
void Parser::defaults() {
  v_.xshift = v_.yshift = 0;
  v_.projection = kPrjUnknown;
  v_.spheroid = 0;
  v_.datum = 0;
  v_.densifyFlag = v_.generalizeFlag = 0;
  v_.densifyDistance = v_.generalizeDistance = 0;
  v_.zone = 0;
  v_.units = 2;
  v_.zunits = 0;
  v_.unitsFactor = v_.zunitsFactor = 0;
  std::fill(v_.params.begin(), v_.params.end(), 0.0);
  Field::blank(v_.format);
  Field::blank(v_.zunitsName);
  v_.quadrant = 1;
  v_.flip = 2;
}

// Copies the whole definition, not just the last change, to the chosen side. The format is not
// among the values passed on.
void Parser::store() {
  int32_t st = 0;
  PRJINI(v_.flip, v_.xshift, v_.yshift, v_.quadrant, v_.projection, v_.zone, v_.units,
         v_.unitsFactor, v_.zunits, v_.zunitsFactor, v_.zunitsName, v_.spheroid, v_.params,
         v_.densifyFlag, v_.densifyDistance, v_.generalizeFlag, v_.generalizeDistance, side_,
         v_.datum, st);
}

// Reads lines until PARAMETERS completes, QUIT is given, the input fails or mode 1 meets an error.
// A blank line or a recoverable error just leads to the next line.
void Parser::run() {
  ZMLGPR(program_);
  PrjDatumSet& ds = datumSet();
  // Zeroed axes mean that none have been given yet, which is what parameters() tests for a
  // USER_DEFINED datum. Axes left from an earlier parse would pass that test.
  ds.a = ds.b = 0;
  status_ = 0;
  int32_t lines = 0;
  // Zero means unset for these three. The lines matter in mode 2, where defaults() is skipped;
  // elsewhere it overwrites them with the same values.
  if (v_.flip == 0) v_.flip = 2;
  if (v_.units == 0) v_.units = 2;
  if (v_.quadrant == 0) v_.quadrant = 1;
  if (mode_ != 2) defaults();
  int32_t cur = 0;
  PRJCUR(cur);
  side_ = cur == 2 ? 2 : 1;

  // True on entry, so the starting values reach the state before the first line is read and a SHOW
  // on line one has something to report. Blank lines and errors turn it off for one pass.
  bool ini = true;
  for (;;) {
    if (ini) store();
    ini = true;
    int32_t kind = 0, st = 0;
    // The 0 asks for the first word of a new line, whereas the handlers pass 1 to stay on the
    // line. Whatever a handler left unread is dropped here, so ZONE 13 EXTRA WORDS simply sets
    // zone 13.
    PRSTOK(0, kind, st);
    ++lines;
    // The end of input must leave the loop here: treated as an ordinary error it would be retried
    // without end in the modes that continue after errors.
    if (st == kPrsReadFailed || kind == kTokReadFailed) {
      status_ = -1;
      return;
    }
    if (st == 0 && kind == kTokEndOfLine) {
      ini = false;
      continue;
    }
    Outcome out = Outcome::Error;
    // A token that cannot be read as a word, such as the number 42, skips the dispatch and stays a
    // plain error with no usage from this parser.
    if (st == 0) {
      usage_ = nullptr;
      datumUsage_ = false;
      out = keyword(kind > 8000 ? kind - 8000 : kind);
    }
    if (out == Outcome::Unknown) {
      MESINT(lines);
      inform("PROJECT ERROR : Line %1% - Unrecognized keyword");
      out = Outcome::Error;
    }
    if (out == Outcome::UsageError) {
      if (datumUsage_)
        printDatumUsage();
      else if (usage_)
        printUsage(*usage_);
      out = Outcome::Error;
    }
    switch (out) {
      case Outcome::Accepted:
        continue;
      case Outcome::Quit:
        status_ = -1;
        return;
      case Outcome::Done:
        return;
      default:
        // The -1 stays until PARAMETERS resets it, so in the modes that go on a definition with a
        // bad line can still end with status 0.
        status_ = -1;
        if (mode_ == 1) return;
        ini = false;
        continue;
    }
  }
}

Outcome Parser::keyword(int32_t code) {
  switch (code) {
    case kSkip: return Outcome::Accepted;
    case kQuit: return Outcome::Quit;
    case kFlip: return flip();
    case kXshift: return shift(v_.xshift, kXshiftUsage);
    case kYshift: return shift(v_.yshift, kYshiftUsage);
    case kQuadrant: return quadrant();
    case kProjection: return projection();
    case kDensify:
      return distance(v_.densifyFlag, v_.densifyDistance,
                      "DENSIFY units must NOT be less then 0.0", "INcorrect DENSIFY option",
                      kDensifyUsage);
    case kGeneralize:
      return distance(v_.generalizeFlag, v_.generalizeDistance,
                      "GENERALIZE units must NOT be less then 0.0", "Incorrect GENERALIZE option",
                      kGeneralizeUsage);
    case kZone: return zone(0, kZoneUsage);
    // The 10000 keeps FIPS codes apart from plain zone numbers: FIPSZONE 3301 is stored as 13301,
    // while ZONE 13 stays 13.
    case kFipszone: return zone(10000, kFipsUsage);
    case kUnits: return units();
    case kZunits: return zunits();
    case kSpheroid: return spheroid();
    case kDatum: return datum();
    case kParameters: return parameters();
    case kFormat: return format();
    case kShow: return show();
    default: return Outcome::Unknown;
  }
}

// The next token's kind on the same line, left pending; false when it cannot be read.
bool peek(int32_t& kind) {
  int32_t st = 0;
  PRSPEK(1, kind, st);
  return st == 0;
}
// Unlike peek() this consumes the token, as real() does. A handler that decides on a peeked word
// must call PRSCLK itself before anything more is read from the line.
bool word(int32_t& code) {
  int32_t st = 0;
  PRSTOK(1, code, st);
  return st == 0;
}
bool real(double& v) {
  int32_t st = 0;
  PRSDBL(1, v, st);
  return st == 0;
}

Outcome Parser::flip() {
  int32_t k = 0;
  if (!word(k)) return usageError(kFlipUsage);
  if (k == kYes || k == kNo) {
    // NO is stored as 2 and not 0, because run() takes 0 as a value that was never set.
    v_.flip = k == kYes ? 1 : 2;
    return Outcome::Accepted;
  }
  inform("Incorrect FLIP option");
  return usageError(kFlipUsage);
}

Outcome Parser::shift(double& target, const Usage& u) {
  // Read into a local first, so a failed read leaves the earlier shift in place. Negative
  // distances are accepted.
  double d = 0;
  if (!real(d)) return usageError(u);
  target = d;
  return Outcome::Accepted;
}

Outcome Parser::quadrant() {
  int32_t k = 0;
  if (!word(k)) return usageError(kQuadrantUsage);
  // Relies on the four codes being consecutive in the order NE, SE, SW, NW: SW is 3112, so 3112 -
  // 3110 + 1 gives 3.
  if (k >= kNE && k <= kNW) {
    v_.quadrant = k - kNE + 1;
    return Outcome::Accepted;
  }
  inform("Incorrect QUADRANT option");
  return usageError(kQuadrantUsage);
}

Outcome Parser::projection() {
  int32_t k = 0;
  if (!word(k)) return usageError(kProjectionUsage);
  if (k < kProjectionFirst || k > kProjectionLast) {
    inform("Incorrect PROJECTION option");
    return usageError(kProjectionUsage);
  }
  // The projection number is the word's place in the range, so UTM, code 3221, becomes 1.
  v_.projection = k - kProjectionFirst;
  // STATEPLANE is number 2. It takes NAD27 when no datum has been chosen; an explicit DATUM NONE
  // is stored as -10, not 0, and so is left alone.
  if (v_.projection == 2 && v_.datum == 0) v_.datum = 1;
  // Parameter slots mean different things in different projections, so a change clears them;
  // repeating the same PROJECTION line keeps them.
  if (v_.projection != lastProjection_) std::fill(v_.params.begin(), v_.params.end(), 0.0);
  lastProjection_ = v_.projection;
  // The two national grids fix their spheroid, 9 for AIRY and 4 for INT1909. The same pairs stand
  // in spheroid() and parameters() and have to change together.
  if (v_.projection == 43) v_.spheroid = 9;
  if (v_.projection == 42) v_.spheroid = 4;
  return Outcome::Accepted;
}

// Serves DENSIFY and GENERALIZE. The value may be a number or NO, so its kind is peeked before it
// is consumed. Flag and distance change only on success: after DENSIFY 5, a refused DENSIFY -5
// leaves 1 and 5.
Outcome Parser::distance(int32_t& flag, double& dist, const char* negative, const char* badWord,
                         const Usage& u) {
  int32_t kind = 0;
  if (!peek(kind)) return usageError(u);
  if (isNumber(kind)) {
    double d = 0;
    if (!real(d) || d < 0) {
      inform(negative);
      return usageError(u);
    }
    // Zero passes the test above, so a distance of 0 still switches the option on; only NO
    // switches it off.
    flag = 1;
    dist = d;
    return Outcome::Accepted;
  }
  if (kind == kNo) {
    PRSCLK();
    flag = 0;
    dist = 0;
    return Outcome::Accepted;
  }
  inform(badWord);
  return usageError(u);
}

Outcome Parser::zone(int32_t add, const Usage& u) {
  int32_t z = 0, st = 0;
  PRSINT(1, z, st);
  if (st != 0) return usageError(u);
  v_.zone = z + add;
  return Outcome::Accepted;
}

Outcome Parser::units() {
  int32_t kind = 0;
  if (!peek(kind)) return usageError(kUnitsUsage);
  if (isNumber(kind)) {
    double d = 0;
    if (real(d) && d > 0) {
      // Code 7 means that unitsFactor holds the units per meter, so UNITS 0.3048 stores 7 and
      // 0.3048. The factor must be above zero; a unit word leaves it unchanged.
      v_.units = 7;
      v_.unitsFactor = d;
      return Outcome::Accepted;
    }
  } else {
    // Starts at -1 because 0 is a real result, RADIANS.
    int32_t u = -1;
    switch (kind) {
      case kRadians: u = 0; break;
      case kFeet: u = 1; break;
      case kMeters: u = 2; break;
      case kDS: u = 3; break;
      case kDD: u = 4; break;
      case kDM: u = 5; break;
      case kDMS: u = 6; break;
      default: break;
    }
    if (u >= 0) {
      PRSCLK();
      v_.units = u;
      return Outcome::Accepted;
    }
  }
  inform("Incorrect UNITS option");
  return usageError(kUnitsUsage);
}

Outcome Parser::zunits() {
  int32_t kind = 0;
  if (!peek(kind)) return usageError(kZunitsUsage);
  if (isNumber(kind)) {
    double d = 0;
    if (real(d) && d > 0) {
      v_.zunits = 7;
      v_.zunitsFactor = d;
      return Outcome::Accepted;
    }
  } else if (kind == kNo || kind == kFeet || kind == kMeters) {
    PRSCLK();
    v_.zunits = kind == kNo ? 0 : kind == kFeet ? 1 : 2;
    return Outcome::Accepted;
  } else if (kind != kTokEndOfLine && kind != kTokEmpty) {
    // Any other word is taken as the name of the unit, with code 9, so ZUNITS FATHOMS is accepted
    // where UNITS FURLONGS is refused. Only a missing word reaches the error below.
    Chars<40> name;
    int32_t len = 0, st = 0;
    PRSSTR(1, name, len, st);
    if (st == 0) {
      v_.zunits = 9;
      Field::set(v_.zunitsName, name.view());
      return Outcome::Accepted;
    }
  }
  inform("Incorrect ZUNITS option");
  return usageError(kZunitsUsage);
}

Outcome Parser::spheroid() {
  int32_t k = 0;
  if (!word(k)) return usageError(kSpheroidUsage);
  double a = 0, b = 0;
  // Words of the spheroid range without axes (USER_DEFINED, CNT, NADCON, SEVEN, THREE) name no
  // spheroid and are refused like words outside the range.
  if (k < kSpheroidFirst || k > kSpheroidLast || !prjSpheroidAxes(k - kSpheroidFirst, a, b)) {
    inform("incorrect SPHEROID option");
    return usageError(kSpheroidUsage);
  }
  int32_t n = k - kSpheroidFirst;
  // A spheroid that a rule refuses leaves the state as it was, its axes included.
  const char* rule = nullptr;
  // The datum rules are tested before the projection rules and the first that fails is the one
  // reported. The result is Error and not UsageError, since the syntax was right and a usage would
  // not help.
  if (v_.datum == 1 && n != 0) rule = "CLARKE1866 spheroid is required for NAD27 datum";
  else if (v_.datum == 2 && n != 8) rule = "GRS1980 spheroid is required for NAD83 datum";
  else if (v_.projection == 43 && n != 9) rule = "AIRY spheroid is required for GREATBRITAIN_GRID";
  else if (v_.projection == 42 && n != 4) rule = "INT1909 spheroid is required for NEWZEALAND_GRID";
  if (rule) {
    NONFTL(Field::of(rule));
    return Outcome::Error;
  }
  PrjDatumSet& ds = datumSet();
  ds.a = a;
  ds.b = b;
  // Stored negated: GRS80 is 3028 - 3020 = 8 and becomes -8, while CLARKE1866 stays 0. Code that
  // tests the spheroid has to allow for both signs, because PROJECTION and named datums store
  // positive numbers.
  v_.spheroid = -n;
  // The first two parameters hold axes typed after PARAMETERS; cleared, they cannot contradict the
  // axes just put in the datum set.
  v_.params[0] = v_.params[1] = 0;
  return Outcome::Accepted;
}

Outcome Parser::datum() {
  int32_t kind = 0;
  if (!peek(kind) || kind == kTokEndOfLine) {
    datumUsage_ = true;
    return Outcome::UsageError;
  }
  auto usage = [this] {
    datumUsage_ = true;
    return Outcome::UsageError;
  };
  switch (kind) {
    case kNone:
      PRSCLK();
      v_.datum = -10;
      return Outcome::Accepted;
    case kUserDefined: {
      PRSCLK();
      // All numbers are collected before the set is touched, so a bad line leaves the old shifts.
      // Three numbers leave the rotations and scale at 0; once a fourth value is present, all
      // seven are needed.
      std::array<double, 7> val{};
      for (int i = 0; i < 3; ++i) {
        int32_t k = 0;
        if (!peek(k) || !isNumber(k) || !real(val[static_cast<std::size_t>(i)])) {
          inform("Invalid DATUM syntax.");
          return usage();
        }
      }
      int32_t k = 0;
      if (!peek(k)) return usage();
      if (k != kTokEndOfLine) {
        for (int i = 3; i < 7; ++i) {
          if (!peek(k) || !isNumber(k) || !real(val[static_cast<std::size_t>(i)])) {
            inform("Incorrect DATUM syntax.");
            return usage();
          }
        }
      }
      PrjDatumSet& ds = datumSet();
      ds.dx = val[0], ds.dy = val[1], ds.dz = val[2];
      ds.rx = val[3], ds.ry = val[4], ds.rz = val[5], ds.ds = val[6];
      // Marks a datum of which only the shifts are known; parameters() refuses it until the axes
      // are known as well.
      v_.datum = -9999;
      return Outcome::Accepted;
    }
    case kNad27:
    case kNad83: {
      PRSCLK();
      v_.datum = kind == kNad27 ? 1 : 2;
      // The datum brings its spheroid with it, 0 for CLARKE1866 or -8 for GRS80, in the form
      // spheroid() uses. Only the number is set here, not the axes in the datum set.
      v_.spheroid = kind == kNad27 ? 0 : -8;
      int32_t m = 0;
      if (!peek(m)) return usage();
      if (m == kTokEndOfLine) return Outcome::Accepted;
      PRSCLK();
      if (m == kNadcon) return Outcome::Accepted;
      if (m == kCnt) {
        // CNT is recorded in the datum number itself, so NAD83 CNT gives 2 + 10 = 12; NADCON gives
        // the same result as no method.
        v_.datum += 10;
        return Outcome::Accepted;
      }
      return usage();
    }
    case kHpgn:
      PRSCLK();
      v_.datum = 3;
      v_.spheroid = -8;
      return Outcome::Accepted;
    case kOldHawaiian:
      PRSCLK();
      v_.datum = 4;
      v_.spheroid = 0;
      return Outcome::Accepted;
    case kAlaskanIslands:
      PRSCLK();
      v_.datum = 5;
      v_.spheroid = 0;
      return Outcome::Accepted;
    default:
      return namedDatum();
  }
}

// Looks the name up in the datums file and takes axes, shifts and spheroid from the record.
// Nothing in the datum set or the caller's values changes until the record has been found.
Outcome Parser::namedDatum() {
  auto usage = [this] {
    datumUsage_ = true;
    return Outcome::UsageError;
  };
  Chars<16> name;
  int32_t len = 0, st = 0;
  PRSSTR(1, name, len, st);
  if (st != 0) return usage();
  bool three = false;
  int32_t m = 0;
  if (!peek(m)) return usage();
  if (m != kTokEndOfLine) {
    Chars<80> method;
    PRSSTR(1, method, len, st);
    // The method is judged by m, the code peeked before; reading it as text serves to move past it
    // and to notice a failed read.
    if (st != 0 || (m != kSeven && m != kThree)) {
      inform("Invalid <method>.");
      return usage();
    }
    three = m == kThree;
  }
  PrjCommon& pc = prjcmn();
  // Cleared before the lookup, so a name that is not found leaves no earlier datum's name in the
  // shared state.
  pc.datumName.set("");
  CHRFCS(name);
  PrjDatumRecord rec;
  int32_t found = prjFindDatum(name.str(), rec);
  // An unreadable file is not a fault in the typed line, so it gets its own message and no usage.
  if (found == -2) {
    MESCHR(Field::of(prjDatumsPath()));
    inform("Cannot open file %1%.");
    return Outcome::Error;
  }
  if (found != 0) {
    inform("Invalid <name>.");
    return usage();
  }
  pc.datumName.set(rec.name);
  // An inverse flattening of 0 stands for a sphere and is kept out of the division; f = 0 then
  // makes both axes equal. With a = 6378137 and invf = 298.257, f is about 0.0033528 and the minor
  // axis about 6356752.3.
  double f = rec.invf == 0 ? 0.0 : 1.0 / rec.invf;
  // THREE keeps dx, dy and dz and drops the rotations and the scale, entries 3 to 6 of the record.
  if (three) std::fill(rec.shift.begin() + 3, rec.shift.end(), 0.0);
  PrjDatumSet& ds = datumSet();
  ds.a = rec.a;
  ds.b = (1.0 - f) * rec.a;
  ds.dx = rec.shift[0], ds.dy = rec.shift[1], ds.dz = rec.shift[2];
  ds.rx = rec.shift[3], ds.ry = rec.shift[4], ds.rz = rec.shift[5], ds.ds = rec.shift[6];
  v_.datum = -8888;
  int32_t sph = prjClassifySpheroid(rec.a, f);
  // A negative result means that no known spheroid matches; the number then stays as it was, while
  // the axes above are still the record's.
  if (sph >= 0) v_.spheroid = sph;
  // Names that begin with one of these prefixes get spheroid 14 whatever the axes were classified
  // as, so this has to come after the classification.
  if (rec.name.rfind("AUA", 0) == 0 || rec.name.rfind("AUG", 0) == 0 ||
      rec.name.rfind("ANO", 0) == 0)
    v_.spheroid = 14;
  return Outcome::Accepted;
}

// Ends the definition: takes optional axes from the line, checks that the pieces fit together,
// reads the projection's values through PRJPAR and settles the final spheroid. Errors go back to
// run(), which reads on unless the mode is 1.
Outcome Parser::parameters() {
  int32_t kind = 0;
  if (!peek(kind)) return usageError(kParametersUsage);
  PrjDatumSet& ds = datumSet();
  // With nothing after the keyword, the axes set by SPHEROID or a named datum stay in force. Typed
  // axes replace them in both the parameters and the datum set.
  if (kind != kTokEndOfLine) {
    double a = 0, b = 0;
    if (!real(a) || a <= 0 || !real(b)) return usageError(kParametersUsage);
    v_.params[0] = a;
    v_.params[1] = b;
    ds.a = a;
    ds.b = b;
  }
  if (v_.datum == -9999 && ds.a == 0) {
    inform("Spheroid parameters must be specified for the USER_DEFINED datum.");
    return Outcome::Error;
  }
  int32_t st = 0;
  // Refuses units that do not suit the projection, such as GEOGRAPHIC with METERS, before any
  // parameter is read.
  PRJGET(v_.projection, v_.units, 0, st);
  if (st != 0) return Outcome::Error;
  // Forgets the -1 of earlier bad lines; if PRJPAR fails further down, run() sets it again.
  status_ = 0;
  if (v_.projection == -1) {
    inform("The PROJECTION is not defined");
    return Outcome::Done;
  }
  PRJPAR(v_.projection, v_.params, v_.zone, 1, 0, st);
  // Puts the prompt back to the program name with all but its first letter in lower case,
  // VDXCONVERT becoming Vdxconvert. It comes before the test of st so that a failed PRJPAR also
  // ends with the right prompt.
  Chars<32> prompt(program_.view());
  if (prompt.len() > 1) CHRLOW(prompt.span().subspan(1));
  int32_t plen = static_cast<int32_t>(prompt.len());
  ZMLPRM(prompt, plen);
  if (st != 0) return Outcome::Error;
  int32_t p = v_.projection;
  // For these projections a spheroid number from -19 to 19 becomes 19, so CLARKE1866, 0, turns
  // into 19 while FISCHER1960, -22, is kept. run() does not call store() after this, so the state
  // still holds the earlier number.
  if (p >= 21 && p <= 37 && p != 32 && v_.spheroid >= -19 && v_.spheroid <= 19) v_.spheroid = 19;
  // Set again because a DATUM line after PROJECTION may have replaced it: GREATBRITAIN_GRID
  // followed by DATUM NAD83 arrives here with -8.
  if (p == 43) v_.spheroid = 9;
  if (p == 42) v_.spheroid = 4;
  return Outcome::Done;
}

Outcome Parser::format() {
  Chars<256> text;
  int32_t len = 0, st = 0;
  PRSSTR(1, text, len, st);
  if (st != 0) return usageError(kFormatUsage);
  Field::set(v_.format, text.view());
  return Outcome::Accepted;
}

// Answers PARAMETERS itself and passes any other word to the hook, which reports from outside the
// parser.
Outcome Parser::show() {
  Chars<32> text;
  int32_t len = 0, st = 0;
  PRSSTR(1, text, len, st);
  if (st != 0) return usageError(kShowUsage);
  DINLIN(text);
  Chars<32> decoded;
  int32_t kind = 0, iv = 0;
  double dv = 0;
  DINTRP(kind, decoded, len, iv, dv);
  if (kind == kParameters) {
    // PRJPAR gets a copy, so showing the parameters cannot alter the caller's values.
    std::array<double, 15> p{};
    std::copy_n(v_.params.begin(), 15, p.begin());
    // A first parameter of 0 means that no axes were typed, and the heading is then printed
    // without numbers.
    if (p[0] > 0) {
      Chars<32> a, b;
      CHRNUM(p[0], 3, a);
      CHRNUM(p[1], 3, b);
      MESCHR(a);
      MESCHR(b);
      inform("Parameters  %1% %2%");
    } else {
      inform("Parameters");
    }
    int32_t code = v_.projection;
    PRJPAR(code, p, v_.zone, 2, 0, st);
    int32_t plen = 7;
    ZMLPRM(Field::of("Project"), plen);
    return st == 0 ? Outcome::Accepted : usageError(kShowUsage);
  }
  Chars<128> answer;
  // Preset to failure, so a command without a hook gets the usage and not an empty answer.
  st = -1;
  if (showHook()) showHook()(decoded, answer, st);
  if (st != 0) return usageError(kShowUsage);
  MESCHR(answer.span().first(32), 0);
  inform("%1%");
  return Outcome::Accepted;
}
}  // namespace

void prjSetShowHook(PrjShowHook hook) { showHook() = hook; }

void PRJPRS(int32_t& flip, double& xshift, double& yshift, int32_t& quadrant, int32_t& projection,
            int32_t& zone, int32_t& units, double& unitsFactor, int32_t& zunits,
            double& zunitsFactor, Text zunitsName, int32_t& spheroid, std::span<double> parameters,
            Text format, int32_t& densifyFlag, double& densifyDistance, int32_t& generalizeFlag,
            double& generalizeDistance, const int32_t& mode, int32_t& datum, int32_t& status) {
  // show() copies exactly 15 values and the handlers index the span unchecked, so a shorter one is
  // refused before the vocabulary is switched; a longer one is cut to its first 15.
  if (parameters.size() < 15) {
    status = -1;
    return;
  }
  parameters = parameters.first(15);
  // Vocabulary 2 holds the projection words; a command without it reads with its own.
  LNTVOC(-2);
  bool restore = true;
  if (NVW() == 0) {
    LNTVOC(-1);
    restore = false;
  }
  // The order must follow the members of Values. Many neighbours share a type, so two swapped
  // arguments would still compile.
  Parser p({flip, xshift, yshift, quadrant, projection, zone, units, unitsFactor, zunits,
            zunitsFactor, zunitsName, spheroid, parameters, format, densifyFlag, densifyDistance,
            generalizeFlag, generalizeDistance, datum},
           mode, status);
  p.run();
  if (restore) LNTVOC(-1);
}
