// dxfimport and dxfdescribe as a user runs them: through gavexec in a fresh workspace, the
// layer answers typed on standard input, the result read back with gvdump.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dxf/dxfrun.h"

namespace {

namespace fs = std::filesystem;

// Drives dxfimport with prepared answers and checks the exit status, the messages and what gvdump
// reads back. A run that should work is asserted first, so that no dump is judged after a failed
// import. A run that should fail must also leave no coverage of its name. Runs within one test
// share the workspace, so each successful import there gets its own coverage name.
class DxfE2E : public DxfWorkspace {};

TEST_F(DxfE2E, LinesPointsAndTextOnTwoLayers) {
  // The word end closes the layer prompt, and y answers the question that follows it. Without end,
  // the input would run out at the prompt, which is an error.
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "sites"},
                  "roads arcs\nwells points textannotations\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Labels written."), std::string::npos);
  EXPECT_NE(r.output.find("1 Annotations written."), std::string::npos);
  Outcome cov = gvdump({"coverage", "sites"});
  ASSERT_EQ(cov.exit, 0) << cov.output;
  // The top edge, 120, is reached by arc 2, which runs from 100 50 to 100 120.
  EXPECT_NE(cov.output.find("boundary 0 0 100 120"), std::string::npos) << cov.output;
  // Nodes and polygons are 0 because the import writes lines without topology. The line breaks in
  // the expected text also tie the two vertices to this arc, in this order.
  EXPECT_NE(cov.output.find("arc 2 id 2 nodes 0 0 polygons 0 0 points 2\n    100 50\n    100 120"),
            std::string::npos);
  EXPECT_NE(cov.output.find("label 1 id 1 polygon 0 at 20 30"), std::string::npos);
  EXPECT_NE(cov.output.find("text \"W-17\""), std::string::npos);
  Outcome a = gvdump({"table", "tablo", "SITES.ACODE"});
  ASSERT_EQ(a.exit, 0) << a.output;
  EXPECT_NE(a.output.find("row 1: SITES-ID=1 DXF-LAYER=ROADS DXF-COLOR=5 DXF-THICKNESS=0.000 "
                          "DXF-TYPE=DASHED DXF-ELEVATION=0.000 DXF-HANDLE=2A DXF-CURVE=0"),
            std::string::npos)
      << a.output;
  // Both arcs lie on ROADS, so the id and the color tell their rows apart.
  EXPECT_NE(a.output.find("row 2: SITES-ID=2 DXF-LAYER=ROADS DXF-COLOR=1"), std::string::npos);
  Outcome x = gvdump({"table", "tablo", "SITES.XCODE"});
  ASSERT_EQ(x.exit, 0) << x.output;
  EXPECT_NE(x.output.find("row 1: SITES-ID=1 DXF-LAYER=WELLS DXF-COLOR=2 DXF-THICKNESS=0.000 "
                          "DXF-TYPE= DXF-ELEVATION=12.500 DXF-HANDLE=2C"),
            std::string::npos)
      << x.output;
  EXPECT_EQ(x.output.find("DXF-TEXT"), std::string::npos);  // no TEXTPOINTS, no ATPOINTS

  // The default widths apply when the two width arguments are left out; given ones are used.
  Outcome r2 = gavexec({"dxfimport", fixture("two_layers.dxf"), "sites2", "12", "0"}, "$rest\ny\n");
  ASSERT_EQ(r2.exit, 0) << r2.output;
  Outcome x2 = gvdump({"table", "tablo", "SITES2.XCODE"});
  // The argument 12 becomes the item's width. The item exists here because $rest is given without
  // options, unlike the points and textannotations named in the first run.
  EXPECT_NE(x2.output.find("item DXF-TEXT         C 12 12"), std::string::npos) << x2.output;
  // A width of 0 drops the item from the table altogether, instead of making an empty one.
  EXPECT_EQ(x2.output.find("DXF-ATTRIB"), std::string::npos);
  Outcome r3 = gavexec({"dxfimport", fixture("two_layers.dxf"), "sites3"}, "$rest\ny\n");
  ASSERT_EQ(r3.exit, 0) << r3.output;
  Outcome x3 = gvdump({"table", "tablo", "SITES3.XCODE"});
  EXPECT_NE(x3.output.find("item DXF-TEXT         C 80 80"), std::string::npos) << x3.output;
  EXPECT_NE(x3.output.find("item DXF-ATTRIB       C 32 32"), std::string::npos);
}

TEST_F(DxfE2E, DrawingWithoutEntitiesLeavesNoCoverage) {
  Outcome r = gavexec({"dxfimport", fixture("no_entities.dxf"), "empty"}, "$rest\ny\n");
  // A run that makes nothing fails.
  EXPECT_EQ(r.exit, 1) << r.output;
  // Each message only has to appear somewhere in the output; their order is not checked.
  for (const char* m : {"EOF encountered on", "No arcs, killing ACODE...",
                        "No labels, killing XCODE...", "No features, killing coverage...",
                        "converts on the layers and options entered; coverage empty was not created."})
    EXPECT_NE(r.output.find(m), std::string::npos) << m << "\n" << r.output;
  EXPECT_FALSE(exists("empty"));
}

