// igdsexport as a user runs it: coverages made by igdsimport from design files of the builder,
// exported through gavexec and read back by walking the elements and, with gdal-bin, ogrinfo.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"
#include "tests/igds/dgnbuild.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnfix;

using Outcome = RunResult;

// The elements of a design file up to its end word: type, deleted flag and words.
struct Elem {
  int type = 0;
  bool deleted = false;
  Words w;
};
std::vector<Elem> elements(const std::string& path) {
  Words w = readWords(path);
  std::vector<Elem> out;
  std::size_t i = 0;
  while (i + 1 < w.size() && w[i] != 0xFFFF) {
    std::size_t len = std::size_t(w[i + 1]) + 2;
    if (i + len > w.size()) break;
    Elem e;
    e.type = (w[i] >> 8) & 127;
    e.deleted = (w[i] & 0x8000) != 0;
    e.w.assign(w.begin() + long(i), w.begin() + long(i + len));
    out.push_back(e);
    i += len;
  }
  return out;
}

class IgdsExport : public ::testing::Test {
 protected:
  Outcome gavexec(const std::string& cmd, std::vector<std::string> args, const std::string& input = "") {
    return ws_.run(cmd, std::move(args), input);
  }
  std::string write(const DesignFile& d, const std::string& name) {
    d.write(ws_.file(name));
    return name;
  }
  // Imports the design file into the coverage with the default layer entry.
  void import(const std::string& dgn, const std::string& cover) {
    Outcome r = gavexec("igdsimport", {dgn, cover, "1", "-1000000", "-1000000", "1000000", "1000000", "1", "20"},
                        "$rest\ny\n");
    ASSERT_EQ(r.exit, 0) << r.output;
  }
  std::string ogrinfo(const std::string& file) {
    return runBin("/usr/bin/ogrinfo", {"-ro", "-al", "-q", file}, dir_).output;
  }
  CommandWorkspace ws_;
  const fs::path dir_ = ws_.path();
};

Units units() { return Units{}; }

DesignFile sample() {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({1000, 2000}, {3000, 4000}).lv(3).symb(5, 2, 1));
  d.add(d.lineString({{0, 0}, {1000, 0}, {1000, 1000}, {3000, 500}}).lv(4).symb(7, 3, 2));
  d.add(d.text({10000, 10000}, "HELLO", 1000).lv(7).symb(2, 1, 0));
  d.add(d.complexChain({d.lineString({{5000, 0}, {6000, 0}, {6000, 1000}}).lv(8).symb(3, 1, 0),
                        d.lineString({{6000, 1000}, {7000, 2000}, {8000, 1000}}).lv(8).symb(3, 1, 0)})
            .lv(8).symb(3, 1, 0));
  d.add(d.cell("OAK", {8000, 9000}, {d.line({7000, 8000}, {9000, 10000}).lv(9)}, 1u << 8).lv(0));
  return d;
}

// One ogrinfo feature as a line of its fields and geometry. With chains true a complex chain
// is given as what igdsexport writes for it: the coverage keeps its components as separate
// arcs, each written as a line string, so a complex chain does not come back as one element.
std::vector<std::string> features(const std::string& info, bool chains = false) {
  std::vector<std::string> out;
  std::istringstream in(info);
  std::string line, cur, type, rest;
  auto flush = [&] {
    if (cur.empty()) return;
    if (type == "12" && chains) {
      std::size_t a = cur.find("MULTILINESTRING ((");
      std::string head = cur.substr(0, a), geo = cur.substr(a + 18);
      head.replace(head.find("Type=12"), 7, "Type=4");
      std::size_t b = 0;
      for (;;) {
        std::size_t e = geo.find(')', b);
        if (e == std::string::npos) break;
        out.push_back(head + "LINESTRING (" + geo.substr(b, e - b) + ")");
        if (geo.compare(e, 3, "),(") != 0) break;
        b = e + 3;
      }
    } else {
      out.push_back(cur);
    }
    cur.clear();
  };
  while (std::getline(in, line)) {
    if (has(line, "OGRFeature(")) {
      flush();
      continue;
    }
    auto field = [&](const char* name) {
      std::string key = std::string("  ") + name + " (";
      if (line.rfind(key, 0) != 0) return false;
      std::string v = line.substr(line.find("= ") + 2);
      if (std::string(name) == "Type") type = v;
      cur += std::string(name) + "=" + v + " ";
      return true;
    };
    if (field("Type") || field("Level") || field("ColorIndex") || field("Weight") ||
        field("Style") || field("Text"))
      continue;
    if (line.rfind("  LINESTRING", 0) == 0 || line.rfind("  POINT", 0) == 0 ||
        line.rfind("  MULTILINESTRING", 0) == 0 || line.rfind("  POLYGON", 0) == 0)
      cur += line.substr(2);
  }
  flush();
  std::sort(out.begin(), out.end());
  return out;
}

std::string seed2d() { return (fs::path(GAV_SOURCE_DIR) / "share/seed2d.dgn").string(); }
std::string seed3d() { return (fs::path(GAV_SOURCE_DIR) / "share/seed3d.dgn").string(); }

