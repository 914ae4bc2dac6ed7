// The "Description of Image" report of each kind of image, compared with golden texts
// (tests/imgdesc), and the description's own failures. Fixtures come from independent tools
// (netpbm, libjpeg's cjpeg, GDAL) where one writes the format; a case is skipped with its
// reason when its tool is missing. GAV_UPDATE_GOLDEN=1 rewrites the golden texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/nitf/nitfbuild.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
using imginftest::have;
// Tools that write to standard output are given "> file"; only their chatter on stderr is dropped.
bool run(const std::string& cmd) {
  std::string c = cmd.find('>') == std::string::npos ? cmd + " >/dev/null 2>&1" : cmd + " 2>/dev/null";
  // Success is an exit status of 0, so a command that the shell cannot find counts as failed.
  return std::system(c.c_str()) == 0;
}
void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A w x h grey ramp (PGM), colour ramp (PPM) or checker (PBM).
void pgm(const std::string& p, int w, int h) {
  std::string s = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h; ++i) s += char(i * 7 % 256);
  write(p, s);
}
// With colours set, pixels repeat that many colours, which a small palette can hold. With 0 the
// index itself is used: red repeats after 256 pixels, but green then shifts, so pixels 0 and 256
// still differ.
void ppm(const std::string& p, int w, int h, int colours) {
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h; ++i) {
    int k = colours ? i % colours : i;
    s += char(k % 256), s += char(k / 256 * 50 + k % 7), s += char(k * 7 % 256);
  }
  write(p, s);
}
void pbm(const std::string& p, int w, int h) {
  std::string s = "P1\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
  // Every third pixel, starting with the first, is 1, which is black in this format.
  for (int i = 0; i < w * h; ++i) s += (i % 3 ? "0 " : "1 ");
  write(p, s);
}
void put(const fs::path& p, const std::vector<std::string>& lines) {
  fs::create_directories(p.parent_path());
  writeLines(p, lines);
}
// One ERDAS statistics record (little-endian floats) for a band.
std::string erdasStats(int band, int mn, int mx, float mean, float sd) {
  // Records have a fixed length, so several bands are made by joining them. The maximum stands
  // before the minimum in the file, the reverse of the parameter order.
  std::string r(1152, '\0');
  std::memcpy(r.data(), "TRAIL74", 7);
  r[7] = char(band), r[8] = char(mx), r[9] = char(mn);
  std::memcpy(r.data() + 12, &mean, 4);
  std::memcpy(r.data() + 24, &sd, 4);
  return r;
}

// IMGINF then PRTIMG on the name; the report lines, or the messages when IMGINF fails.
std::string report(const std::string& name, int32_t* statusOut = nullptr) {
  MessageCapture cap;
  Chars<128> n(name), format("unchanged");
  int32_t cls = -5, comp = -5, cmap = -5, rot = -5, depth = -5, bands = -5, status = -5;
  std::array<int32_t, 2> size{};
  std::array<float, 4> stats{};
  std::array<double, 4> box{};
  std::array<double, 2> cell{};
  IMGINF(n, cls, format, comp, cmap, rot, depth, bands, size, stats, box, cell, status);
  if (statusOut) *statusOut = status;
  if (status != 0) return "IMGINF " + std::to_string(status) + ": " + cap.text() + " [" + format.str() + "]";
  // Messages from IMGINF must not mix with the report, of which just the lines of Report severity
  // are kept.
  cap.clear();
  int32_t ps = -5;
  PRTIMG(n, format, cls, comp, cmap, rot, depth, bands, size, stats, box, cell, ps);
  std::string out;
  for (auto& [sev, text] : cap.lines())
    if (sev == Severity::Report) out += text + "\n";
  if (ps != 0) out += "PRTIMG status " + std::to_string(ps) + "\n";
  return out;
}

// When rewriting is asked for, the text is stored first and then compared with what was stored, so
// the comparison still runs and also shows a failed write.
void golden(const std::string& name, const std::string& text) {
  fs::path g = fs::path(GAV_SOURCE_DIR) / "tests/imgdesc" / (name + ".txt");
  if (std::getenv("GAV_UPDATE_GOLDEN")) write(g.string(), text);
  EXPECT_EQ(text, fileBytes(g)) << "golden " << g;
}

// One image kind: golden names both the expected text and the trace shown on failure, and make
// builds the image with its companions, answering false when that fails.
struct Case {
  const char* golden;
  const char* image;        // the name described
  const char* tool;         // needed tool, or null
  std::function<bool(const TempDir&)> make;
};
}  // namespace

