// TRANSFORM steps for attribute tables: tables are copied under the output's prefix; AREA and
// PERIMETER of the PAT come from the polygon build's reference file in the output's precision
// (the PAT's first two items), LENGTH of the AAT is measured on the transformed arcs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/trans/trnsteps.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabcodes.h"

namespace {
// Capacity of the name and flag lists that TRNTBL hands to TBLMAT. The names lie end to end in one
// buffer, kNameLen characters apart, so entry 3 starts at byte 96.
constexpr int32_t kMaxTables = 1000;
constexpr int32_t kNameLen = 32;

struct Where {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
};
Where whereOf(CText cov) {
  Where w;
  TBLGAV(cov, w.dir, w.user, w.prefix);
  return w;
}
// A CTYPE answer other than 1, the initial 0 included, counts as double precision. Callers use the
// result as a number too: copyPat's record length 8 * typeOut + 12 relies on it being 1 or 2.
int32_t precisionOf(CText cov) {
  int32_t t = 0;
  CTYPE(cov, t);
  return t == 1 ? 1 : 2;
}
bool isMeasure(const std::string& name) { return name == "AREA" || name == "PERIMETER"; }

// The output row from an input row and AREA, PERIMETER in the output's precision: the measures
// take the first 8 or 16 bytes, the rest of the input row follows its own measures.
void buildRow(const std::vector<char>& in, int32_t typeIn, int32_t typeOut, double area, double perimeter,
              bool replace, std::vector<char>& out) {
  // The caller reuses one output row for all records, so bytes that this input row does not fill
  // must not keep the previous record's values.
  std::fill(out.begin(), out.end(), 0);
  std::size_t inMeasures = typeIn == 1 ? 8 : 16, outMeasures = typeOut == 1 ? 8 : 16;
  if (typeIn == typeOut) {
    std::copy_n(in.begin(), std::min(in.size(), out.size()), out.begin());
    if (!replace) return;
  } else if (in.size() > inMeasures) {
    // Double to single with a 32-byte input row: min(32 - 16, 24 - 8) = 16 bytes move from offset
    // 16 to offset 8. The inner min keeps the unsigned subtraction from wrapping when the output
    // row is shorter than its measures.
    std::size_t n = std::min(in.size() - inMeasures, out.size() - std::min(out.size(), outMeasures));
    std::copy_n(in.begin() + std::ptrdiff_t(inMeasures), n, out.begin() + std::ptrdiff_t(outMeasures));
  }
  if (out.size() < outMeasures) return;
  if (typeOut == 1) {
    float f[2] = {static_cast<float>(area), static_cast<float>(perimeter)};
    std::memcpy(out.data(), f, sizeof f);
  } else {
    double d[2] = {area, perimeter};
    std::memcpy(out.data(), d, sizeof d);
  }
}

// Copies the PAT row by row; with a reference file the measures come from it and copying stops
// at the first record number it lacks, without one they are 0 (rows of equal precision unchanged).
int32_t copyPat(CText in, CText out, bool withPrf) {
  int32_t tin = 0, tout = 0, typeIn = 0, typeOut = 0, lenIn = 0, lenOut = 0, st = 0;
  // On failure PATOAC leaves neither table open, so its status can be returned at once. On success
  // both handles belong to this function.
  PATOAC(in, out, tin, typeIn, lenIn, tout, typeOut, lenOut, st);
  if (st != 0) return st;
  std::vector<char> inRow(std::size_t((lenIn + 3) / 4) * 4), outRow(std::size_t((lenOut + 3) / 4) * 4);
  // A reference record is AREA and PERIMETER in the output's precision followed by three 4-byte
  // integers: 20 bytes for single, 28 for double. The seven-word buffer below fits the longer
  // form.
  int32_t prf = 0, prfLen = 8 * typeOut + 12;
  if (withPrf) {
    Chars<128> path;
    ANAME(out, path, 12);
    IOPEN(prf, path, prfLen, 1, st);
    // PATOAC has already erased and redefined the output PAT at this point, so -3 leaves it
    // defined but without rows.
    if (st != 0) {
      TBLCLS(tin);
      TBLCLS(tout);
      return -3;
    }
  }
  // One record number serves the input PAT, the reference file and the output PAT, which ties row
  // n to polygon n. Three input rows against two reference records give two output rows.
  for (int32_t rec = 1;; ++rec) {
    TBLGET(tin, rec, inRow, st);
    if (st != 0) break;
    double area = 0.0, perimeter = 0.0;
    if (withPrf) {
      std::array<int32_t, 7> r{};
      IREAD(prf, r, prfLen, rec, st);
      if (st != 0) break;
      if (typeOut == 1) {
        float f[2];
        std::memcpy(f, r.data(), sizeof f);
        SWR4TN(f, 2);
        area = f[0], perimeter = f[1];
      } else {
        double d[2];
        std::memcpy(d, r.data(), sizeof d);
        SWD8TN(d, 2);
        area = d[0], perimeter = d[1];
      }
      SWI4TN(std::span<int32_t>(r).subspan(std::size_t(typeOut == 1 ? 2 : 4), 2), 2);
    }
    buildRow(inRow, typeIn, typeOut, area, perimeter, withPrf, outRow);
    TBLPUT(tout, rec, outRow, st);
  }
  TBLCLS(tin);
  TBLCLS(tout);
  // prf stays 0 when no reference file was asked for.
  if (prf) ICLOSE(prf);
  return 0;
}
}  // namespace

