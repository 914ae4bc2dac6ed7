// The current ZML projection record and its PRJ$ texts. The record is sent as it lies in
// memory (82 words); texts of the items come from the code tables and the message writers.
#include "project/projectsys/zmlproj.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "gavlib/angles/angles.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/stream.h"
#include "project/projectsys/projectsys.h"

namespace {
// One process-wide record holds the current projection; it is filled from a projection file, sent
// and received as raw words, and read back one text at a time. A request for a text enters at
// SPJRPT and goes to itemText, which takes a field, looks up a code's name or picks a slot from
// parameterTexts. Numbers are first handed to the message writer and then read out through a
// template, so those two steps must stay together. An unset or unknown projection makes nearly all
// items blank.
constexpr int32_t kWords = 82;
// These bounds fix the 21 parameter slots: item 101 is slot 0 and item 121 is slot 20. The array
// size and the enum in parameterTexts must change with them.
constexpr int32_t kFirstParam = 101, kLastParam = 121;

// Unknown counts as no projection for the texts, while SPJTST reports it as set because it tests
// for -1 alone.
bool noProjection(const ZmlProjection& p) { return p.projection == -1 || p.projection == kPrjUnknown; }

// The template takes the value handed over by the MESINT or MESCHR call just before, so no other
// message call may come between the two.
std::string fill(const char* templ) {
  Chars<1024> out;
  MESFUL(Field::of(templ), out);
  return out.str();
}
// A number in its shortest full form: the message writer's 0 decimals would round a scale
// factor of 0.9996 to 1.
std::string number(double v) {
  Chars<64> t;
  CHRDBL(v, t);
  MESCHR(t);
  return fill("%1%");
}
std::string integer(int32_t v) {
  MESINT(v);
  return fill("%1%");
}
std::string codeName(int32_t code, int32_t kind) {
  Chars<64> name;
  int32_t st = 0;
  PRJNAM(code, name, kind, st);
  return name.str();
}
// The longest usual angle, "-150 00 00.0000", is exactly 15 characters; a longer text loses its
// tail.
std::string cut15(std::string s) {
  if (s.size() > 15) s.resize(15);
  return s;
}

// The parameter texts of the record's projection code, by item 101 to 121.
std::array<std::string, 21> parameterTexts(const ZmlProjection& p) {
  // Slots that the projection's case does not set stay empty, and an empty slot is how an item is
  // reported as not applying.
  std::array<std::string, 21> t;
  // Parameters are counted from 1 here, so P(3) is params[2].
  auto P = [&](int n) { return p.params[static_cast<std::size_t>(n - 1)]; };
  // The order sets the item numbers, from SP1 at 101 to TYPE at 121. A name put in the middle
  // would renumber all items after it.
  enum { SP1 = 101, SP2, CM, FE, FN, LATORIG, LONGORIG, TRUELAT, SCALE, RADIUS, HEIGHT, LONG1, LAT1,
         LONG2, LAT2, AZIMUTH, LONG3, LAT3, VEHICLE, PATH, TYPE };
  auto& at = t;
  auto slot = [&](int item) -> std::string& { return at[static_cast<std::size_t>(item - kFirstParam)]; };
  // Some projections hold angles as packed degrees, minutes and seconds and others in radians, so
  // each case must choose dms or rad to match its own record layout.
  auto dms = [&](int item, int n) { slot(item) = SPJDMS(P(n)); };
  auto rad = [&](int item, int n) { slot(item) = SPJRAD(P(n)); };
  auto num = [&](int item, int n) { slot(item) = SPJNUM(P(n)); };
  auto type = [&](const char* text) { slot(TYPE) = std::string(text); };
  auto fefn = [&](int e, int n) { num(FE, e); num(FN, n); };
  switch (p.projection) {
    case 3: case 4:
      dms(SP1, 3); dms(SP2, 4); dms(CM, 5); dms(LATORIG, 6); fefn(7, 8); break;
    case 5: case 6:
      dms(CM, 5); dms(TRUELAT, 6); fefn(7, 8); break;
    case 7:
      dms(CM, 5); dms(LATORIG, 6); fefn(7, 8); break;
    case 8:
      dms(SP1, 3);
      // The second parallel appears only when parameter 9 is nonzero; otherwise item 102 stays
      // blank instead of showing a zero angle.
      if (P(9) != 0) dms(SP2, 4);
      dms(CM, 5); dms(LATORIG, 6); fefn(7, 8); break;
    case 9:
      num(SCALE, 3); dms(CM, 5); dms(LATORIG, 6); fefn(7, 8); break;
    case 10:
      type("1"); num(RADIUS, 1); rad(LONGORIG, 5); rad(LATORIG, 6); fefn(7, 8); break;
    case 11: case 12: case 13: case 14:
      num(RADIUS, 1); dms(LONGORIG, 5); dms(LATORIG, 6); fefn(7, 8); break;
    case 15:
      num(RADIUS, 1); num(HEIGHT, 3); dms(LONGORIG, 5); dms(LATORIG, 6); fefn(7, 8); break;
    case 16: case 18:
      num(RADIUS, 1); dms(CM, 5); fefn(7, 8); break;
    case 17:
      num(RADIUS, 1); dms(CM, 5); dms(SP1, 6); fefn(7, 8); break;
    case 23:
      rad(LONG1, 3); rad(LAT1, 4); rad(LONG2, 5); rad(LAT2, 6); rad(LONG3, 8); rad(LAT3, 9); break;
    case 25:
      rad(LONG1, 3); rad(LAT1, 4); rad(LONG2, 5); rad(LAT2, 6); break;
    case 26: case 28: case 31: case 33: case 35: case 37:
      rad(LONGORIG, 3); break;
    case 29:
      rad(CM, 3); fefn(10, 11); break;
    case 30:
      // Parameter 15 picks the form: 0 gives type 1, 1 gives type 2, and any other value gives
      // type 3. Each form reads the parameters differently.
      if (P(15) == 0) {
        type("1"); rad(CM, 3); rad(SP1, 4);
      } else if (P(15) == 1) {
        type("2"); rad(LONG1, 3); rad(LAT1, 4); rad(LONG2, 5); rad(LAT2, 6); num(SCALE, 7);
      } else {
        type("3"); rad(LONGORIG, 8); rad(LATORIG, 9); num(AZIMUTH, 12); num(SCALE, 7);
      }
      break;
    case 32:
      type("2"); rad(CM, 3); rad(LATORIG, 4);
      // Parameter 5 decides between a parallel and a scale factor, so just one of items 101 and
      // 109 is filled.
      if (P(5) != 0) rad(SP1, 6);
      else num(SCALE, 7);
      break;
    case 39:
      num(VEHICLE, 3); num(PATH, 4); break;
    case 40:
      num(RADIUS, 1); rad(LONGORIG, 3); fefn(10, 11); break;
    case 41: case 46:
      rad(LONGORIG, 3); rad(LATORIG, 4); fefn(10, 11); break;
    case 50:
      rad(LONGORIG, 8); rad(LATORIG, 9); break;
    case 51:
      num(RADIUS, 1); rad(CM, 5); fefn(10, 11); break;
    case 52:
      rad(CM, 5); break;
    case 53:
      if (P(13) == 0) {
        type("1"); rad(LONG1, 9); rad(LAT1, 10); rad(LONG2, 11); rad(LAT2, 12);
      } else {
        // The azimuth of this form is held as a plain number, not in radians.
        type("2"); rad(LONGORIG, 5); num(AZIMUTH, 4);
      }
      num(SCALE, 3); rad(LATORIG, 6); fefn(7, 8);
      break;
    case 54: case 55:
      rad(CM, 3); rad(LATORIG, 4); rad(SP1, 5);
      if (P(15) != 0) rad(SP2, 6);
      if (p.projection == 55) fefn(7, 8);
      break;
    // Codes without a case, such as 1, 38 and 42, leave all 21 texts blank whatever their
    // parameters hold.
    default:
      break;
  }
  return t;
}

std::string datumText(const ZmlProjection& p) {
  if (noProjection(p) || p.datum == 0) return "";
  switch (p.datum) {
    case -8888: return prjcmn().datumName.str();
    // The shift values come from the shared projection state, not from the record. SPJSND carries
    // only the code -9999, so this text depends on what that state holds when it is asked for.
    case -9999: {
      const PrjDatumSet& d = prjcmn().datumSet[1];
      std::string t = "USER_DEFINED";
      for (double v : {d.dx, d.dy, d.dz, d.rx, d.ry, d.rz, d.ds}) t.append(1, ' ').append(number(v));
      return t;
    }
    case 11: return "NAD27 CNT";
    case 12: return "NAD83 CNT";
    default: return codeName(p.datum, 6);
  }
}

std::string itemText(const ZmlProjection& p, int32_t item) {
  bool none = noProjection(p);
  switch (item) {
    case 1: return none ? "" : codeName(p.projection, 1);
    case 2: return datumText(p);
    case 3: return none ? "" : codeName(p.units, 2);
    case 4: return !none && p.densifyFlag == 1 ? number(p.densifyDistance) : "";
    // Zones above 10000 carry an offset: 10013 is shown here as 13, while 3301 is shown as it
    // stands by item 13. Exactly 10000 is blank in both.
    case 5: return p.projection == 2 && p.zone > 10000 ? integer(p.zone - 10000) : "";
    case 6: case 7: return "";
    case 8: return !none && p.generalizeFlag == 1 ? number(p.generalizeDistance) : "";
    case 9: return p.projection == 0 ? codeName(p.quadrant, 4) : "";
    case 10: return none ? "" : codeName(p.spheroid, 3);
    case 11: return none ? "" : number(p.xshift);
    case 12: return none ? "" : number(p.yshift);
    case 13:
      return (p.projection == 1 || p.projection == 2) && p.zone < 10000 ? integer(p.zone) : "";
    case 14: return none ? "" : codeName(p.zunits, 5);
    default: break;
  }
  // This check keeps the index below within 0 to 20.
  if (item < kFirstParam || item > kLastParam) return "";
  return parameterTexts(p)[static_cast<std::size_t>(item - kFirstParam)];
}

void prjReset() { zmlprj().reset(); }
}  // namespace

