// Spheroid axes of the SPHEROID keyword, the spheroid number of a datum's axis pair, and the
// lookup of a named datum in the installation's datums file.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/afile/afile.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/units.h"
#include "project/projectsys/prjparse.h"
#include "project/projectsys/projectsys.h"

namespace {
// One row of either table below: spheroid number, semi-major axis and inverse flattening.
struct Axes {
  int n;
  double a, invf;  // invf 0: a sphere
};
// Searched by number only. Rows repeat axis pairs (0, 34 and 35 are alike, as are 27 and 28), so a
// pair cannot be turned back into a number here; kClasses does that. The two tables hold different
// inverse flattenings for 2, 36, 37 and 38, so neither can be derived from the other.
constexpr Axes kAxes[] = {
    {0, 6378206.4, 294.9786982},      {1, 6378249.145, 293.465},
    {2, 6377397.155, 299.1528015136719}, {3, 6378157.5, 298.24961539},
    {4, 6378388.0, 297.0},            {5, 6378135.0, 298.26},
    {6, 6377276.345, 300.8017},       {7, 6378145.0, 298.25},
    {8, 6378137.0, 298.257222101},    {9, 6377563.396, 299.3249646},
    {10, 6377304.063, 300.8017},      {11, 6377340.189, 299.3249646},
    {12, 6376896.0, 302.78},          {13, 6378155.0, 298.3},
    {14, 6378160.0, 298.25},          {15, 6378245.0, 298.3},
    {16, 6378270.0, 297.0},           {17, 6378166.0, 298.3},
    {18, 6378150.0, 298.3},           {19, 6370997.2, 0},
    {20, 6370997.2, 0},               {21, 6370997.2, 0},
    {22, 6378166.0, 298.25},          {23, 6378150.0, 298.25},
    {24, 6378200.0, 298.3},           {25, 6378155.0, 298.3},
    {26, 6378160.0, 298.25},          {27, 6378137.0, 298.257223563},
    {28, 6378137.0, 298.257223563},   {34, 6378206.4, 294.9786982},
    {35, 6378206.4, 294.9786982},     {36, 6377301.243, 300.801},
    {37, 6377295.664, 300.801},       {38, 6377298.556, 300.801},
};

// Axis pairs that name a spheroid, tested in this order; the first match wins.
constexpr Axes kClasses[] = {
    {0, 6378206.4, 294.9786982},   {1, 6378249.145, 293.465},
    {2, 6377397.155, 299.1528128}, {4, 6378388.0, 297.0},
    {5, 6378135.0, 298.26},        {6, 6377276.345, 300.8017},
    {8, 6378137.0, 298.257222101}, {9, 6377563.396, 299.3249646},
    {10, 6377304.063, 300.8017},   {11, 6377340.189, 299.3249646},
    {15, 6378245.0, 298.3},        {16, 6378270.0, 297.0},
    {24, 6378200.0, 298.3},        {25, 6378155.0, 298.3},
    {26, 6378160.0, 298.25},       {27, 6378137.0, 298.257223563},
    {36, 6377301.243, 300.80169677734375}, {37, 6377295.664, 300.80169677734375},
    {38, 6377298.556, 300.80169677734375},
};

// Upper limit on the records examined in one search, matching or not.
constexpr int kMaxRecords = 9999;

// The zero test keeps a sphere from dividing by zero; its flattening of 0 then makes both axes
// equal.
double flattening(double invf) { return invf == 0 ? 0.0 : 1.0 / invf; }

// Splits a line into items separated by blanks or commas.
void items(const std::string& line, std::vector<std::string>& out) {
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
      // Runs of separators add no empty item: "A,,B" gives two items.
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  // The last item is closed at the end of the line, so no item runs on into the next one.
  if (!cur.empty()) out.push_back(cur);
}

// Accepts Fortran exponents: 1.5D3 becomes 1.5E3 and reads as 1500. v may be overwritten even when
// the result is false.
bool number(const std::string& s, double& v) {
  char* end = nullptr;
  std::string t = s;
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'E';
  v = std::strtod(t.c_str(), &end);
  // The whole text must be used up. An empty string also leaves end at a null character, so it
  // needs the separate test against the start.
  return end && *end == '\0' && end != t.c_str() && std::isfinite(v);
}

// Names agree when their first 16 characters do, ignoring case.
std::string upper16(std::string s) {
  if (s.size() > 16) s.resize(16);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// Number 19, a sphere, gives 6370997.2 for both axes. An unlisted number such as 30 returns false
// and leaves a and b alone.
bool prjSpheroidAxes(int32_t n, double& a, double& b) {
  for (const Axes& x : kAxes) {
    if (x.n == n) {
      a = x.a;
      b = (1.0 - flattening(x.invf)) * x.a;
      return true;
    }
  }
  return false;
}

// f is the flattening itself, not its inverse: 1/297 with the axis 6378388 gives 4. No match gives
// -1.
int32_t prjClassifySpheroid(double a, double f) {
  for (const Axes& x : kClasses) {
    double fx = flattening(x.invf);
    if (PRJREQ(a, x.a) == 1 && PRJREQ(f, fx) == 1) return x.n;
  }
  return -1;
}

std::string prjDatumsPath() {
  Chars<256> base, path;
  ANAME(Field::of("datums"), base, -36);
  EEXTND(path, base, Field::of("par"));
  return path.str();
}

// Returns 0 when found, -1 when not found and -2 when the open reports an error; rec is written
// only on 0.
int32_t prjFindDatum(const std::string& name, PrjDatumRecord& rec) {
  std::string path = prjDatumsPath();
  int32_t unit = 0, st = 0;
  AOPEN(unit, Field::of(path), st);
  if (st != 0) return -2;
  std::string want = upper16(name);
  int32_t found = -1;
  std::string line;
  for (int count = 0; count < kMaxRecords && found != 0; ++count) {
    std::vector<std::string> it;
    bool ended = false;
    // A record is a name and nine numbers and may span lines. Blank lines add nothing, and items
    // after the tenth on its last line are dropped.
    while (it.size() < 10) {
      if (gvUnitRead(unit, line) != 0) {
        ended = true;
        break;
      }
      items(line, it);
    }
    if (ended) break;
    double v[9];
    bool ok = true;
    for (int i = 0; i < 9 && ok; ++i) ok = number(it[static_cast<std::size_t>(i) + 1], v[i]);
    if (!ok) break;  // a record that does not read ends the search
    if (upper16(it[0]) != want) continue;
    rec.name = upper16(it[0]);
    rec.a = v[0];
    rec.invf = v[1];
    for (int i = 0; i < 7; ++i) rec.shift[static_cast<std::size_t>(i)] = v[2 + i];
    found = 0;
  }
  // Every way out of the loop comes through here, so the unit is closed whether or not the name
  // was found.
  ACLOSE(unit);
  return found;
}
