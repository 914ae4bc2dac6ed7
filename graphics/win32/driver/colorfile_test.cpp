// The colour file: lookups by name and by percentages over a small file, the lines that are
// skipped, and the text forms of a ColorSpec.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>
#include <string>

#include "graphics/win32/driver/colorfile.h"
#include "tests/support/gavtest.h"

namespace {

class ColorFile : public ::testing::Test {
 protected:
  void SetUp() override {
    writeLines(dir.path() / "colors.txt",
               {"0 0 0 100 \"black\"", "10 20 30", "0 0 0 0", "rem 1 2 3 4 white", "", "100 0 0 0 Process Cyan",
                "0 100 100 0 'red'", "50 0 0 0 red", "10 20 30 40 Dusk", "12.5 0 0 0 'light_blue'  "});
    setenv("GVCOLORFILE", dir.file("colors.txt").c_str(), 1);
  }
  void TearDown() override { unsetenv("GVCOLORFILE"); }
  TempDir dir;
};

TEST_F(ColorFile, NamesAreFoundIgnoringBlanksUnderscoresHyphensAndCase) {
  struct Case {
    const char* name;
    int32_t status;
    ColorValues v;
  };
  for (const Case& c : {Case{"black", 0, {-1, 0, 0, 0, 32000, 0}}, Case{"BLACK", 0, {-1, 0, 0, 0, 32000, 0}},
                        Case{"Bl-ack", 0, {-1, 0, 0, 0, 32000, 0}}, Case{"red", 0, {-1, 0, 32000, 32000, 0, 0}},
                        Case{"Process_Cyan", 0, {-1, 32000, 0, 0, 0, 0}},
                        Case{"Light Blue", 0, {-1, 4000, 0, 0, 0, 0}}, Case{"white", 2, {}}, Case{"rem", 2, {}}}) {
    ColorSpec s;
    s.w[0] = 77;
    EXPECT_EQ(colorFindByName(c.name, 0, s), c.status) << c.name;
    if (c.status != 0) {
      EXPECT_EQ(s.w[0], 77) << c.name;
      continue;
    }
    ColorValues v = colorSpecValues(s);
    EXPECT_EQ(v.kind, c.v.kind) << c.name;
    EXPECT_EQ(v.cyan, c.v.cyan) << c.name;
    EXPECT_EQ(v.magenta, c.v.magenta) << c.name;
    EXPECT_EQ(v.yellow, c.v.yellow) << c.name;
    EXPECT_EQ(v.black, c.v.black) << c.name;
    EXPECT_EQ(v.tint, c.v.tint) << c.name;
  }
  ColorSpec s;
  ASSERT_EQ(colorFindByName("black", 50, s), 0);
  EXPECT_EQ(colorSpecValues(s).tint, 16000);
  EXPECT_EQ(s.w[2], (32000 << 16) | 16000);  // black in the high half, tint in the low
  setenv("GVCOLORFILE", dir.file("none.txt").c_str(), 1);
  EXPECT_EQ(colorFindByName("black", 0, s), 1);
}

// Percentages that are no numbers or whose ink amounts leave their 16-bit fields make no colour
// line; the edge of the field still does. A lookup never converts them.
TEST_F(ColorFile, PercentagesOutOfRangeOrNoNumbersAreNoColourLines) {
  struct Case {
    const char* line;
    int32_t parsed;
  };
  const Case cases[] = {
      {"nan 0 0 0 bad", 1},          {"0 NAN 0 0 bad", 1},          {"0 0 inf 0 bad", 1},
      {"0 0 0 -infinity bad", 1},    {"1e9 0 0 0 bad", 1},          {"0 -1e9 0 0 bad", 1},
      {"102.4 0 0 0 bad", 1},        {"0 0 -102.4 0 bad", 1},       {"1e39 0 0 0 bad", 1},
      {"0 0 0 0x7fffffff bad", 1},   {"102.39 0 0 0 edge", 0},      {"0 0 0 -102.39 edge", 0},
      {"0 0 0 0 plain", 0},
  };
  for (const Case& c : cases) {
    float pct[4];
    char name[64];
    EXPECT_EQ(colorParseLine(c.line, pct, name, sizeof name), c.parsed) << c.line;
  }
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  lines.push_back("0 0 0 50 bad");
  writeLines(dir.path() / "fuzz.txt", lines);
  setenv("GVCOLORFILE", dir.file("fuzz.txt").c_str(), 1);
  ColorSpec s;
  // Every bad line is passed over: the first good "bad" line is the last one.
  ASSERT_EQ(colorFindByName("bad", 0, s), 0);
  EXPECT_EQ(colorSpecValues(s).black, 16000);
  ASSERT_EQ(colorFindByName("edge", 0, s), 0);
  EXPECT_EQ(colorSpecValues(s).cyan, 32764);
  // A tint beyond its field, or none at all, matches nothing and leaves the spec.
  for (double tint : {1e9, -200.0, std::nan("")}) {
    s.w[0] = 77;
    EXPECT_EQ(colorFindByName("bad", tint, s), 2) << tint;
    EXPECT_EQ(s.w[0], 77);
  }
  float want[4] = {std::nanf(""), 0, 0, 0};
  char name[64] = "unchanged";
  EXPECT_EQ(colorFindByValues(want, name, sizeof name), 1);
  EXPECT_STREQ(name, "unchanged");
}

TEST_F(ColorFile, PercentagesFindTheirNameWithinAHundredth) {
  struct Case {
    float pct[4];
    int32_t status;
    const char* name;
  };
  for (const Case& c : {Case{{10.004f, 20, 30, 40}, 0, "Dusk"}, Case{{10.02f, 20, 30, 40}, 1, ""},
                        Case{{100, 0, 0, 0}, 0, "Process Cyan"}, Case{{0, 0, 0, 0}, 1, ""}}) {
    char name[64] = "";
    EXPECT_EQ(colorFindByValues(c.pct, name, sizeof name), c.status) << c.pct[0];
    if (c.status == 0) {
      EXPECT_STREQ(name, c.name);
    }
  }
  float pct[4];
  char name[64];
  EXPECT_EQ(colorParseLine("1 2 3 4", pct, name, sizeof name), 1);
  EXPECT_EQ(colorParseLine("1 2 3 4    ", pct, name, sizeof name), 1);
  EXPECT_EQ(colorParseLine("1 2 3 4  \"Two Words\"\r\n", pct, name, sizeof name), 0);
  EXPECT_STREQ(name, "Two Words");
  EXPECT_EQ(colorNameDiffers("Light Blue", "LIGHT-BLUE"), 0);
  EXPECT_NE(colorNameDiffers("Light Blue", "Light Blu"), 0);
  colorNameKey("a_b-c d", name, sizeof name);
  EXPECT_STREQ(name, "ABCD");
}

TEST_F(ColorFile, TextFormsOfASpec) {
  // Only black has a name here.
  writeLines(dir.path() / "black.txt", {"0 0 0 100 \"black\""});
  setenv("GVCOLORFILE", dir.file("black.txt").c_str(), 1);
  auto ink = [](double c, double m, double y, double k, double t) {
    auto v = [](double p) { return static_cast<int16_t>(p * 320); };
    return colorSpecFrom(ColorValues{-1, v(c), v(m), v(y), v(k), v(t)});
  };
  struct Case {
    ColorSpec spec;
    const char* shortName;
    const char* string;
    const char* description;
  };
  for (const Case& c : {
           Case{ink(10, 20, 30, 40, 0), "C10_M20_Y30_K40", "'CMYK,10.000,20.000,30.000,40.000'",
                "Color: C-10.000% M-20.000% Y-30.000% K-40.000%"},
           Case{ink(0, 0, 0, 100, 0), "black", "'black'", "Color: C-0.000% M-0.000% Y-0.000% K-100.000% (black)"},
           Case{ink(0, 0, 0, 50, 50), "C0_M0_Y0_K50", "''black',SPOT,50.000'",
                "Color: C-0.000% M-0.000% Y-0.000% K-100.000% (black) SPOT 50%"},
           Case{ink(5, 0, 0, 0, -50), "C5_M0_Y0_K0", "'CMYK,10.000,0.000,0.000,0.000,SPOT,50.000,MASK'",
                "Color: C-10.000% M-0.000% Y-0.000% K-0.000% SPOT 50% MASK"},
           Case{colorSpecFrom(ColorValues{-1, 0, 0, 0, 32000, 32100}), "black", "''black',SPOT,KNOCKOUT'",
                "Color: C-0.000% M-0.000% Y-0.000% K-100.000% (black) SPOT KNOCKOUT"},
           Case{colorSpecFrom(ColorValues{7, 0, 0, 0, 0, 0}), "HARDWARE7", "7", "Color: Device color index 7"}}) {
    char text[128];
    float tint = 0;
    EXPECT_EQ(colorSpecShortName(c.spec, text, sizeof text, tint), 0);
    EXPECT_STREQ(text, c.shortName);
    EXPECT_EQ(colorSpecString(c.spec, text, sizeof text), 0);
    EXPECT_STREQ(text, c.string);
    EXPECT_EQ(colorSpecDescription(c.spec, text, sizeof text), 0);
    EXPECT_STREQ(text, c.description);
  }
  // The word layout survives a round trip bit for bit.
  ColorSpec s;
  s.w[0] = static_cast<int32_t>(0xFFFF7D00);
  s.w[1] = 0x12345678;
  s.w[2] = static_cast<int32_t>(0x80000001);
  ColorSpec back = colorSpecFrom(colorSpecValues(s));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.w[i], s.w[i]);
}

TEST(ColorFileInstalled, TheInstallationsFileNamesItsColours) {
  unsetenv("GVCOLORFILE");
  ColorSpec s;
  ASSERT_EQ(colorFindByName("white", 0, s), 0);
  EXPECT_EQ(colorSpecValues(s).kind, -1);
  EXPECT_EQ(colorFindByName("Process Cyan", 0, s), 0);
  EXPECT_EQ(colorFindByName("no such colour", 0, s), 2);
}

}  // namespace