TEST_F(IgdsExport, RoundTripReadsTheSameWithOgrinfo) {
  if (!fs::exists("/usr/bin/ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  import(write(sample(), "in.dgn"), "cov");
  DesignFile lib;
  lib.add(lib.header(units()));
  lib.add(lib.libraryCell("OAK", {lib.line({-1000, -1000}, {1000, 1000}).lv(9)}));
  write(lib, "lib.cel");
  // The input's complex chain is expected as its two components written as line strings.
  ASSERT_TRUE(has(ogrinfo("in.dgn"), "Type (Integer) = 12"));
  std::vector<std::string> want = features(ogrinfo("in.dgn"), true);
  ASSERT_EQ(want.size(), 6u);
  // SOURCE mode: the source design file is the seed and gives the cell.
  Outcome r = gavexec("igdsexport", {"cov", "src.dgn", "0", "3", "in.dgn", "2", " ", "NONE",
                                     "FEATURES ANNO POINT 2-ARC N-ARC"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(features(ogrinfo("src.dgn")), want) << r.output;
  // ACODE mode with a cell library holding the cell.
  r = gavexec("igdsexport", {"cov", "acode.dgn", "0", "2", "in.dgn", "2", "lib.cel", "NONE",
                             "FEATURES ANNO POINT 2-ARC N-ARC ELEMENTS TEXT CELL LINE LINESTRING"});
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> got = features(ogrinfo("acode.dgn"));
  // The library cell's component takes the placed feature's symbology (colour 0, weight 0).
  EXPECT_EQ(got.size(), want.size());
  for (const std::string& f : want) {
    if (!has(f, "Level=9")) {
      EXPECT_TRUE(std::find(got.begin(), got.end(), f) != got.end()) << f << "\n" << r.output;
    }
  }
  EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const std::string& f) {
    return has(f, "Type=3 Level=9") && has(f, "LINESTRING (7 8,9 10)");
  }));
  // The summary and progress lines.
  for (const char* m : {"Processing coverage ANNOTATION....", "From 1 ANNO features:",
                        "   1          TEXT IGDS elements placed", "Processing coverage POINTS....",
                        "   1          CELL IGDS elements placed", "From 4 ARC features:",
                        "   1          LINE IGDS elements placed",
                        "   3          LINESTRING IGDS elements placed"})
    EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
}

TEST_F(IgdsExport, DefaultsAndArgumentRules) {
  import(write(sample(), "in.dgn"), "cov");
  // Only the coverage and the design file: the bundled seed and the default conversion.
  Outcome r = gavexec("igdsexport", {"cov", "plain.dgn"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Converting POINT to IGDS LINE (type 3) elements")) << r.output;
  std::vector<Elem> el = elements((dir_ / "plain.dgn").string());
  EXPECT_EQ(std::count_if(el.begin(), el.end(), [](const Elem& e) { return e.type == 3; }), 2);
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::vector<std::string> lines;
    bool written;
  };
  std::vector<Case> cases = {
      {{"cov", "a.dgn", "0", "1", seed2d(), "3"}, 0, {"Invalid arguments for 3D options."}, false},
      {{"cov", "b.dgn", "0", "3", "in.dgn", "3", "lib.cel", "pmap"},
       0,
       {"SOURCE option in affect - ignoring cell library lib.cel",
        "SOURCE option in affect - ignoring property map PMAP", "Invalid arguments for 3D options."},
       false},
      {{"cov", "c.dgn", "0", "2", seed3d(), "3"}, 0, {"Processing coverage ARCS...."}, true},
      // A seed of the other dimension would make every element unreadable: refused.
      {{"cov", "c2.dgn", "0", "2", seed2d(), "3"},
       1,
       {"Seed design file " + seed2d() + " is two-dimensional; the output is three-dimensional",
        "Conversion failed"},
       false},
      {{"cov", "c3.dgn", "0", "2", seed3d(), "2"},
       1,
       {"Seed design file " + seed3d() + " is three-dimensional; the output is two-dimensional",
        "Conversion failed"},
       false},
      {{"cov", "d.dgn", "0", "1", seed2d(), "2", " ", "none"}, 0, {"Processing coverage ARCS...."}, true},
      {{"nocov", "e.dgn"}, 1, {"Input coverage nocov does not exist", "Conversion failed"}, false},
      // A failed run leaves no design file: one half made would read as complete.
      {{"cov", "f.dgn", "0", "2", "missing.dgn"}, 1, {"Conversion failed"}, false},
  };
  for (const Case& c : cases) {
    r = gavexec("igdsexport", c.args);
    EXPECT_EQ(r.exit, c.exit) << c.args[1] << "\n" << r.output;
    for (const std::string& m : c.lines) EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
    EXPECT_EQ(fs::exists(dir_ / c.args[1]), c.written) << c.args[1];
  }
}

// A design file that GDAL wrote on the bundled seed (100 units to the master unit, so most
// coordinates are hundredths such as 1.13, whose product with 100 falls an ulp short of the
// whole unit), imported and exported with itself as the seed, reads back with every vertex,
// level, colour and text as GDAL wrote them. Its shape comes back as a line string of its ring.
TEST_F(IgdsExport, Ogr2ogrDesignFileComesBackUnchanged) {
  if (!fs::exists("/usr/bin/ogrinfo") || !fs::exists("/usr/bin/ogr2ogr"))
    GTEST_SKIP() << "ogr2ogr and ogrinfo (gdal-bin) are not installed";
  // GDAL writes a line string of more than 38 vertices as a complex chain whose components carry
  // level 0 and symbology 0; it comes back as line strings with the chain's symbology.
  std::string chain;
  for (int i = 0; i < 60; ++i)
    chain.append(i ? "," : "").append(std::to_string(i)).append(".37 ").append(std::to_string(100 - 3 * i)).append(".01");
  std::ofstream(dir_ / "in.csv") << R"csv(WKT,Level,ColorIndex,Weight,Style,OGR_STYLE
"POINT (1.14 2.29)",5,3,0,0,"LABEL(t:""HELLO"",s:1.5g)"
"POINT (-123.457 45.613)",6,12,1,0,"LABEL(t:""Right side"",s:0.75g,a:30)"
"LINESTRING (0.57 0.29,2.01 1.14,10.07 3.33,-4.35 -0.29)",7,200,3,2,
"POLYGON ((0.11 0.13,4.17 0.13,4.17 3.71,0.11 0.13))",9,4,2,1,
"POINT (7.77 8.81)",11,1,0,0,
)csv" << "\"LINESTRING (" << chain << ")\",12,5,4,3,\n";
  Outcome made = runBin("/usr/bin/ogr2ogr", {"-f", "DGN", "in.dgn", "in.csv", "-oo",
                                             "GEOM_POSSIBLE_NAMES=WKT", "-dsco",
                                             "SEED=" + seed2d()}, dir_);
  ASSERT_EQ(made.exit, 0) << made.output;
  std::vector<std::string> want = features(ogrinfo("in.dgn"), true);
  ASSERT_EQ(want.size(), 7u) << ogrinfo("in.dgn");
  ASSERT_TRUE(has(ogrinfo("in.dgn"), "POINT (1.13 2.29)")) << ogrinfo("in.dgn");
  ASSERT_TRUE(has(ogrinfo("in.dgn"), "Type (Integer) = 12")) << ogrinfo("in.dgn");
  ASSERT_TRUE(has(ogrinfo("in.dgn"), "ColorIndex (Integer) = 200")) << ogrinfo("in.dgn");
  import("in.dgn", "cov");
  Outcome r = gavexec("igdsexport", {"cov", "back.dgn", "0", "3", "in.dgn", "2", " ", "NONE",
                                     "FEATURES ANNO POINT 2-ARC N-ARC"});
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> got = features(ogrinfo("back.dgn"));
  ASSERT_EQ(got.size(), want.size()) << r.output;
  for (std::string f : want) {
    std::size_t ring = f.find("POLYGON ((");
    if (ring != std::string::npos) {
      std::size_t end = f.find("))", ring);
      f = f.substr(0, ring) + "LINESTRING (" + f.substr(ring + 10, end - ring - 10) + ")" +
          f.substr(end + 2);
      f.replace(f.find("Type=6 "), 7, "Type=4 ");
    }
    EXPECT_TRUE(std::find(got.begin(), got.end(), f) != got.end())
        << f << "\n" << ogrinfo("back.dgn");
  }
  // The text's style, its size among it, as GDAL reads it.
  auto label = [](const std::string& info) {
    std::size_t a = info.find("Style = LABEL(");
    return a == std::string::npos ? std::string() : info.substr(a, info.find('\n', a) - a);
  };
  EXPECT_NE(label(ogrinfo("in.dgn")), "");
  EXPECT_EQ(label(ogrinfo("back.dgn")), label(ogrinfo("in.dgn")));
}

// Every element class (4 bits, 0 to 15) is kept in IGDS-CLASS and written back from it.
TEST_F(IgdsExport, ElementClassesUpToFifteenComeBack) {
  DesignFile d;
  d.add(d.header(units()));
  const std::vector<int> classes{0, 1, 9, 10, 12, 15};
  for (std::size_t i = 0; i < classes.size(); ++i)
    d.add(d.line({0, 1000.0 * double(i)}, {2000, 1000.0 * double(i)}).lv(int(i) + 1).cls(classes[i]));
  import(write(d, "classes.dgn"), "cls");
  std::string acode = runBin("gvdump", {"table", "tablo", "CLS.ACODE"}, dir_).output;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    std::string m = "IGDS-LEVEL=" + std::to_string(i + 1) + " IGDS-GGNO=0 IGDS-CLASS=" +
                    std::to_string(classes[i]) + " ";
    EXPECT_TRUE(has(acode, m)) << m << "\n" << acode;
  }
  Outcome r = gavexec("igdsexport", {"cls", "cls.dgn", "0", "2", seed2d()});
  ASSERT_EQ(r.exit, 0) << r.output;
  std::map<int, int> byLevel;
  for (const Elem& e : elements((dir_ / "cls.dgn").string()))
    if (e.type == 3) byLevel[e.w[0] & 0x3F] = e.w[16] & 0x0F;
  ASSERT_EQ(byLevel.size(), classes.size()) << r.output;
  for (std::size_t i = 0; i < classes.size(); ++i) EXPECT_EQ(byLevel[int(i) + 1], classes[i]);
}

