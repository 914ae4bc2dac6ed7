// The conversion in one process: small drawings converted with typed layer answers, checked
// through the coverage and table dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dxfimport/dxfimport.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/lines.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/dump.h"
#include "app/dxfimport/convtest.h"
#include "tests/support/gavtest.h"

namespace {

using namespace dxftest;

// Shared by most tests, which rely on its order and values. The point comes before the text, so
// their labels get ids 1 and 2. The last two pairs must stay ENDSEC and EOF, because
// OptionalXcodeItems inserts before them, and DamagedDrawingsFail cuts the text at the line's
// group 11 with value 10. Layer names are lower case here but upper case in the answers and
// tables.
const std::vector<std::pair<int, std::string>> kTwoLayers = {
    {0, "SECTION"}, {2, "ENTITIES"},
    {0, "LINE"},    {8, "roads"}, {62, "3"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "5"},
    {0, "POINT"},   {8, "wells"}, {10, "2"}, {20, "3"},
    {0, "TEXT"},    {8, "wells"}, {10, "4"}, {20, "4"}, {40, "1"}, {1, "W1"},
    {0, "ENDSEC"},  {0, "EOF"},
};

// An empty capture counts as no error, which also keeps back() off an empty list. Only the final
// line is judged, so a command that prints anything after its error fails this check.
bool lastIsError(const MessageCapture& cap) {
  return !cap.lines().empty() && cap.lines().back().first == Severity::Error;
}

TEST_F(ConvTest, LinesPointsAndTextOnTwoLayers) {
  // END closes the layer list and Y accepts it. WELLS without an option word yields a label for
  // the point, and both a label and an annotation for the text. The -1 is what convert gives when
  // the command returns without an end code.
  EXPECT_EQ(convert(drawing(kTwoLayers), {"ROADS ARCS", "WELLS", "END", "Y"}), -1);
  std::string d = dump();
  // The line alone sets this box. The text at 4 4 has two characters of height 1, so annotation()
  // gives it the box 4 4 to 6 5, which just touches the top edge without growing the boundary.
  EXPECT_NE(d.find("boundary 0 0 10 5"), std::string::npos) << d;
  // The four tics are the corners of the boundary, running from lower right to lower left, upper
  // left and upper right.
  EXPECT_NE(d.find("  tic 1 10 0\n  tic 2 0 0\n  tic 3 0 5\n  tic 4 10 5\n"), std::string::npos);
  EXPECT_NE(d.find("arcs 1\n  arc 1 id 1 nodes 0 0 polygons 0 0 points 2\n    0 0\n    10 5\n"),
            std::string::npos);
  EXPECT_NE(d.find("label 1 id 1 polygon 0 at 2 3"), std::string::npos);
  // The text gives no second point, so textLabel() uses its insertion point.
  EXPECT_NE(d.find("label 2 id 2 polygon 0 at 4 4"), std::string::npos);
  // Neither the text nor its layer gives a colour, so annotation() falls back to textColor, which
  // is 1. The height 1 comes from group 40, and level 1 is the first one handed out to a layer.
  EXPECT_NE(d.find("level 1 symbol 1 position 0 size 1 1 -100 text \"W1\" points 1"),
            std::string::npos);
  std::string a = table("COVER.ACODE"), x = table("COVER.XCODE");
  EXPECT_NE(a.find("row 1: COVER-ID=1 DXF-LAYER=ROADS DXF-COLOR=3"), std::string::npos) << a;
  EXPECT_NE(x.find("row 1: COVER-ID=1 DXF-LAYER=WELLS"), std::string::npos) << x;
  // The text names no style, and blankStyleIsStandard() fills in STANDARD before the row is
  // written. The items without a group in the drawing show their zero or blank defaults.
  EXPECT_NE(x.find("row 2: COVER-ID=2 DXF-LAYER=WELLS DXF-COLOR=0 DXF-THICKNESS=0.000 "
                   "DXF-TYPE=STANDARD DXF-ELEVATION=0.000 DXF-HANDLE= DXF-ANGLE=0.000 "
                   "DXF-SIZE=1.000 DXF-TEXT=W1"),
            std::string::npos)
      << x;
  EXPECT_TRUE(cap.has("         1 Arcs written."));
  EXPECT_TRUE(cap.has("         2 Labels written."));
  EXPECT_TRUE(cap.has("         1 Annotations written."));
  EXPECT_TRUE(cap.has("         1 Annotation levels."));
}

TEST_F(ConvTest, LayerOptionsDecideTheFeatures) {
  struct Case {
    std::vector<std::string> answers;
    // Expected counts for the one line, one point and one text. With POINTS the text is passed
    // over, giving one label; with TEXTPOINTS the point is passed over instead. $REST takes both
    // layers with all their features and needs no END before the Y. A sum of zero marks the case
    // that must fail.
    int arcs, labels, annos;
  } cases[] = {
      {{"ROADS ARCS", "WELLS POINTS", "END", "Y"}, 1, 1, 0},
      {{"WELLS TEXTANNO", "END", "Y"}, 0, 0, 1},
      {{"WELLS TEXTPOINTS", "END", "Y"}, 0, 1, 0},
      {{"$REST", "Y"}, 1, 2, 1},
      {{"ROADS NONE", "WELLS NONE", "END", "Y"}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers[0]);
    // Each case needs an empty workspace, since a coverage left by the case before would make the
    // command refuse to create cover.
    TearDown();
    SetUp();
    // A run that converts nothing ends in an error.
    EXPECT_EQ(convert(drawing(kTwoLayers), c.answers), c.arcs + c.labels + c.annos > 0 ? -1 : 0);
    // When nothing converts, the counts are not checked, because that run is judged by its end
    // code and the absent coverage.
    EXPECT_TRUE(cap.has("         " + std::to_string(c.arcs) + " Arcs written.") ||
                c.arcs + c.labels + c.annos == 0);
    EXPECT_TRUE(cap.has("         " + std::to_string(c.labels) + " Labels written.") ||
                c.arcs + c.labels + c.annos == 0);
    int32_t exists = 0;
    CEXIST(Field::of("cover"), exists);
    EXPECT_EQ(exists, c.arcs + c.labels + c.annos > 0 ? 1 : 0);
    EXPECT_EQ(table("COVER.ACODE").find("records") != std::string::npos, c.arcs > 0);
    // XCODE follows the labels alone. The TEXTANNO case makes an annotation but no XCODE table,
    // since annotation() writes no row while writeLabel() does.
    EXPECT_EQ(table("COVER.XCODE").find("records") != std::string::npos, c.labels > 0);
  }
}

// Drawings that convert nothing: the messages and no coverage afterwards.
TEST_F(ConvTest, NothingConvertedRemovesTheCoverage) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> answers;
    // Each case reaches zero features by another route: no entities section, entities of a kind
    // that is only counted, a line whose two ends are both 1 1, which DXFLIN counts instead of
    // writing, and a list answered with N.
    std::vector<const char*> messages;
  } cases[] = {
      {"no ENTITIES section",
       drawing({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"},
                {0, "EOF"}}),
       {"$REST", "Y"},
       {"EOF encountered on drawing.dxf", "No arcs, killing ACODE...",
        "No labels, killing XCODE...", "No features, killing coverage..."}},
      {"dimensions only",
       drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "DIMENSION"}, {8, "A"}, {0, "DIMENSION"},
                {8, "A"}, {0, "ENDSEC"}, {0, "EOF"}}),
       {"$REST", "Y"},
       {"2 Dimension entities skipped...", "No features, killing coverage..."}},
      {"zero-length line",
       drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "A"}, {10, "1"}, {20, "1"},
                {11, "1"}, {21, "1"}, {0, "ENDSEC"}, {0, "EOF"}}),
       {"$REST", "Y"},
       {"1 arcs not written out due to zero length...", "No features, killing coverage..."}},
      {"layer list refused", drawing(kTwoLayers), {"ROADS", "END", "N"},
       {"No features, killing coverage..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // It ends in an error that says no coverage was made.
    EXPECT_EQ(convert(c.text, c.answers), 0);
    EXPECT_TRUE(cap.has("coverage cover was not created.")) << cap.text();
    for (const char* m : c.messages) EXPECT_TRUE(cap.has(m)) << m << "\n" << cap.text();
    // Starting at 1 means that a CEXIST which left the value untouched would fail the check below.
    int32_t exists = 1;
    CEXIST(Field::of("cover"), exists);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(table("COVER.ACODE").find("records"), std::string::npos);
  }
}

