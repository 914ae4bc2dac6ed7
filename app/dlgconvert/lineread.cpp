// dlgconvert's line source: every line the line interpreter asks for comes from the file that
// RDLOPN opened, and its end reads as the stored end text ("END"), so every keyword loop ends.
// The command's one vocabulary serves both the header keywords and the projection parser.
#include <string>

#include "app/dlgconvert/dlgconvert.h"
#include "base/afile/afile.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/units.h"
#include "project/projectsys/projectsys.h"

namespace {
// Several spellings can share one code, so code that sees 3028 cannot tell GRS1980, GRS80 and
// NAD83 apart. No entry is longer than 16 characters: longer words stand cut, as in
// LAMBERT_AZIMUTHA. The entries are in byte order, so '=' sorts before letters and SPHERE=RADIUS
// comes ahead of SPHEROID.
constexpr VocWord kWords[] = {
    {"*", 2003}, {"AIRY", 3029}, {"ALASKA_GRID", 3264}, {"ALBERS", 3223}, {"AUSTRALIAN", 3034},
    {"AUSTRALIANNATION", 3034}, {"AZIMUTHAL", 3232}, {"BESSEL", 3022}, {"BIPOLAR", 3244},
    {"BIPOLAR_OBLIQUE", 3244}, {"BONNE", 3261}, {"CATEGORY", 102}, {"CHAMBERLIN", 3243},
    {"CLARKE1866", 3020}, {"CLARKE1880", 3021}, {"CONTROLPOINT", 105}, {"CRASTER_PARABOLI", 3253},
    {"CYLINDRICAL", 3250}, {"DATUM", 3008}, {"DD", 3164}, {"DENSIFY", 3015}, {"DLGCENTER", 114},
    {"DM", 3165}, {"DMS", 3166}, {"DS", 3163}, {"ECKERT4", 3246}, {"ECKERT6", 3251},
    {"ECKERTIV", 3246}, {"ECKERTVI", 3251}, {"END", 8001}, {"EQUATORIAL", 3116},
    {"EQUIDISTANT", 3228}, {"EQUIRECTANGULAR", 3237}, {"EVEREST", 3026}, {"FEET", 2005},
    {"FILE", 2003}, {"FIPSZONE", 3012}, {"FISCHER1960", 3042}, {"FISCHER1968", 3043},
    {"FLAT_POLAR_QUART", 3257}, {"FLIP", 2065}, {"FORMAT", 3013}, {"GALLS_STEREOGRAP", 3255},
    {"GENERALIZE", 3016}, {"GEOGRAPHIC", 3220}, {"GNOMONIC", 3233}, {"GREATBRITAIN_GRI", 3263},
    {"GRINTEN", 3239}, {"GRS1980", 3028}, {"GRS80", 3028}, {"HAMMER-AITOFF", 3254},
    {"HELMERT1906", 3044}, {"HORIZONTALDATUM", 112}, {"HOTINE", 3242}, {"HOUGH", 3036},
    {"INPUT", 3010}, {"INT1909", 3024}, {"INT1967", 3023}, {"INTERATIONAL1967", 3024},
    {"INTERNATIONAL190", 3024}, {"INTERNATIONAL196", 3023}, {"KRASSOVSKY", 3035},
    {"LAMBERT", 3224}, {"LAMBERT_AZIMUTHA", 3231}, {"LARGESTBATHYMETR", 109},
    {"LARGESTCONTOUR", 108}, {"MAPNAME", 101}, {"MERCATOR", 3225}, {"MERCURY1960", 3037},
    {"MERCURY1968", 3038}, {"MERCURY60", 3037}, {"MERCURY68", 3038}, {"METERS", 2006},
    {"MILLER", 3238}, {"MODAIRY", 3031}, {"MODEVEREST", 3030}, {"MODFISCHER1960", 3045},
    {"MODIFIEDAIRY", 3031}, {"MODIFIEDEVEREST", 3030}, {"MODIFIEDFISCHER1", 3045},
    {"MOLLWEIDE", 3248}, {"NAD27", 3019}, {"NAD83", 3028}, {"NE", 3110}, {"NEWZEALAND", 3262},
    {"NEWZEALAND_GRID", 3262}, {"NO", 3101}, {"NORTHPOLE", 3114}, {"NW", 3113}, {"OBLIQUE", 3242},
    {"OBLIQUE_MERCATOR", 3242}, {"OLD_HAWAIIAN", 3054}, {"ORTHOGRAPHIC", 3234}, {"OUTPUT", 3011},
    {"PARAMETERS", 3009}, {"PERSPECTIVE", 3235}, {"POLAR", 3226}, {"POLYCONIC", 3227},
    {"PROJECTION", 715}, {"QUADRANT", 3005}, {"QUIT", 1}, {"RADIANS", 3160}, {"RESOLUTION", 104},
    {"ROBINSON", 3249}, {"SAMERICAN1969", 3046}, {"SCALE", 106}, {"SE", 3111}, {"SEASIA", 3033},
    {"SECTIONINDICATOR", 107}, {"SHOW", 413}, {"SIMPLE_CONIC", 3256}, {"SINUSOIDAL", 3236},
    {"SMALLESTBATHYMET", 111}, {"SMALLESTCONTOUR", 110}, {"SOURCEDATE", 103},
    {"SOUTHAMERICAN196", 3046}, {"SOUTHEASTASIA", 3033}, {"SOUTHPOLE", 3115},
    {"SPACE_OBLIQUE_ME", 3259}, {"SPHERE", 3039}, {"SPHERE=RADIUS", 3041},
    {"SPHERE=VOLUME", 3040}, {"SPHEROID", 3014}, {"STATEPLANE", 3222}, {"STEREOGRAPHIC", 3252},
    {"SW", 3112}, {"SWITCH", 2065}, {"SYSTEM", 900}, {"TEXT", 100}, {"TIMES", 3260},
    {"TRANSVERSE", 3229}, {"TWO_POINT_EQUIDI", 3245}, {"UNITS", 200}, {"UNIVERSAL_POLAR", 3258},
    {"UNKNOWN", 3265}, {"UPS", 3258}, {"UPSTEREOGRAPHIC", 3258}, {"UTM", 3221},
    {"VERTICALDATUM", 113}, {"WALBECK", 3032}, {"WGS1966", 3027}, {"WGS1972", 3025},
    {"WGS66", 3027}, {"WGS72", 3025}, {"WGS84", 3047}, {"XSHIFT", 3003}, {"YES", 3100},
    {"YSHIFT", 3004}, {"ZONE", 3007}, {"ZUNITS", 3006},
};
// Adding or removing a word means changing this count too, so an entry lost by accident stops the
// build.
static_assert(std::size(kWords) == 150);

// A unit of 0 means that no file is open. The end text outlives a close, because DLGRDL still
// answers with it when the unit is 0.
struct LineReaderState {
  int32_t unit = 0;
  Chars<80> endText;
};
// One state serves the whole process, so only one file can be the line source at a time.
LineReaderState& rdl() {
  static LineReaderState s;
  return s;
}
}  // namespace