// A shape comes back as a line string over the same closed ring with its symbology: no class
// takes shapes, so SOURCE mode reports the fallback to the default element.
TEST_F(IgdsExport, ShapeComesBackAsALineStringOfTheSameRing) {
  if (!fs::exists("/usr/bin/ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.shape({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 0}}).lv(12).symb(6, 2, 3));
  import(write(d, "shape.dgn"), "cov");
  std::vector<std::string> want = features(ogrinfo("shape.dgn"));
  ASSERT_EQ(want.size(), 1u);
  ASSERT_TRUE(has(want[0], "Type=6 ")) << want[0];
  Outcome r = gavexec("igdsexport", {"cov", "back.dgn", "0", "3", "shape.dgn"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Invalid element conversion type 6 for N-ARC")) << r.output;
  EXPECT_TRUE(has(r.output, "Converting element corresponding to ACODE 'COV-ID'= 1 to default "
                            "LINESTRING element"))
      << r.output;
  std::vector<std::string> got = features(ogrinfo("back.dgn"));
  ASSERT_EQ(got.size(), 1u) << r.output;
  std::string same = want[0];
  same.replace(same.find("Type=6 "), 7, "Type=4 ");
  const std::string ring = "POLYGON ((0 0,4 0,4 3,0 3,0 0))";
  ASSERT_NE(same.find(ring), std::string::npos) << same;
  same.replace(same.find(ring), ring.size(), "LINESTRING (0 0,4 0,4 3,0 3,0 0)");
  EXPECT_EQ(got[0], same);
}

// A damaged feature file fails the conversion before a design file exists; a missing one only
// leaves its class out.
TEST_F(IgdsExport, DamagedFeatureFileFailsMissingOneDropsItsClass) {
  import(write(sample(), "in.dgn"), "cov");
  fs::copy(dir_ / "cov", dir_ / "keep", fs::copy_options::recursive);
  for (const char* file : {"arc.adf", "lab.adf"}) {
    fs::path f = dir_ / "cov" / file;
    ASSERT_TRUE(fs::exists(f)) << file;
    for (auto cut : {std::uintmax_t(0), fs::file_size(f) / 2, fs::file_size(f) - 1}) {
      fs::copy_file(dir_ / "keep" / file, f, fs::copy_options::overwrite_existing);
      fs::resize_file(f, cut);
      Outcome r = gavexec("igdsexport", {"cov", "damaged.dgn"});
      EXPECT_EQ(r.exit, 1) << file << " cut to " << cut << "\n" << r.output;
      EXPECT_TRUE(has(r.output, "is damaged")) << r.output;
      EXPECT_TRUE(has(r.output, "Coverage cov has a damaged feature file; nothing was converted"))
          << r.output;
      EXPECT_TRUE(has(r.output, "Conversion failed")) << r.output;
      EXPECT_FALSE(fs::exists(dir_ / "damaged.dgn")) << file << " cut to " << cut;
    }
    fs::copy_file(dir_ / "keep" / file, f, fs::copy_options::overwrite_existing);
  }
  // Without label points the points are not converted; the arcs still are.
  fs::remove(dir_ / "cov" / "lab.adf");
  Outcome r = gavexec("igdsexport", {"cov", "nolabels.dgn"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_FALSE(has(r.output, "Processing coverage POINTS....")) << r.output;
  EXPECT_TRUE(has(r.output, "Processing coverage ARCS....")) << r.output;
}

// Builds a coverage in the test's workspace with the feature library itself.
struct CoverBuilder {
  fs::path old;
  explicit CoverBuilder(const fs::path& dir) : old(fs::current_path()) {
    fs::current_path(dir);
    gvfeatReset();
  }
  ~CoverBuilder() {
    gvfeatCloseAll();
    gvfeatReset();
    fs::current_path(old);
  }
};

// Adds an attribute table to a coverage: item names, character items of 20 characters, the
// rows by record number.
void charTable(const std::string& cov, int32_t kind, const std::vector<std::string>& items,
               const std::vector<std::vector<std::string>>& rows) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of(cov), dir, user, prefix);
  Chars<64> name;
  TBLNAM(prefix, kind, name);
  int32_t h = -1, st = 0;
  TBLDEF(name, dir, user, 0, h, st);
  ASSERT_EQ(st, 0);
  for (const std::string& i : items) {
    TBLADI(h, 0, Field::of(i), Field::of(""), Field::of(""), kTblChar, 20, 20, -1, 0, 0, 0, 0, 0, 0, 0, st);
    ASSERT_EQ(st, 0) << i;
  }
  int32_t rec = 0;
  for (const auto& r : rows) {
    Chars<4096> buf;
    TBLIBF(h, buf, 4096, st);
    for (std::size_t k = 0; k < items.size(); ++k) {
      TblItem it;
      int32_t found = 0;
      TBLEXI(h, Field::of(items[k]), it, found);
      TBLENC(it, 0, Field::of(r[k]), static_cast<int32_t>(r[k].size()), 4096, buf, st);
    }
    TBLPUT(h, ++rec, buf, st);
  }
  TBLCLS(h);
}

ArcRecord arcOf(int32_t id, std::vector<double> xy) {
  ArcRecord a;
  a.id = id;
  a.xy = std::move(xy);
  return a;
}

// A VAX D-floating value from four element words.
double vaxValue(const Words& w, std::size_t at) {
  int exp = (w[at] >> 7) & 0xFF;
  if (exp == 0) return 0;
  uint64_t m = (uint64_t((w[at] & 0x7F) | 0x80) << 48) | (uint64_t(w[at + 1]) << 32) |
               (uint64_t(w[at + 2]) << 16) | w[at + 3];
  double v = std::ldexp(double(m), exp - 128 - 56);
  return (w[at] & 0x8000) ? -v : v;
}

// A curve given by radius with chord or delta becomes the short arc on the side that SIDE
// names, whatever the sign of the delta: each arc runs through the coverage's own vertices.
TEST_F(IgdsExport, CurvesTurnToTheirSideTheShortWay) {
  const double c = std::sqrt(0.5) * 100;
  const std::vector<double> ccw{100, 0, c, c, 0, 100}, cw{0, 100, c, c, 100, 0};
  struct Case {
    const char* what;
    std::vector<double> xy;
    std::vector<std::string> items;  // ANGLE DISTANCE RADIUS DELTA TANGENT ARCLENGTH SIDE
  };
  const std::vector<Case> cases{
      {"left, chord and radius", ccw, {"135", "141.4213562", "100", "", "", "", "L"}},
      {"right, chord and radius", cw, {"135", "141.4213562", "100", "", "", "", "R"}},
      {"left, negative delta", ccw, {"", "", "100", "-90", "", "", "L"}},
      {"right, negative delta", cw, {"", "", "100", "-90", "", "", "R"}},
      {"left, positive delta", ccw, {"", "", "100", "90", "", "", "L"}},
      {"right, positive delta", cw, {"", "", "100", "90", "", "", "R"}},
  };
  {
    CoverBuilder b(dir_);
    int32_t st = 0, h = 0, rec = 0;
    CCREAT(Field::of("turns"), st);
    ARCCRE(h, Field::of("turns"), 2, 0, st);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      ARCWT(h, rec = 0, arcOf(int32_t(i + 1), cases[i].xy));
      rows.push_back(cases[i].items);
    }
    gvFeatClose(h);
    charTable("turns", 2, {"ANGLE", "DISTANCE", "RADIUS", "DELTA", "TANGENT", "ARCLENGTH", "SIDE"},
              rows);
  }
  Outcome r = gavexec("igdsexport", {"turns", "turns.dgn", "0", "1", seed2d()});
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<const Elem*> arcs;
  std::vector<Elem> el = elements((dir_ / "turns.dgn").string());
  for (const Elem& e : el)
    if (e.type == 16) arcs.push_back(&e);
  ASSERT_EQ(arcs.size(), cases.size()) << r.output;
  auto i32 = [](const Elem& e, int n) { return int32_t(uint32_t(e.w[n - 1]) << 16 | e.w[n]); };
  // The coverage's vertices relative to the circle's centre (0, 0), in design units.
  const double upm = 100;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const Elem& e = *arcs[i];
    double start = i32(e, 19) / 360000.0 * M_PI / 180, sweep = i32(e, 21) / 360000.0 * M_PI / 180;
    double radius = vaxValue(e.w, 22);
    double xc = vaxValue(e.w, 32), yc = vaxValue(e.w, 36);
    EXPECT_NEAR(radius, 100 * upm, 0.01);
    EXPECT_NEAR(std::fabs(sweep), M_PI / 2, 1e-5) << "the short way";
    // The arc's ends and middle are the coverage's end vertices and middle vertex.
    auto at = [&](double a) { return std::pair{xc + radius * std::cos(a), yc + radius * std::sin(a)}; };
    auto [sx, sy] = at(start);
    auto [ex, ey] = at(start + sweep);
    auto [mx, my] = at(start + sweep / 2);
    const std::vector<double>& v = cases[i].xy;
    // The design file's origin from the range's low corner, which is the master point (0, 0)
    // for every case; the centre must be that point too.
    double ox = double(int32_t(uint32_t(i32(e, 3)) ^ 0x80000000u));
    double oy = double(int32_t(uint32_t(i32(e, 5)) ^ 0x80000000u));
    EXPECT_NEAR(xc, ox, 0.01);
    EXPECT_NEAR(yc, oy, 0.01);
    bool forward = std::hypot(sx - (ox + v[0] * upm), sy - (oy + v[1] * upm)) < 1;
    bool backward = std::hypot(sx - (ox + v[4] * upm), sy - (oy + v[5] * upm)) < 1;
    EXPECT_TRUE(forward || backward) << sx << " " << sy;
    const double* end = forward ? &v[4] : &v[0];
    EXPECT_NEAR(ex, ox + end[0] * upm, 1);
    EXPECT_NEAR(ey, oy + end[1] * upm, 1);
    EXPECT_NEAR(mx, ox + v[2] * upm, 1);
    EXPECT_NEAR(my, oy + v[3] * upm, 1);
  }
}

// An arc outside the design file's 32-bit range is skipped with the warning lines; the arcs
// before and after it are written and the run ends normally.
TEST_F(IgdsExport, OutOfRangeArcIsSkippedWithTheWarning) {
  {
    CoverBuilder b(dir_);
    int32_t st = 0, h = 0, rec = 0;
    CCREAT(Field::of("far"), st);
    ARCCRE(h, Field::of("far"), 2, 0, st);
    ARCWT(h, rec = 0, arcOf(1, {0, 0, 10, 10}));
    ARCWT(h, rec = 0, arcOf(2, {0, 0, 5e7, 0, 5e7, 10}));  // 5e9 design units at 100 a metre
    ARCWT(h, rec = 0, arcOf(3, {1, 1, 2, 2, 3, 1}));
    gvFeatClose(h);
  }
  // Without an .ACODE table: property-map mode with no map, so the defaults give the symbology.
  Outcome r = gavexec("igdsexport", {"far", "far.dgn", "0", "1", seed2d(), "2", " ", "NONE"});
  ASSERT_EQ(r.exit, 0) << r.output;
  for (const char* m : {"1 features skipped due to invalid coordinates.",
                        "IGDS coordinate values must be between -2147483648 and 2147483647.",
                        "Modify working units and/or global origin in seed design file.",
                        "From 3 ARC features:", "   1          LINE IGDS elements placed",
                        "   1          LINESTRING IGDS elements placed"})
    EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
  std::vector<Elem> el = elements((dir_ / "far.dgn").string());
  int lines = 0, strings = 0, deleted = 0;
  for (const Elem& e : el) {
    if (e.deleted) ++deleted;
    else if (e.type == 3) ++lines;
    else if (e.type == 4) ++strings;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(strings, 1);
  EXPECT_EQ(deleted, 0) << "nothing of the skipped arc was written";
}

TEST_F(IgdsExport, PolygonsWithIslandsBecomeOneComplexShapePerRing) {
  {
    CoverBuilder b(dir_);
    int32_t st = 0, h = 0, rec = 0;
    CCREAT(Field::of("poly"), st);
    ASSERT_EQ(st, 0);
    ARCCRE(h, Field::of("poly"), 2, 0, st);
    ARCWT(h, rec = 0, arcOf(1, {0, 0, 0, 10, 10, 10, 10, 0, 0, 0}));
    ARCWT(h, rec = 0, arcOf(2, {4, 4, 6, 4, 6, 6, 4, 6, 4, 4}));
    gvFeatClose(h);
    LABCRE(h, Field::of("poly"), 2, 0, st);
    LabelRecord l1{11, 2, 1, 1, {1, 1, 1, 1}}, l2{12, 3, 5, 5, {5, 5, 5, 5}};
    LABWT(h, rec = 0, l1);
    LABWT(h, rec = 0, l2);
    gvFeatClose(h);
    PALCRE(h, Field::of("poly"), 2, 0, st);
    auto pal = [&](std::vector<PalEntry> e) {
      PalRecord p;
      p.count = static_cast<int32_t>(e.size());
      p.entries = std::move(e);
      int32_t n = 0;
      PALWT(h, n, p);
    };
    pal({{-1, 0, 2}});
    pal({{1, 0, 1}, {0, 0, 0}, {-2, 0, 3}});
    pal({{2, 0, 2}});
    gvFeatClose(h);
    CNTCRE(h, Field::of("poly"), 2, 0, st);
    CntRecord c1, c2, c3;
    c2.labels = {1};
    c3.labels = {2};
    for (auto* c : {&c1, &c2, &c3}) CNTWT(h, rec = 0, *c);
    gvFeatClose(h);
  }
  Outcome r = gavexec("igdsexport", {"poly", "poly.dgn", "0", "1", seed2d(), "2", " ", "NONE",
                                     "FEATURES POLY ELEMENTS COMPLEXSHAPE"});
  ASSERT_EQ(r.exit, 0) << r.output;
  for (const char* m : {"Processing coverage POLYGONS....", "From 3 POLY features:",
                        "   3          COMPLEXSHAPE IGDS elements placed"})
    EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
  std::vector<Elem> el = elements((dir_ / "poly.dgn").string());
  std::vector<const Elem*> shapes;
  for (const Elem& e : el)
    if (e.type == 14) shapes.push_back(&e);
  ASSERT_EQ(shapes.size(), 3u);
  auto rng = [](const Elem& e, int n) { return (uint32_t(e.w[n - 1]) << 16 | e.w[n]) ^ 0x80000000u; };
  // The outer ring of polygon 2 and its island each have their own range (100 design units
  // to the master unit).
  EXPECT_EQ(int32_t(rng(*shapes[0], 3)), 0);
  EXPECT_EQ(int32_t(rng(*shapes[0], 9)), 1000);
  EXPECT_EQ(int32_t(rng(*shapes[1], 3)), 400);
  EXPECT_EQ(int32_t(rng(*shapes[1], 9)), 600);
  for (const Elem* s : shapes) {
    EXPECT_EQ(s->w[19], 1) << "one component";
    // Words in description: 5 after its word 19, plus a line string of 5 vertices.
    EXPECT_EQ(s->w[18], 5 + 19 + 4 * 5);
  }
  if (fs::exists("/usr/bin/ogrinfo")) {
    std::string info = ogrinfo("poly.dgn");
    EXPECT_TRUE(has(info, "POLYGON ((0 0,0 10,10 10,10 0,0 0))")) << info;
    EXPECT_TRUE(has(info, "POLYGON ((4 4,4 6,6 6,6 4,4 4))")) << info;
  }
}

TEST_F(IgdsExport, CurvesFromCoordinateGeometry) {
  {
    CoverBuilder b(dir_);
    int32_t st = 0, h = 0, rec = 0;
    CCREAT(Field::of("cogo"), st);
    ARCCRE(h, Field::of("cogo"), 2, 0, st);
    double c = std::sqrt(0.5) * 100;
    ARCWT(h, rec = 0, arcOf(1, {100, 0, c, c, 0, 100}));           // left quarter circle
    ARCWT(h, rec = 0, arcOf(2, {0, 100, c, c, 100, 0}));           // radius and delta only, right
    ARCWT(h, rec = 0, arcOf(3, {0, 0, 10, 10, 20, 0, 0, 0}));      // first and last vertex equal
    ARCWT(h, rec = 0, arcOf(4, {0, 0, 5, 5, 10, 0}));              // incomplete: a plain N-ARC
    gvFeatClose(h);
    charTable("cogo", 2, {"ANGLE", "DISTANCE", "RADIUS", "DELTA", "TANGENT", "ARCLENGTH", "SIDE"},
              {{"135", "141.42", "100", "90", "100", "157.08", "L"},
               {"", "", "100", "90", "", "", "R"},
               {"0", "10", "100", "90", "100", "157.08", "L"},
               {"", "141.42", "", "", "", "157.08", "L"}});
  }
  Outcome r = gavexec("igdsexport", {"cogo", "cogo.dgn", "0", "1", seed2d()});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Curve without a centre (zero chord or full circle) written as a line string of 4 vertices"))
      << r.output;
  std::vector<Elem> el = elements((dir_ / "cogo.dgn").string());
  std::vector<const Elem*> arcs, strings;
  for (const Elem& e : el) {
    if (e.type == 16) arcs.push_back(&e);
    if (e.type == 4) strings.push_back(&e);
  }
  ASSERT_EQ(arcs.size(), 2u) << r.output;
  EXPECT_EQ(strings.size(), 2u) << "the zero-chord curve and the incomplete one";
  auto i32 = [](const Elem& e, int n) { return int32_t(uint32_t(e.w[n - 1]) << 16 | e.w[n]); };
  // Start angle 0 and sweep 90 degrees counter-clockwise about (0, 0).
  EXPECT_EQ(i32(*arcs[0], 19), 0);
  // (pi is taken as 3.1415926535898, a little above pi, so 90 degrees truncates just below.)
  EXPECT_NEAR(i32(*arcs[0], 21), 90 * 360000, 1);
  // The right-turning curve runs counter-clockwise from the last vertex's direction.
  EXPECT_NEAR(i32(*arcs[1], 21), 90 * 360000, 1);
  EXPECT_NEAR(i32(*arcs[1], 19), 0, 2);
  if (fs::exists("/usr/bin/ogrinfo")) {
    std::string info = ogrinfo("cogo.dgn");
    EXPECT_TRUE(has(info, "Type (Integer) = 16")) << info;
  }
}

// A cell library with the cells of the tests: OAK, and NEST whose second component is itself a
// cell; with bad a damaged header in front whose count would move the read backwards.
std::string cellLibrary(const fs::path& dir, const std::string& name, bool bad) {
  // The library in the units of the bundled seed: 100 design units to the master unit.
  Units u;
  u.subPerMaster = 100;
  u.uorPerSub = 1;
  DesignFile lib;
  lib.add(lib.header(u));
  if (bad) lib.add(lib.libraryCell("BAD", {lib.line({0, 0}, {10, 10})}).overstate(-40));
  lib.add(lib.libraryCell("OAK", {lib.line({-100, -100}, {100, 100}).lv(9)}));
  lib.add(lib.libraryCell("NEST", {lib.line({0, 0}, {500, 500}), lib.cell("IN", {0, 0}, {lib.line({0, 0}, {1, 1})})}));
  lib.write((dir / name).string());
  return name;
}

TEST_F(IgdsExport, CellsFromALibrary) {
  {
    CoverBuilder b(dir_);
    int32_t st = 0, h = 0, rec = 0;
    CCREAT(Field::of("pts"), st);
    LABCRE(h, Field::of("pts"), 2, 0, st);
    LabelRecord a{1, 0, 10, 20, {2, 90, 10, 20}};   // scale 2, rotation 90
    LabelRecord n{2, 0, 30, 30, {30, 30, 30, 30}};  // placed as NEST
    LABWT(h, rec = 0, a);
    LABWT(h, rec = 0, n);
    gvFeatClose(h);
    charTable("pts", 1, {"CELL"}, {{"OAK"}, {"NEST"}});
  }
  cellLibrary(dir_, "lib.cel", false);
  cellLibrary(dir_, "bad.cel", true);
  // Property-map mode with a map that names the cell by the CELL item of the point table.
  {
    CoverBuilder b(dir_);
    Chars<128> dir;
    Chars<8> user;
    Chars<32> prefix;
    TBLGAV(Field::of("pts"), dir, user, prefix);
    int32_t h = -1, st = 0;
    TBLDEF(Field::of("PMAP"), dir, user, 0, h, st);
    ASSERT_EQ(st, 0);
    for (const char* i : {"FEATURE", "LEVEL", "TEXT"})
      TBLADI(h, 0, Field::of(i), Field::of(""), Field::of(""), kTblChar, 16, 16, -1, 0, 0, 0, 0, 0, 0, 0, st);
    Chars<4096> buf;
    TBLIBF(h, buf, 4096, st);
    std::vector<std::string> v = {"POINT", "12", "CELL"};
    int k = 0;
    for (const char* i : {"FEATURE", "LEVEL", "TEXT"}) {
      TblItem it;
      int32_t found = 0;
      TBLEXI(h, Field::of(i), it, found);
      TBLENC(it, 0, Field::of(v[std::size_t(k)]), int32_t(v[std::size_t(k)].size()), 4096, buf, st);
      ++k;
    }
    TBLPUT(h, 1, buf, st);
    TBLCLS(h);
  }
  Outcome r = gavexec("igdsexport", {"pts", "pts.dgn", "0", "1", seed2d(), "2", "lib.cel", "PMAP",
                                     "FEATURES POINT ELEMENTS CELL"});
  ASSERT_EQ(r.exit, 0) << r.output;
  // The nested cell stops its cell: what was written of it is marked deleted.
  EXPECT_TRUE(has(r.output, "WARNING Recursive definition of cells is not supported - ignoring this component")) << r.output;
  EXPECT_TRUE(has(r.output, "Error transform element type 2 (IGDSWL).")) << r.output;
  EXPECT_TRUE(has(r.output, "   1          CELL IGDS elements placed")) << r.output;
  std::vector<Elem> el = elements((dir_ / "pts.dgn").string());
  std::vector<const Elem*> live;
  for (const Elem& e : el)
    if (!e.deleted && e.type > 0 && e.type != 9 && e.type != 8 && e.type != 10 && e.type != 5) live.push_back(&e);
  ASSERT_EQ(live.size(), 2u) << "the OAK cell and its line";
  const Elem& cell = *live[0];
  ASSERT_EQ(cell.type, 2);
  EXPECT_EQ(cell.w[0] & 0x3F, 0);  // a cell header is on level 0; its levels are indicated
  auto i32 = [](const Elem& e, int n) { return int32_t(uint32_t(e.w[n - 1]) << 16 | e.w[n]); };
  // Rotation 90, scale 2: the cosine terms truncate to 0.
  EXPECT_EQ(i32(cell, 35), 0);
  EXPECT_EQ(i32(cell, 37), -429496);
  EXPECT_EQ(i32(cell, 39), 429496);
  EXPECT_EQ(i32(cell, 41), 0);
  // Level 12: bit 11 of word 23.
  EXPECT_EQ(cell.w[22], 1u << 11);
  // The line (-1,-1)-(1,1) turned by 90 degrees, doubled and moved to (10, 20).
  const Elem& line = *live[1];
  EXPECT_EQ(i32(line, 19), 1200);
  EXPECT_EQ(i32(line, 21), 1800);
  EXPECT_EQ(i32(line, 23), 800);
  EXPECT_EQ(i32(line, 25), 2200);
  std::size_t deleted = std::count_if(el.begin(), el.end(), [](const Elem& e) { return e.deleted; });
  EXPECT_EQ(deleted, 2u) << "the NEST header and its first component";
  // A library whose header would move the read position backwards is refused, not looped on.
  r = gavexec("igdsexport", {"pts", "bad.dgn", "0", "1", seed2d(), "2", "bad.cel", "PMAP",
                             "FEATURES POINT ELEMENTS CELL"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "is damaged")) << r.output;
}

TEST_F(IgdsExport, LinkagesFromTheWordFileOrRebuiltFromTheTables) {
  DesignFile d;
  d.add(d.header(units()));
  Words dmrs = {0x0001, 5, 7, 1}, data = {0x1007, 6513, 2, 3, 1, 2, 0, 0};
  d.add(d.line({0, 0}, {2000, 0}).lv(2).link(data));
  d.add(d.line({0, 0}, {1000, 0}).lv(3).link(dmrs));
  d.add(d.line({0, 0}, {3000, 0}).lv(4));
  write(d, "links.dgn");
  // The temporary linkage file goes into the scratch directory: the test's own.
  ::setenv("TMPDIR", dir_.c_str(), 1);
  struct Case {
    std::string layers;
    bool wordFile;
  };
  for (const Case& c : {Case{"$rest attboth\ny\n", true}, Case{"$rest item\ny\n", false}}) {
    std::string cov = c.wordFile ? "withfile" : "tables";
    Outcome r = gavexec("igdsimport", {"links.dgn", cov, "1", "-1000000", "-1000000", "1000000", "1000000", "1", "20"},
                        c.layers);
    ASSERT_EQ(r.exit, 0) << r.output;
    ASSERT_EQ(fs::exists(dir_ / (cov + ".alink")), c.wordFile) << r.output;
    // ACODE mode, and SOURCE mode, which copies the source element's linkage words.
    for (const char* mode : {"2", "3"}) {
      SCOPED_TRACE(std::string(cov) + " mode " + mode);
      std::string out = cov + mode + ".dgn";
      r = gavexec("igdsexport", {cov, out, "0", mode, "links.dgn"});
      ASSERT_EQ(r.exit, 0) << r.output;
      std::vector<Words> lines;
      for (const Elem& e : elements((dir_ / out).string()))
        if (e.type == 3) lines.push_back(e.w);
      ASSERT_EQ(lines.size(), 3u);
      // A line is 26 words; the linkage words follow, and the linkage bit is set.
      auto tail = [](const Words& w) { return Words(w.begin() + 26, w.end()); };
      std::map<int, Words> byLevel;
      for (const Words& w : lines) byLevel[w[0] & 0x3F] = tail(w);
      EXPECT_EQ(byLevel[2], data);
      EXPECT_EQ(byLevel[3], dmrs);
      EXPECT_TRUE(byLevel[4].empty());
      for (const Words& w : lines) EXPECT_EQ((w[16] & 0x0800) != 0, w.size() > 26);
    }
    for (const auto& f : fs::directory_iterator(dir_))
      EXPECT_NE(f.path().extension(), ".ALINK") << "temporary linkage file left: " << f.path();
  }
  ::unsetenv("TMPDIR");
}

// More linked features than any fixed hash table size: every element keeps its own linkage.
TEST_F(IgdsExport, EveryFeatureKeepsItsLinkagePastFiftyThousand) {
  constexpr int kFeatures = 60000;
  DesignFile d;
  d.add(d.header(units()));
  for (int i = 0; i < kFeatures; ++i) {
    Words dmrs = {0x0001, uint16_t(5 + i % 7), uint16_t(i & 0xFFFF), uint16_t(i >> 16)};
    d.add(d.line({0, double(i % 1000)}, {100, double(i % 1000)}).lv(2).link(dmrs));
  }
  write(d, "many.dgn");
  ::setenv("TMPDIR", dir_.c_str(), 1);
  Outcome r = gavexec("igdsimport", {"many.dgn", "many", "1", "-1000000", "-1000000", "1000000",
                                     "1000000", "1", "20"},
                      "$rest item\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  ASSERT_FALSE(fs::exists(dir_ / "many.alink")) << "the linkages are in the tables";
  r = gavexec("igdsexport", {"many", "many.dgn.out", "0", "2", "many.dgn"});
  ::unsetenv("TMPDIR");
  ASSERT_EQ(r.exit, 0) << r.output;
  int lines = 0, linked = 0;
  for (const Elem& e : elements((dir_ / "many.dgn.out").string())) {
    if (e.type != 3) continue;
    ++lines;
    if (e.w.size() != 30 || (e.w[16] & 0x0800) == 0) continue;
    // The user-ID of the element is its line number: its linkage carries that number.
    int id = lines - 1;
    Words want = {0x0001, uint16_t(5 + id % 7), uint16_t(id & 0xFFFF), uint16_t(id >> 16)};
    if (Words(e.w.begin() + 26, e.w.end()) == want) ++linked;
  }
  EXPECT_EQ(lines, kFeatures);
  EXPECT_EQ(linked, kFeatures);
}

// A text's size and rotation come back in the units they were given: multipliers and angles
// whose master value times the units falls an ulp short of the whole value keep it.
TEST_F(IgdsExport, TextSizesAndRotationsComeBackExactly) {
  DesignFile d;
  d.add(d.header(units()));
  const std::vector<int32_t> sizes{1000, 1003, 1007, 1019, 1084};
  const std::vector<int32_t> turns{0, 27, 49, 95, 4500000};  // 1/360000 degree
  for (std::size_t i = 0; i < sizes.size(); ++i)
    d.add(d.text({1000.0 * double(i), 0}, "T", sizes[i], turns[i] / 360000.0).lv(int(i) + 1));
  import(write(d, "sizes.dgn"), "sizes");
  Outcome r = gavexec("igdsexport", {"sizes", "back.dgn", "0", "3", "sizes.dgn", "2", " ", "NONE",
                                     "FEATURES ANNO"});
  ASSERT_EQ(r.exit, 0) << r.output;
  auto i32 = [](const Elem& e, int n) { return int32_t(uint32_t(e.w[n - 1]) << 16 | e.w[n]); };
  std::map<int, std::pair<int32_t, int32_t>> byLevel;
  for (const Elem& e : elements((dir_ / "back.dgn").string()))
    if (e.type == 17) byLevel[e.w[0] & 0x3F] = {i32(e, 20), i32(e, 24)};
  ASSERT_EQ(byLevel.size(), sizes.size()) << r.output;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(byLevel[int(i) + 1].first, sizes[i]) << i;
    EXPECT_EQ(byLevel[int(i) + 1].second, turns[i]) << i;
  }
}

TEST_F(IgdsExport, AnnotationAsTextNodes) {
  import(write(sample(), "in.dgn"), "cov");
  Outcome r = gavexec("igdsexport", {"cov", "node.dgn", "0", "1", seed2d(), "2", " ", "NONE",
                                     "FEATURES ANNO TIC ELEMENTS TEXTNODE TEXT"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "   1          TEXTNODE IGDS elements placed")) << r.output;
  std::vector<Elem> el = elements((dir_ / "node.dgn").string());
  auto node = std::find_if(el.begin(), el.end(), [](const Elem& e) { return e.type == 7; });
  ASSERT_NE(node, el.end());
  ASSERT_NE(node + 1, el.end());
  const Elem& text = *(node + 1);
  EXPECT_EQ(node->w.size(), 35u);
  EXPECT_EQ(text.type, 17);
  EXPECT_NE(text.w[0] & 0x80, 0) << "the text is a component";
  EXPECT_EQ(text.w.size(), 33u) << "30 words and the five characters of HELLO";
  EXPECT_EQ(node->w[18], 16 + 33) << "words in description";
  EXPECT_EQ(node->w[19], 1) << "one component";
  // The copied header tells the next graphic group and the next text node number.
  auto hdr = std::find_if(el.begin(), el.end(), [](const Elem& e) { return e.type == 9; });
  ASSERT_NE(hdr, el.end());
  EXPECT_EQ(hdr->w[1188 / 2], 1);
  EXPECT_EQ(hdr->w[1286 / 2], 2);
  if (fs::exists("/usr/bin/ogrinfo")) {
    std::string info = ogrinfo("node.dgn");
    EXPECT_TRUE(has(info, "Text (String) = HELLO")) << info;
  }
}
}  // namespace
