// A design file written by the element layer from an installed seed reads back element by
// element through the import's element reader, and GDAL's ogrinfo (when installed) reads the
// same coordinates from it, in 2-D and 3-D.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>

#include "app/igdscore/igdscore.h"
#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/wordfile.h"
#include "tests/igds/dgnbuild.h"
#include "tests/support/gavtest.h"

namespace {
std::string seedPath(bool dim3) {
  return std::string(GAV_SOURCE_DIR) + (dim3 ? "/share/seed3d.dgn" : "/share/seed2d.dgn");
}

struct P {
  double x, y, z;
};

// One written element as the reader should see it: type, level, colour, complex bit and
// its points in master units (the stored design units divided by 100, z included in 3-D).
struct Expect {
  int32_t type, level, colour;
  bool complex;
  std::vector<P> pts;
};

constexpr double kUpm = 100;  // the installed seeds: 100 design units to the master unit

// What the writer stores for a master coordinate: the nearest design unit.
double stored(double v) { return std::round(v * kUpm) / kUpm; }

class Export {
 public:
  explicit Export(bool dim3) : dim3_(dim3) {
    igx.reset();
    igx.dim3 = dim3;
    path_ = dgnfix::scratchDir(dim3 ? "rt3d" : "rt2d") + "/out.dgn";
    std::string seed = seedPath(dim3);
    int32_t status = 0, hp = 0;
    IGDCRE(unit_, Field::of(path_), status);
    EXPECT_EQ(status, 0);
    MessageCapture quiet;
    SEDXFR(unit_, Field::of(seed), hp, status);
    EXPECT_EQ(status, 0);
  }
  // Writes the vertices with the writer; records what each element should read back as.
  void feature(int32_t type, int32_t level, int32_t colour, double z, const std::vector<P>& v,
               void (*writer)(int32_t, int32_t&), bool complex = false) {
    set(type, level, colour, z, v);
    ENCHDR(complex ? 1 : 0);
    int32_t status = 0;
    writer(unit_, status);
    EXPECT_EQ(status, 0);
    auto pz = [&](const P& p) { return P{stored(p.x), stored(p.y), dim3_ ? stored(z) : 0}; };
    if (writer == ENCLIN) {
      for (std::size_t i = 1; i < v.size(); ++i)
        want.push_back({3, level, colour, complex, {pz(v[i - 1]), pz(v[i])}});
    } else if (writer == ENCLST) {
      for (std::size_t s = 0; s + 1 < v.size(); s += 99) {
        Expect e{4, level, colour, complex, {}};
        for (std::size_t i = s; i < std::min(v.size(), s + 100); ++i) e.pts.push_back(pz(v[i]));
        want.push_back(e);
      }
    } else {
      Expect e{11, level, colour, complex, {}};
      for (const P& p : v) e.pts.push_back(pz(p));
      want.push_back(e);
    }
  }
  // A complex chain of two line-string components.
  void chain(int32_t level, const std::vector<P>& a, const std::vector<P>& b) {
    int32_t per = dim3_ ? 6 : 4;
    igx.cpxWords = 5 + int32_t(19 + per * a.size()) + int32_t(19 + per * b.size());
    igx.cpxCount = 2;
    set(12, level, 2, 0, a);
    ENCHDR(0);
    igx.rng = {0, 0, 0, 0, 0, 0};
    for (const auto* part : {&a, &b})
      for (const P& p : *part) {
        igx.rng.xhigh = std::max(igx.rng.xhigh, p.x);
        igx.rng.yhigh = std::max(igx.rng.yhigh, p.y);
      }
    int32_t status = 0;
    ENCCPX(unit_, 12, status);
    EXPECT_EQ(status, 0);
    want.push_back({12, level, 2, false, {}});
    feature(4, level, 2, 0, a, ENCLST, true);
    feature(4, level, 2, 0, b, ENCLST, true);
  }
  const std::string& finish() {
    WRTEOD(unit_);
    MCLOSE(unit_);
    return path_;
  }
  std::vector<Expect> want;