ZmlProjection& zmlprj() {
  static ZmlProjection p;
  return p;
}
// A process reset puts the record back to its defaults, with projection -1, so nothing carries
// over from earlier work.
GAV_REGISTER_RESET("current ZML projection", prjReset);

int32_t SPJTST() { return zmlprj().projection != -1 ? 1 : 0; }

void SPJSND() {
  std::array<int32_t, kWords> w{};
  // The bytes go out in member order, so moving or retyping a member changes the stream's layout.
  // The size check in the header keeps this copy within the buffer.
  std::memcpy(w.data(), &zmlprj(), sizeof(ZmlProjection));
  SWRITE(kWords, std::span<const int32_t>(w));
}

void SPJRCV() {
  // The words are read into a local buffer and copied over the record only after the status check,
  // so a short stream cannot leave it half filled.
  std::array<int32_t, kWords> w{};
  int32_t st = 0;
  SREAD(kWords, std::span<int32_t>(w), st);
  if (st != 0) {
    mesrtnC("SPJRCV");
    FATAL(Field::of("End of SFILE (SPJRCV)"));
  }
  std::memcpy(static_cast<void*>(&zmlprj()), w.data(), sizeof(ZmlProjection));
}

void SPJSET(CText name, int32_t& nameKind, int32_t& status) {
  auto& p = zmlprj();
  Chars<128> cover;
  cover.set(Field::view(name));
  PRJCL0(cover, nameKind, p.flip, p.xshift, p.yshift, p.quadrant, p.projection, p.zone, p.units,
         p.unitsFactor, p.zunits, p.zunitsFactor, p.zunitsName, p.spheroid, p.params, p.format,
         p.densifyFlag, p.densifyDistance, p.generalizeFlag, p.generalizeDistance, p.datum, status);
}

