// ADRG companion files: synthetic ISO 8211 records at the readers' positions, and a set written
// by GDAL compared with gdalinfo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/nitf/iso8211build.h"
#include "tests/nitf/nitfbuild.h"
#include "tests/support/gavtest.h"

namespace {
using nitffix::FieldArea;
using nitffix::num;
using nitffix::writeIso8211;
using imginftest::have;
using imginftest::capture;

// Checks the ADRG readers against files built in a temporary directory. ImageRec, imageRecord and
// writeGen lay out a .GEN file with fields at the positions the reader uses, and georef collects
// the results of adrgGeoref in one Geo. The cases cover file kinds, images, overviews, .CPH files,
// legends and damaged input, and the last one compares the corners with gdalinfo for a set that
// GDAL wrote. Several expectations read adrgZone right after a georef call, since the next read
// may change it.
const double R = 111217.77777777778;

// The defaults make the sums easy: a resolution of 1296000 is one arc second per pixel, and the
// corner is at 10 east, 45 north.
struct ImageRec {
  std::string name;
  int zone = 3, nfl = 10, nfc = 12;
  std::string arv = "01296000", brv = "01296000";
  std::string lon = "+0100000.00", lat = "+450000.00";
  char tif = 'Y';
  std::vector<int> tiles;
};

FieldArea imageRecord(const ImageRec& r) {
  FieldArea a;
  a.at(10, r.name).at(128, num(r.zone, 2)).at(136, r.arv).at(144, r.brv).at(152, r.lon).at(163, r.lat);
  a.at(262, num(r.nfl, 3)).at(265, num(r.nfc, 3)).at(297, std::string(1, r.tif));
  // Tile numbers are five digits each, packed from position 345.
  for (std::size_t i = 0; i < r.tiles.size(); ++i) a.at(345 + 5 * i, num(r.tiles[i], 5));
  return a;
}

void writeGen(const std::string& path, const std::vector<ImageRec>& images) {
  std::vector<FieldArea> recs(3);
  // The reader skips records 0 and 2, but they must be present, since the image records are
  // expected from the fourth on.
  recs[0].at(0, "GEN");
  recs[1].at(10, num(static_cast<long long>(images.size()), 2));
  recs[2].at(0, "OVERVIEW");
  for (auto& i : images) recs.push_back(imageRecord(i));
  writeIso8211(path, recs);
}

struct Geo {
  // tiled starts at -5, which no reader stores, so an untouched flag can be told from 0 or 1.
  int32_t rc = 0;
  double ulx = 0, uly = 0, lrx = 0, lry = 0;
  int32_t cols = 0, rows = 0, tiled = -5;
};
Geo georef(const std::string& p) {
  Geo g;
  g.rc = adrgGeoref(p.c_str(), g.ulx, g.uly, g.lrx, g.lry, g.cols, g.rows, g.tiled);
  return g;
}

TEST(Adrg, FileKinds) {
  struct {
    const char* path;
    int kind;
  } cases[] = {{"a/ABCDEF01.CPH", 1}, {"x.cph", 1},  {"ABCDEF01.IMG", 2}, {"abcdef01.img", 2}, {"A.OVR", 3},
               {"a.ovr", 3},          {"A.L01", 4}, {"a.lxy", 4},         {"A.TIF", -1},      {"IMG", -1},
               {".Img", -1}};
  // Of the cases giving -1, IMG is shorter than four characters and .Img mixes upper and lower
  // case.
  for (auto& c : cases) EXPECT_EQ(adrgFileKind(c.path), c.kind) << c.path;
  double d;
  adrgParseAngle("-0453030.00", d);
  EXPECT_NEAR(d, -45.508333333333, 1e-9);
}

TEST(Adrg, ImageGeoreference) {
  TempDir t;
  std::string img = t.file("ABCDEF01.IMG");
  ImageRec other, mine;
  // Put first and given different sizes and flag, so that taking the wrong record would show in
  // the results.
  other.name = "ZZZZZZ01", other.nfl = 1, other.nfc = 1, other.tif = 'N';
  mine.name = "ABCDEF01";
  mine.tiles = {1, 2, 0, 3};
  writeGen(t.file("ABCDEF01.GEN"), {other, mine});
  Geo g = georef(img);
  ASSERT_EQ(g.rc, 1);
  // 10 and 45 degrees times 3600 give 36000 and 162000. The far corner is 12 * 128 - 1 = 1535 and
  // 10 * 128 - 1 = 1279 seconds away.
  EXPECT_NEAR(g.ulx, 36000, 1e-6);
  EXPECT_NEAR(g.uly, 162000, 1e-6);
  EXPECT_NEAR(g.lrx, 36000 + 1535, 1e-6);
  EXPECT_NEAR(g.lry, 162000 - 1279, 1e-6);
  EXPECT_EQ(g.cols, 12);
  EXPECT_EQ(g.rows, 10);
  EXPECT_EQ(g.tiled, 1);
  EXPECT_EQ(adrgZone, 3);
  double lat;
  int32_t nonPolar;
  adrgZoneLatitude(lat, nonPolar);
  // Zone 3 picks the fourth entry of the northern table.
  EXPECT_DOUBLE_EQ(lat, 0.9126082178192564);
  EXPECT_EQ(nonPolar, 1);
  std::vector<int16_t> map(4);
  // The map is read as 2 by 2 although the record says 10 by 12, because the caller's sizes
  // decide.
  EXPECT_EQ(adrgTileIndex(img.c_str(), map, 2, 2), 1);
  EXPECT_EQ(map, (std::vector<int16_t>{1, 2, 0, 3}));
  // A lower-case .gen beside it wins; without a matching name the last record counts.
  ImageRec lower = mine;
  // No record is now named like the image, so the count of 2 can come just from the last record of
  // the lower-case file.
  lower.name = "OTHERS01", lower.nfc = 2;
  writeGen(t.file("ABCDEF01.gen"), {lower});
  g = georef(img);
  ASSERT_EQ(g.rc, 1);
  EXPECT_EQ(g.cols, 2);
  // Removed so that the next call falls back to the .GEN file.
  std::filesystem::remove(t.file("ABCDEF01.gen"));
  // 85N: polar formulas with BRV in both directions.
  ImageRec polar = mine;
  // 40038400 / 400384 is 100 metres per pixel. An arv of 1 would give a vastly larger x, so the
  // expected 1535 * 100 shows that brv is used for both directions.
  polar.lat = "+850000.00", polar.lon = "+0000000.00", polar.arv = "00000001", polar.brv = "00400384";
  writeGen(t.file("ABCDEF01.GEN"), {polar});
  g = georef(img);
  ASSERT_EQ(g.rc, 1);
  EXPECT_NEAR(g.ulx, 0, 1e-6);
  // 85 north is 5 degrees from the pole, and longitude 0 puts the corner straight down the
  // negative y axis.
  EXPECT_NEAR(g.uly, -R * 5, 1e-6);
  EXPECT_NEAR(g.lrx, 1535 * 100.0, 1e-6);
  EXPECT_NEAR(g.lry, -R * 5 - 1279 * 100.0, 1e-6);
}

TEST(Adrg, OverviewCphAndLegend) {
  TempDir t;
  // Overview: record 3 of the .GEN file; south polar gives zone 18.
  std::vector<FieldArea> gen(3);
  // At 90 east and 85 south the sine is 1 and the cosine about 0, so the corner lies 5 degrees'
  // distance along x.
  gen[2].at(10, "ABCDEF01").at(20, "00400384").at(28, "00400384").at(36, "+0900000.00").at(47, "-850000.00");
  gen[2].at(82, "002").at(85, "003").at(117, "N").at(165, "0000100002000030000400005");
  // The sixth tile number: five numbers of five digits from 165 end at 189.
  gen[2].at(190, "00006");
  writeIso8211(t.file("ABCDEF01.GEN"), gen);
  Geo g = georef(t.file("ABCDEF01.OVR"));
  ASSERT_EQ(g.rc, 1);
  EXPECT_NEAR(g.ulx, R * 5, 1e-6);
  EXPECT_NEAR(g.uly, 0, 1e-6);
  // Three tile columns give 3 * 128 - 1 = 383 steps of 100 metres.
  EXPECT_NEAR(g.lrx, R * 5 + 383 * 100.0, 1e-6);
  EXPECT_EQ(g.cols, 3);
  EXPECT_EQ(g.rows, 2);
  EXPECT_EQ(g.tiled, 0);
  EXPECT_EQ(adrgZone, 18);
  double lat;
  int32_t nonPolar;
  adrgZoneLatitude(lat, nonPolar);
  EXPECT_DOUBLE_EQ(lat, -1.5707963267948701);
  EXPECT_EQ(nonPolar, 0);
  std::vector<int16_t> map(6);
  EXPECT_EQ(adrgTileIndex(t.file("ABCDEF01.OVR").c_str(), map, 2, 3), 1);
  EXPECT_EQ(map, (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(georef(t.file("XBCDEF01.OVR")).rc, -1);  // its name is not in record 3
  // .CPH: record 4 of the transmittal header.
  std::vector<FieldArea> thf(4);
  // Rows come first: 007 at 726, then columns 011 at 729.
  thf[3].at(726, "007011");
  writeIso8211(t.file("TRANSH01.THF"), thf);
  g = georef(t.file("ABCDEF01.CPH"));
  ASSERT_EQ(g.rc, 1);
  EXPECT_EQ(g.rows, 7);
  EXPECT_EQ(g.cols, 11);
  EXPECT_EQ(g.tiled, 0);
  EXPECT_EQ(g.ulx, -999999.0);
  EXPECT_EQ(g.lry, -999999.0);
  // A .CPH file has no tile map, so this fails whatever the size asked for.
  EXPECT_EQ(adrgTileIndex(t.file("ABCDEF01.CPH").c_str(), map, 1, 1), -1);
  // Legend: the .SOU file is named after the directory holding the legend.
  std::filesystem::create_directory(t.path() / "LEGENDS1");
  std::vector<FieldArea> sou(4);
  std::string p1 = "+0100000.00+450000.00", p2 = "+0110000.00+450000.00", p3 = "+0110000.00+440000.00";
  // Two legends are announced, and the fourth corner repeats the first, which the reader needs to
  // find the end of the list.
  sou[1].at(10, "02").at(12, "00").at(402, p1 + p2 + p3 + p1);
  sou[2].at(40, "001").at(43, "001").at(63, "OTHER001.L01").at(75, "Y");
  // The lower-case name must match the upper-case path. The sizes 4 and 5 differ from the first
  // legend's 1 and 1, which shows that the second was chosen.
  sou[3].at(40, "004").at(43, "005").at(63, "abcdef01.l02").at(75, "Y").at(123, "00009");
  writeIso8211(t.file("LEGENDS1/LEGENDS1.SOU"), sou);
  std::string legend = t.file("LEGENDS1/ABCDEF01.L02");
  g = georef(legend);
  ASSERT_EQ(g.rc, 1);
  EXPECT_EQ(g.rows, 4);
  EXPECT_EQ(g.cols, 5);
  EXPECT_EQ(g.tiled, 1);
  EXPECT_EQ(g.uly, -999999.0);
  std::vector<int16_t> one(1);
  EXPECT_EQ(adrgTileIndex(legend.c_str(), one, 1, 1), 1);
  EXPECT_EQ(one[0], 9);
}

TEST(Adrg, MissingAndShortFiles) {
  TempDir t;
  EXPECT_EQ(georef(t.file("ABCDEF01.IMG")).rc, -1);   // no .GEN
  EXPECT_EQ(georef(t.file("ABCDEF01.CPH")).rc, -1);   // no .THF
  EXPECT_EQ(georef(t.file("LEGENDS1/ABCDEF01.L01")).rc, -1);
  EXPECT_EQ(georef("x.L01").rc, -1);                   // too short for a .SOU name
  EXPECT_EQ(georef(t.file("ABCDEF01.TIF")).rc, -1);
  // An image record that ends before the fields read.
  std::vector<FieldArea> gen(4);
  gen[1].at(10, "01");
  // The data stop after the zone, while the resolution is read from position 136.
  gen[3].at(10, "ABCDEF01").at(128, "03");
  writeIso8211(t.file("ABCDEF01.GEN"), gen);
  EXPECT_EQ(georef(t.file("ABCDEF01.IMG")).rc, -1);
  // Fewer image records than counted.
  gen.pop_back();
  // The count still says 1, but the file now ends after the third record.
  writeIso8211(t.file("ABCDEF01.GEN"), gen);
  EXPECT_EQ(georef(t.file("ABCDEF01.IMG")).rc, -1);
  // A truncated record.
  std::string rec = nitffix::iso8211Record(FieldArea{}.at(10, "01"));
  // 30 bytes hold the whole 24-byte leader but just six bytes of what it announces.
  std::ofstream(t.file("ABCDEF01.GEN"), std::ios::binary) << rec.substr(0, 30);
  EXPECT_EQ(georef(t.file("ABCDEF01.IMG")).rc, -1);
}

TEST(Adrg, SetWrittenByGdal) {
  if (!have("gdal_translate") || !have("gdalinfo")) GTEST_SKIP() << "gdal-bin (gdal_translate) is not installed";
  TempDir t;
  std::string asc = t.file("in.asc");
  {
    std::ofstream a(asc);
    // 256 by 128 cells of 0.00078125 degrees cover 0.2 by 0.1 degrees, with the upper edge at 45
    // north, and fill exactly two tiles side by side.
    a << "ncols 256\nnrows 128\nxllcorner 10\nyllcorner 44.9\ncellsize 0.00078125\n";
    for (int r = 0; r < 128; ++r) {
      for (int c = 0; c < 256; ++c) a << (r + c) % 256 << ' ';
      a << '\n';
    }
  }
  std::string gen = t.file("ABCDEF01.GEN");
  // Band 1 is repeated three times because GDAL's ADRG driver writes three-band images.
  ASSERT_EQ(std::system(("gdal_translate -q -of ADRG -ot Byte -b 1 -b 1 -b 1 -a_srs EPSG:4326 " + asc + " " + gen +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  std::string info = capture("gdalinfo " + gen + " 2>&1");
  std::smatch m;
  double ulx = 0, uly = 0, lrx = 0, lry = 0, px = 0;
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Upper Left\s*\(\s*([-0-9.]+),\s*([-0-9.]+)\))"))) << info;
  ulx = std::stod(m[1]), uly = std::stod(m[2]);
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Lower Right\s*\(\s*([-0-9.]+),\s*([-0-9.]+)\))"))) << info;
  lrx = std::stod(m[1]), lry = std::stod(m[2]);
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pixel Size = \(([-0-9.]+),)"))) << info;
  px = std::stod(m[1]);
  EXPECT_EQ(adrgFileKind(t.file("ABCDEF01.IMG").c_str()), 2);
  Geo g = georef(t.file("ABCDEF01.IMG"));
  ASSERT_EQ(g.rc, 1);
  EXPECT_EQ(g.cols, 2);
  EXPECT_EQ(g.rows, 1);
  // One pixel of tolerance is needed because gdalinfo gives the outer edge of the last pixel,
  // while the reader counts 255 steps for 256 columns.
  double pixel = px * 3600;  // arc seconds
  EXPECT_NEAR(g.ulx, ulx * 3600, pixel);
  EXPECT_NEAR(g.uly, uly * 3600, pixel);
  EXPECT_NEAR(g.lrx, lrx * 3600, pixel);
  EXPECT_NEAR(g.lry, lry * 3600, pixel);
}

}  // namespace