 private:
  void set(int32_t type, int32_t level, int32_t colour, double z, const std::vector<P>& v) {
    igx.es = ElementState{};
    igx.es.type = type;
    igx.es.level = level;
    igx.es.colour = colour;
    igx.es.z = z;
    igx.vl.n = int32_t(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      igx.vl.x[i] = v[i].x;
      igx.vl.y[i] = v[i].y;
    }
  }
  bool dim3_;
  std::string path_;
  int32_t unit_ = -1;
};

std::vector<P> wave(int n, double x0, double y0) {
  std::vector<P> v;
  for (int i = 0; i < n; ++i) v.push_back({x0 + 1.25 * i, y0 + std::sin(i * 0.3) * 7.77, 0});
  return v;
}

// Writes the same features in 2-D or 3-D.
std::string writeSample(Export& e) {
  e.feature(3, 5, 1, 12.5, {{10, 20, 0}, {30.01, 40.99, 0}, {-5.5, -6.25, 0}}, ENCLIN);
  e.feature(4, 6, 3, -3.75, wave(150, 500000.3, 4999999.7), ENCLST);
  e.feature(11, 7, 4, 0, wave(10, 100, 200), ENCCRV);
  // Whole design units that a master value times 100 misses by an ulp (1.14 * 100 is
  // 113.99999999999999): each must come back as written.
  e.feature(4, 9, 5, 2.01, {{1.14, 0.29, 0}, {0.57, 2.01, 0}, {-1.14, -0.57, 0}, {4.35, 8.2, 0}}, ENCLST);
  e.chain(8, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {{2, 0, 0}, {3, -1, 0}, {4, 0, 0}});
  return e.finish();
}

// The curve's points as stored: two end points at each end, then the vertices between them.
std::vector<P> pointsOf(int32_t type, bool dim3) {
  std::vector<P> pts;
  int32_t first = type == 3 ? 19 : 20;
  int32_t count = type == 3 ? 2 : igdsrd.buf[18];
  int32_t per = dim3 ? 6 : 4;
  for (int32_t i = 0; i < count; ++i) {
    int32_t x = 0, y = 0, z = 0;
    EXPECT_TRUE(igdsInt32(first + per * i, x));
    EXPECT_TRUE(igdsInt32(first + per * i + 2, y));
    if (dim3) {
      EXPECT_TRUE(igdsInt32(first + per * i + 4, z));
    }
    pts.push_back({(x - igdsrd.orgx) / igdsrd.uorPerMaster, (y - igdsrd.orgy) / igdsrd.uorPerMaster,
                   dim3 ? (z - igdsrd.orgz) / igdsrd.uorPerMaster : 0});
  }
  if (type == 11) pts = std::vector<P>(pts.begin() + 2, pts.end() - 2);
  return pts;
}

void readBack(const std::string& path, bool dim3, const std::vector<Expect>& want) {
  igdsrd.reset();
  igdsrd.dim2 = dim3 ? 0 : 1;
  int32_t unit = 0, status = 0;
  MOPEN(unit, Field::of(path), 1, status);
  ASSERT_EQ(status, 0);
  IGDSELM(unit, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(igdsrd.type, 9);
  EXPECT_EQ(igdsrd.uorPerMaster, kUpm);
  for (const Expect& e : want) {
    IGDSELM(unit, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(igdsrd.type, e.type);
    EXPECT_EQ(igdsrd.level, e.level);
    EXPECT_EQ(igdsrd.colour, e.colour);
    EXPECT_EQ((igdsrd.buf[0] & 0x80) != 0, e.complex);
    if (e.type == 12) continue;
    auto pts = pointsOf(e.type, dim3);
    ASSERT_EQ(pts.size(), e.pts.size());
    double xl = 1e300, xh = -1e300;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      EXPECT_DOUBLE_EQ(pts[i].x, e.pts[i].x) << i;
      EXPECT_DOUBLE_EQ(pts[i].y, e.pts[i].y) << i;
      EXPECT_DOUBLE_EQ(pts[i].z, e.pts[i].z) << i;
      xl = std::min(xl, pts[i].x);
      xh = std::max(xh, pts[i].x);
    }
    EXPECT_DOUBLE_EQ(igdsrd.xlow, xl);
    EXPECT_DOUBLE_EQ(igdsrd.xhigh, xh);
  }
  IGDSELM(unit, status);
  EXPECT_EQ(status, 1) << "the end word follows the last element";
  MCLOSE(unit);
}

bool haveOgrinfo() { return std::system("command -v ogrinfo >/dev/null 2>&1") == 0; }

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The point lists of the line geometries that ogrinfo reports (each part of a multi-line).
std::vector<std::vector<P>> ogrLines(const std::string& out) {
  std::vector<std::vector<P>> lines;
  std::regex part(R"(\(([-0-9.e ,]+)\))");
  std::istringstream text(out);
  std::string line;
  while (std::getline(text, line)) {
    if (line.find("LINESTRING") == std::string::npos) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), part), end; it != end; ++it) {
      std::vector<P> pts;
      std::stringstream ss((*it)[1].str());
      std::string point;
      while (std::getline(ss, point, ',')) {
        std::stringstream ps(point);
        P p{0, 0, 0};
        ps >> p.x >> p.y;
        if (!(ps >> p.z)) p.z = 0;
        pts.push_back(p);
      }
      lines.push_back(pts);
    }
  }
  return lines;
}

void checkWithOgr(const std::string& path, bool dim3, const std::vector<Expect>& want) {
  std::string out = run("ogrinfo -ro -al -q '" + path + "' 2>/dev/null");
  EXPECT_EQ(out.find("LINESTRING Z") != std::string::npos, dim3) << out;
  auto lines = ogrLines(out);
  // Every line and line string, also the components of the complex chain, and the curve's
  // vertices, which ogrinfo gives among the points it strokes through them.
  std::size_t expected = 0, found = 0;
  for (const Expect& e : want) {
    if (e.type != 3 && e.type != 4) continue;
    ++expected;
    for (const auto& l : lines) {
      if (l.size() != e.pts.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < l.size() && same; ++i)
        same = std::abs(l[i].x - e.pts[i].x) < 1e-6 && std::abs(l[i].y - e.pts[i].y) < 1e-6 &&
               std::abs(l[i].z - e.pts[i].z) < 1e-6;
      if (same) {
        ++found;
        break;
      }
    }
  }
  EXPECT_EQ(found, expected) << out;
  EXPECT_EQ(lines.size(), expected + 1) << "and one stroked curve";
}
}  // namespace

TEST(RoundTrip, ReadsBackThroughTheElementReader) {
  for (bool dim3 : {false, true}) {
    Export e(dim3);
    std::string path = writeSample(e);
    SCOPED_TRACE(dim3 ? "3-D" : "2-D");
    readBack(path, dim3, e.want);
  }
}

TEST(RoundTrip, OgrinfoReadsTheSameCoordinates) {
  if (!haveOgrinfo()) GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) is not installed";
  for (bool dim3 : {false, true}) {
    Export e(dim3);
    std::string path = writeSample(e);
    SCOPED_TRACE(dim3 ? "3-D" : "2-D");
    checkWithOgr(path, dim3, e.want);
  }
}
