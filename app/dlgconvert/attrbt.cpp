// The last steps of DLG to coverage: the coverage's projection file from the DLG header, and the
// code tables (".NCODE", ".PCODE", ".ACODE", ".XCODE") of the pairs, one row per feature.
#include <cmath>
#include <string>

#include "app/dlgconvert/internal.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "project/projectsys/projectsys.h"

namespace {
// The position is the projection code, so the order is fixed: code 1 gives UTM, code 3 ALBERS.
// PRJWDL checks the range 0 to 20 before indexing.
constexpr const char* kSystems[21] = {
    "GEOGRAPHIC", "UTM", "STATEPLANE", "ALBERS", "LAMBERT", "MERCATOR", "POLAR",
    "POLYCONIC", "EQUIDISTANT", "TRANSVERSE", "STEREOGRAPHIC", "LAMBERT_AZIMUTHAL", "AZIMUTHAL",
    "GNOMONIC", "ORTHOGRAPHIC", "PERSPECTIVE", "SINUSOIDAL", "EQUIRECTANGULAR", "MILLER",
    "GRINTEN", "OBLIQUE"};
// Indexed by the ground units code, 0 to 6, which PRJWDL also checks first.
constexpr const char* kUnits[7] = {"RADIANS", "FEET", "METERS", "DS", "DD", "DM", "DMS"};
// Entry 4 is blank only to keep the later positions right; PRJWDL skips the Datum line for that
// code and writes a remark at the end instead.
constexpr const char* kDatums[6] = {"NAD27", "NAD83", "PUR", "OLD_HAWAIIAN", "", "GUA"};
// Fills each MAJOR and MINOR item that gets no pair. As the major value of a scratch record it
// marks a feature that has a row but no attributes.
constexpr int32_t kAbsent = -99999;

// The text in a field of n characters: cut or padded with blanks.
std::string fixedWidth(std::string_view s, std::size_t n) { return gvtext::padded(s.substr(0, std::min(s.size(), n)), n); }

void line(int32_t unit, const std::string& text) { gvFormatWrite(unit, "(A)", {text}); }

// The shift is written with its sign reversed: a shift of 500 comes out as -500.
void shiftLine(int32_t unit, const char* word, double shift) {
  Chars<40> num;
  double v = shift == 0 ? 0.0 : -shift;  // no "-0.0000000000" for a zero shift
  CHRNUM(v, 10, num);
  line(unit, fixedWidth(word, 13) + " " + num.str());
}

// The two spheroid values go on the Parameters line only when P[0] is set; a zero there leaves the
// bare keyword.
void spheroidLine(int32_t unit, std::span<const double> P) {
  if (P[0] != 0)
    gvFormatWrite(unit, "(A10,D24.15,1X,D24.15)", {"Parameters", P[0], P[1]});
  else
    line(unit, "Parameters");
}

void valueLine(int32_t unit, double v) { gvFormatWrite(unit, "(D24.15)", {v}); }

void angleLine(int32_t unit, int32_t code, double v, bool convert) {
  double packed = v;
  // DMSUNP overwrites its first argument with the absolute value. Here that is the local copy v,
  // so the caller's parameter array keeps its sign.
  if (convert) DMSUNP(v, packed);
  Chars<18> text;
  PRJDMF(code, packed, text, 18);
  line(unit, std::string(text.view()));
}

// Splits a packed DDDMMSS.ss value into three fields: 453015.5 gives 45 degrees, (453015.5 -
// 450000) / 100 cut to 30 minutes, and 15.5 seconds.
void dmsLine(int32_t unit, double v) {
  double d = std::trunc(v / 10000), m = std::trunc((v - 10000 * d) / 100);
  double s = v - 10000 * d - 100 * m;
  gvFormatWrite(unit, "(I4,2X,I2,2X,F8.4)", {static_cast<int32_t>(d), static_cast<int32_t>(m), s});
}

void parameterLines(int32_t unit, int32_t code, int32_t zone, std::span<const double> P) {
  switch (code) {
    case 0:
    case 2: line(unit, "Parameters"); return;
    case 1:
      line(unit, "Parameters");
      // A zone number already defines the UTM projection, so the angles follow only when the zone
      // is 0.
      if (zone != 0) return;
      // P[0] and P[1] are preferred and need unpacking. When both are 0, P[2] and P[3] are used
      // and are passed on without conversion.
      if (P[0] != 0 || P[1] != 0) {
        angleLine(unit, code, P[0], true);
        angleLine(unit, code, P[1], true);
      } else {
        angleLine(unit, code, P[2], false);
        angleLine(unit, code, P[3], false);
      }
      return;
    case 3:
    case 4:
      spheroidLine(unit, P);
      for (int i = 2; i <= 5; ++i) angleLine(unit, code, P[static_cast<std::size_t>(i)], true);
      valueLine(unit, P[6]);
      valueLine(unit, P[7]);
      return;
    case 5:
    case 6:
    case 7:
    case 9:
      spheroidLine(unit, P);
      for (int i = 4; i <= 7; ++i) valueLine(unit, P[static_cast<std::size_t>(i)]);
      return;
    case 8:
      spheroidLine(unit, P);
      // P[3] is left out when P[8] is 0, but P[8] itself is written either way, so six or seven
      // values follow.
      for (int i = 2; i <= 8; ++i)
        if (!(i == 3 && P[8] == 0)) valueLine(unit, P[static_cast<std::size_t>(i)]);
      return;
    case 10:
    case 12:
    case 13:
    case 14:
      line(unit, "Parameters");
      for (int i : {0, 4, 5, 6, 7}) valueLine(unit, P[static_cast<std::size_t>(i)]);
      return;
    case 11:
      line(unit, "Parameters");
      valueLine(unit, P[0]);
      // These two angles are split as they stand, without DMSUNP, so they are read as DDDMMSS.ss
      // and not in the wider packing that the angles of codes 3 and 4 have.
      dmsLine(unit, P[4]);
      dmsLine(unit, P[5]);
      valueLine(unit, P[6]);
      valueLine(unit, P[7]);
      return;
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
      line(unit, "Parameters");
      valueLine(unit, P[0]);
      // Code 15 writes P[0], P[2], P[4], P[5], P[6], P[7]; code 17 the same without P[2]; codes
      // 16, 18 and 19 also without P[5].
      if (code == 15) valueLine(unit, P[2]);
      valueLine(unit, P[4]);
      if (code == 15 || code == 17) valueLine(unit, P[5]);
      valueLine(unit, P[6]);
      valueLine(unit, P[7]);
      return;
    default: return;
  }
}

// One code table: key item, then MAJORk and MINORk up to the highest pair count of the kind.
struct CodeTable {
  // Table handle; at 0 the methods put, flush and close do nothing.
  int32_t h = 0;
  int32_t pairs = 0;
  int32_t reclen = 0;
  TblItem key;
  std::vector<std::array<TblItem, 2>> items;
  // The one row buffer, reused for each feature and written by flush.
  std::vector<char> row;
  int32_t rows = 0;
  int32_t current = 0;  // feature number of the row being built, 0 none
  // Pairs stored in the current row so far, which is also the index in items of the next free
  // pair.
  int32_t filled = 0;