TEST_F(ConvTest, EntitiesPastTheLayerLimitAreCounted) {
  // "$REST" takes the first of the 999 layers, so 998 drawing layers convert; the entities on
  // the other seven are not converted, and the run says so.
  std::vector<std::pair<int, std::string>> g = {{0, "SECTION"}, {2, "ENTITIES"}};
  // One point on each of the layers L0 to L1004. With one entry used by $REST, L0 to L997 fill the
  // other 998, and L998 to L1004 are left out. As layerNumber() counts entities and not layers,
  // the warning says seven only because each layer holds one point.
  for (int k = 0; k < 1005; ++k)
    g.insert(g.end(), {{0, "POINT"}, {8, std::string("L").append(std::to_string(k))}, {10, "1"}, {20, "2"}});
  g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  EXPECT_EQ(convert(drawing(g), {"$REST", "Y"}), -1);
  EXPECT_TRUE(cap.has("998 Labels written.")) << cap.text();
  // The severity matters as well as the text, so the captured lines are searched directly. One
  // matching line is enough.
  bool warned = false;
  for (const auto& [sev, line] : cap.lines())
    warned |= sev == Severity::Warn &&
              line == "7 entities not converted: their layers could not be registered (at most "
                      "999)...";
  EXPECT_TRUE(warned) << cap.text();
}