Chars<1024> SPJRPT(const int32_t& item) {
  Chars<1024> out;
  out.set(itemText(zmlprj(), item));
  return out;
}

std::string SPJNUM(double value) { return cut15(number(value)); }

std::string SPJRAD(double radians) {
  // PRJRDM converts its argument in place, so it works on a copy.
  double packed = radians;
  PRJRDM(packed);
  return SPJDMS(packed);
}

// The packed form is split by tens of thousands and then hundreds: 810652.3 gives 81 degrees, 6
// minutes and 52.3 seconds, written "81 06 52.3000".
std::string SPJDMS(double packed) {
  double a = std::fabs(packed);
  double d = std::floor(a / 10000);
  double r = a - d * 10000;
  double m = std::floor(r / 100);
  double s = r - m * 100;
  // A fraction this close to 1 would round to 1.0000, too wide for its five characters, so it is
  // carried by hand. For 453059.99995 the seconds become 60, then 0 with the minutes going from 30
  // to 31. Seconds must be carried before minutes, as they can push those to 60.
  if (s - std::floor(s) > 0.9999) s = std::floor(s) + 1;
  if (s >= 60) {
    s = 0;
    m += 1;
  }
  if (m >= 60) {
    m = 0;
    d += 1;
  }
  double whole = std::floor(s);
  // A blank, the minutes, a blank, the whole seconds and the fraction as F5.4 (a point and four
  // digits): eleven characters.
  Chars<11> rest;
  gvFormatWriteText(rest, "(A1,I2.2,A1,I2.2,F5.4)",
                    {" ", static_cast<int32_t>(m), " ", static_cast<int32_t>(whole), s - whole});
  char text[64];
  // The sign is written apart from the degrees because a zero cannot carry it: -3000 must give "-0
  // 30 00.0000". The precision of 11 limits the read of rest, so no end mark is needed there.
  std::snprintf(text, sizeof text, "%s%lld%.11s", packed < 0 ? "-" : "", static_cast<long long>(d),
                rest.data());
  return cut15(std::string(text));
}