  // Must succeed before put is of use. On failure the handle is 0 again, and a table that was
  // already created is closed.
  bool define(CText cover, const char* suffix, int32_t maxPairs) {
    Chars<128> dir;
    Chars<8> user;
    Chars<32> prefix;
    TBLGAV(cover, dir, user, prefix);
    int32_t st = 0;
    TBLDEF(Field::of(prefix.str() + suffix), dir, user, 0, h, st);
    if (st != 0) {
      h = 0;
      return false;
    }
    std::string keyName = prefix.str() + "-ID";
    TBLADI(h, 0, Field::of(keyName), Field::of(""), Field::of(""), kTblBin, 4, 6, -1, 4, 0, -1,
           -1, -1, -1, 0, st);
    for (int32_t k = 1; k <= maxPairs && st == 0; ++k) {
      Chars<8> num;
      CHRNUM(k, 0, num);
      for (const char* w : {"MAJOR", "MINOR"}) {
        TBLADI(h, 0, Field::of(w + num.str()), Field::of(""), Field::of(""), kTblInt, 6, 6, 0, 4,
               0, -1, -1, -1, -1, 0, st);
        if (st != 0) break;
      }
    }
    int32_t exists = 0;
    // The items are looked up in a second pass, after all columns have been added; put needs these
    // descriptions to encode values.
    TBLEXI(h, Field::of(keyName), key, exists);
    for (int32_t k = 1; k <= maxPairs && st == 0; ++k) {
      Chars<8> num;
      CHRNUM(k, 0, num);
      std::array<TblItem, 2> it{};
      TBLEXI(h, Field::of("MAJOR" + num.str()), it[0], exists);
      TBLEXI(h, Field::of("MINOR" + num.str()), it[1], exists);
      items.push_back(it);
    }
    if (st != 0) {
      TBLCLS(h);
      h = 0;
      return false;
    }
    pairs = maxPairs;
    reclen = TBLINF(h, 2);
    // Fallback length: 4 bytes for the key and two items of 6 bytes per pair, so two pairs give 4
    // + 24 = 28.
    if (reclen <= 0) reclen = 4 + 12 * maxPairs;
    row.assign(static_cast<std::size_t>(reclen), ' ');
    return true;
  }
  // Adds one pair to its feature's row. A change of number writes the previous row, so the records
  // of one feature must stand next to each other; a number that returns later would start a second
  // row.
  void put(const DlgPairRecord& r) {
    if (!h) return;
    int32_t st = 0;
    if (!open || current != r.number) {
      flush();
      TBLIBF(h, row, static_cast<int32_t>(row.size()), st);
      TBLENC(key, r.number, Field::of(""), 0, static_cast<int32_t>(row.size()), row, st);
      // All pair items start as absent, so a feature with fewer pairs than the table has columns
      // keeps -99999 in the rest.
      for (const auto& it : items)
        for (const auto& i : it)
          TBLENC(i, kAbsent, Field::of(""), 0, static_cast<int32_t>(row.size()), row, st);
      current = r.number;
      filled = 0;
      open = true;
    }
    // The row has been started by now, so a feature without attributes still gets one. Pairs
    // beyond the table's columns are dropped, which keeps the index below in range.
    if (r.major == kAbsent || filled >= pairs) return;
    const auto& it = items[static_cast<std::size_t>(filled++)];
    TBLENC(it[0], r.major, Field::of(""), 0, static_cast<int32_t>(row.size()), row, st);
    TBLENC(it[1], r.minor, Field::of(""), 0, static_cast<int32_t>(row.size()), row, st);
  }
  void flush() {
    if (!h || !open) return;
    int32_t st = 0;
    // Rows are numbered from 1 in the order they are finished. Clearing open afterwards prevents a
    // second write of the same row.
    TBLPUT(h, ++rows, row, st);
    open = false;
  }
  void close() {
    if (!h) return;
    // The last feature's row is still pending here, because put writes a row only when the next
    // feature begins.
    flush();
    TBLCLS(h);
    h = 0;
  }
  bool open = false;
};

// The code table of one kind from its scratch records.
void table(CText cover, const char* suffix, int32_t maxPairs, const char* noPairs,
           const char* cannot, const std::vector<DlgPairRecord>& recs, int32_t kind) {
  if (maxPairs <= 0) {
    // A null noPairs, as passed for nodes, means that having no pairs is not reported.
    if (noPairs) WARN(Field::of(noPairs));
    return;
  }
  CodeTable t;
  if (!t.define(cover, suffix, maxPairs)) {
    WARN(Field::of(cannot));
    // The coverage would stand without the attributes its DLG file gives.
    Chars<128> tdir;
    Chars<8> user;
    Chars<32> prefix;
    TBLGAV(cover, tdir, user, prefix);
    std::string why = "The table cannot be created: " + gvTableCreateFailure(tdir.view()) + ".";
    dlgAbandon(why.c_str());
  }
  // Kind 0 takes every record; otherwise only matching ones, which lets arcs (2) and degenerate
  // lines (1) share one list.
  for (const DlgPairRecord& r : recs)
    if (kind == 0 || r.kind == kind) t.put(r);
  t.close();
}
}  // namespace