TEST_F(ConvTest, PluralNamesAndOnePointTics) {
  EXPECT_EQ(convert(drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINTS"}, {8, "A"},
                             {10, "7"}, {20, "8"}, {0, "POINTS"}, {8, "A"}, {10, "7"}, {20, "8"},
                             {0, "HATCH"}, {8, "A"}, {0, "LWPOLYLINE"}, {8, "A"}, {90, "2"},
                             {10, "1"}, {20, "1"}, {10, "2"}, {20, "2"}, {0, "SPLINE"}, {8, "A"},
                             {0, "MTEXT"}, {8, "A"}, {3, "part"}, {1, "rest"},
                             {0, "POINT"}, {8, "A"}, {10, "7"}, {20, "8"},
                             {0, "ENDSEC"}, {0, "EOF"}}),
                    {"$REST", "Y"}),
            -1);
  // These kinds must be reported and skipped without ending the run; the POINT placed after them
  // proves that reading goes on.
  for (const char* kind : {"HATCH", "LWPOLYLINE", "SPLINE", "MTEXT"})
    EXPECT_TRUE(cap.has(std::string("Unrecognized group ") + kind)) << kind;
  std::string d = dump();
  // Two POINTS and one POINT make three labels. The coordinates inside the LWPOLYLINE must not add
  // any.
  EXPECT_NE(d.find("labels 3"), std::string::npos) << d;
  // All labels lie at 7 8, so the boundary has no extent and its four corners fall on one point.
  EXPECT_NE(d.find("tic 1 7 8\n  tic 2 7 8\n  tic 3 7 8\n  tic 4 7 8"), std::string::npos) << d;
}

