// gvdump geojson as other GIS tools take it: GDAL copies the demo's coverage and a projected
// VDX coverage into a GeoPackage (unique feature ids), with the CRS of the projection file
// and the items of the code and attribute tables; a failure writes nothing into the output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
bool haveGdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1 && command -v ogrinfo >/dev/null 2>&1") == 0; }

// Shell words, quoted.
std::string q(const std::string& s) { return "'" + s + "'"; }

RunResult sh(const std::string& line, const fs::path& dir) { return runProgram("/bin/sh", {"-c", line}, dir); }

// The GeoJSON of a coverage copied into a GeoPackage by ogr2ogr, then listed by ogrinfo.
std::string throughGpkg(const CommandWorkspace& w, const std::string& cover) {
  std::string gvdump = binPath("gvdump");
  RunResult r = sh(q(gvdump) + " geojson " + cover + " > " + cover + ".geojson", w.path());
  EXPECT_EQ(r.exit, 0) << r.output;
  r = sh("ogr2ogr -f GPKG " + cover + ".gpkg " + cover + ".geojson", w.path());
  EXPECT_EQ(r.exit, 0) << r.output;
  return sh("ogrinfo -ro -al " + cover + ".gpkg", w.path()).output;
}
}  // namespace

TEST(GeoJson, TheDemoCoverageGoesIntoAGeoPackageWithItsCodeTables) {
  if (!haveGdal()) GTEST_SKIP() << "ogr2ogr (Debian gdal-bin) is not installed";
  CommandWorkspace w;
  RunResult made = w.run("dxfimport", {std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf", "sites"},
                         "roads arcs\nwells points textannotations\nend\ny\n");
  ASSERT_EQ(made.exit, 0) << made.output;
  std::string info = throughGpkg(w, "sites");
  EXPECT_TRUE(has(info, "Feature Count: 5")) << info;
  // Arcs and label points carry their .ACODE and .XCODE rows; the annotation its text.
  for (const char* want : {"DXF-LAYER (String) = ROADS", "DXF-LAYER (String) = WELLS", "DXF-TYPE (String) = DASHED",
                           "DXF-ELEVATION (Real) = 12.5", "text (String) = W-17", "OGRFeature(sites):5",
                           // A float item is real though every value of the drawing is whole.
                           "DXF-THICKNESS (Real) = 0"})
    EXPECT_TRUE(has(info, want)) << want << "\n" << info;
  EXPECT_FALSE(has(info, "(Integer) = 0.0")) << info;
  // A drawing has no projection file: no CRS is claimed.
  EXPECT_FALSE(has(info, "PROJCRS")) << info;
}

TEST(GeoJson, AProjectedCoverageCarriesItsCrs) {
  if (!haveGdal()) GTEST_SKIP() << "ogr2ogr (Debian gdal-bin) is not installed";
  CommandWorkspace w;
  RunResult made = w.run("vdxconvert", {"VDX", std::string(GAV_SOURCE_DIR) + "/tests/vdx/fixtures/set.abc", "ws"});
  ASSERT_EQ(made.exit, 0) << made.output;
  std::string info = throughGpkg(w, "ws/roadsm");
  EXPECT_TRUE(has(info, "NAD27 / UTM zone 17N")) << info;
  EXPECT_TRUE(has(info, "LABEL (String) = MAIN ST")) << info;
  EXPECT_TRUE(has(info, "SIZE (Real) = 0.12")) << info;

  // The datums and units written: UTM on NAD83 and WGS 84 (south by a negative zone),
  // geographic on NAD27; an unknown datum writes none.
  struct Case {
    const char* prj;
    const char* crs;  // empty: no crs member
  };
  const Case cases[] = {
      {"Projection UTM\nZone 12\nDatum NAD83\nUnits METERS\n", "EPSG::26912"},
      {"Projection UTM\nZone -33\nSpheroid WGS84\nUnits METERS\n", "EPSG::32733"},
      {"Projection GEOGRAPHIC\nDatum NAD27\nUnits DD\n", "EPSG::4267"},
      {"Projection GEOGRAPHIC\nDatum WGS84\nUnits DD\n", "OGC:1.3:CRS84"},
      {"Projection UTM\nZone 17\nDatum NAD27\nUnits FEET\n", ""},
      {"Projection STATEPLANE\nZone 3301\nDatum NAD83\n", ""},
  };
  for (const Case& c : cases) {
    std::ofstream(w.path() / "ws/roadsm/prj.adf", std::ios::trunc) << c.prj;
    RunResult r = w.gvdump({"geojson", "ws/roadsm"});
    ASSERT_EQ(r.exit, 0) << r.output;
    std::string head = r.output.substr(0, r.output.find('\n'));
    if (*c.crs) EXPECT_TRUE(has(head, std::string("\"name\":\"urn:ogc:def:crs:") + c.crs)) << c.prj << head;
    else EXPECT_FALSE(has(head, "\"crs\"")) << c.prj << head;
  }
}

// Float items are written with a decimal point whatever their values, so that a reader types
// them as real; a coverage without a CRS says so on standard error, never in the GeoJSON.
TEST(GeoJson, FloatItemsCarryADecimalPointAndAMissingCrsIsNoted) {
  CommandWorkspace w;
  RunResult made = w.run("dxfimport", {std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf", "sites"},
                         "roads arcs\nwells points textannotations\nend\ny\n");
  ASSERT_EQ(made.exit, 0) << made.output;
  RunResult r = sh(q(binPath("gvdump")) + " geojson sites > sites.geojson 2> err.txt", w.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string json = fileBytes(w.path() / "sites.geojson"), err = fileBytes(w.path() / "err.txt");
  EXPECT_TRUE(has(json, "\"DXF-THICKNESS\":0.0,")) << json;
  EXPECT_TRUE(has(json, "\"DXF-ELEVATION\":12.5")) << json;
  EXPECT_TRUE(has(json, "\"DXF-COLOR\":5,")) << json;  // integers stay whole
  EXPECT_FALSE(has(json, "note")) << json;
  EXPECT_EQ(err, "gvdump: note: the GeoJSON of sites carries no CRS: the coverage has no projection file (readers take "
                 "the coordinates as longitude and latitude)\n");
  // A projection file that names no EPSG system: noted with that reason; a known one: no note.
  std::ofstream(w.path() / "sites/prj.adf") << "Projection STATEPLANE\nZone 3301\nDatum NAD83\n";
  r = sh(q(binPath("gvdump")) + " geojson sites 2>&1 >/dev/null", w.path());
  EXPECT_EQ(r.exit, 0);
  EXPECT_TRUE(has(r.output, "carries no CRS: its projection file names no UTM or geographic system")) << r.output;
  std::ofstream(w.path() / "sites/prj.adf", std::ios::trunc) << "Projection UTM\nZone 17\nDatum NAD27\nUnits METERS\n";
  r = sh(q(binPath("gvdump")) + " geojson sites 2>&1 >/dev/null", w.path());
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.output, "");
}

TEST(GeoJson, AFailureGoesToStandardErrorAndLeavesTheOutputEmpty) {
  CommandWorkspace w;
  RunResult r = sh(q(binPath("gvdump")) + " geojson nocover > out.geojson 2> err.txt", w.path());
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(fs::file_size(w.path() / "out.geojson"), 0u);
  std::ifstream err(w.path() / "err.txt");
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(has(text, "no coverage nocover")) << text;

  // --help is the usage on standard output.
  r = sh(q(binPath("gvdump")) + " --help 2>/dev/null", w.path());
  EXPECT_EQ(r.exit, 0);
  EXPECT_TRUE(has(r.output, "usage: gvdump coverage PATH")) << r.output;
}

// A data set that cannot be read whole (a damaged feature file, a database that cannot be
// reached) ends with status 1; every message goes to standard error, and what is on standard
// output is a closed collection holding no message.
TEST(GeoJson, ADataSetThatCannotBeReadWholeFailsWithItsMessageOnStandardError) {
  struct Case {
    const char* name;
    bool database;     // the tables in a database, which the dump cannot reach
    const char* says;  // on standard error
  } cases[] = {
      {"an arc file cut short", false, "File sites/arc.adf is damaged (record 2 is cut short)"},
      {"an unreachable database", true, "Error: Cannot reach the database of the TABLO setting "},
  };
  for (const Case& c : cases) {
    CommandWorkspace w;
    if (c.database) {
      fs::create_directories(w.path() / "tablo");
      std::ofstream(w.path() / "tablo" / "gavdb.cfg") << "database=db.sqlite\n";
    }
    RunResult made = w.run("dxfimport", {std::string(GAV_SOURCE_DIR) + "/tests/dxf/fixtures/two_layers.dxf", "sites"},
                           "roads arcs\nwells points textannotations\nend\ny\n");
    ASSERT_EQ(made.exit, 0) << c.name << "\n" << made.output;
    if (!c.database) fs::resize_file(w.path() / "sites/arc.adf", fs::file_size(w.path() / "sites/arc.adf") - 10);
    const std::string env = c.database ? "GAV_DBSERVER=/nonexistent " : "";
    for (const char* mode : {"geojson sites", "coverage sites"}) {
      RunResult r = sh(env + q(binPath("gvdump")) + " " + mode + " > out.txt 2> err.txt", w.path());
      std::string out = fileBytes(w.path() / "out.txt"), err = fileBytes(w.path() / "err.txt");
      EXPECT_EQ(r.exit, 1) << c.name << ", " << mode << "\n" << out << err;
      EXPECT_TRUE(has(err, c.says)) << c.name << ", " << mode << "\n" << err;
      EXPECT_FALSE(has(out, "Error")) << c.name << ", " << mode << "\n" << out;
      EXPECT_FALSE(has(out, "damaged")) << c.name << ", " << mode << "\n" << out;
      if (std::string(mode) == "geojson sites") {
        EXPECT_EQ(out.rfind("{\"type\":\"FeatureCollection\",", 0), 0u) << c.name << "\n" << out;
        EXPECT_TRUE(out.size() >= 3 && out.compare(out.size() - 3, 3, "]}\n") == 0) << c.name << "\n" << out;
        if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
          EXPECT_EQ(sh("python3 -c 'import json,sys; json.load(open(sys.argv[1]))' out.txt", w.path()).exit, 0)
              << c.name << "\n" << out;
        }
      }
    }
  }
}
