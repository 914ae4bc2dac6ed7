// Independent checks with GDAL's ogrinfo (Debian gdal-bin): the vertices that dxfimport writes
// and the per-layer counts that dxfdescribe reports agree with what GDAL reads from the same
// release-12 drawing. Skipped, with the reason, where ogrinfo is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dxf/dxfrun.h"

namespace {

using Pt = std::pair<double, double>;
using Line = std::vector<Pt>;

struct OgrFeature {
  std::string layer, handle;
  std::vector<Line> parts;  // LINESTRING: one part; MULTILINESTRING: several; POINT: one point
};

// Parses ogrinfo's feature listing (WKT geometries, x y z triples).
std::vector<OgrFeature> ogrFeatures(const std::string& text) {
  std::vector<OgrFeature> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("OGRFeature(", 0) == 0) {
      out.emplace_back();
      continue;
    }
    if (out.empty()) continue;
    OgrFeature& f = out.back();
    std::smatch m;
    if (std::regex_match(line, m, std::regex("  Layer \\(String\\) = (.*)"))) f.layer = m[1];
    if (std::regex_match(line, m, std::regex("  EntityHandle \\(String\\) = (.*)"))) f.handle = m[1];
    bool geom = line.rfind("  LINESTRING", 0) == 0 || line.rfind("  MULTILINESTRING", 0) == 0 ||
                line.rfind("  POINT", 0) == 0;
    if (!geom) continue;
    std::string body = line.substr(line.find('('));
    std::string part;
    for (std::size_t p = 0; p <= body.size(); ++p) {
      if (p == body.size() || body.compare(p, 3, "),(") == 0) {
        Line pts;
        std::istringstream ps(std::regex_replace(part, std::regex("[(),]"), " "));
        double x, y, z;
        while (ps >> x >> y >> z) pts.push_back({x, y});
        f.parts.push_back(pts);
        part.clear();
        p += 2;
        continue;
      }
      part.push_back(body[p]);
    }
  }
  return out;
}

// Our arcs by id, from gvdump's GeoJSON, and the ACODE handle of each arc id.
std::map<int, std::vector<Line>> ourArcs(const std::string& geojson) {
  std::map<int, std::vector<Line>> out;
  std::regex arc("\\{\"type\":\"LineString\",\"coordinates\":\\[(.*)\\]\\},\"properties\":\\{"
                 "\"class\":\"arc\",\"record\":\\d+,\"id\":(\\d+)[,}]");
  std::istringstream in(geojson);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, arc)) continue;
    Line pts;
    std::istringstream ps(std::regex_replace(std::string(m[1]), std::regex("[\\[\\],]"), " "));
    double x, y;
    while (ps >> x >> y) pts.push_back({x, y});
    out[std::stoi(m[2])].push_back(pts);
  }
  return out;
}

std::map<std::string, std::vector<int>> handles(const std::string& table) {
  std::map<std::string, std::vector<int>> out;
  std::regex row("row \\d+: [A-Z0-9_]+-ID=(\\d+) .* DXF-HANDLE=(\\S*) ");
  std::istringstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, row)) out[m[2]].push_back(std::stoi(m[1]));
  }
  return out;
}

double distToPath(Pt p, const Line& path) {
  double best = 1e300;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    double ax = path[i].first, ay = path[i].second;
    double dx = path[i + 1].first - ax, dy = path[i + 1].second - ay;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.first - ax) * dx + (p.second - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(p.first - ax - t * dx, p.second - ay - t * dy));
  }
  if (path.size() == 1) best = std::hypot(p.first - path[0].first, p.second - path[0].second);
  return best;
}