TEST(ImageDescription, ReportsOfEveryKind) {
  TempDir t;
  // The table names images without their directory, so the temporary one has to be current while
  // they are described.
  InDir in(t.path());
  const std::vector<Case> cases = {
      {"tiff-palette", "pal.tif", "pnmtotiff",
       [](const TempDir& d) {
         // Six colours are few enough for a colour map, which this case needs.
         ppm(d.file("pal.ppm"), 12, 8, 6);
         // A world file beside it places the image.
         writeLines(d.file("pal.tfw"), {"30", "0", "0", "-30", "500015", "4000985"});
         return run("pnmtotiff " + d.file("pal.ppm") + " > " + d.file("pal.tif"));
       }},
      {"tiff-gray", "gray.tif", "pnmtotiff",
       [](const TempDir& d) {
         pgm(d.file("gray.pgm"), 10, 6);
         // The last two numbers are the centre of the upper-left pixel. With cells of 2, the 10 by
         // 6 image covers x from 100 to 120 and y from 188 to 200.
         writeLines(d.file("gray.tfw"), {"2", "0", "0", "-2", "101", "199"});
         return run("pnmtotiff " + d.file("gray.pgm") + " > " + d.file("gray.tif"));
       }},
      {"tiff-mono", "mono.tif", "pnmtotiff",
       [](const TempDir& d) {
         // One bit per pixel and no world file beside it, so this also covers an image without a
         // stated position.
         pbm(d.file("mono.pbm"), 16, 4);
         return run("pnmtotiff " + d.file("mono.pbm") + " > " + d.file("mono.tif"));
       }},
      {"tiff-rgb", "rgb.tif", "pnmtotiff",
       [](const TempDir& d) {
         ppm(d.file("rgb.ppm"), 20, 10, 0);
         // The image has 200 distinct colours, which would fit a palette; -truecolor keeps it as
         // three bands.
         return run("pnmtotiff -truecolor " + d.file("rgb.ppm") + " > " + d.file("rgb.tif"));
       }},
      {"sun-truecolor", "true.rs", "pnmtorast",
       [](const TempDir& d) {
         ppm(d.file("true.ppm"), 20, 20, 0);  // 400 colours: no colour map
         return run("pnmtorast " + d.file("true.ppm") + " > " + d.file("true.rs"));
       }},
      {"sun-maptype2", "map2.rs", "pnmtorast",
       [](const TempDir& d) {
         ppm(d.file("map2.ppm"), 20, 20, 0);
         if (!run("pnmtorast " + d.file("map2.ppm") + " > " + d.file("map2.rs"))) return false;
         std::fstream f(d.file("map2.rs"), std::ios::in | std::ios::out | std::ios::binary);
         // The header consists of big-endian 32-bit words, and the map type is the seventh, bytes
         // 24 to 27. Byte 27 is its lowest, so this one byte changes the type and leaves the rest
         // of the file as the tool wrote it.
         f.seekp(27);
         f.put(2);  // map type 2: a raw colour map
         return bool(f);
       }},
      {"sun-gray", "gray8.rs", nullptr,
       [](const TempDir& d) {
         // An 8-bit Sun raster without a colour map (map type 0), written by hand.
         std::string h;
         // The words are magic, width, height, depth, data length, type, map type and map length.
         // The length 64 is 16 times 4 pixels of one byte, and the loop below writes the highest
         // byte first.
         for (uint32_t v : {0x59a66a95u, 16u, 4u, 8u, 64u, 1u, 0u, 0u})
           for (int k = 3; k >= 0; --k) h += char(v >> (8 * k));
         write(d.file("gray8.rs"), h + std::string(64, char(3)));
         return true;
       }},
      {"jfif-gray", "gray.jpg", "cjpeg",
       [](const TempDir& d) {
         pgm(d.file("g.pgm"), 24, 16);
         return run("cjpeg -grayscale " + d.file("g.pgm") + " > " + d.file("gray.jpg"));
       }},
      {"jfif-colour", "colour.jpg", "cjpeg",
       [](const TempDir& d) {
         ppm(d.file("c.ppm"), 32, 8, 0);
         return run("cjpeg " + d.file("c.ppm") + " > " + d.file("colour.jpg"));
       }},
      {"grid-nostats", "elev", nullptr,
       [](const TempDir& d) {
         // The image is a directory with a header inside. Its box is 300 by 150 units, which at a
         // cell size of 10 makes 30 columns and 15 rows. Nothing here supplies statistics, so the
         // report must take its shorter form.
         put(d.path() / "elev/grid.hdr",
             {"GRID", "CELLSIZE 10 10", "BOX 100 200 400 350", "TYPE INTEGER", "DEPTH 8", "COMPRESSION RUNLENGTH"});
         return true;
       }},
      {"erdas-stats", "scene.lan", "gdal_translate",
       [](const TempDir& d) {
         ppm(d.file("scene.ppm"), 20, 10, 0);
         if (!run("gdal_translate -of LAN " + d.file("scene.ppm") + " " + d.file("scene.lan"))) return false;
         // The statistics sit in a separate file beside the image. Fractions such as 127.5 and
         // 40.25 are exact in a float, so the expected text does not depend on rounding.
         write(d.file("scene.sta"), erdasStats(1, 3, 250, 127.5f, 40.25f) + erdasStats(2, 0, 9, 4.5f, 1.0f));
         return true;
       }},
      {"bil", "dem.bil", "gdal_translate",
       [](const TempDir& d) {
         pgm(d.file("dem.pgm"), 20, 10);
         // The corners span 200 by 100 units over 20 by 10 pixels, giving cells of 10 by 10.
         return run("gdal_translate -of EHdr -a_ullr 1000 2000 1200 1900 " + d.file("dem.pgm") + " " +
                    d.file("dem.bil"));
       }},
      {"grass", "loc:PERMANENT:soils", nullptr,
       [](const TempDir& d) {
         fs::path m = d.path() / "loc/PERMANENT";
         // The numbers have to agree with each other: 5 columns of 10 make the 50 units from west
         // to east, and 10 rows of 10 the 100 from south to north.
         put(m / "cellhd/soils", {"proj: 1", "zone: 13", "north: 4000100", "south: 4000000", "east: 500050",
                                  "west: 500000", "cols: 5", "rows: 10", "e-w resol: 10", "n-s resol: 10",
                                  "format: 0", "compressed: 1"});
         // No real cell data is written, so the description has to come from the header and colour
         // files.
         put(m / "cell/soils", {"x"});
         put(m / "colr/soils", {"% 1 3", "1:255:0:0", "2:0:255:0", "3:0:0:255"});
         return true;
       }},
      {"nitf", "plain.ntf", nullptr,
       [](const TempDir& d) {
         // Six rows of nine one-byte pixels need the 54 data bytes passed below.
         nitffix::Fields img = nitffix::imageSubheader(6, 9);
         write(d.file("plain.ntf"), nitffix::build(nitffix::fileHeader(), img, std::string(54, char(7))));
         return true;
       }},
      {"adrg", "ABCDEF01.IMG", "gdal_translate",
       [](const TempDir& d) {
         // The grid covers 256 times 0.00078125, or 0.2 degrees, in longitude and half that in
         // latitude, from 44.9 to 45.
         std::ofstream a(d.file("in.asc"));
         a << "ncols 256\nnrows 128\nxllcorner 10\nyllcorner 44.9\ncellsize 0.00078125\n";
         for (int r = 0; r < 128; ++r) {
           for (int c = 0; c < 256; ++c) a << (r + c) % 256 << ' ';
           a << '\n';
         }
         // Closing flushes the text to disk before the tool reads it.
         a.close();
         // Band 1 is given three times to make the three bands of the output. The command names
         // the .GEN file, while the case describes the .IMG that is created with it.
         return run("gdal_translate -q -of ADRG -ot Byte -b 1 -b 1 -b 1 -a_srs EPSG:4326 " + d.file("in.asc") + " " +
                    d.file("ABCDEF01.GEN"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // A missing tool skips just its own case; GTEST_SKIP would leave the test and drop the
    // remaining ones.
    if (c.tool && !have(c.tool)) {
      std::cout << "[  SKIPPED ] " << c.golden << ": " << c.tool << " is not installed\n";
      continue;
    }
    // A tool that is present but fails counts as an error, not as a skip, and ends the test there.
    ASSERT_TRUE(c.make(t)) << "fixture " << c.golden;
    golden(c.golden, report(c.image));
  }
}

TEST(ImageDescription, FailuresLeaveTheFormatField) {
  TempDir t;
  InDir in(t.path());
  int32_t status = 0;
  std::string r = report("nothing-here", &status);
  EXPECT_EQ(status, -1);
  EXPECT_NE(r.find("Unable to identify image nothing-here"), std::string::npos) << r;
  // The brackets hold the format as the caller passed it in, since IMGINF sets it after success
  // alone.
  EXPECT_NE(r.find("[unchanged]"), std::string::npos) << r;
  // A name of more than 128 characters is refused before anything is looked at.
  Chars<200> longName(std::string(129, 'a'));
  Chars<128> format("unchanged");
  // These stay without values because the length check returns before they are set; nothing below
  // reads them.
  int32_t cls, comp, cmap, rot, depth, bands;
  std::array<int32_t, 2> size{};
  std::array<float, 4> stats{};
  std::array<double, 4> box{};
  std::array<double, 2> cell{};
  IMGINF(longName, cls, format, comp, cmap, rot, depth, bands, size, stats, box, cell, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(format.str(), "unchanged");
  // A TIFF whose directory cannot be read fails at the transform.
  write(t.file("broken.tif"), std::string("II*\0\x40\0\0\0", 8));
  // The eight bytes are a valid little-endian TIFF start whose first directory is placed at byte
  // 64, beyond the end of the file. Identification therefore succeeds and the next step is the one
  // to fail.
  r = report("broken.tif", &status);
  EXPECT_EQ(status, -1);
  EXPECT_NE(r.find("Unable to get image to map transformation"), std::string::npos) << r;
}
