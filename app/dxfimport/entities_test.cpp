// Entity conversion: texts and their annotation boxes, faces, circles and arcs, attributes and
// insert numbers, polylines with bulges, and blocks replayed through INSERT.
#include <cmath>

#include "app/dxfimport/convtest.h"

namespace {

using namespace dxftest;
using Groups = std::vector<std::pair<int, std::string>>;
using Pt = std::pair<double, double>;

// Wraps the body in an ENTITIES section and ends it with EOF. A test that also needs a BLOCKS
// section can't use this and puts its groups together by hand for drawing().
std::string entities(Groups body) {
  Groups g = {{0, "SECTION"}, {2, "ENTITIES"}};
  g.insert(g.end(), body.begin(), body.end());
  g.push_back({0, "ENDSEC"});
  g.push_back({0, "EOF"});
  return drawing(g);
}

// Compares each coordinate to within 1e-9, for points that went through a sine, cosine or
// rotation. Points that must come out exactly as read are compared with EXPECT_EQ instead.
bool near(std::pair<double, double> p, double x, double y) {
  return std::fabs(p.first - x) < 1e-9 && std::fabs(p.second - y) < 1e-9;
}

class EntitiesTest : public ConvTest {
 protected:
  // Returns an empty string when the dump holds the text and the whole dump when it doesn't.
  // Comparing the result with "" therefore prints the full dump on a failure, which a plain bool
  // would not.
  std::string has(const std::string& text) {
    std::string d = dump();
    return d.find(text) != std::string::npos ? std::string() : d;
  }
};

// The second argument of convert holds the answers to the layer prompt: one line for each layer
// with its options, END to close the list and Y to accept it. Options may be shortened as long as
// they stay unique, so TEXTANNO stands for TEXTANNOTATIONS.
TEST_F(EntitiesTest, TextAnnotationAndLabel) {
  // Height 0: two placement points, the second 1 along the angle; a box of 1.0 by 0.25.
  ASSERT_EQ(convert(entities({{0, "TEXT"}, {8, "T"}, {10, "1"}, {20, "1"}, {1, "ABCD"}}),
                    {"T TEXTANNO", "END", "Y"}),
            -1);
  // The box starts at the insertion point 1 1, so 1.0 by 0.25 puts its far corner at 2 1.25.
  EXPECT_EQ(has("boundary 1 1 2 1.25"), "");
  EXPECT_EQ(has("size 0 0 -100 text \"ABCD\" points 2 arrows 0\n    1 1\n    2 1\n"), "");
  EXPECT_EQ(has("symbol 1"), "");  // colour 0 on a layer of colour 0: the default colour

  // The label stands at the alignment point, the annotation at the insertion point.
  TearDown();
  // A second conversion in one test needs the fixture taken down and set up again, so that ids,
  // tables and the layer list start afresh.
  SetUp();
  ASSERT_EQ(convert(entities({{0, "TEXT"}, {8, "T"}, {62, "6"}, {10, "1"}, {20, "1"}, {11, "5"},
                              {21, "6"}, {40, "2"}, {50, "90"}, {1, "AB"}}),
                    {"T TEXTANNO TEXTPOINTS", "END", "Y"}),
            -1);
  // Groups 11 and 21 give the alignment point 5 6, and groups 10 and 20 the insertion point 1 1.
  // The two differ here so that a mix-up of label and annotation shows.
  EXPECT_EQ(has("label 1 id 1 polygon 0 at 5 6"), "");
  // The symbol is the entity's own colour from group 62.
  EXPECT_EQ(has("anno 1 id 1 level 1 symbol 6"), "");
  EXPECT_EQ(has("text \"AB\" points 2 arrows 0\n    1 1\n"), "");
  std::string x = table("COVER.XCODE");
  EXPECT_NE(x.find("DXF-TYPE=STANDARD DXF-ELEVATION=0.000 DXF-HANDLE= DXF-ANGLE=90.000 "
                   "DXF-SIZE=2.000 DXF-TEXT=AB"),
            std::string::npos)
      << x;
}

// The blank text takes annotation id 1 but writes no annotation. X on layer T therefore gets id 2
// and Y on layer U id 3, while the count of annotations written stays at 2.
TEST_F(EntitiesTest, BlankTextUsesAnAnnotationId) {
  ASSERT_EQ(convert(entities({{0, "TEXT"}, {8, "T"}, {10, "1"}, {20, "1"}, {1, " "},
                              {0, "TEXT"}, {8, "T"}, {10, "3"}, {20, "3"}, {1, "X"},
                              {0, "TEXT"}, {8, "U"}, {10, "4"}, {20, "4"}, {1, "Y"}}),
                    {"T TEXTANNO TEXTPOINTS", "U TEXTANNO", "END", "Y"}),
            -1);
  EXPECT_EQ(has("anno 1 id 2 level 1"), "");
  EXPECT_EQ(has("anno 2 id 3 level 2"), "");  // levels in order of first use per layer
  EXPECT_TRUE(cap.has("         2 Annotations written."));
  EXPECT_TRUE(cap.has("         2 Annotation levels."));
}

// Five entities give four arcs, because the circle of radius 0 is dropped and only counted. The
// others keep the order of the drawing: SOLID, 3DFACE, ARC, CIRCLE.
TEST_F(EntitiesTest, FacesCirclesAndArcs) {
  ASSERT_EQ(convert(entities({{0, "SOLID"}, {8, "F"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                              {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"},
                              {0, "3DFACE"}, {8, "F"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                              {12, "1"}, {22, "1"},
                              {0, "CIRCLE"}, {8, "F"}, {10, "5"}, {20, "5"}, {40, "0"},
                              {0, "ARC"}, {8, "F"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "350"},
                              {51, "10"},
                              {0, "CIRCLE"}, {8, "F"}, {10, "0"}, {20, "0"}, {40, "1"}}),
                    {"F ARCS", "END", "Y"}),
            -1);
  std::vector<DumpArc> arcs = arcsOf(dump());
  ASSERT_EQ(arcs.size(), 4u);
  // A SOLID lists its corners in a zigzag, so the third and fourth change places in the outline.
  // The input order 0 0, 1 0, 0 1, 1 1 becomes the ring 0 0, 1 0, 1 1, 0 1 and back to the start.
  // Without the swap the outline would cross itself.
  std::vector<std::pair<double, double>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  EXPECT_EQ(arcs[0].pts, square);
  // This 3DFACE gives no fourth corner, so the ring closes after the third. Its corners are
  // already in ring order and aren't swapped.
  std::vector<std::pair<double, double>> triangle = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  EXPECT_EQ(arcs[1].pts, triangle);
  EXPECT_TRUE(cap.has("1 arcs not written out due to zero length..."));
  // The arc from 350 to 10 degrees runs through 0 degrees.
  const DumpArc& arc = arcs[2];
  ASSERT_GE(arc.pts.size(), 3u);
  // The divisor is the number of degrees in a radian. The start of 350 degrees comes back from
  // atan2 as -10, since atan2 answers between -180 and 180 degrees.
  EXPECT_NEAR(std::atan2(arc.pts.front().second, arc.pts.front().first), -10 / 57.29577951308232,
              1e-9);
  EXPECT_NEAR(std::atan2(arc.pts.back().second, arc.pts.back().first), 10 / 57.29577951308232,
              1e-9);
  // On radius 2 the smallest x within 10 degrees of the axis is 2 cos 10, about 1.97. An arc that
  // went the long way round, through 180 degrees, would reach x = -2 and fail here.
  for (const auto& p : arc.pts) EXPECT_GT(p.first, 1.9);
  // Twenty steps of one degree have 21 end points.
  EXPECT_EQ(arc.pts.size(), 21u);  // 20 degrees at one degree of arc
  // A full turn of 360 steps has 361 points, the first repeated at the end. One more is allowed
  // for rounding in the step count.
  EXPECT_GE(arcs[3].pts.size(), 361u);  // a full turn at one degree of arc
  EXPECT_LE(arcs[3].pts.size(), 362u);
  EXPECT_TRUE(near(arcs[3].pts.front(), 1, 0));
  // Compared without a tolerance: the last point has to be the very same number pair as the first,
  // or the ring would have a tiny gap.
  EXPECT_EQ(arcs[3].pts.back(), arcs[3].pts.front());  // closed exactly
  std::string a = table("COVER.ACODE");
  // DXF-CURVE is 1 in the row of a curve and 0 in the row of the straight-sided SOLID checked
  // below.
  EXPECT_NE(a.find("row 3: COVER-ID=3 DXF-LAYER=F DXF-COLOR=0 DXF-THICKNESS=0.000 DXF-TYPE= "
                   "DXF-ELEVATION=0.000 DXF-HANDLE= DXF-CURVE=1"),
            std::string::npos)
      << a;
  EXPECT_NE(a.find("row 1: COVER-ID=1 DXF-LAYER=F DXF-COLOR=0 DXF-THICKNESS=0.000 DXF-TYPE= "
                   "DXF-ELEVATION=0.000 DXF-HANDLE= DXF-CURVE=0"),
            std::string::npos);
}

// The first arc runs from 370 to 10 degrees, which is the same direction once a full turn is taken
// off. The second has angles so large that no usable sweep can be worked out from them.
TEST_F(EntitiesTest, ArcsWithoutLengthDoNotEndTheDrawing) {
  // Start and end in one direction past a full turn, angles that leave no sweep: each counts
  // as zero length and the line after them still converts.
  ASSERT_EQ(convert(entities({{0, "ARC"}, {8, "F"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "370"},
                              {51, "10"},
                              {0, "ARC"}, {8, "F"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "1e300"},
                              {51, "-1e300"},
                              {0, "LINE"}, {8, "F"}, {10, "5"}, {20, "5"}, {11, "6"}, {21, "6"}}),
                    {"F ARCS", "END", "Y"}),
            -1);
  std::vector<DumpArc> arcs = arcsOf(dump());
  ASSERT_EQ(arcs.size(), 1u) << cap.text();
  // The one arc left is the LINE that follows both, which shows that reading went on past them.
  EXPECT_TRUE(near(arcs[0].pts.front(), 5, 5));
  EXPECT_TRUE(cap.has("2 arcs not written out due to zero length...")) << cap.text();
  EXPECT_FALSE(cap.has("EOF encountered"));
}

// An ATTRIB takes the number of the INSERT it follows, up to the SEQEND. OAK comes before the
// SEQEND and carries DXF-IID=1. ASH comes after it, belongs to no insert and carries 0.
TEST_F(EntitiesTest, AttributesCarryTheInsertNumber) {
  ASSERT_EQ(convert(entities({{0, "INSERT"}, {8, "I"}, {2, "TREE"}, {10, "1"}, {20, "1"},
                              {41, "2.5"},
                              {0, "ATTRIB"}, {8, "A"}, {10, "1"}, {20, "2"}, {1, "OAK"}, {2, "KIND"},
                              {0, "SEQEND"}, {8, "I"},
                              {0, "ATTRIB"}, {8, "A"}, {10, "3"}, {20, "3"}, {1, "ASH"}, {2, "KIND"}}),
                    {"I INSERTS", "A ATPOINTS INSERTS", "END", "Y"}),
            -1);
  std::string x = table("COVER.XCODE");
  // In the row of an insert, DXF-ATTRIB holds the block name and DXF-SIZE the x scale from group
  // 41, here 2.5.
  EXPECT_NE(x.find("row 1: COVER-ID=1 DXF-LAYER=I DXF-COLOR=0 DXF-THICKNESS=0.000 DXF-TYPE= "
                   "DXF-ELEVATION=0.000 DXF-HANDLE= DXF-ANGLE=0.000 DXF-SIZE=2.500 DXF-TEXT= "
                   "DXF-ATTRIB=TREE DXF-IID=1"),
            std::string::npos)
      << x;
  // In the row of an attribute, DXF-TEXT holds its value from group 1 and DXF-ATTRIB its tag from
  // group 2.
  EXPECT_NE(x.find("row 2: COVER-ID=2 DXF-LAYER=A DXF-COLOR=0 DXF-THICKNESS=0.000 "
                   "DXF-TYPE=STANDARD DXF-ELEVATION=0.000 DXF-HANDLE= DXF-ANGLE=0.000 "
                   "DXF-SIZE=0.000 DXF-TEXT=OAK DXF-ATTRIB=KIND DXF-IID=1"),
            std::string::npos);
  EXPECT_NE(x.find("DXF-TEXT=ASH DXF-ATTRIB=KIND DXF-IID=0"), std::string::npos);
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 means four times 45 degrees, a
// semicircle. A positive bulge turns counterclockwise from the first vertex to the second. From 0
// 0 to 2 0 the centre is 1 0 and the radius 1, and the arc passes through 1 -1.
TEST_F(EntitiesTest, BulgedPolylines) {
  auto poly = [](const char* bulge, bool closed, Groups extra = {}) {
    Groups g = {{0, "POLYLINE"}, {8, "P"}, {70, closed ? "1" : "0"},
                {0, "VERTEX"},   {8, "P"}, {10, "0"},  {20, "0"}, {42, bulge},
                {0, "VERTEX"},   {8, "P"}, {10, "2"},  {20, "0"}};
    g.insert(g.end(), extra.begin(), extra.end());
    g.push_back({0, "SEQEND"});
    return entities(g);
  };
  struct Case {
    const char* name;
    std::string text;
    double midY;  // y of the arc's middle vertex
  } cases[] = {
      {"bulge 1 passes below the chord", poly("1", false), -1},
      {"bulge -1 passes above", poly("-1", false), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_EQ(convert(c.text, {"P ARCS", "END", "Y"}), -1);
    std::vector<DumpArc> arcs = arcsOf(dump());
    ASSERT_EQ(arcs.size(), 1u);
    const auto& pts = arcs[0].pts;
    EXPECT_EQ(pts.front(), Pt(0, 0));  // the polyline's own vertices, exactly
    EXPECT_EQ(pts.back(), Pt(2, 0));
    // The entry at half the size is the midpoint of the arc only if the number of points is odd,
    // that is, if the semicircle is cut into an even number of steps.
    EXPECT_TRUE(near(pts[pts.size() / 2], 1, c.midY)) << pts[pts.size() / 2].second;
    // Each vertex has to lie on the circle of radius 1 about 1 0, so a flattened or shifted arc
    // fails even if its ends and middle are right.
    for (const auto& p : pts) EXPECT_NEAR(std::hypot(p.first - 1, p.second), 1, 1e-9);
    EXPECT_NE(table("COVER.ACODE").find("DXF-CURVE=1"), std::string::npos);
  }
  // A closed polyline whose last vertex has bulge 1 closes with a semicircle.
  TearDown();
  SetUp();
  // The bulge of the last vertex belongs to the closing segment, from 2 0 back to 0 0.
  // Counterclockwise in that direction means over the top, so the middle is 1 1 and not 1 -1.
  ASSERT_EQ(convert(entities({{0, "POLYLINE"}, {8, "P"}, {70, "1"}, {0, "VERTEX"}, {10, "0"},
                              {20, "0"}, {0, "VERTEX"}, {10, "2"}, {20, "0"}, {42, "1"},
                              {0, "SEQEND"}}),
                    {"P ARCS", "END", "Y"}),
            -1);
  std::vector<DumpArc> arcs = arcsOf(dump());
  // The straight part and the curved part are written as separate arcs, but both carry the id of
  // the one polyline.
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[0].pts, (std::vector<std::pair<double, double>>{{0, 0}, {2, 0}}));
  EXPECT_EQ(arcs[1].pts.front(), Pt(2, 0));
  EXPECT_EQ(arcs[1].pts.back(), Pt(0, 0));
  EXPECT_TRUE(near(arcs[1].pts[arcs[1].pts.size() / 2], 1, 1));
  EXPECT_EQ(arcs[0].id, arcs[1].id);
}

// An arc holds at most 500 points here, and each further piece starts by repeating the last point
// of the piece before. The 1200 vertices split into 500, then 1 + 499, then 1 + 201, which gives
// the sizes 500, 500 and 202.
TEST_F(EntitiesTest, LongPolylineIsThreeArcsWithOneRow) {
  Groups g = {{0, "POLYLINE"}, {8, "P"}};
  for (int k = 0; k < 1200; ++k) {
    g.push_back({0, "VERTEX"});
    g.push_back({10, std::to_string(k)});
    g.push_back({20, std::to_string(k % 2)});
  }
  // Flag 16 in group 70 marks the frame point. If it were taken as a vertex, the last x would be
  // 9999 instead of 1199.
  g.push_back({0, "VERTEX"});  // a spline frame point contributes nothing
  g.push_back({10, "9999"});
  g.push_back({70, "16"});
  g.push_back({0, "SEQEND"});
  g.push_back({0, "POLYLINE"});  // a layer without ARCS uses no arc id
  g.push_back({8, "Q"});
  g.push_back({0, "VERTEX"});
  g.push_back({10, "5"});
  g.push_back({0, "VERTEX"});
  g.push_back({10, "6"});
  g.push_back({0, "SEQEND"});
  g.push_back({0, "LINE"});
  g.push_back({8, "P"});
  g.push_back({11, "1"});
  ASSERT_EQ(convert(entities(g), {"P ARCS", "Q POINTS", "END", "Y"}), -1);
  std::vector<DumpArc> arcs = arcsOf(dump());
  ASSERT_EQ(arcs.size(), 4u);
  EXPECT_EQ(arcs[0].pts.size(), 500u);
  EXPECT_EQ(arcs[1].pts.size(), 500u);
  EXPECT_EQ(arcs[2].pts.size(), 202u);
  EXPECT_EQ(arcs[1].pts.front(), arcs[0].pts.back());
  EXPECT_EQ(arcs[2].pts.front(), arcs[1].pts.back());
  EXPECT_EQ(arcs[2].pts.back().first, 1199);
  EXPECT_EQ(arcs[0].id, 1);
  EXPECT_EQ(arcs[2].id, 1);
  // The LINE gets id 2 straight after the long polyline, so the polyline on layer Q between them
  // took none.
  EXPECT_EQ(arcs[3].id, 2);
  EXPECT_TRUE(cap.has("         4 Arcs written."));
  std::string a = table("COVER.ACODE");
  // Four arcs but two records: the three pieces share the single row of id 1.
  EXPECT_NE(a.find("records 2"), std::string::npos) << a;
}

// An insert moves the block's base point to the insertion point, after scaling and turning about
// that base. The base of SIGN is 1 1, so its line from 1 1 to 2 1 counts as 0 0 to 1 0.
TEST_F(EntitiesTest, BlocksReplayedThroughInsert) {
  Groups blocks = {{0, "SECTION"}, {2, "BLOCKS"},
                   {0, "BLOCK"}, {8, "0"}, {2, "SIGN"}, {70, "0"}, {10, "1"}, {20, "1"},
                   {0, "LINE"}, {8, "B"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "1"},
                   {0, "ENDBLK"},
                   {0, "BLOCK"}, {2, "TAGS"}, {10, "0"}, {20, "0"},
                   {0, "ATTDEF"}, {8, "B"}, {1, "X"}, {2, "T"},
                   {0, "ENDBLK"},
                   {0, "ENDSEC"}};
  // Turned by 90 degrees and placed at 10 10, the line runs to 10 11. With x scale 2 at 20 0 it
  // runs to 22 0; the y scale of 3 changes nothing, as the line has no height above the base. NONE
  // names no block, and the two inserts of it must not stop the entities after them.
  Groups body = {{0, "INSERT"}, {8, "I"}, {2, "SIGN"}, {10, "10"}, {20, "10"}, {50, "90"},
                 {0, "INSERT"}, {8, "I"}, {2, "SIGN"}, {10, "20"}, {20, "0"}, {41, "2"}, {42, "3"},
                 {0, "INSERT"}, {8, "I"}, {2, "TAGS"}, {10, "0"}, {20, "0"},
                 {0, "INSERT"}, {8, "I"}, {2, "NONE"}, {10, "0"}, {20, "0"},
                 {0, "INSERT"}, {8, "I"}, {2, "NONE"}, {10, "0"}, {20, "0"},
                 {0, "ATTRIB"}, {8, "A"}, {10, "7"}, {20, "7"}, {1, "V"}, {2, "T"}};
  Groups g = blocks;
  g.push_back({0, "SECTION"});
  g.push_back({2, "ENTITIES"});
  g.insert(g.end(), body.begin(), body.end());
  g.push_back({0, "ENDSEC"});
  g.push_back({0, "EOF"});
  ASSERT_EQ(convert(drawing(g), {"I BLOCKS", "B ARCS", "A ATPOINTS", "END", "Y"}), -1);
  std::vector<DumpArc> arcs = arcsOf(dump());
  ASSERT_EQ(arcs.size(), 2u) << dump();
  EXPECT_TRUE(near(arcs[0].pts[0], 10, 10));
  EXPECT_TRUE(near(arcs[0].pts[1], 10, 11));
  EXPECT_TRUE(near(arcs[1].pts[0], 20, 0));
  EXPECT_TRUE(near(arcs[1].pts[1], 22, 0));
  // The single label comes from the ATTRIB, so neither the ATTDEF inside TAGS nor the inserts
  // themselves leave one.
  EXPECT_EQ(has("labels 1\n  label 1 id 1 polygon 0 at 7 7"), "");  // the ATTRIB after them
}

// Each block draws one line at its own height and inserts the next block, so the number of arcs
// tells how deep the replay went.
TEST_F(EntitiesTest, NineNestedInsertsStopAtTheLimit) {
  Groups g = {{0, "SECTION"}, {2, "BLOCKS"}};
  for (int k = 1; k <= 9; ++k) {
    g.insert(g.end(), {{0, "BLOCK"}, {2, std::string("B").append(std::to_string(k))}, {10, "0"}, {20, "0"},
                       {0, "LINE"}, {8, "L"}, {10, "0"}, {20, std::to_string(k)}, {11, "1"},
                       {21, std::to_string(k)}});
    // B9 is the innermost block and inserts nothing.
    if (k < 9)
      g.insert(g.end(), {{0, "INSERT"}, {8, "I"}, {2, std::string("B").append(std::to_string(k + 1))}, {10, "0"},
                         {20, "0"}});
    g.push_back({0, "ENDBLK"});
  }
  g.insert(g.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                     {0, "INSERT"}, {8, "I"}, {2, "B1"}, {10, "0"}, {20, "0"},
                     {0, "LINE"}, {8, "L"}, {10, "5"}, {20, "5"}, {11, "6"}, {21, "6"},
                     {0, "ENDSEC"}, {0, "EOF"}});
  ASSERT_EQ(convert(drawing(g), {"I BLOCKS", "L ARCS", "END", "Y"}), -1);
  EXPECT_TRUE(cap.has("Too many nested blocks, ignoring"));
  // The message names the block that was refused, which is the ninth level.
  EXPECT_TRUE(cap.has("B9"));
  std::vector<DumpArc> arcs = arcsOf(dump());
  ASSERT_EQ(arcs.size(), 9u);  // blocks 1 to 8 and the line after the insert
  // The last arc is the LINE after the insert, so the reader found its way back from eight levels
  // to the place where it left the ENTITIES section.
  EXPECT_TRUE(near(arcs.back().pts[0], 5, 5));
}

}  // namespace

// A block that inserts itself, directly or through another block, is expanded once: without
// the check, six self-inserts in a 300-byte drawing replay 6^8 copies down to the depth limit.
TEST_F(EntitiesTest, SelfInsertingBlocksAreNotReplayedAgain) {
  auto block = [](const std::string& name, const std::string& y,
                  std::vector<std::string> inserts) {
    Groups g = {{0, "BLOCK"}, {2, name}, {10, "0"}, {20, "0"},
                {0, "LINE"}, {8, "L"}, {10, "0"}, {20, y}, {11, "1"}, {21, y}};
    for (const auto& n : inserts) g.insert(g.end(), {{0, "INSERT"}, {8, "I"}, {2, n}, {10, "0"}, {20, "0"}});
    g.push_back({0, "ENDBLK"});
    return g;
  };
  // Only a block that is still being replayed is refused. In the second case A draws its line and
  // inserts B three times; each B has finished before the next begins, so each draws its line and
  // has its three inserts of A refused. That makes 1 + 3 = 4 arcs.
  struct Case {
    const char* what;
    std::vector<Groups> blocks;
    size_t arcs;
  } cases[] = {
      {"direct", {block("B", "1", {"B", "B", "B", "B", "B", "B"})}, 1},
      {"through another block", {block("A", "1", {"B", "B", "B"}), block("B", "2", {"A", "A", "A"})}, 4},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Groups g = {{0, "SECTION"}, {2, "BLOCKS"}};
    for (const auto& b : c.blocks) g.insert(g.end(), b.begin(), b.end());
    // The second group of a block is its name, so the drawing inserts the first block of the case.
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                       {0, "INSERT"}, {8, "I"}, {2, c.blocks[0][1].second}, {10, "0"}, {20, "0"},
                       {0, "ENDSEC"}, {0, "EOF"}});
    ASSERT_EQ(convert(drawing(g), {"I BLOCKS", "L ARCS", "END", "Y"}), -1) << c.what;
    EXPECT_TRUE(cap.has("Block inserts itself, ignoring")) << c.what;
    EXPECT_EQ(arcsOf(dump()).size(), c.arcs) << c.what;
    // Clears the captured messages, so that the next case can't pass on the message of this one.
    cap.clear();
  }
}