// Converts packed DDDMMMSSS.ss to DDDMMSS.ss: 45030015.5 splits into 45, 30 and 15.5 and becomes
// 453015.5. The work is done on the absolute value, which stays in the first argument, and only
// the result gets the sign back.
void DMSUNP(double& in, double& out) {
  bool negative = in < 0;
  double a = std::fabs(in);
  in = a;
  double d = std::trunc(a / 1000000);
  double m = std::trunc((a - 1000000 * d) / 1000);
  double s = std::fabs(a - 1000000 * d - 1000 * m);
  out = 10000 * d + 100 * m + s;
  if (negative) out = -out;
}

void PRJWDL(int32_t unit, int32_t refsys, int32_t& zone, int32_t units, std::span<double> P,
            double xshift, double yshift, int32_t hdatum, int32_t /*vdatum*/, double resolution,
            int32_t& status) {
  // Both codes are checked before anything is written, as they index the name arrays; a refused
  // header leaves the unit untouched.
  if (refsys < 0 || refsys > 20) {
    WARN(Field::of("Unrecognized projection code."));
    status = -1;
    return;
  }
  if (units < 0 || units > 6) {
    WARN(Field::of("Unrecognized ground units code."));
    status = -2;
    return;
  }
  // This case changes the caller's zone and P as well. Zone 0 suppresses the Zone line, and datum
  // 0 clears the axes so that the Parameters line stays bare.
  if (refsys == 3 && resolution == 50.8) {
    zone = 0;
    if (hdatum >= 0 && hdatum != 4) {
      if (hdatum == 0) {
        P[0] = P[1] = 0;
      } else if (P[1] < 1.0) {
        // A value below 1 is taken as the eccentricity squared and turned into the semi-minor
        // axis, b = a * sqrt(1 - e2): 6378137 with 0.00669438 gives about 6356752.3. A larger
        // value is already an axis length and is kept.
        P[1] = std::sqrt(1.0 - P[1]) * P[0];
      }
    }
  }
  line(unit, "Projection    " + fixedWidth(kSystems[refsys], 18));
  if (zone != 0) line(unit, fixedWidth("Zone", 13) + " " + std::to_string(zone));
  line(unit, "Units         " + fixedWidth(kUnits[units], 8));
  if (hdatum >= 0 && hdatum <= 5 && hdatum != 4) {
    line(unit, "Datum         " + fixedWidth(kDatums[hdatum], 14));
    line(unit, std::string("Spheroid      ") + (hdatum == 1 ? "GRS1980" : "CLARKE1866"));
  }
  shiftLine(unit, "Xshift", xshift);
  shiftLine(unit, "Yshift", yshift);
  parameterLines(unit, refsys, zone, P);
  if (hdatum == 4) gvFormatWrite(unit, "(A,10X,A)", {"/*Datum", "Local(Astro)  "});
  status = 0;
}