// Has to run before PRJVAL parses anything, since it installs both the words and the reader that
// PRJVAL depends on; DLGCONVERT calls it ahead of the argument reading.
void DLGVOC() {
  lntSetVocabulary(1, kWords);
  lntSetVocabulary(2, kWords);
  lntSetLineReader(&DLGRDL);
  prjSetCmsRoutine(&DUMCMS);
}

// Any earlier file is closed first. Every open failure comes back as -1, whatever code AOPEN gave.
void RDLOPN(CText name, CText endText, int32_t& status) {
  RDLCLS();
  LineReaderState& s = rdl();
  // Stored before the open, so that even after a failed open DLGRDL hands out this caller's end
  // text and not the previous one.
  s.endText.set(Field::view(endText));
  int32_t unit = 0;
  AOPEN(unit, name, status);
  if (status != 0) {
    status = -1;
    return;
  }
  // Set only after a successful open; until then it keeps the 0 left by RDLCLS.
  s.unit = unit;
  status = 0;
}

// The end of the file is not an error here: it gives the end text with status 0. Status 1 is kept
// for a failed read.
void DLGRDL(Text line, int32_t& status) {
  LineReaderState& s = rdl();
  if (s.unit == 0) {
    // No file open: nothing more to read, which ends any keyword loop as its end does.
    Field::set(line, s.endText.view());
    status = 0;
    return;
  }
  std::string rec;
  int rc = gvUnitRead(s.unit, rec);
  if (rc == 1) {
    Field::set(line, s.endText.view());
    status = 0;
  } else if (rc != 0) {
    // Blanked so that the caller cannot take the previous line for a new one.
    Field::blank(line);
    status = 1;
  } else {
    Field::set(line, rec);
    status = 0;
  }
}

// May be called repeatedly: once the unit is 0, a second call closes nothing.
void RDLCLS() {
  LineReaderState& s = rdl();
  if (s.unit != 0) ACLOSE(s.unit);
  s.unit = 0;
}

void DLGFLC() { PRSCLK(); }

// PRJVAL uses this to give back a line it has already taken from the parser. The length is held
// between 0 and the smaller of the text size and 1024: 200 with a 160-character text gives 160,
// and -1 gives an empty line.
void LINPUT(CText text, int32_t length) {
  // The sign is tested before the cast, as -1 would otherwise turn into a huge unsigned length.
  std::size_t n = length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), text.size());
  n = std::min<std::size_t>(n, 1024);
  lntSetLine(text.first(n));
  PRSCLK();
}

// Registered by DLGVOC as the projection system's routine; the value passed to it is ignored.
void DUMCMS(const double& /*value*/) {}

void dlgReset() {
  RDLCLS();
  // RDLCLS leaves the end text alone, so it is cleared separately.
  rdl().endText.set("");
}