// Copies the tables one at a time and stops at the first that fails. Tables copied before that
// stay in place, and status keeps the value of the failing call.
void TRNTBL(CText in, CText out, int32_t& status) {
  Where w = whereOf(in);
  std::vector<char> names(std::size_t(kMaxTables) * kNameLen, ' ');
  std::vector<int32_t> flags(kMaxTables);
  int32_t count = 0;
  TBLMAT(w.prefix, w.dir, w.user, kMaxTables, names, flags, count, status);
  if (status != 0) {
    NONFTL(Field::of("Cannot access tablo directory"));
    return;
  }
  Where o = whereOf(out);
  // The limit keeps the index inside both lists should count exceed their capacity.
  for (int32_t i = 0; i < std::min(count, kMaxTables); ++i) {
    // Tables with a nonzero flag are passed over. The PAT is one of these; TRNPAT or TRNXAT
    // converts it, since its measures may change width.
    if (flags[std::size_t(i)] != 0) continue;
    CText name(names.data() + std::size_t(i) * kNameLen, kNameLen);
    int32_t hin = 0, hout = 0, n = 0, len = 0;
    TBLOPN(name, w.dir, w.user, 1, hin, n, len, status);
    if (status != 0) {
      MESCHR(name);
      MESCHR(in);
      NONFTL(Field::of("Cannot access %1% from %2%"));
      return;
    }
    Chars<32> newName;
    CPYNAM(name, o.prefix, newName);
    TBLDEF(newName, o.dir, o.user, hin, hout, status);
    if (status != 0) {
      TBLCLS(hin);
      MESCHR(name);
      NONFTL(Field::of("Cannot create new tablo file %1%"));
      return;
    }
    TBLCPY(hin, hout, status);
    // Both handles are closed before the copy's status is looked at, so the failure path has
    // nothing left to release.
    TBLCLS(hin);
    TBLCLS(hout);
    if (status != 0) {
      MESCHR(name);
      NONFTL(Field::of("Cannot copy tablo file %1%"));
      return;
    }
  }
  status = 0;
}

// Opens the input PAT and builds an empty output PAT with the same items, the measures resized to
// the output's precision. Status is -1 if the input cannot be opened and -2 if the output cannot
// be defined. With 0 both tables are open and the caller closes them.
void PATOAC(CText in, CText out, int32_t& tin, int32_t& typeIn, int32_t& lenIn, int32_t& tout,
            int32_t& typeOut, int32_t& lenOut, int32_t& status) {
  Where w = whereOf(in), o = whereOf(out);
  Chars<32> pat, opat;
  TBLNAM(w.prefix, kTabPoints, pat);
  TBLNAM(o.prefix, kTabPoints, opat);
  int32_t n = 0, st = 0;
  TBLOPN(pat, w.dir, w.user, 1, tin, n, lenIn, st);
  if (st != 0) {
    status = -1;
    return;
  }
  typeIn = precisionOf(in);
  // The result of the erase is overwritten by TBLDEF, so an output without an earlier PAT is no
  // error.
  TBLERS(opat, o.dir, o.user, 1, st);
  TBLDEF(opat, o.dir, o.user, 0, tout, st);
  if (st != 0) {
    TBLCLS(tin);
    status = -2;
    return;
  }
  typeOut = precisionOf(out);
  const int32_t width = typeOut == 1 ? 4 : 8, outWidth = typeOut == 1 ? 12 : 18, decimals = typeOut == 1 ? 3 : 5;
  Chars<128> itemFile;
  Chars<400> buf;
  int32_t second = 0, chan = 0, items = 0;
  TBLFTI(tin, itemFile, second, chan, items, buf, st);
  // Sum of the changes in width of the measures met so far. Double to single gives 2 * (4 - 8) =
  // -8, which takes a redefined item from start 25 to 17; single to double gives +8.
  int32_t shift = 0;
  lenOut = 0;
  TblItemDef d;
  for (int32_t k = 1; st == 0 && k <= items; ++k) {
    IRDITM(chan, d, buf, k, st);
    if (st != 0) break;
    int32_t wd = d.width, ow = d.outWidth, dec = d.decimals;
    if (isMeasure(d.name)) {
      shift += width - d.width;
      wd = width, ow = outWidth, dec = decimals;
    }
    // The row length adds up ordinary items alone. Redefined items overlay bytes already counted.
    lenOut += wd;
    int32_t s2 = 0;
    TBLADI(tout, 0, Field::of(d.name), Field::of(d.alt1), Field::of("                "), d.type, wd, ow, dec, 4, 0,
           -1, -1, -1, -1, 0, s2);
  }
  // Redefined items follow the ordinary ones and move with the measures' change of width.
  for (int32_t k = items + 1;; ++k) {
    IRDITM(chan, d, buf, k, st);
    if (st != 0) break;
    int32_t s2 = 0;
    TBLADI(tout, 1, Field::of(d.name), Field::of(d.alt1), Field::of("                "), d.type, d.width,
           d.outWidth, d.decimals, 4, 0, -1, -1, -1, -1, d.start + shift, s2);
  }
  Chars<128> data;
  ANAME(out, data, 18);
  TBLXTN(tout, data, st);
  // The items were added under their input names. Here those formed from the coverage name change
  // to the output's, as I1-ID to O1-ID.
  CNITEM(tout, in, out, st);
  status = 0;
}

