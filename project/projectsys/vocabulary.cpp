// The projection vocabulary: keywords, option words, projection words (3220 + projection
// number) and spheroid and datum words (3020 + n). Projection and spheroid names written to
// projection files read back through their first 16 characters.
#include "gavlib/lintrp/lintrp.h"
#include "project/projectsys/projectsys.h"

namespace {
// The table pairs each word the projection commands know with a number, and the two functions
// below give that one table out: prjVocabulary to callers that read the pairs, PRJVOC to the
// interpreter's library. Several words may share a number, so going from number to word has more
// than one answer: 3242 belongs to three spellings. Subtracting the base gives the code a record
// holds, so UTM, 3221, is projection 1 and WGS84, 3047, is 27. Long names are entered already cut
// to 16 characters, as in LAMBERT_AZIMUTHA, and a longer entry would break that rule.
constexpr VocWord kWords[] = {
    // Keywords.
    {"PROJECTION", 715}, {"UNITS", 200}, {"SHOW", 413}, {"QUIT", 1}, {"END", 8001},
    {"FLIP", 2065}, {"SWITCH", 2065}, {"XSHIFT", 3003}, {"YSHIFT", 3004}, {"QUADRANT", 3005},
    {"ZUNITS", 3006}, {"ZONE", 3007}, {"DATUM", 3008}, {"PARAMETERS", 3009}, {"INPUT", 3010},
    {"OUTPUT", 3011}, {"FIPSZONE", 3012}, {"FORMAT", 3013}, {"SPHEROID", 3014},
    {"DENSIFY", 3015}, {"GENERALIZE", 3016}, {"*", 2003}, {"FILE", 2003},
    // Option words.
    {"FEET", 2005}, {"METERS", 2006}, {"NONE", 2901}, {"NAD27", 3019}, {"YES", 3100},
    {"NO", 3101}, {"NE", 3110}, {"SE", 3111}, {"SW", 3112}, {"NW", 3113}, {"NORTHPOLE", 3114},
    {"SOUTHPOLE", 3115}, {"EQUATORIAL", 3116}, {"RADIANS", 3160}, {"DS", 3163}, {"DD", 3164},
    {"DM", 3165}, {"DMS", 3166},
    // Projections.
    {"GEOGRAPHIC", 3220}, {"UTM", 3221}, {"STATEPLANE", 3222}, {"ALBERS", 3223},
    {"LAMBERT", 3224}, {"MERCATOR", 3225}, {"POLAR", 3226}, {"POLYCONIC", 3227},
    {"OLD___EQUIDISTAN", 3228}, {"TRANSVERSE", 3229}, {"LAMBERT_AZIMUTHA", 3231},
    {"AZIMUTHAL", 3232}, {"GNOMONIC", 3233}, {"ORTHOGRAPHIC", 3234}, {"PERSPECTIVE", 3235},
    {"SINUSOIDAL", 3236}, {"EQUIRECTANGULAR", 3237}, {"MILLER", 3238}, {"OLD___GRINTEN", 3239},
    {"OLD___HOTINE", 3242}, {"OLD___OBLIQUE", 3242}, {"OLD___OBLIQUE_ME", 3242},
    {"CHAMBERLIN", 3243}, {"BIPOLAR", 3244}, {"BIPOLAR_OBLIQUE", 3244},
    {"TWO_POINT_EQUIDI", 3245}, {"ECKERT4", 3246}, {"ECKERTIV", 3246}, {"MOLLWEIDE", 3248},
    {"ROBINSON", 3249}, {"CYLINDRICAL", 3250}, {"ECKERT6", 3251}, {"ECKERTVI", 3251},
    {"STEREOGRAPHIC", 3252}, {"CRASTER_PARABOLI", 3253}, {"OLD___HAMMER-AIT", 3254},
    {"GALLS_STEREOGRAP", 3255}, {"GALL_STEREOGRAPH", 3255}, {"OLD___SIMPLE_CON", 3256},
    {"FLAT_POLAR_QUART", 3257}, {"UNIVERSAL_POLAR", 3258}, {"UPS", 3258},
    {"UPSTEREOGRAPHIC", 3258}, {"SPACE_OBLIQUE_ME", 3259}, {"TIMES", 3260}, {"BONNE", 3261},
    {"NEWZEALAND_GRID", 3262}, {"GREATBRITAIN_GRI", 3263}, {"ALASKAN_GRID", 3264},
    {"ALASKA_GRID", 3264}, {"UNKNOWN", 3265}, {"CASSINI", 3266}, {"RSO", 3267},
    {"ALASKA_E", 3268}, {"GEOCENTRIC", 3269}, {"LOCAL", 3270}, {"GRINTEN", 3271},
    {"HAMMER-AITOFF", 3272}, {"HOTINE", 3273}, {"OBLIQUE", 3273}, {"OBLIQUE_MERCATOR", 3273},
    {"SIMPLE_CONIC", 3274}, {"EQUIDISTANT", 3275}, {"EQUIDISTANT_CONI", 3275},
    // Spheroids and datums.
    {"CLARKE1866", 3020}, {"CLARKE1880", 3021}, {"BESSEL", 3022}, {"INT1967", 3023},
    {"INTERNATIONAL196", 3023}, {"HAYFORD", 3024}, {"HAYFORD1909", 3024}, {"INT1909", 3024},
    {"INT1924", 3024}, {"INTERNATIONAL190", 3024}, {"WGS1972", 3025}, {"WGS72", 3025},
    {"EVEREST", 3026}, {"WGS1966", 3027}, {"WGS66", 3027}, {"GRS1980", 3028}, {"GRS80", 3028},
    {"NAD83", 3028}, {"AIRY", 3029}, {"MODEVEREST", 3030}, {"MODIFIEDEVEREST", 3030},
    {"MODAIRY", 3031}, {"MODIFIEDAIRY", 3031}, {"WALBECK", 3032}, {"SEASIA", 3033},
    {"SOUTHEASTASIA", 3033}, {"AUSTRALIAN", 3034}, {"AUSTRALIANNATION", 3034},
    {"KRASOVSKY", 3035}, {"KRASSOVSKY", 3035}, {"HOUGH", 3036}, {"MERCURY1960", 3037},
    {"MERCURY60", 3037}, {"MERCURY1968", 3038}, {"MERCURY68", 3038}, {"SPHERE", 3039},
    {"SPHERE=VOLUME", 3040}, {"SPHERE=RADIUS", 3041}, {"FISCHER1960", 3042},
    {"FISCHER1968", 3043}, {"HELMERT1906", 3044}, {"MODFISCHER1960", 3045},
    {"MODIFIEDFISCHER1", 3045}, {"SAMERICAN1969", 3046}, {"SOUTHAMERICAN196", 3046},
    {"WGS84", 3047}, {"HPGN", 3048}, {"USER_DEFINED", 3049}, {"CNT", 3050}, {"NADCON", 3051},
    {"SEVEN", 3052}, {"THREE", 3053}, {"OLD_HAWAIIAN", 3054}, {"ALASKAN_ISLANDS", 3055},
    {"OLD_ISLAND", 3055}, {"EVEREST1956", 3056}, {"EVEREST1969", 3057}, {"EVEREST_SS", 3058},
};
// Adding or dropping a word stops the build until this count is changed too. It checks the number
// of entries only: a wrong code or a word entered twice still compiles, so compare those by eye.
static_assert(std::size(kWords) == 163);
}  // namespace

// The span points at the constant table itself, which lives as long as the program, so a caller
// may keep it and has nothing to free. Entries come in table order, with aliases as separate
// entries.
std::span<const VocWord> prjVocabulary() { return kWords; }

// The library gets the same table under number 2, so words read there and pairs read through
// prjVocabulary cannot drift apart. The array has static storage and stays valid after this
// returns. The projection tests call this after the process reset, before they ask for any names.
void PRJVOC() { lntSetVocabulary(2, kWords); }
