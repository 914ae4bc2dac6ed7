/*
 * Checks how the image library turns a name into a type code and a path, using small files written
 * into temporary directories. The first test runs a table of names through imgIdentifyName, and
 * the next two cover grids, stacks and GRASS maps, then the upper-case entries with their
 * fixed-length fields. The last one works on codes, names and extensions and writes no files.
 * Relative names are used for most lookups, so the files and the InDir object must be in place
 * before the call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// Parent directories are made first, so names such as "Ann/scene.tif" work. The stream is a
// temporary, closed at the end of its statement, so the bytes are on file before the library opens
// it.
void writeBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}
// The explicit length 8 keeps the zero bytes; without it the string would end after "II" and 0x2a.
const std::string kTiffLE("II\x2a\x00\x08\x00\x00\x00", 8);
const std::string kBmp("BM" + std::string(60, '\0'));
// 6 + 122 = 128 bytes, the size of the raw array in ErdasHeader.
const std::string kErdas = "HEAD74" + std::string(122, '\0');

struct Case {
  const char* what;
  std::vector<std::pair<const char*, std::string>> files;  // relative name, contents
  const char* name;
  int32_t type;
  const char* found;  // relative to the directory; "" for none
};
}  // namespace

TEST(ImageIdentify, TableOfNames) {
  // A lower-case ".tif" is accepted whatever the contents, while ".Tif" needs a TIFF header.
  // Contents can also overrule the extension: TIFF bytes in scene.bmp give 7, not 14.
  const Case cases[] = {
      {"extension without header", {{"scene.tif", "not a tiff"}}, "scene.tif", 7, "scene.tif"},
      {"mixed-case extension through the header", {{"scene.Tif", kTiffLE}}, "scene.Tif", 7, "scene.Tif"},
      {"mixed-case extension, no header", {{"scene.Tif", "plain"}}, "scene.Tif", -1, ""},
      {"TIFF named .bmp", {{"scene.bmp", kTiffLE}}, "scene.bmp", 7, "scene.bmp"},
      {"BMP by extension", {{"scene.bmp", kBmp}}, "scene.bmp", 14, "scene.bmp"},
      {"companion tif", {{"scene.tif", kTiffLE}}, "scene", 7, "scene.tif"},
      {"companion bmp before tif", {{"scene.tif", kTiffLE}, {"scene.bmp", kBmp}}, "scene", 14, "scene.bmp"},
      {"ERDAS .lan", {{"x.lan", kErdas}}, "x.lan", 3, "x.lan"},
      {"ERDAS companion needs its mark", {{"x.gis", "nothing"}, {"x.lan", kErdas}}, "x", 3, "x.lan"},
      {".lan without mark falls through", {{"x.lan", "nothing at all"}}, "x.lan", -1, ""},
      {"ADRG image with its general file", {{"ABCDEF01.IMG", "x"}, {"ABCDEF01.GEN", "x"}}, "ABCDEF01.IMG", 13,
       "ABCDEF01.IMG"},
      {"ADRG image without general file", {{"ABCDEF01.IMG", "x"}}, "ABCDEF01.IMG", -1, ""},
      {"ADRG legend by name", {{"ABCDEF01/ABCDEF01.L01", "x"}}, "ABCDEF01/ABCDEF01.L01", 13,
       "ABCDEF01/ABCDEF01.L01"},
      {"ADRG legend companion", {{"ABCDEF01/ABCDEF01.L01", "x"}}, "ABCDEF01/ABCDEF01", 13,
       "ABCDEF01/ABCDEF01.L01"},
      {"sun raster by magic", {{"r.ras", std::string("\x59\xa6\x6a\x95", 4) + std::string(28, '\0')}}, "r.ras", 2,
       "r.ras"},
      {"JPEG start", {{"p.jpg", std::string("\xff\xd8\xff\xe0", 4) + std::string(12, '\0')}}, "p.jpg", 15, "p.jpg"},
      {"bil extension", {{"a.bil", "x"}}, "a.bil", 8, "a.bil"},
      {"bsq companion", {{"a.BSQ", "x"}}, "a", 11, "a.BSQ"},
      {"lower-case retry", {{"scene.tif", "x"}}, "SCENE.TIF", 7, "scene.tif"},
      // The retries change the case of the image's own name: the user's directories keep theirs.
      {"lower-case retry below capitals", {{"Ann/scene.tif", "x"}}, "Ann/SCENE.TIF", 7, "Ann/scene.tif"},
      {"upper-case retry below capitals", {{"Ann/SCENE.TIF", "x"}}, "Ann/scene.tif", 7, "Ann/SCENE.TIF"},
      {"nothing", {}, "nothing", -1, ""},
  };
  // A fresh directory per case keeps one case's files from serving as companions in another.
  for (const Case& c : cases) {
    TempDir tmp;
    for (auto& [n, bytes] : c.files) writeBytes(tmp.path() / n, bytes);
    InDir in(tmp.path());
    std::string path;
    // 99 is no type code, so a call that leaves type untouched fails even the cases expecting -1.
    int32_t type = 99;
    int32_t r = imgIdentifyName(c.name, path, type);
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(r, c.type == -1 ? -1 : 1) << c.what;
    // Both sides must be in canonical form, or a temporary directory reached through a symbolic
    // link would not compare equal. An empty found expects an empty path.
    std::string want = *c.found ? fs::weakly_canonical(tmp.path() / c.found).string() : "";
    EXPECT_EQ(path, want) << c.what;
  }
}

TEST(ImageIdentify, GrassGridsAndStacks) {
  TempDir tmp;
  // The map lies outside the working directory, so only GISDBASE leads to it: location:mapset:map
  // becomes location/mapset/cell/map below that directory.
  writeBytes(tmp.path() / "db/spearfish/PERMANENT/cell/elevation", "x");
  fs::create_directories(tmp.path() / "work/elev");
  writeBytes(tmp.path() / "work/elev/grid.hdr", "");
  writeBytes(tmp.path() / "work/stk/stack.hdr", "");
  writeBytes(tmp.path() / "work/stk.tif", "x");  // a file of that name does not win over the stack
  InDir in(tmp.path() / "work");
  std::string path;
  int32_t type = 0;

  ::setenv("GISDBASE", (tmp.path() / "db").c_str(), 1);
  EXPECT_EQ(imgIdentifyName("spearfish:PERMANENT:elevation", path, type), 1);
  EXPECT_EQ(type, 4);
  // Compared without canonicalising, unlike the other paths: the result starts with the GISDBASE
  // text as it was set.
  EXPECT_EQ(path, (tmp.path() / "db/spearfish/PERMANENT/cell/elevation").string());
  EXPECT_EQ(imgIdentifyName("spearfish:PERMANENT:missing", path, type), -1);
  ::unsetenv("GISDBASE");

  EXPECT_EQ(imgIdentifyName("elev", path, type), 1);
  EXPECT_EQ(type, 10);
  EXPECT_EQ(path, fs::weakly_canonical(tmp.path() / "work/elev").string());
  // Type 10 stands for stacks as well as grids.
  EXPECT_EQ(imgIdentifyName("stk", path, type), 1);
  EXPECT_EQ(type, 10);
  // With flag 0 only a grid or stack counts, so stk.tif gives 0 although the file exists.
  int32_t flag = 0, result = 0;
  IMGCHK(Field::of("elev"), flag, result);
  EXPECT_EQ(result, 1);
  IMGCHK(Field::of("stk.tif"), flag, result);
  EXPECT_EQ(result, 0);
}

TEST(ImageIdentify, UpperCaseEntries) {
  TempDir tmp;
  writeBytes(tmp.path() / "scene.tif", "x");
  writeBytes(tmp.path() / "flat.svf", "x");
  InDir in(tmp.path());
  Chars<128> path;
  // Success is status 0 here, not the 1 of the lower-case routines; starting at 9 shows that the
  // call sets it.
  int32_t type = 0, status = 9;
  IMGIDN(type, Chars<32>("scene.tif"), path, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(path.str(), fs::weakly_canonical(tmp.path() / "scene.tif").string());
  // path still holds the previous result, so this also proves that a failure clears it.
  IMGIDN(type, Chars<32>("absent"), path, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(path.str(), "");

  // 128 characters is the shortest length refused. IMGEXI reports that as -1, which differs from
  // the 0 for a file that is absent.
  std::string longName(128, 'a');
  Chars<200> longField(longName);
  IMGIDN(type, longField, path, status);
  EXPECT_EQ(status, -1);
  Chars<32> format;
  int32_t exists = 0;
  IMGEXI(longField, format, exists);
  EXPECT_EQ(exists, -1);
  int32_t flag = 1, result = 1;
  // 127 + 4 = 131 characters are refused despite the known extension. The 64-character name below
  // passes with no such file present, since only the name is examined.
  IMGCHK(Chars<200>(std::string(127, 'a') + ".tif"), flag, result);
  EXPECT_EQ(result, 0);
  IMGCHK(Chars<200>(std::string(60, 'a') + ".TiF"), flag, result);
  EXPECT_EQ(result, 1);

  IMGEXI(Chars<32>("scene.tif"), format, exists);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(format.str(), "TIFF");
  // An SVF file is recognised yet exists stays 0; the format name tells it apart from an
  // unidentified one.
  IMGEXI(Chars<32>("flat.svf"), format, exists);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(format.str(), "SVF");
  IMGEXI(Chars<32>("absent"), format, exists);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(format.str(), "UNKNOWN");
}

TEST(ImageTypes, CodesNamesAndExtensions) {
  // Text matches as a prefix, ignoring case, so "G" gives 4. Names do not all map back: "GRAFILE"
  // gives -1 here, though code 100 yields that name below.
  struct { const char* name; int32_t code; } codes[] = {
      {"SUN", 2}, {"G", 4}, {"B", 8}, {"C", 1000}, {"", 0}, {"GRAFILE", -1}, {"tiff", 7}, {"NITF", 1002}, {"X", -1}};
  for (auto& c : codes) {
    int32_t code = 55;
    EXPECT_EQ(imgTypeCode(c.name, code), c.code) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
  std::string n;
  EXPECT_EQ(imgTypeName(n, 100), 1);
  EXPECT_EQ(n, "GRAFILE");
  EXPECT_EQ(imgTypeName(n, 0), -1);
  EXPECT_EQ(imgTypeName(n, 1001), 1);
  EXPECT_EQ(n, "CADRG");
  struct { int32_t code; const char* ext; } exts[] = {
      {2, ""}, {4, ""}, {10, ""}, {100, ""}, {1001, "."}, {1000, ".cib"}, {1002, ".ntf"}, {7, ".tif"}, {3, ".gis"}};
  for (auto& e : exts) {
    // Starting from "x" shows that the extension is appended, not assigned; the result is 0 even
    // when nothing is added.
    std::string s = "x";
    EXPECT_EQ(imgTypeExtension(e.code, s), 0);
    EXPECT_EQ(s, std::string("x") + e.ext) << e.code;
  }
  // ".ntf" is not among the known extensions, although code 1002 appends it. A hit returns the
  // position of the dot in the whole path: 5 in "dir/x.Tif".
  EXPECT_EQ(imgExtensionCheck("x.ntf"), -1);
  EXPECT_EQ(imgExtensionCheck("x.cib"), 1);
  EXPECT_EQ(imgExtensionCheck("dir/x.Tif"), 5);
  EXPECT_EQ(imgExtensionCheck("noext"), -1);
  EXPECT_EQ(imgDriverByIndex(3), nullptr);
  // ASSERT stops the test here, because the next line dereferences the pointer.
  ASSERT_NE(imgDriverById(1001), nullptr);
  EXPECT_STREQ(imgDriverById(1001)->extension, ".");
  std::string found;
  EXPECT_EQ(imgProbeDrivers("anything", found), 0);
}