TEST_F(DxfE2E, DamagedAndRefusedInputFails) {
  // Exit 2 is expected for a drawing that cannot be opened, and 1 for the other failures. The
  // missing drawing needs no typed input, because opening it fails before the layer prompt is
  // reached.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exit;
    const char* message;
  } cases[] = {
      {"truncated", {"dxfimport", fixture("truncated.dxf"), "cut"}, "$rest\ny\n", 1,
       "the file ends inside a group near line"},
      {"end of input at the layer prompt", {"dxfimport", fixture("two_layers.dxf"), "cut"},
       "roads arcs\n", 1, "End of input at the layer prompt; nothing was converted."},
      {"no input at all", {"dxfimport", fixture("two_layers.dxf"), "cut"}, "", 1,
       "End of input at the layer prompt"},
      {"missing drawing", {"dxfimport", "nothere.dxf", "cut"}, "", 2, "Error opening nothere.dxf"},
      {"negative width", {"dxfimport", fixture("two_layers.dxf"), "cut", "-5"}, "$rest\ny\n", 1,
       "The widths of DXF-TEXT and DXF-ATTRIB must be 0 or more and at most 4012 together."},
  };
  // The cases share the coverage name cut, so the check for its absence after each run also keeps
  // one case from disturbing the next. The checks do not stop the loop, and the trace names the
  // case that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = gavexec(c.args, c.input);
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(exists("cut"));
  }
}

TEST_F(DxfE2E, BinaryDrawings) {
  // The two-layer drawing in the binary form gives the same coverage as its text.
  std::string bin = "AutoCAD Binary DXF\r\n\x1a";
  // The zero byte is added by itself because a string built from a literal stops at the first one.
  // It completes the 22-byte signature: 18 letters and spaces, carriage return, line feed, 0x1A
  // and this zero.
  bin.push_back('\0');
  // A text group is one byte of group code, then the value and a closing zero byte.
  auto text = [&](int code, const std::string& v) {
    bin.push_back(static_cast<char>(code));
    bin += v;
    bin.push_back('\0');
  };
  // A real group is one byte of code and the eight bytes of the double, with no closing byte.
  auto real = [&](int code, double v) {
    bin.push_back(static_cast<char>(code));
    bin.append(reinterpret_cast<const char*>(&v), 8);
  };
  // The comma operator works from left to right, so the groups enter the file in the order
  // written.
  text(0, "SECTION"), text(2, "ENTITIES"), text(0, "LINE"), text(8, "ROADS");
  // Codes 10 and 20 give the start of the line, 11 and 21 its end: from 1.5 2.5 to 3.5 4.5.
  real(10, 1.5), real(20, 2.5), real(11, 3.5), real(21, 4.5);
  text(0, "ENDSEC"), text(0, "EOF");
  std::ofstream(dir_ / "bin.dxf", std::ios::binary) << bin;
  Outcome r = gavexec({"dxfimport", "bin.dxf", "bincov"}, "$rest\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  Outcome cov = gvdump({"coverage", "bincov"});
  EXPECT_NE(cov.output.find("points 2\n    1.5 2.5\n    3.5 4.5"), std::string::npos)
      << cov.output;

  // A NaN or infinite real is refused in the binary form as in the text form: the run fails
  // and leaves no coverage, with the same message in both.
  const double kNan = std::nan(""), kInf = HUGE_VAL;
  for (double bad : {kNan, kInf, -kInf}) {
    // Both helpers append to bin itself, so it is cut back to the 22-byte signature before each
    // drawing is built. Otherwise the earlier groups, with their EOF, would come first.
    std::string head = bin.substr(0, 22);
    bin = head;
    text(0, "SECTION"), text(2, "ENTITIES"), text(0, "LINE"), text(8, "ROADS");
    // Only the start's y value is bad, so the refusal can come from no other coordinate.
    real(10, 1.5), real(20, bad), real(11, 3.5), real(21, 4.5);
    text(0, "ENDSEC"), text(0, "EOF");
    std::ofstream(dir_ / "nan.dxf", std::ios::binary) << bin;
    Outcome n = gavexec({"dxfimport", "nan.dxf", "nancov"}, "$rest\ny\n");
    EXPECT_EQ(n.exit, 1) << n.output;
    // The binary form has no lines, so the place is given in bytes; the text form below names a
    // line.
    EXPECT_NE(n.output.find("a group that cannot be read near byte"), std::string::npos) << n.output;
    EXPECT_FALSE(exists("nancov"));
  }
  std::ofstream(dir_ / "nan_text.dxf") << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nROADS\n"
                                          " 10\n1.5\n 20\nnan\n 11\n3.5\n 21\n4.5\n  0\nENDSEC\n  0\nEOF\n";
  Outcome t = gavexec({"dxfimport", "nan_text.dxf", "nancov"}, "$rest\ny\n");
  EXPECT_EQ(t.exit, 1) << t.output;
  EXPECT_NE(t.output.find("a group that cannot be read near line"), std::string::npos) << t.output;
  EXPECT_FALSE(exists("nancov"));

  std::string r13 = "AutoCAD Binary DXF\r\n\x1a";
  // The first zero ends the signature. The other two are group code 0 in two bytes, as Release 13
  // writes it, where the older form above uses one.
  r13 += std::string(3, '\0') + "SECTION";
  r13.push_back('\0');
  std::ofstream(dir_ / "r13.dxf", std::ios::binary) << r13;
  Outcome r2 = gavexec({"dxfimport", "r13.dxf", "r13cov"}, "$rest\ny\n");
  EXPECT_EQ(r2.exit, 1) << r2.output;
  EXPECT_NE(r2.output.find("Release 13 binary DXF files are not supported."), std::string::npos);
  EXPECT_FALSE(exists("r13cov"));
}

}  // namespace