void TRNPAT(CText in, CText out, int32_t& status) { status = copyPat(in, out, true); }

void TRNXAT(CText in, CText out, int32_t& status) { status = copyPat(in, out, false); }

// Copies the AAT first, then rewrites LENGTH in the copy, leaving the input table as it was.
// Status is -1 if the output's arcs cannot be opened or the copy fails, and -2 if the copied table
// cannot be opened.
void TRNAAT(CText in, CText out, int32_t& status) {
  int32_t arcs = 0, st = 0;
  // The arcs are opened before the old AAT is erased, so an output without arcs is refused with
  // its tables untouched.
  ARCOPN(arcs, out, 1, 1, st);
  if (st != 0) {
    status = -1;
    return;
  }
  Where o = whereOf(out);
  Chars<32> aat;
  TBLNAM(o.prefix, kTabArcs, aat);
  TBLERS(aat, o.dir, o.user, 1, st);
  AATCPY(in, out, st);
  if (st != 0) {
    ARCCLS(arcs);
    status = -1;
    return;
  }
  int32_t h = 0, count = 0, len = 0;
  TBLOPN(aat, o.dir, o.user, 2, h, count, len, st);
  if (st != 0) {
    ARCCLS(arcs);
    status = -2;
    return;
  }
  TblItem length;
  int32_t exists = 0;
  TBLEXI(h, Field::of("LENGTH"), length, exists);
  std::vector<char> row(std::size_t(std::max(len, 0)));
  ArcRecord arc;
  for (int32_t rec = 1;; ++rec) {
    TBLGET(h, rec, row, st);
    if (st != 0) break;
    int32_t recno = 0, ast = 0;
    // Arcs are read in sequence, one per row, so row n gets the length of the nth arc. The read
    // takes place even when the table has no LENGTH; such rows are written back unchanged.
    ARCRD(arcs, recno, arc, ast);
    if (ast == 0 && exists) {
      double sum = 0.0;
      // Adds the straight segments: (0,0), (3,4), (3,10) gives 5 + 6 = 11. An arc with fewer than
      // two vertices skips the loop and measures 0.
      for (int32_t v = 0; v + 1 < arc.npts(); ++v) {
        double dx = arc.xy[2 * v + 2] - arc.xy[2 * v], dy = arc.xy[2 * v + 3] - arc.xy[2 * v + 1];
        sum += std::sqrt(dx * dx + dy * dy);
      }
      TBLENC(length, sum, Field::of(" "), 1, len, row, st);
    }
    TBLPUT(h, rec, row, st);
  }
  TBLCLS(h);
  ARCCLS(arcs);
  status = 0;
}

// Status is -1 when CFCEXI reports less than 2 for the input, in which case nothing is copied, and
// -2 when the copy itself fails.
void TRNNAT(CText in, CText out, int32_t& status) {
  int32_t result = 0;
  CFCEXI(in, 4, Field::of(" "), result);
  if (result < 2) {
    status = -1;
    return;
  }
  Chars<32> scratch;
  NATCPY(in, out, scratch, status);
  if (status != 0) status = -2;
}