// Relies on the pair lists and highest pair counts already gathered in the shared state. The
// tables are written first, then each coverage in use goes through EXTCOV.
void ATTRBT(CText cover, CText pointCover, CText nodeCover) {
  DlgCovState& s = dlgcov();
  if (s.nodeCover)
    table(nodeCover, ".NCODE", s.maxPairs[0], nullptr, "Unable to Create NCODE file!", s.nodePairs, 0);
  table(cover, ".PCODE", s.maxPairs[1], "No Area attributes in Category, PCODE file not created.",
        "Unable to Create PCODE file!", s.areaPairs, 0);
  table(cover, ".ACODE", s.maxPairs[2], "No Line attributes in Category, ACODE file not created.",
        "Unable to Create ACODE file!", s.linePairs, 2);
  if (s.pointCover)
    table(pointCover, ".XCODE", s.maxPairs[3],
          "No Degenerate Line attributes in Category, XCODE file not created.",
          "Unable to Create XCODE file!", s.linePairs, 1);
  for (CText c : {cover, pointCover, nodeCover}) {
    if (Field::len(c) == 0) continue;
    // The loop tells its coverages apart by the address of the name's text, not by the text
    // itself, and skips one whose flag is not set.
    if (c.data() == pointCover.data() && !s.pointCover) continue;
    if (c.data() == nodeCover.data() && !s.nodeCover) continue;
    int32_t st = 0;
    EXTCOV(c, 4, st);
    if (st != 0) {
      MESCHR(cover);
      dlgAbandon("Unable to external TIC & BND files for %1%.");
    }
  }
}
