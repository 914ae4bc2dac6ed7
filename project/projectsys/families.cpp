// Projection parameters by family: one fixed list of steps per projection, walked to ask for
// (mode 1), report (mode 2) or write (mode 3) the parameters, so that a file written in mode 3
// reads back in mode 1 line by line. Radian codes (10, 21..55) convert each angle read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "gavlib/angles/angles.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "project/projectsys/projectsys.h"

namespace {
// Walks the parameter list of one projection. PRJPAR checks the code and the slots, wraps the
// caller's variables in a Ctx, and family picks the function for the code. Steps are chained with
// &&, so the first failure ends the walk, and their order is the line order of a projection file.
// Families with several forms keep a marker in one slot, from which reporting and writing derive
// the choice. Cm says when an angle is also handed to PRJCMS as the central meridian: not at all,
// only when asking, or in every mode.
enum class Cm { None, Mode1, Every };

constexpr int32_t kNorthPole = 3114, kSouthPole = 3115, kEquatorial = 3116;
// A second pair of pole keywords, accepted only by universalPolar.
constexpr int32_t kNorthPoleAlt = 3117, kSouthPoleAlt = 3118;
constexpr double kUpsLatitude = 810652.3;  // 81 06 52.3, packed even in a radian slot
constexpr double kHalfPi = 1.5707963267948966;
// Parallels closer than this to each other, or to the equator, count as equal in parallelsValid.
constexpr double kEps = 2.220446049250313e-16;

// Carries one walk. code, status and P refer to the caller's own storage, so values stored before
// a failing step stay there.
struct Ctx {
  int32_t& code;
  std::span<double> P;
  int32_t mode;
  int32_t unit;
  int32_t& status;
  bool messaged = false;  // the last choice failed with the family's message
  // Decides whether angle slots hold radians or packed degrees. It is read from the code at each
  // step, so code 20 and codes 11 to 19 stay packed, and a family that changes the code must do so
  // before its first angle.
  bool radian() const { return code == 10 || code > 20; }
  // Slots count from 1, so p(1) is P[0]. There is no range check here; PRJPAR has made sure of 15
  // elements.
  double& p(int slot) { return P[static_cast<std::size_t>(slot - 1)]; }
  // Returns false so that a step can set the status and end the chain in one statement.
  bool fail() {
    status = -1;
    return false;
  }
};

void prompt(const char* text) {
  int32_t len = static_cast<int32_t>(std::strlen(text));
  ZMLPRM(Field::of(text), len);
}

// An angle step.
bool ang(Ctx& c, const char* text, int slot, Cm cm = Cm::None) {
  prompt(text);
  int32_t st = 0;
  PRJPDM(0, c.code, c.p(slot), c.mode, c.unit, st);
  if (st != 0) return c.fail();
  // Only an angle just read is packed; in the other modes the slot of a radian code is in radians
  // already, and a second conversion would spoil it.
  if (c.mode == 1 && c.radian()) PRJDMR(c.p(slot));
  if (cm == Cm::None || (cm == Cm::Mode1 && c.mode != 1)) return true;
  if (c.radian()) {
    PRJCMS(c.p(slot));
  } else if (c.mode == 1) {
    // A packed code converts a copy, because the slot itself must stay packed for the file.
    double v = c.p(slot);
    PRJDMR(v);
    PRJCMS(v);
  }
  return true;
}

// A number step with 5 (N) or 8 (S) decimals.
bool num(Ctx& c, const char* text, int slot, int decimals = 5) {
  prompt(text);
  int32_t st = 0;
  // Eight decimals serve the scale factors, where five would lose digits that matter: 0.99960124
  // would shrink to 0.99960.
  if (decimals == 8)
    PRJPSF(0, c.p(slot), c.mode, c.unit, st);
  else
    PRJPDB(0, c.p(slot), c.mode, c.unit, st);
  return st == 0 ? true : c.fail();
}
bool sf(Ctx& c, const char* text, int slot) { return num(c, text, slot, 8); }

// A radius step: a radius not above 0 becomes the reference sphere's, in every mode.
bool radius(Ctx& c, const char* text, int slot, double fallback = 6370997.0) {
  // The replacement comes after the step, so it also applies to an answer of 0 or below. An answer
  // of 0 stores 6370997, or the caller's own fallback.
  if (!num(c, text, slot)) return false;
  if (c.p(slot) <= 0) c.p(slot) = fallback;
  return true;
}

void familyMessage(Ctx& c, const char* text, bool inform) {
  // Lets a caller tell a refused choice from a plain read or write failure; rso depends on it.
  c.messaged = true;
  if (inform)
    INFORM(Field::of(text));
  else
    NONFTL(Field::of(text));
}

// Describes a choice step. lo and hi are both allowed answers, and the message is given when the
// answer or the stored marker fits no form.
struct Choice {
  const char* prompt;
  int lo, hi;
  const char* message;
  bool inform = false;         // the message goes through INFORM
  bool silentTextFail = false;  // a failed report or file line ends without the message
};

// An integer choice step: asked in mode 1, derived from the stored values (0: none) otherwise.
bool choose(Ctx& c, const Choice& ch, int32_t derived, int32_t& choice) {
  prompt(ch.prompt);
  int32_t st = 0;
  if (c.mode == 1) {
    int32_t v = 0;
    PRSINT(0, v, st);
    // A parser failure ends without the family's message; only a number out of range gets it.
    if (st != 0) return c.fail();
    if (v < ch.lo || v > ch.hi) {
      familyMessage(c, ch.message, ch.inform);
      return c.fail();
    }
    choice = v;
    return true;
  }
  // Zero means that the stored markers match no form, so the walk stops here and does not write a
  // choice that would read back as another form.
  if (derived == 0) {
    familyMessage(c, ch.message, ch.inform);
    return c.fail();
  }
  // Written as the same digit a user would type, so that mode 1 can read the line back.
  std::string t = std::to_string(derived);
  PRJPTX(Field::of(t), static_cast<int32_t>(t.size()), c.mode, c.unit, st);
  if (st != 0) {
    if (!ch.silentTextFail) familyMessage(c, ch.message, ch.inform);
    return c.fail();
  }
  // Set only after success; on failure the caller's choice keeps its value.
  choice = derived;
  return true;
}

// A keyword answer on a new line (mode 1); false on a parser failure.
bool keyword(int32_t& code) {
  // Success means only that a token was read. Whether it is a fitting keyword is for the caller to
  // test.
  int32_t st = 0;
  PRSTOK(0, code, st);
  return st == 0;
}

// Reports or writes a choice word.
bool showWord(Ctx& c, const char* word) {
  int32_t st = 0;
  PRJPTX(Field::of(word), static_cast<int32_t>(std::strlen(word)), c.mode, c.unit, st);
  return st == 0;
}

// ---- families ----

bool utm(Ctx& c, int32_t zone) {
  // A positive zone already fixes the location, so nothing is asked; otherwise a point in slots 3
  // and 4 stands in for it.
  if (zone > 0) return true;
  return ang(c, "longitude", 3) && ang(c, "latitude", 4);
}

bool falseOrigin(Ctx& c, int east, int north, const char* e = "false easting (meters)",
                 const char* n = "false northing (meters)") {
  // The slots are passed in because families differ: some keep the pair in 7 and 8, others in 10
  // and 11.
  return num(c, e, east) && num(c, n, north);
}

bool conic(Ctx& c) {  // 3, 4
  // Also serves as the two-parallel form of equidistant, so a change of slots or order here
  // changes code 8 too.
  return ang(c, "1st standard parallel", 3) && ang(c, "2nd standard parallel", 4) &&
         ang(c, "central meridian", 5, Cm::Mode1) &&
         ang(c, "latitude of projection's origin", 6) && falseOrigin(c, 7, 8);
}

bool mercator(Ctx& c) {  // 5, 6
  return ang(c, "longitude of central meridian", 5, Cm::Mode1) &&
         ang(c, "latitude of true scale", 6) && falseOrigin(c, 7, 8);
}

bool polyconic(Ctx& c) {
  return ang(c, "longitude of central meridian", 5, Cm::Mode1) &&
         ang(c, "latitude of projection's origin", 6) && falseOrigin(c, 7, 8);
}

bool equidistant(Ctx& c) {  // 8
  int32_t ch = 0;
  // Slot 9 is the marker and holds the number of parallels less one: 0 gives choice 1, 1 gives
  // choice 2. Another value gives 0, which choose refuses in modes 2 and 3.
  int32_t derived = c.p(9) == 0 ? 1 : c.p(9) == 1 ? 2 : 0;
  if (!choose(c, {"Number of standard Parallels (1 | 2)", 1, 2, "Illegal number of parallels"},
              derived, ch))
    return false;
  if (ch == 1) {
    if (!(ang(c, "Latitude of standard parallel", 3) && ang(c, "Central meridian", 5, Cm::Mode1) &&
          ang(c, "latitude of projection's origin", 6) && falseOrigin(c, 7, 8)))
      return false;
    // Written only after every step has passed, so a broken-off walk leaves the old marker.
    c.p(9) = 0;
  } else {
    if (!conic(c)) return false;
    c.p(9) = 1;
  }
  return true;
}

bool transverse(Ctx& c) {  // 9
  // Asking starts from a scale factor of 1. The other modes must show the stored one, hence the
  // test.
  if (c.mode == 1) c.p(3) = 1.0;
  return sf(c, "scale factor at central meridian", 3) &&
         ang(c, "longitude of central meridian", 5, Cm::Mode1) &&
         ang(c, "latitude of origin", 6) && falseOrigin(c, 7, 8);
}

bool equatorialView(Ctx& c) {
  // The equatorial view takes the latitude from the centre in slot 4 and asks for the scale;
  // poleView does the reverse, asking for the latitude and fixing the scale at 1. Both fill slots
  // 6 and 7.
  c.p(6) = c.p(4);
  if (c.mode == 1) c.p(7) = 1.0;
  return sf(c, "Scale factor", 7);
}

bool poleView(Ctx& c) {
  if (!ang(c, "Latitude of standard parallel", 6)) return false;
  c.p(7) = 1.0;
  return true;
}

bool stereographic(Ctx& c) {  // 10, 32
  prompt("Projection type < 1 | 2 >");
  int32_t type = 0, st = 0;
  if (c.mode == 1) {
    PRSINT(0, type, st);
  } else {
    // No marker slot is needed, since the two types have codes of their own: 10 is type 1 and 32
    // is type 2.
    type = c.code == 10 ? 1 : 2;
    if (!showWord(c, type == 1 ? "1" : "2")) st = -1;
  }
  if (st != 0 || (type != 1 && type != 2)) {
    NONFTL("Bad projection type.");
    return c.fail();
  }
  if (type == 1) {
    // Must come before the steps, because the angles are read and converted by the code. The
    // caller's code changes with it, so an answer of 1 under code 32 leaves it at 10.
    c.code = 10;
    return radius(c, "radius of the sphere of reference", 1) &&
           ang(c, "longitude of center of projection", 5, Cm::Every) &&
           ang(c, "latitude of center of projection", 6) && falseOrigin(c, 7, 8);
  }
  c.code = 32;
  if (!(ang(c, "Longitude of central meridian", 3, Cm::Every) &&
        ang(c, "Latitude of projection's center", 4)))
    return false;
  prompt("View <EQUATORIAL | NORTHPOLE | SOUTHPOLE>");
  if (c.mode == 1) {
    int32_t k = 0;
    if (!keyword(k)) return c.fail();
    if (k == kNorthPole) c.p(5) = 1.0;
    if (k == kEquatorial) c.p(5) = 0.0;
    if (k == kSouthPole) c.p(5) = -1.0;
    if (k == kEquatorial) return equatorialView(c);
    return poleView(c);
  }
  // Slot 5 is compared exactly with 1, 0 and -1; any other stored value has no word and fails the
  // walk.
  const char* view = c.p(5) == 1 ? "NORTHPOLE" : c.p(5) == 0 ? "EQUATORIAL"
                   : c.p(5) == -1 ? "SOUTHPOLE" : nullptr;
  if (!view || !showWord(c, view)) return c.fail();
  return c.p(5) == 0 ? equatorialView(c) : poleView(c);
}

bool azimuthal(Ctx& c) {  // 11..14
  return radius(c, "radius of the sphere of reference", 1) &&
         ang(c, "longitude of center of projection", 5, Cm::Mode1) &&
         ang(c, "latitude of center of projection", 6) && falseOrigin(c, 7, 8);
}

bool perspective(Ctx& c) {  // 15
  return radius(c, "radius of the sphere of reference", 1) &&
         num(c, "height of perspective point above sphere", 3) &&
         ang(c, "longitude of center of projection", 5, Cm::Mode1) &&
         ang(c, "latitude of center of projection", 6) && falseOrigin(c, 7, 8);
}

bool sinusoidal(Ctx& c) {  // 16, 18, 19
  return radius(c, "radius of the sphere of reference", 1) &&
         ang(c, "longitude of central meridian", 5, Cm::Mode1) && falseOrigin(c, 7, 8);
}

bool equirectangular(Ctx& c) {  // 17
  return radius(c, "radius of the sphere of reference", 1) &&
         ang(c, "longitude of central meridian", 5, Cm::Mode1) &&
         ang(c, "latitude of standard parallel", 6) && falseOrigin(c, 7, 8);
}

bool code20(Ctx& c) {
  int32_t ch = 0;
  // Slot 13 is the marker, 0 for the form by two points and 1 for the form by azimuth. The forms
  // share slots 3 and 6 to 8; the points go to 9 to 12, the azimuth and its longitude to 4 and 5.
  int32_t derived = c.p(13) == 0 ? 1 : c.p(13) == 1 ? 2 : 0;
  if (!choose(c, {"Projection type < 1 | 2 >", 1, 2, "Illegal projection type."}, derived, ch))
    return false;
  if (ch == 1) {
    if (!(sf(c, "Scale factor at center of projection", 3) &&
          ang(c, "Latitude of origin of projection", 6) &&
          ang(c, "Longitude of 1st point of central line ofprojection", 9) &&
          ang(c, "Latitude of 1st point of central line ofprojection", 10) &&
          ang(c, "Longitude of 2nd point of central line ofprojection", 11) &&
          ang(c, "Latitude of 2nd point of central line ofprojection", 12) &&
          falseOrigin(c, 7, 8)))
      return false;
    c.p(13) = 0;
  } else {
    if (!(sf(c, "Scale factor at center of projection", 3) &&
          ang(c, "Angle of azimuth east of north for centralline of projection", 4) &&
          ang(c,
              "Longitude of point along central line ofprojection at which angle of azimuthis "
              "measured",
              5) &&
          ang(c, "Latitude of projection's origin", 6) &&
          falseOrigin(c, 7, 8, "false easting (meters)", "False northing (meters)")))
      return false;
    c.p(13) = 1;
  }
  return true;
}

bool oldOblique(Ctx& c) {  // 22
  // The markers here are 1 and -1, so an unset slot of 0 is first made type 1. Without this,
  // reporting fresh parameters would derive no choice and fail.
  if (c.p(15) == 0) c.p(15) = 1.0;
  int32_t ch = 0;
  int32_t derived = c.p(15) == 1 ? 1 : c.p(15) == -1 ? 2 : 0;
  if (!choose(c, {"Projection type < 1 | 2 >", 1, 2, "Illegal projection type."}, derived, ch))
    return false;
  const char* fe = "False easting (meters)";
  const char* fn = "False northing (meters)";
  if (ch == 1) {
    if (!(sf(c, "Scale factor at center of projection", 7) &&
          ang(c, "Latitude of origin of projection", 9) &&
          ang(c, "Longitude of 1st point of central line of projection", 3) &&
          ang(c, "Latitude of 1st point of central line of projection", 4) &&
          ang(c, "Longitude of 2nd point of central line of projection", 5) &&
          ang(c, "Latitude of 2nd point of central line of projection", 6) &&
          falseOrigin(c, 10, 11, fe, fn)))
      return false;
    c.p(15) = 1;
  } else {
    if (!(sf(c, "Scale factor at center of projection", 7) &&
          ang(c, "Longitude of projection's origin", 8) &&
          ang(c, "Latitude of projection's origin", 9) &&
          num(c, "Azimuth at center of projection", 12) && falseOrigin(c, 10, 11, fe, fn)))
      return false;
    // Stored as -1, not 0, since 0 would be taken for unset on the next walk.
    c.p(15) = -1;
  }
  return true;
}

bool chamberlin(Ctx& c) {  // 23
  int32_t sel = 0;
  PRJGDS(sel);
  if (!(ang(c, "Longitude of point A", 3) && ang(c, "Latitude of point A", 4) &&
        ang(c, "Longitude of point B", 5) && ang(c, "Latitude of point B", 6) &&
        ang(c, "Longitude of point C", 8) && ang(c, "Latitude of point C", 9)))
    return false;
  // The plane coordinates belong to the walk only under selection 1. That holds in each mode, so a
  // file reads back line by line only under the selection it was written with.
  if (sel != 1) return true;
  return num(c, "X coordinate of point A", 10) && num(c, "Y coordiante of point A", 11) &&
         num(c, "X coordinate of point B", 12) && num(c, "Y coordinate of point B", 13) &&
         num(c, "X coordinate of point C", 14) && num(c, "Y coordinate of point C", 15);
}

bool twoPoint(Ctx& c) {  // 25
  return ang(c, "Longitude of point A", 3) && ang(c, "Latitude of point A", 4) &&
         ang(c, "Longitude of point B", 5) && ang(c, "Latitude of point B", 6);
}

bool pseudoCylindrical(Ctx& c) {  // 26, 28, 31, 33, 34, 35, 37
  return ang(c, "Longitude of projection center", 3, Cm::Every);
}

bool robinson(Ctx& c) {  // 29
  return ang(c, "Longitude of central meridian", 3, Cm::Every) && falseOrigin(c, 10, 11);
}

bool cylindrical(Ctx& c) {  // 30
  // An unset scale counts as 1, which the test for type 1 below needs.
  if (c.p(7) == 0) c.p(7) = 1.0;
  int32_t ch = 0;
  // Three forms are told apart by two slots: slot 15 holds 1 for type 2 and -1 for type 3, and
  // type 1 needs slot 15 at 0 together with a scale of exactly 1. A zero marker with a scale of
  // 0.9996 therefore matches no form.
  int32_t derived = (c.p(7) == 1 && c.p(15) == 0) ? 1 : c.p(15) == 1 ? 2 : c.p(15) == -1 ? 3 : 0;
  if (!choose(c, {"Projection type < 1 | 2 | 3 >", 1, 3, "Bad projection type."}, derived, ch))
    return false;
  if (ch == 1) {
    if (!(ang(c, "Longitude of central meridian", 3, Cm::Every) &&
          ang(c, "Latitude of standard parallel", 4)))
      return false;
    // Both values are pinned, so that the next walk derives type 1 again.
    c.p(7) = 1.0;
    c.p(15) = 0;
  } else if (ch == 2) {
    if (!(ang(c, "Longitude of 1st point", 3) && ang(c, "Latitude of 1st point", 4) &&
          ang(c, "Longitude of 2nd point", 5) && ang(c, "Latitude of 2nd point", 6) &&
          sf(c, "Scale factor", 7)))
      return false;
    c.p(15) = 1;
  } else {
    if (!(ang(c, "Longitude of the center of projection", 8, Cm::Every) &&
          ang(c, "Latitude of the center of projection", 9) && num(c, "Azimuth", 12) &&
          sf(c, "Scale factor", 7)))
      return false;
    c.p(15) = -1;
  }
  return true;
}

bool oldSimpleConic(Ctx& c) {  // 36
  // As in oldOblique, 0 means unset and becomes the first form; the second is marked by -1.
  if (c.p(15) == 0) c.p(15) = 1.0;
  int32_t ch = 0;
  int32_t derived = c.p(15) == 1 ? 1 : c.p(15) == -1 ? 2 : 0;
  if (!choose(c, {"Number of standard parallels < 1 | 2 >", 1, 2, "Illegal number of parallels."},
              derived, ch))
    return false;
  if (ch == 1) {
    if (!(ang(c, "Longitude of projection center", 3, Cm::Every) &&
          ang(c, "Latitude of standard parallel", 4)))
      return false;
    c.p(15) = 1;
  } else {
    if (!(ang(c, "Longitude of projection center", 3, Cm::Every) &&
          ang(c, "Latitude of 1st standard parallel", 4) &&
          ang(c, "Latitude of 2nd standard parallel", 6)))
      return false;
    c.p(15) = -1;
  }
  return true;
}

bool universalPolar(Ctx& c) {  // 38
  prompt("Pole < NORTHPOLE | SOUTHPOLE > ");
  bool ok = false;
  if (c.mode == 1) {
    int32_t k = 0;
    if (keyword(k)) {
      // The comma joins both assignments under the if, so ok becomes true only for a pole keyword.
      // Any other answer falls through to the message.
      if (k == kNorthPole || k == kNorthPoleAlt) c.p(6) = kUpsLatitude, ok = true;
      if (k == kSouthPole || k == kSouthPoleAlt) c.p(6) = -kUpsLatitude, ok = true;
    }
  } else {
    // The pole is not stored apart: the sign of the latitude in slot 6 tells it, and 0 counts as
    // south.
    ok = showWord(c, c.p(6) > 0 ? "NORTHPOLE" : "SOUTHPOLE");
  }
  if (!ok) {
    NONFTL("Illegal Pole.");
    return c.fail();
  }
  // The remaining parameters are fixed for both poles and are set in every mode, over whatever the
  // slots held.
  c.p(5) = 0;
  c.p(7) = 2000000.0;
  c.p(8) = 2000000.0;
  return true;
}

// Asks an integer (mode 1) or shows the stored one in a field of three characters.
bool somNumber(Ctx& c, const char* text, int slot, int32_t& v) {
  prompt(text);
  int32_t st = 0;
  if (c.mode == 1) {
    PRSINT(0, v, st);
    return st == 0;
  }
  // Converting a double beyond the int32 range is undefined, so the value is first limited to plus
  // or minus 1e9, which fits. The fraction is dropped toward zero: 3.9 becomes 3.
  v = static_cast<int32_t>(std::trunc(std::clamp(c.p(slot), -1e9, 1e9)));
  Chars<3> t;
  MESINT(v);
  MESSUB("%1%", t);
  PRJPTX(t, 3, c.mode, c.unit, st);
  return st == 0;
}

bool spaceOblique(Ctx& c) {  // 39
  // Unset slots become vehicle 1 and path 1, so fresh parameters can be reported without failing
  // the range tests.
  if (c.p(3) == 0) c.p(3) = 1.0;
  if (c.p(4) == 0) c.p(4) = 1.0;
  int32_t vehicle = 0;
  bool ok = somNumber(c, "LANDSAT vehicle ID (1,2,3,4,5)", 3, vehicle);
  if (!ok || vehicle < 1 || vehicle > 5) {
    MESINT(vehicle);
    NONFTL("%1% is an illegal vehicle ID.");
    return c.fail();
  }
  // Vehicles 4 and 5 have the shorter path range, so path 240 is accepted for vehicle 3 and
  // refused for 4. This is why the vehicle has to be read first.
  bool late = vehicle >= 4;
  int32_t path = 0;
  if (!somNumber(c, late ? "Orbital path number (1-233)" : "Orbital path number (1-251)", 4,
                 path))
    return c.fail();
  if (path < 1 || path > (late ? 233 : 251)) {
    MESINT(path);
    NONFTL("Path %1% is out of range.");
    return c.fail();
  }
  // Both are stored only once both are valid, so an asked vehicle with a bad path changes neither
  // slot.
  c.p(3) = vehicle;
  c.p(4) = path;
  return true;
}

bool times(Ctx& c) {  // 40
  return radius(c, "Radius of the sphere of reference in meters", 1) &&
         ang(c, "Longitude of projection center", 3, Cm::Every) &&
         falseOrigin(c, 10, 11, "False easting (meters)", "False northing (meters)");
}

bool bonne(Ctx& c) {  // 41, 46
  return ang(c, "Longitude of projection center", 3, Cm::Every) &&
         ang(c, "Latitude of projection center", 4) &&
         falseOrigin(c, 10, 11, "False easting (meters)", "False northing (meters)");
}

bool newZealand(Ctx&) {  // 42
  // Nothing is asked or stored; the meridian is fixed at 173 00 00, packed. A local variable is
  // used because PRJDMR converts in place.
  double cm = 1730000.0;
  PRJDMR(cm);
  PRJCMS(cm);
  return true;
}

bool greatBritain(Ctx& c) {  // 43
  // The grid's constants are set in every mode, so stored values for these slots do not survive
  // the walk.
  c.p(3) = 0.9996012449264526;
  c.p(5) = -20000.0;
  c.p(6) = 490000.0;
  c.p(7) = 400000.0;
  c.p(8) = -100000.0;
  if (c.mode == 1) {
    // Slot 5 keeps the packed -2 00 00 even though the code counts as a radian one; only the copy
    // goes to radians for PRJCMS.
    double cm = c.p(5);
    PRJDMR(cm);
    PRJCMS(cm);
  }
  return true;
}

bool rso(Ctx& c) {  // 47
  int32_t ch = 0;
  // Here the marker equals the choice itself, 1 or 2, and 0 means none.
  int32_t derived = c.p(15) == 1 ? 1 : c.p(15) == 2 ? 2 : 0;
  if (!choose(c, {"Enter: Brunei (1) or Malaysia (2) > ", 1, 2, "Illegal option, must be 1 or 2"},
              derived, ch)) {
    // A refused choice clears the marker, while a failed read leaves the stored one alone.
    if (c.messaged) c.p(15) = 0;
    return false;
  }
  c.p(15) = ch;
  return true;
}

bool alaskaE(Ctx& c) {  // 48
  // The fixed meridian is given in radians: -150 degrees times pi/180.
  if (c.mode == 1) PRJCMS(-2.6179938779914944);
  return true;
}

bool local(Ctx& c) {  // 50
  return ang(c, "Longitude of the Origin (D M S)", 8) &&
         ang(c, "Latitude  of the Origin (D M S)", 9);
}

bool grinten(Ctx& c) {  // 51
  return radius(c, "Radius of the Reference Sphere (Meters)", 1, 6370997.2) &&
         ang(c, "Longitude of Central Meridian (D M S)", 5, Cm::Mode1) &&
         falseOrigin(c, 10, 11, "False Easting  (Meters)", "False Northing (Meters)");
}

bool hammer(Ctx& c) {  // 52
  return ang(c, "Longitude of Central Meridian (D M S)", 5, Cm::Mode1);
}

bool obliqueMercator(Ctx& c) {  // 53
  int32_t ch = 0;
  int32_t derived = c.p(13) == 0 ? 1 : c.p(13) == 1 ? 2 : 0;
  // The last two flags send the message through INFORM and keep a failed report or file line
  // silent.
  if (!choose(c, {"Projection type < 1 | 2 >", 1, 2, "Illegal projection type.", true, true},
              derived, ch))
    return false;
  const char* fe = "False easting  (meters)";
  const char* fn = "False northing (meters)";
  // Both forms start from a scale of 1 when asking; the stored scale is shown otherwise.
  if (c.mode == 1) c.p(3) = 1.0;
  if (ch == 1) {
    if (!(sf(c, "Scale factor at the projection's center", 3) &&
          ang(c, "Latitude  of the projection's center (DMS)", 6) &&
          ang(c, "Longitude of 1st point on the central line (DMS)", 9) &&
          ang(c, "Latitude  of 1st point on the central line (DMS)", 10) &&
          ang(c, "Longitude of 2nd point on the central line (DMS)", 11) &&
          ang(c, "Latitude  of 2nd point on the central line (DMS)", 12) &&
          falseOrigin(c, 7, 8, fe, fn)))
      return false;
    // The marker goes to slot 13 as in code20, 0 for two points and 1 for the azimuth.
    c.p(13) = 0;
  } else {
    if (!(num(c, "Scale factor at the projection's center", 3) &&
          ang(c, "Longitude of the projection's center (DMS)", 5) &&
          ang(c, "Latitude  of the projection's center (DMS)", 6) &&
          num(c, "Azimuth at the projection's center", 4) && falseOrigin(c, 7, 8, fe, fn)))
      return false;
    c.p(13) = 1;
  }
  return true;
}

// Standard parallels of codes 54 and 55, in radians by now.
bool parallelsValid(Ctx& c) {
  double a = std::fabs(c.p(5)), b = std::fabs(c.p(6));
  // Slot 15 must be set already, since it decides the test. Two parallels must lie below 90
  // degrees and differ in size: 30 with 45 passes, but 30 with -30 is refused like 30 with 30, as
  // the signs are dropped. A single one may be neither a pole nor the equator.
  bool ok = c.p(15) != 0 ? (a < kHalfPi && b < kHalfPi && std::fabs(a - b) > kEps)
                         : (a < kHalfPi && a > kEps);
  if (!ok) {
    INFORM("Invalid standard parallel(s).");
    return c.fail();
  }
  return true;
}

bool parallelsChoice(Ctx& c, int32_t& ch) {
  // Kept apart from the reading of the parallels because simpleConic asks for the meridian and the
  // origin between the two.
  int32_t derived = c.p(15) == 0 ? 1 : c.p(15) == 1 ? 2 : 0;
  return choose(c,
                {"Number of standard parallels < 1 | 2 >", 1, 2,
                 "Invalid number of standard parallels.", true, true},
                derived, ch);
}

bool parallels(Ctx& c, int32_t ch) {
  if (ch == 1) {
    if (!ang(c, "Latitude  of the standard parallel (DMS)", 5)) return false;
    // Slot 6 is not touched in this form; the 0 here tells parallelsValid to look at slot 5 only.
    c.p(15) = 0;
  } else {
    if (!(ang(c, "Latitude  of the 1st standard parallel (DMS)", 5) &&
          ang(c, "Latitude  of the 2nd standard parallel (DMS)", 6)))
      return false;
    c.p(15) = 1;
  }
  return true;
}

bool simpleConic(Ctx& c) {  // 54
  int32_t ch = 0;
  // The validity test comes last and runs in every mode, so a report or file with bad parallels is
  // written out before the walk fails.
  return parallelsChoice(c, ch) &&
         ang(c, "Longitude of the central meridian (DMS)", 3, Cm::Every) &&
         ang(c, "Latitude  of the origin (DMS)", 4) && parallels(c, ch) && parallelsValid(c);
}

bool equidistantConic(Ctx& c) {  // 55
  int32_t ch = 0;
  if (!(parallelsChoice(c, ch) && parallels(c, ch))) return false;
  // Tested only when asking, and before the meridian, so bad parallels end the walk before PRJCMS
  // is called.
  if (c.mode == 1 && !parallelsValid(c)) return false;
  return ang(c, "Longitude of the central meridian (DMS)", 3, Cm::Every) &&
         ang(c, "Latitude  of the origin (DMS)", 4) &&
         falseOrigin(c, 7, 8, "False easting  (meters)", "False northing (meters)");
}

bool family(Ctx& c, int32_t zone) {
  // Several codes share a function, so a change to one list changes each code in its case. A new
  // code must also agree with radian(), which decides how its angles are stored.
  switch (c.code) {
    case 1: return utm(c, zone);
    case 3: case 4: return conic(c);
    case 5: case 6: return mercator(c);
    case 7: return polyconic(c);
    case 8: return equidistant(c);
    case 9: return transverse(c);
    case 10: case 32: return stereographic(c);
    case 11: case 12: case 13: case 14: return azimuthal(c);
    case 15: return perspective(c);
    case 16: case 18: case 19: return sinusoidal(c);
    case 17: return equirectangular(c);
    case 20: return code20(c);
    case 22: return oldOblique(c);
    case 23: return chamberlin(c);
    case 25: return twoPoint(c);
    case 26: case 28: case 31: case 33: case 34: case 35: case 37: return pseudoCylindrical(c);
    case 29: return robinson(c);
    case 30: return cylindrical(c);
    case 36: return oldSimpleConic(c);
    case 38: return universalPolar(c);
    case 39: return spaceOblique(c);
    case 40: return times(c);
    case 41: case 46: return bonne(c);
    case 42: return newZealand(c);
    case 43: return greatBritain(c);
    case 47: return rso(c);
    case 48: return alaskaE(c);
    case 50: return local(c);
    case 51: return grinten(c);
    case 52: return hammer(c);
    case 53: return obliqueMercator(c);
    case 54: return simpleConic(c);
    case 55: return equidistantConic(c);
    default: return true;  // 24, 27, 44, 45, 49: nothing to ask
  }
}

bool keepsLine(int32_t code) {
  // After these codes the rest of the line is left to the caller. Code 1 is among them whether or
  // not utm asked for a point.
  switch (code) {
    case 0: case 1: case 2: case 42: case 43: case 44: case 45: case 48: case 49: return true;
    default: return false;
  }
}
}  // namespace