TEST_F(ConvTest, LayerTableGivesColourAndLineType) {
  // The table spells the layers in lower case and the entities in upper case, so the values arrive
  // only if both spellings reach the same layer entry.
  EXPECT_EQ(convert(drawing({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                             {0, "LAYER"}, {2, "roads"}, {62, "5"}, {6, "dashed"},
                             {0, "LAYER"}, {2, "rivers"}, {62, "4"}, {6, "CONTINUOUS"},
                             {0, "ENDTAB"}, {0, "ENDSEC"},
                             {0, "SECTION"}, {2, "ENTITIES"},
                             {0, "LINE"}, {8, "ROADS"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                             {0, "LINE"}, {8, "ROADS"}, {62, "3"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "1"},
                             {0, "LINE"}, {8, "RIVERS"}, {6, "DOT"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "2"},
                             {0, "ENDSEC"}, {0, "EOF"}}),
                    {"$REST ARCS", "Y"}),
            -1);
  std::string a = table("COVER.ACODE");
  // The first line has neither colour nor line type of its own and takes both, 5 and DASHED, from
  // its layer.
  EXPECT_NE(a.find("row 1: COVER-ID=1 DXF-LAYER=ROADS DXF-COLOR=5 DXF-THICKNESS=0.000 DXF-TYPE=DASHED"),
            std::string::npos) << a;
  // Colour and line type are inherited separately: here the entity's own 3 replaces the layer's 5,
  // while DASHED still comes from the layer.
  EXPECT_NE(a.find("row 2: COVER-ID=2 DXF-LAYER=ROADS DXF-COLOR=3 DXF-THICKNESS=0.000 DXF-TYPE=DASHED"),
            std::string::npos);
  // The reverse of row 2: the entity's own DOT wins and the colour 4 comes from the layer.
  EXPECT_NE(a.find("row 3: COVER-ID=3 DXF-LAYER=RIVERS DXF-COLOR=4 DXF-THICKNESS=0.000 DXF-TYPE=DOT"),
            std::string::npos);
}

TEST_F(ConvTest, OptionalXcodeItems) {
  struct Case {
    std::vector<std::string> answers;
    int32_t textWidth;
    // Whether each item is defined follows from the answers and widths, not from the entities
    // found: no entity lies on layer A. The last two cases give the same answers in opposite
    // order, and the attribute items appear only when BLOCKS is answered before INSERTS. Each case
    // still yields a label, without which XCODE would be removed.
    bool text, attrib, iid;
  } cases[] = {
      {{"WELLS TEXTPOINTS", "END", "Y"}, 40, true, false, false},
      {{"WELLS TEXTPOINTS", "END", "Y"}, 0, false, false, false},
      {{"WELLS POINTS", "END", "Y"}, 40, false, false, false},
      {{"WELLS ATPOINTS", "END", "Y"}, 40, true, true, true},
      {{"A INSERTS", "WELLS BLOCKS POINTS", "END", "Y"}, 40, false, false, false},
      {{"WELLS BLOCKS POINTS", "A INSERTS", "END", "Y"}, 40, false, true, true},
  };
  auto groups = kTwoLayers;
  // Two before the end is just ahead of ENDSEC, so the attribute stays inside the ENTITIES
  // section. The shared drawing is untouched, as groups is a copy.
  groups.insert(groups.end() - 2, {{0, "ATTRIB"}, {8, "wells"}, {10, "1"}, {20, "1"},
                                   {1, "42"}, {2, "DEPTH"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers[0] + " / " + c.answers[1]);
    TearDown();
    SetUp();
    EXPECT_EQ(convert(drawing(groups), c.answers, c.textWidth), -1);
    std::string x = table("COVER.XCODE");
    // The word "item" in front matches the definition of the column rather than a value in a row.
    EXPECT_EQ(x.find("item DXF-TEXT") != std::string::npos, c.text) << x;
    EXPECT_EQ(x.find("item DXF-ATTRIB") != std::string::npos, c.attrib);
    EXPECT_EQ(x.find("item DXF-IID") != std::string::npos, c.iid);
  }
}

// Damaged drawings fail the command and leave neither coverage nor tables.
TEST_F(ConvTest, DamagedDrawingsFail) {
  std::string good = drawing(kTwoLayers);
  // Keeps the line's start point and drops its end point. The cut falls between two groups, so the
  // error names the section and not a broken group.
  std::string cutInLine = good.substr(0, good.find("11\n10\n"));
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"group code not a number", drawing({{0, "SECTION"}, {2, "ENTITIES"}}) + "abc\nLINE\n",
       "a group that cannot be read near line 5"},
      {"coordinate not a number",
       drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {8, "A"}, {10, "1,5"}}),
       "a group that cannot be read near line 10"},
      {"missing value line", drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}}) + "10\n",
       "the file ends inside a group near line 7"},
      {"cut in the middle of an entity", cutInLine, "the file ends inside its ENTITIES section"},
      {"no ENDSEC", good.substr(0, good.find("0\nENDSEC")),
       "the file ends inside its ENTITIES section"},
      {"cut in the header", drawing({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}}),
       "the file ends without its EOF group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // In the "no ENDSEC" case all three entities are complete, yet none may be kept.
    EXPECT_EQ(convert(c.text, {"$REST", "Y"}), 0);
    EXPECT_TRUE(lastIsError(cap)) << cap.text();
    EXPECT_TRUE(cap.has("EOF encountered on drawing.dxf"));
    EXPECT_TRUE(cap.has(std::string("The DXF file drawing.dxf is damaged: ") + c.why + "."))
        << cap.text();
    EXPECT_TRUE(cap.has("Conversion failed; coverage cover was not created."));
    int32_t exists = 1;
    CEXIST(Field::of("cover"), exists);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(table("COVER.ACODE").find("records"), std::string::npos);
    EXPECT_EQ(table("COVER.XCODE").find("records"), std::string::npos);
  }
}

