// dxfimport's layer prompt answered with ZML lines that ask about the archive databases of the
// installation: databases, the libraries of one database and the layers of a library, listed
// and tested for existence, with a layer of an archive library naming the layer to convert.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/gvfeat/tabletest.h"
#include "tests/dxf/dxfrun.h"
#include "tests/support/gavtest.h"
#include "vaultix/tiling.h"

namespace fs = std::filesystem;

namespace {

class DxfVaultix : public DxfWorkspace {
 protected:
  // An installation whose archive definitions name ALPHA, BRAVO, CHARLIE and PARCELS (and DELTA,
  // whose location is missing); PARCELS holds the libraries P1, P2 and Q (each with its tiling
  // scheme) and a directory that is no library.
  void SetUp() override {
    const fs::path share = fs::path(GAV_SOURCE_DIR) / "share";
    for (const auto& e : fs::directory_iterator(share))
      if (e.path().filename() != "vaultix")
        fs::copy(e.path(), home_.path() / e.path().filename(), fs::copy_options::recursive);
    fs::create_directories(home_.path() / "vaultix");
    int n = 1;
    for (const char* db : {"alpha", "bravo", "charlie", "parcels"}) {
      fs::path loc = home_.path() / "data" / db;
      fs::create_directories(loc);
      writeLines(home_.path() / "vaultix" / db,
                 {"LOCATION " + loc.string(), "NODE server1", "DATABASE# " + std::to_string(n++)});
    }
    writeLines(home_.path() / "vaultix" / "delta", {"LOCATION /nonexistent/delta", "NODE n", "DATABASE# 9"});
    const fs::path parcels = home_.path() / "data" / "parcels";
    const double extent[4] = {0, 0, 100, 50};
    for (const char* lib : {"p1", "p2", "q"}) {
      fs::create_directories(parcels / lib);
      ASSERT_EQ(Tiling_Default((parcels / lib / "tiles.ts").c_str(), "lib", extent, 1), 0);
    }
    fs::create_directories(parcels / "notalibrary");
    // P1's layers table names ROADS; the owner GIS of PARCELS keeps the TABLO table NOTES in
    // its workspace "1".
    addRows((parcels / "p1" / "tablo").string(), "layers", "gav", {{"NAME", 16}, {"COVERAGE", 32}},
            {{"ROADS", "roads"}});
    addRows((parcels / "gis" / "tablotabs" / "1" / "tablo").string(), "NOTES", "GAV", {{"TEXT", 16}}, {});
  }
  Outcome run(const std::string& cover, const std::string& input) {
    return ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), cover}, input, {{"GAVHOME", home_.path().string()}});
  }
  TempDir home_;
};

TEST_F(DxfVaultix, ListFunctionsAnswerTheDatabasesLibrariesAndLayers) {
  Outcome r = run("archived",
                  "&type dbs [listfile * -vxdatabase]\n"
                  "&type some [listfile *r* -vxdatabase]\n"
                  "&type libs [listfile parcels -vxlibrary]\n"
                  "&type plibs [listfile parcels.p* -vxlibrary]\n"
                  "&type none [listfile alpha -vxlibrary]\n"
                  "&type count [filelist parcels libs.txt -vxlibrary]\n"
                  "&type ex [exists parcels -vxdatabase] [exists delta -vxdatabase] [exists nosuch -vxdatabase]\n"
                  "&type lib [exists parcels.p1 -vxlibrary] [exists PARCELS.P1 -vxlibrary] "
                  "[exists parcels.q -vxlibrary] [exists parcels.notalibrary -vxlibrary] "
                  "[exists parcels.../parcels -vxlibrary]\n"
                  "&type layers [listfile parcels.p1 -vxlayer]\n"
                  "&type wild [listfile parcels.p1.r* -vxlayer] [exists parcels.p1.roads -vxlayer]\n"
                  "&type tables [listfile parcels@gis -vxtablotable] [exists parcels@gis@notes -vxtablotable] "
                  "[exists parcels@gis@nosuch -vxtablotable] [exists parcels@other@notes -vxtablotable]\n"
                  "[listfile parcels.p1 -vxlayer] arcs\n"
                  "end\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  // Lists of archive objects come back in lower case, as every list but a TABLO one.
  for (const char* line : {"dbs alpha bravo charlie parcels\n", "some bravo charlie parcels\n", "libs p1 p2 q\n",
                           "plibs p1 p2\n", "none\n", "count 3\n", "ex .TRUE. .FALSE. .FALSE.\n",
                           "lib .TRUE. .TRUE. .FALSE. .FALSE. .FALSE.\n", "layers roads\n", "wild roads .FALSE.\n",
                           "tables notes .TRUE. .FALSE. .FALSE.\n"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << r.output;
  std::ifstream f(dir_ / "libs.txt");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "p1\np2\nq\n");
  // The layer named by the archive library is the one converted.
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" 0 Labels written."), std::string::npos) << r.output;
}

TEST_F(DxfVaultix, ARejectedNameIsReportedAndTheConversionGoesOn) {
  Outcome r = run("checked",
                  "&type plain [listfile alpha -vxdatabase]\n"
                  "n\n"
                  "&type unknown [listfile nosuch -vxlibrary]\n"
                  "ROADS arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  // A database pattern must hold a wild card (the failed line leaves the prompt's answer empty,
  // which asks whether the layers are done); an unknown database has no libraries.
  EXPECT_NE(r.output.find("Invalid wild card: alpha."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("unknown\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}

TEST_F(DxfVaultix, ACoverageConvertedIntoALibraryIsItsArchiveLayer) {
  const std::string roads = (home_.path() / "data" / "parcels" / "p1" / "roads").string();
  Outcome made = run(roads, "ROADS arcs\nend\ny\n");
  ASSERT_EQ(made.exit, 0) << made.output;
  Outcome r = run("again",
                  "&type layer [exists parcels.p1.roads -vxlayer] [exists PARCELS.P1.ROADS -vxlayer] "
                  "[exists parcels.p2.roads -vxlayer] [exists parcels.p1.roads -coverage]\n"
                  "ROADS arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  // -COVERAGE takes the name as a path: the dotted archive name is no coverage there.
  EXPECT_NE(r.output.find("layer .TRUE. .TRUE. .FALSE. .FALSE.\n"), std::string::npos) << r.output;
}
}  // namespace
