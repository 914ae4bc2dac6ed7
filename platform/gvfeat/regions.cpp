// Region-polygon lists (RXP) of a region subclass: (region, polygon) pairs read and written at
// record numbers the caller keeps; and the tolerance file of a coverage.
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"

using namespace gvfeat;

namespace {
// The subclass name is trimmed here, so a blank-padded name and a plain one lead to the same file.
std::string rxpPath(const std::string& dir, CText sub) { return gvSubclassFile(dir, trimmed(sub), "rxp"); }
std::string tolPath(const std::string& dir) { return gvCoverageFile(dir, "tol"); }
}  // namespace

void RXPOPN(int32_t& h, CText cov, CText sub, const int32_t& mode, int32_t& status) {
  std::string dir = covOf(cov);
  // A blank subclass is refused before any path is built from it. The closing void() lets the
  // assignments and the return share one statement.
  if (trimmed(sub).empty()) return h = 0, status = -1, void();
  h = openFeat(dir, rxpPath(dir, sub), "RXP ", mode, false, "RXPOPN", status);
}
void RXPCRE(int32_t& h, CText cov, CText sub, const int32_t& mode, int32_t& status) {
  std::string dir = covOf(cov);
  if (trimmed(sub).empty()) return h = 0, status = -1, void();
  // The true passed here is the only difference from RXPOPN's call apart from the routine name.
  h = openFeat(dir, rxpPath(dir, sub), "RXP ", mode, true, "RXPCRE", status);
}
// Reads purely by number: the handle's cursor is neither used nor moved.
void RXPRD(const int32_t& h, RxpRecord& rec, const int32_t& recno, int32_t& status) {
  readAt("RXPRD", h, recno, rec, status);
}
// To append, pass the count from RXPREC plus 1: with 4 pairs in the file, 5 adds one and 6 is
// refused.
void RXPWT(const int32_t& h, const RxpRecord& rec, const int32_t& recno, int32_t& status) {
  writeAt(h, recno, rec, status);
}
void RXPREC(const int32_t& h, int32_t& count) { recordCount(h, count); }
void RXPCLS(const int32_t& h) { closeFeat(h); }
void RXPEXI(CText cov, CText sub, int32_t& exists) {
  std::string dir = covOf(cov);
  exists = isCoverage(dir) && !trimmed(sub).empty() && fileExists(rxpPath(dir, sub)) ? 1 : 0;
}
void RXPDEL(CText cov, CText sub, int32_t& status) {
  if (trimmed(sub).empty()) return status = -1, void();
  std::string p = rxpPath(covOf(cov), sub);
  // A file that is not there counts as deleted, so the call can be repeated; -1 is left for a
  // blank subclass or a removal that failed.
  status = !fileExists(p) || removeFile(p) ? 0 : -1;
}
// Copies by loading the whole file and saving it under the new path, so the kind, precision and
// records of the source carry over.
void RXPCPY(CText from, CText fromSub, CText to, CText toSub, int32_t& status) {
  std::string a = covOf(from), b = covOf(to);
  FeatFile f;
  std::string why;
  if (!isCoverage(a) || !isCoverage(b) || trimmed(toSub).empty()) return status = -1, void();
  if (!loadFeatFile(rxpPath(a, fromSub), "RXP ", f, why)) {
    // A missing source gives a quiet -1; one that exists but cannot be loaded gives the same
    // status and is reported too.
    if (fileExists(rxpPath(a, fromSub))) reportDamage("RXPCPY", rxpPath(a, fromSub), why);
    return status = -1, void();
  }
  f.path = rxpPath(b, toSub);
  status = saveFeatFile(f) ? 0 : -1;
}

void TOLGET(CText cov, const int32_t& n, std::span<const int32_t> codes, std::span<int32_t> flags,
            std::span<double> values, int32_t& status) {
  std::string dir = covOf(cov);
  // The shortest of n and the three spans decides: n = 10 with 8 codes gives 8, and a negative n
  // gives 0.
  std::size_t k = std::min({static_cast<std::size_t>(std::max<int32_t>(n, 0)), codes.size(), flags.size(), values.size()});
  // Clearing before the first failure return means that a code absent from the file, or a missing
  // file, reads as flag 0 and value 0.
  for (std::size_t i = 0; i < k; ++i) flags[i] = 0, values[i] = 0;
  if (!isCoverage(dir) || !fileExists(tolPath(dir))) return status = -1, void();
  FeatFile f;
  std::string why;
  if (!loadFeatFile(tolPath(dir), "TOL ", f, why)) {
    reportDamage("TOLGET", tolPath(dir), why);
    return status = -2, void();
  }
  for (const auto& r : f.recs) {
    Get g(r);
    int32_t code = g.i32(), flag = g.i32();
    double v = g.f64();
    // A tolerance record is exactly 16 bytes: code, flag and a double.
    if (g.bad || g.left() != 0) {
      reportDamage("TOLGET", tolPath(dir), "bad tolerance record");
      return status = -2, void();
    }
    // There is no early exit, so a code asked for twice is filled in both places, and of two
    // records with one code the later wins.
    for (std::size_t i = 0; i < k; ++i)
      if (codes[i] == code) flags[i] = flag, values[i] = v;
  }
  status = 0;
}

// Merges into the existing file: given codes replace their old entries, other entries stay, and
// the whole file is written anew.
void TOLSET(CText cov, const int32_t& n, std::span<const int32_t> codes, std::span<const int32_t> flags,
            std::span<const double> values, int32_t& status) {
  std::string dir = covOf(cov);
  if (!isCoverage(dir)) return status = -1, void();
  // Holding all three as doubles loses nothing, because a double represents every 32-bit integer
  // exactly; the casts back below are exact as well.
  std::vector<std::array<double, 3>> tol;  // code, flag, value
  if (fileExists(tolPath(dir))) {
    FeatFile f;
    std::string why;
    if (!loadFeatFile(tolPath(dir), "TOL ", f, why)) {
      reportDamage("TOLSET", tolPath(dir), why);
      return status = -2, void();
    }
    for (const auto& r : f.recs) {
      Get g(r);
      double c = g.i32(), fl = g.i32(), v = g.f64();
      if (!g.bad) tol.push_back({c, fl, v});
    }
  }
  std::size_t k = std::min({static_cast<std::size_t>(std::max<int32_t>(n, 0)), codes.size(), flags.size(), values.size()});
  for (std::size_t i = 0; i < k; ++i) {
    // The search also sees entries added by this loop, so when a code is given twice the last one
    // stands.
    auto it = std::find_if(tol.begin(), tol.end(), [&](const auto& t) { return t[0] == codes[i]; });
    std::array<double, 3> v{static_cast<double>(codes[i]), static_cast<double>(flags[i]), values[i]};
    if (it != tol.end()) *it = v;
    else tol.push_back(v);
  }
  // Arrays compare element by element, so the file ends up in code order.
  std::sort(tol.begin(), tol.end());
  FeatFile f;
  f.path = tolPath(dir);
  f.kind = "TOL ";
  f.precision = coverPrecision(dir);
  for (const auto& t : tol) {
    Bytes b;
    Put p{b};
    p.i32(static_cast<int32_t>(t[0])), p.i32(static_cast<int32_t>(t[1])), p.f64(t[2]);
    f.recs.push_back(b);
  }
  status = saveFeatFile(f) ? 0 : -2;
}