void PRJPAR(int32_t& code, std::span<double> P, const int32_t& zone, const int32_t& mode,
            const int32_t& unit, int32_t& status) {
  // Cleared first, since a walk only ever reports failure: Ctx::fail sets -1 through the
  // reference.
  status = 0;
  // Families reach up to slot 15 without checking, so a shorter span is refused before any of them
  // runs.
  if (P.size() < 15) {
    status = -1;
    return;
  }
  // Code 21 is refused along with the numbers outside 0 to 55. Codes 0 and 2 are accepted but have
  // nothing to walk.
  if (code == 21 || code < 0 || code > 55) {
    status = -1;
  } else if (code != 0 && code != 2) {
    Ctx c{code, P, mode, unit, status};
    // The result can be dropped because a failing step has already set the status.
    family(c, zone);
  }
  // Drop the rest of the last answer line (a value's comment in a projection file). Only an
  // asking walk has a line of its own: reporting and writing must never start a terminal read.
  if (mode != 1 || keepsLine(code)) return;
  for (;;) {
    int32_t kind = 0, st = 0;
    // Peeks at the next token and steps over it until the line ends. A failed read must also stop
    // the loop, as no end of line would come after it.
    PRSPEK(1, kind, st);
    if (st != 0 || kind == kTokEndOfLine || kind == kTokReadFailed) break;
    PRSCLK();
  }
}