TEST_F(ConvTest, RefusedInputs) {
  // The end of the input at the layer prompt ends the command instead of asking again.
  EXPECT_EQ(convert(drawing(kTwoLayers), {"ROADS"}), 0);
  EXPECT_TRUE(lastIsError(cap));
  EXPECT_TRUE(cap.has("End of input at the layer prompt; nothing was converted."));
  int32_t exists = 1;
  CEXIST(Field::of("cover"), exists);
  EXPECT_EQ(exists, 0);

  // A coverage that exists already is left alone.
  cap.clear();
  EXPECT_EQ(convert(drawing(kTwoLayers), {"$REST", "Y"}), -1);
  cap.clear();
  // This drawing is empty and would end with 0 in any case, so the message below is what tells a
  // refusal apart from an empty conversion.
  EXPECT_EQ(convert(drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}}),
                    {"$REST", "Y"}),
            0);
  EXPECT_TRUE(cap.has("Unable to create coverage cover."));
  // The arc of the first run is still there, so the refused run neither replaced nor erased the
  // coverage.
  EXPECT_NE(dump().find("arcs 1"), std::string::npos);

  // A release-13 binary drawing.
  cap.clear();
  std::string r13 = "AutoCAD Binary DXF\r\n\x1a";
  // The zero bytes are added separately because a string built from a literal stops at the first
  // one. In the binary format one zero ends the signature, and the next two are a group code 0
  // stored in two bytes, as release 13 does.
  r13 += std::string(3, '\0') + "SECTION";
  r13.push_back('\0');
  EXPECT_EQ(convert(r13, {"$REST", "Y"}), 0);
  EXPECT_TRUE(cap.has("Release 13 binary DXF files are not supported."));
  EXPECT_TRUE(lastIsError(cap));

  cap.clear();
  std::ofstream("drawing.dxf") << "";
  // Calls the command directly, since convert would write and name drawing.dxf.
  EXPECT_EQ(endCode([&] {
              DXFCOV(Field::of("missing.dxf"), Field::of("other"), 0, 0);
            }),
            0);
  EXPECT_TRUE(cap.has("Error opening missing.dxf"));

  // Widths the XCODE row cannot hold are refused before anything is made; the largest that fit
  // give both items on the rows.
  struct Widths {
    int32_t text, attrib;
    // The sum must not exceed 4012: 4000 and 13 are refused, 4000 and 12 are accepted. Each width
    // must also be 0 or more by itself, as 80 and -1 add up to an acceptable 79. INT32_MAX and 1
    // would overflow a 32-bit sum, so the check must hold there too.
    bool refused;
  } widths[] = {{-5, 32, true}, {80, -1, true}, {4013, 0, true}, {4000, 13, true},
                {INT32_MAX, 1, true}, {4000, 12, false}, {0, 0, false}};
  for (const Widths& w : widths) {
    SCOPED_TRACE(std::to_string(w.text) + " " + std::to_string(w.attrib));
    TearDown();
    SetUp();
    // The message is checked for absence as well as presence, so a refusal from an earlier case
    // must not remain in the capture.
    cap.clear();
    EXPECT_EQ(convert(drawing(kTwoLayers), {"WELLS TEXTPOINTS ATPOINTS", "END", "Y"}, w.text,
                      w.attrib),
              w.refused ? 0 : -1);
    EXPECT_EQ(cap.has("The widths of DXF-TEXT and DXF-ATTRIB must be 0 or more and at most 4012 "
                      "together."),
              w.refused)
        << cap.text();
    int32_t made = 0;
    CEXIST(Field::of("cover"), made);
    EXPECT_EQ(made != 0, !w.refused);
    if (w.refused) {
      EXPECT_TRUE(lastIsError(cap));
    } else if (w.text > 0) {
      // Only 4000 and 12 gets here. The 12 in the item line below is that attribute width, so
      // another accepted case with text would need its own expected value.
      std::string x = table("COVER.XCODE");
      EXPECT_NE(x.find("DXF-TEXT=W1"), std::string::npos) << x;
      EXPECT_NE(x.find("item DXF-ATTRIB       C 12 12"), std::string::npos) << x;
    }
  }
}

}  // namespace