// Two renderings of one curve agree when their ends match and each vertex of one lies on the
// other within the densification's chord error (one degree against GDAL's four).
void expectSameCurve(const Line& ours, const Line& theirs, double eps) {
  ASSERT_FALSE(ours.empty());
  ASSERT_FALSE(theirs.empty());
  auto same = [](Pt a, Pt b) { return std::hypot(a.first - b.first, a.second - b.second) < 1e-6; };
  bool forward = same(ours.front(), theirs.front()) && same(ours.back(), theirs.back());
  bool backward = same(ours.front(), theirs.back()) && same(ours.back(), theirs.front());
  EXPECT_TRUE(forward || backward) << "ends differ";
  for (Pt p : ours) EXPECT_LT(distToPath(p, theirs), eps) << p.first << " " << p.second;
  for (Pt p : theirs) EXPECT_LT(distToPath(p, ours), eps) << p.first << " " << p.second;
}

Line joined(const std::vector<Line>& arcs) {
  Line out;
  for (const Line& a : arcs)
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(i == 0 && !out.empty() && out.back() == a[0])) out.push_back(a[i]);
  return out;
}

class OgrCompare : public DxfWorkspace {
 protected:
  void SetUp() override {
    DxfWorkspace::SetUp();
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) is not installed";
  }
  std::vector<OgrFeature> ogr(const std::string& path) {
    Outcome r = runShell("ogrinfo -q -al '" + path + "'");
    EXPECT_EQ(r.exit, 0) << r.output;
    return ogrFeatures(r.output);
  }
};

TEST_F(OgrCompare, VerticesAgreeWithGdal) {
  std::string path = fixture("entities_r12.dxf");
  Outcome r = gavexec({"dxfimport", path, "ents"}, "$rest arcs points textanno blocks\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::map<int, std::vector<Line>> arcs = ourArcs(gvdump({"geojson", "ents"}).output);
  std::map<std::string, std::vector<int>> ids = handles(gvdump({"table", "tablo", "ENTS.ACODE"}).output);
  std::string geo = gvdump({"geojson", "ents"}).output;
  int compared = 0;
  for (const OgrFeature& f : ogr(path)) {
    SCOPED_TRACE("handle " + f.handle);
    ASSERT_FALSE(f.parts.empty());
    if (f.handle == "10C" || f.handle == "10D") {
      // POINT as a label, TEXT as annotation placed at its insertion point.
      char want[64];
      std::snprintf(want, sizeof want, "\"coordinates\":[%g,%g]", f.parts[0][0].first,
                    f.parts[0][0].second);
      EXPECT_NE(geo.find(want), std::string::npos) << want;
      ++compared;
      continue;
    }
    if (f.handle == "10E") {
      // The INSERT: GDAL puts the block's lines in; dxfimport replays them as arcs, which carry
      // the block entities' (blank) handle.
      ASSERT_EQ(ids[""].size(), f.parts.size());
      for (std::size_t k = 0; k < f.parts.size(); ++k)
        expectSameCurve(arcs[ids[""][k]][0], f.parts[k], 1e-6);
      ++compared;
      continue;
    }
    // GDAL steps arcs by four degrees, so its chords stand off the circle by r(1 - cos 2) at
    // most: 0.011 for the largest radius here (17.7, the polyline's second bulge).
    ASSERT_EQ(ids[f.handle].size(), 1u);
    expectSameCurve(joined(arcs[ids[f.handle][0]]), f.parts[0], 0.02);
    ++compared;
  }
  EXPECT_EQ(compared, 8);
}

TEST_F(OgrCompare, LayerCountsAgreeWithGdal) {
  std::string path = fixture("entities_r12.dxf");
  Outcome r = gavexec({"dxfdescribe", path});
  ASSERT_EQ(r.exit, 0) << r.output;
  std::map<std::string, int> gdal;
  for (const OgrFeature& f : ogr(path)) ++gdal[f.layer];
  std::map<std::string, int> ours;
  std::regex row(" (\\S+) +(\\d+) +(\\d+) +(\\d+) +(\\d+) +(\\d+) +(\\d+) +\\d+ +\\d+.*");
  std::istringstream in(r.output);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    int n = 0;
    for (int k = 2; k <= 7; ++k) n += std::stoi(m[k]);
    ours[m[1]] = n;
  }
  // Layer 0 is in the layer table but holds no entity; GDAL lists only what entities name.
  ours.erase("0");
  EXPECT_EQ(ours, gdal) << r.output;
}

}  // namespace
