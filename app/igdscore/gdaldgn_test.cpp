// Design files written by GDAL's ogr2ogr (DGN driver, with the seed files of gdal-data) read
// without an invalid element, with the units of the seed and ranges in master units.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "app/igdscore/igdscore.h"
#include "platform/gvbase/wordfile.h"
#include "tests/igds/dgnbuild.h"

namespace {
// True for whatever stat can reach, a directory included.
bool fileExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Only L1 reaches beyond x = 15: its vertices run to x = 20, while P1 and both rings of A1 stay
// within x = 10. readAll relies on that to find the line.
const char* kFeatures = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"P1"},"geometry":{"type":"Point","coordinates":[10,20]}},
{"type":"Feature","properties":{"name":"L1"},"geometry":{"type":"LineString","coordinates":[[0,0],[10,10],[20,5]]}},
{"type":"Feature","properties":{"name":"A1"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]],[[2,2],[3,2],[3,3],[2,2]]]}}
]})";

// Elements are counted by type code. Looking up a type that was never met inserts a zero, so the
// tests can compare absent types directly.
struct Decoded {
  std::map<int32_t, int> types;
  int32_t status = 0;
  // These stay zero if no line string passes the x test, and the expected upper bounds of 20 and
  // 10 then fail.
  double lineXlow = 0, lineYlow = 0, lineXhigh = 0, lineYhigh = 0;
};

// Makes one pass over a design file and returns its tallies with the status that ended the pass: 1
// at the end word, negative for a failure.
Decoded readAll(const std::string& path, bool threeD, bool symbol) {
  Decoded d;
  // The reset has to come before the two settings below, since it puts every field of the reader
  // back to its start-up value.
  igdsrd.reset();
  igdsrd.dim2 = threeD ? 0 : 1;
  igdsrd.symbol = symbol ? 1 : 0;
  int32_t unit = 0, status = 0;
  MOPEN(unit, Field::of(path), 1, status);
  EXPECT_EQ(status, 0);
  while (true) {
    IGDSELM(unit, status);
    if (status != 0) break;
    d.types[igdsrd.type]++;
    if (igdsrd.type == 4 && igdsrd.xhigh > 15) {
      d.lineXlow = igdsrd.xlow;
      d.lineYlow = igdsrd.ylow;
      d.lineXhigh = igdsrd.xhigh;
      d.lineYhigh = igdsrd.yhigh;
    }
  }
  d.status = status;
  MCLOSE(unit);
  return d;
}
}  // namespace

TEST(IgdsGdal, DesignFilesWrittenByOgr2ogrDecode) {
  // A shell that cannot run ogr2ogr gives a nonzero result, so the test is skipped rather than
  // failed.
  if (std::system("ogr2ogr --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
  const std::string seed2 = "/usr/share/gdal/seed_2d.dgn", seed3 = "/usr/share/gdal/seed_3d.dgn";
  if (!fileExists(seed2) || !fileExists(seed3))
    GTEST_SKIP() << "the DGN seed files of gdal-data are not installed";

  std::string dir = dgnfix::scratchDir("gdaldgn");
  std::ofstream(dir + "/in.geojson") << kFeatures;
  struct Case {
    const char* leaf;
    bool threeD, label;
    std::string options;
  } cases[] = {
      {"two.dgn", false, true,
       "-dsco SEED=" + seed2 +
           " -dialect SQLite -sql \"SELECT geometry, CASE WHEN name='P1' THEN "
           "'LABEL(t:\\\"Hello\\\",s:2g,a:30)' ELSE NULL END AS OGR_STYLE FROM \\\"in\\\"\""},
      {"three.dgn", true, false, "-dsco SEED=" + seed3 + " -dsco 3D=YES -dsco UOR_PER_SUB_UNIT=100"},
      {"origin.dgn", false, false, "-dsco SEED=" + seed2 + " -dsco ORIGIN=-500,-300,0"},
  };
  for (const auto& c : cases) {
    std::string out = dir + "/" + c.leaf;
    std::string cmd = "ogr2ogr -f DGN " + out + " " + dir + "/in.geojson " + c.options +
                      " > " + dir + "/ogr.log 2>&1";
    // Without an output file there is nothing to decode, so a failed conversion ends the whole
    // test and shows the command.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // A polygon with a hole is a cell of two shapes: skipped, or read with SYMBOL.
    Decoded cells = readAll(out, c.threeD, true);
    EXPECT_EQ(cells.status, 1) << c.leaf;
    EXPECT_EQ(cells.types[2], 1) << c.leaf;
    EXPECT_EQ(cells.types[6], 2) << c.leaf << ": outer ring and hole";
    Decoded d = readAll(out, c.threeD, false);
    EXPECT_EQ(d.status, 1) << c.leaf << ": the pass ends at the end word, not on an invalid element";
    EXPECT_GE(d.types[9], 1) << c.leaf;
    EXPECT_GE(d.types[4], 1) << c.leaf;
    EXPECT_EQ(d.types[2], 1) << c.leaf;
    // With SYMBOL off the cell header is still counted, but its two component shapes are passed
    // over.
    EXPECT_EQ(d.types[6], 0) << c.leaf;
    // Only the first case gives P1 a LABEL style, which makes it a text element (type 17).
    if (c.label) {
      EXPECT_EQ(d.types[17], 1) << c.leaf;
    }
    if (c.threeD) {
      // The reader keeps its units after the pass, because readAll resets only on entry; 100 is
      // the UOR_PER_SUB_UNIT asked for above.
      EXPECT_EQ(igdsrd.uorPerSub, 100.0);
    }
    // The line string's range comes back in the master units it was given in.
    EXPECT_NEAR(d.lineXlow, 0, 1e-3) << c.leaf;
    // In origin.dgn this also shows that the global origin of -500,-300 is taken out again.
    EXPECT_NEAR(d.lineYlow, 0, 1e-3) << c.leaf;
    EXPECT_NEAR(d.lineXhigh, 20, 1e-3) << c.leaf;
    // The top is the middle vertex (10,10); the line ends lower, at y = 5.
    EXPECT_NEAR(d.lineYhigh, 10, 1e-3) << c.leaf;
  }
}
