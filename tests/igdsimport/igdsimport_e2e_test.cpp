// igdsimport as a user runs it: through gavexec in a fresh workspace on design files made by
// the builder, the layer table typed on standard input, the coverage read back with gvdump.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"
#include "tests/igds/dgnbuild.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnfix;

using Outcome = RunResult;

// The numbers of a text, brackets and commas taken as blanks.
std::vector<double> numbers(const std::string& text) {
  // The numbers keep their order in the text: "LINESTRING (0 0,10 10)" gives 0 0 10 10. A word is
  // taken for a number by its first character alone, a digit or a minus, so keywords such as
  // LINESTRING or box drop out, and so would a number written as ".5" or "+5".
  std::vector<double> v;
  std::string t = text;
  // Without this step "0,10" would stay one word and std::stod would stop at the comma, losing the
  // 10.
  for (char& c : t)
    if (c == '(' || c == ')' || c == ',') c = ' ';
  std::istringstream in(t);
  for (std::string w; in >> w;)
    if (!w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-'))
      v.push_back(std::stod(w));
  return v;
}

// googletest builds a new fixture for each TEST_F, so a test starts in a workspace of its own.
// Runs within one test share that workspace: later runs can read design files written earlier and
// would also meet coverages left behind.
class IgdsImport : public ::testing::Test {
 protected:
  // Arguments go by position: design file, coverage, dimension flag, lower left x and y, upper
  // right x and y of the box in master units, the flag for elements crossing the box edge, and the
  // text width. Those left off the end take defaults. The input answers the layer prompt and then
  // the confirmation.
  Outcome gavexec(std::vector<std::string> args, const std::string& input = "") {
    return ws_.run("igdsimport", std::move(args), input);
  }
  Outcome gvdump(std::vector<std::string> args) { return ws_.gvdump(args); }
  std::string table(const std::string& name) { return ws_.table(name); }
  bool exists(const std::string& cover) { return ws_.exists(cover); }
  // Returns the name it was given, so that the call can stand inside an argument list: the file is
  // then written before the command starts.
  std::string write(const DesignFile& d, const std::string& name) {
    d.write(ws_.file(name));
    return name;
  }
  // Must stay declared before dir_: members are initialised in declaration order, and dir_ is
  // filled from ws_.path().
  CommandWorkspace ws_;
  const fs::path dir_ = ws_.path();
};

// 1000 UORs to the master unit, named "MU".
Units units() { return Units{}; }

TEST_F(IgdsImport, EveryKindOfElementUnderTheDefaultEntry) {
  DesignFile d;
  d.add(d.header(units()));
  // The three values differ so that swapped items would show: they come back as IGDS-COLOR=5,
  // IGDS-WEIGHT=2 and IGDS-STYLE=1.
  d.add(d.line({1000, 2000}, {3000, 4000}).lv(3).symb(5, 2, 1));
  d.add(d.line({5000, 5000}, {5000, 5000}).lv(3));                        // degenerate
  d.add(d.lineString({{0, 0}, {1000, 0}, {1000, 1000}}).lv(4));
  d.add(d.shape({{0, 0}, {2000, 0}, {2000, 2000}, {0, 0}}).lv(5));      // closed
  // The last point (0, 100) is not the first. The element still counts under "Shape", hence the 2
  // there, but it is neither among the 5 placed nor among the 6 records.
  d.add(d.shape({{0, 0}, {2000, 0}, {2000, 2000}, {0, 100}}).lv(5));    // open: dropped
  d.add(d.text({10000, 10000}, "HELLO", 1000).lv(7));
  d.add(d.cell("OAK", {8000, 9000}, {d.line({7000, 8000}, {9000, 10000}).lv(9)}, 1u << 8).lv(0));
  // $rest puts what no earlier entry took on the layer DEFAULT and ends the table without an "end"
  // line; the y confirms the table.
  Outcome r = gavexec({write(d, "all.dgn"), "all", "1", "-1000", "-1000", "1000", "1000", "1", "10"},
                      "$rest\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  // The cell is a complex header: it takes an id but is not counted among the placed.
  for (const char* m : {"Processing all.dgn ...", "5 elements placed:",
                        "   Line:                            2     ",
                        "   Line String:                     1     ",
                        "   Shape:                           2     ",
                        "   Text Element:                    1     ",
                        "   Cell:                            1     ",
                        "1 Line elements becomes Points",
                        "Elements not meeting extraction criteria ignored",
                        "Range of elements placed: ", "Master Units of Measure: MU"})
    EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
  Outcome cov = gvdump({"coverage", "all"});
  ASSERT_EQ(cov.exit, 0) << cov.output;
  // Tics stand on the four corners of the boundary. Its top is 10.006 and not 10 because the text
  // at (10, 10) counts one text height higher, and the height 1000 comes out as 0.006 master
  // units. The arcs have the ids 1, 3 and 4, since 2 and 6 become labels and 5 an annotation.
  for (const char* m : {"boundary 0 0 10 10.006", "tic 1 10 0", "tic 2 0 0", "tic 3 0 10.006",
                        "tic 4 10 10.006", "arcs 3",
                        "arc 1 id 1 nodes 0 0 polygons 0 0 points 2\n    1 2\n    3 4",
                        "arc 2 id 3 nodes 0 0 polygons 0 0 points 3\n    0 0\n    1 0\n    1 1",
                        "arc 3 id 4 nodes 0 0 polygons 0 0 points 4", "labels 2",
                        "label 1 id 2 polygon 0 at 5 5",   // the degenerate line
                        "label 2 id 6 polygon 0 at 8 9",   // the cell's origin
                        "annotation IGDS 1", "text \"HELLO\""})
    EXPECT_TRUE(has(cov.output, m)) << m << "\n" << cov.output;
  std::string acode = table("ALL.ACODE");
  // Six records are the five placed elements and the cell header.
  EXPECT_TRUE(has(acode, "records 6")) << acode;
  EXPECT_FALSE(has(acode, "IGDS-ZVALUE"));  // 2-D without SAVEZ
  EXPECT_FALSE(has(acode, "IGDS-ATTPTR"));  // no FILE
  // IGDS-OFFSET counts 16-bit words from 1. The file header takes 768 words, so the first line
  // stands at 769. The text stands at 922 because the words of the dropped shape count as well:
  // two lines of 26 words, a line string of 31 and two shapes of 35 lie before it.
  for (const char* m :
       {"row 1: ALL-ID=1 IGDS-LAYER=DEFAULT IGDS-TYPE=3 IGDS-LEVEL=3 IGDS-GGNO=0 IGDS-CLASS=0 "
        "IGDS-PROPS=00000000 IGDS-COLOR=5 IGDS-STYLE=1 IGDS-WEIGHT=2 IGDS-TEXT= IGDS-FONT=0 "
        "IGDS-CPXID=0 IGDS-CPXTYPE=0 IGDS-OFFSET=769",
        "row 5: ALL-ID=5 IGDS-LAYER=DEFAULT IGDS-TYPE=17 IGDS-LEVEL=7",
        "IGDS-TEXT=HELLO IGDS-FONT=0 IGDS-CPXID=0 IGDS-CPXTYPE=0 IGDS-OFFSET=922",
        // A level-0 cell takes the lowest level of its level indicator; it is its own complex.
        "row 6: ALL-ID=6 IGDS-LAYER=DEFAULT IGDS-TYPE=2 IGDS-LEVEL=9",
        "IGDS-TEXT=OAK IGDS-FONT=0 IGDS-CPXID=6 IGDS-CPXTYPE=2 IGDS-OFFSET=955"})
    EXPECT_TRUE(has(acode, m)) << m << "\n" << acode;
}

TEST_F(IgdsImport, EndsWithoutCoverageOrFails) {
  DesignFile good;
  good.add(good.header(units()));
  good.add(good.line({1000, 2000}, {3000, 4000}).lv(3));
  write(good, "good.dgn");
  // A damaged element after a good one: words to follow 11.
  DesignFile bad;
  bad.add(bad.header(units()));
  bad.add(bad.line({1000, 2000}, {3000, 4000}).lv(3));
  // A line has 24 words to follow plus the 2 before them, 26 in all. The header fills three blocks
  // of 256 words, so the good line starts at byte 1536 and this one 52 bytes later, at byte 1588,
  // which is word 27 of block 4.
  bad.add(bad.line({0, 0}, {10, 10}).follow(11));
  write(bad, "bad.dgn");
  // Cut inside its last element, without an end word.
  Words cut = good.words(false);
  // The last element is a line of 26 words; taking 8 away leaves its words-to-follow pointing
  // beyond the end of the file.
  cut.resize(cut.size() - 8);
  writeWords((dir_ / "cut.dgn").string(), cut);
  // Each case is one run, with the exit code and the messages it must give. The pairs with and
  // without ITEM differ in their input only: plain $rest includes ITEM, "noatts" turns it off.
  // With ITEM a damaged or cut file is reported before "Processing" appears.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    // It is 1 when the run ends on the answers to the layer prompt, on a damaged element or with
    // nothing converted, and 2 for an invalid box or a design file that cannot be opened or read
    // to its end.
    int exit;
    std::vector<const char*> messages;
    // Texts that must be missing show how early the run stopped: no "Processing" means before the
    // conversion, no "Enter layer names" means before the layer prompt.
    std::vector<const char*> absent;
  } cases[] = {
      {"nothing taken", {"good.dgn", "cut"}, "end\ny\n", 1,
       {"No features, killing coverage...",
        "No element of good.dgn was converted (skipped: 1 of type 3 (Line), 1 of type 9 (Design File Header "
        "Element)); coverage cut was not created."},
       {}},
      {"table declined", {"good.dgn", "cut"}, "roads 3 * * * *\nend\nn\n", 1,
       {"No features, killing coverage...", "The layer list was declined; coverage cut was not created."},
       {"Processing"}},
      {"invalid box", {"good.dgn", "cut", "1", "5", "0", "5", "10", "0"}, "", 2,
       {"Invalid box: enter lower left x, lower left y, upper right x, upper right y"},
       {"Enter layer names"}},
      {"damaged with ITEM", {"bad.dgn", "cut"}, "$rest\ny\n", 1,
       {"Invalid element at Sequence 3, Block 4, Word 27, Byte 1588",
        "Type 3 had invalid words-to-follow 11",
        "Last valid element at Sequence 2, Block 4, Word 1, Byte 1536",
        "Type 3 with words-to-follow 24"},
       {"Processing"}},
      {"damaged without ITEM", {"bad.dgn", "cut"}, "$rest noatts\ny\n", 1,
       {"Invalid element at Sequence 3"}, {}},
      {"end of input at the layer prompt", {"good.dgn", "cut"}, "roads 3 * * * *\n", 1,
       {"End of input at the layer prompt; nothing was converted."}, {"Processing"}},
      {"no input at all", {"good.dgn", "cut"}, "", 1, {"End of input at the layer prompt"}, {}},
      {"end of input in the question", {"good.dgn", "cut"}, "end\n", 1,
       {"End of input at the layer prompt"}, {}},
      {"truncated with ITEM", {"cut.dgn", "cut"}, "$rest\ny\n", 2,
       {"Error -4 reading DGN file."}, {"Processing"}},
      {"truncated without ITEM", {"cut.dgn", "cut"}, "$rest noatts\ny\n", 2,
       {"Error -4 reading file cut.dgn"}, {}},
      {"missing design file", {"nothere.dgn", "cut"}, "$rest\ny\n", 2,
       {"Could not open nothere.dgn"}, {}},
  };
  // All cases name the same coverage in the same workspace, so one that left it behind would make
  // the checks of the following cases fail too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = gavexec(c.args, c.input);
    EXPECT_EQ(r.exit, c.exit) << r.output;
    for (const char* m : c.messages) EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
    for (const char* m : c.absent) EXPECT_FALSE(has(r.output, m)) << m << "\n" << r.output;
    EXPECT_FALSE(exists("cut"));
    // The table is looked up apart from the coverage, so that an attribute table left without its
    // coverage is noticed as well.
    EXPECT_FALSE(has(table("CUT.ACODE"), "records"));
  }
}

TEST_F(IgdsImport, RotatedCellsEllipsesAndArcs) {
  DesignFile d;
  d.add(d.header(units()));
  // The last two arguments of the cell are its angle, 30, and its scale, 2. Both are looked for in
  // the box of its label below.
  d.add(d.cell("PINE", {5000, 5000}, {d.line({4000, 4000}, {6000, 6000}).lv(3)}, 0, 30, 2).lv(3));
  d.add(d.ellipse({0, 0}, 2000, 1000).lv(3));
  d.add(d.arc({0, 0}, 500, 500, 0, 5).lv(3));
  Outcome r = gavexec({write(d, "round.dgn"), "round"}, "$rest\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  Outcome cov = gvdump({"coverage", "round"});
  std::istringstream in(cov.output);
  // Set when the label line is found; without the flag a dump that lacks the label would skip the
  // box checks and pass.
  bool label = false;
  std::vector<int> counts;
  for (std::string l; std::getline(in, l);) {
    if (l.find("label 1 id 1 polygon 0 at 5 5 box ") != std::string::npos) {
      // The box of a cell's label does not hold an extent here: its first number is the scale and
      // its second the angle. The size is asserted first because the elements are then indexed.
      std::vector<double> box = numbers(l.substr(l.find(" box ") + 5));
      ASSERT_EQ(box.size(), 4u) << l;
      EXPECT_NEAR(box[0], 2.0, 1e-4) << l;   // scale
      EXPECT_NEAR(box[1], 30.0, 1e-4) << l;  // angle in degrees
      label = true;
    }
    // Arc lines are told by their two leading blanks and the word arc, and " points " is 8
    // characters long, so the count starts at + 8. The counts are collected in arc order: 361 for
    // the ellipse, 52 for the arc.
    if (auto at = l.find(" points "); l.rfind("  arc ", 0) == 0 && at != std::string::npos)
      counts.push_back(std::stoi(l.substr(at + 8)));
  }
  EXPECT_TRUE(label) << cov.output;
  EXPECT_EQ(counts, (std::vector<int>{361, 52})) << cov.output;
  EXPECT_TRUE(has(r.output, "   Ellipse:                         1     ")) << r.output;
  EXPECT_TRUE(has(r.output, "   Arc:                             1     ")) << r.output;
}

// A text width over the limit is not an error: the run goes on with 255, says so, and the item is
// defined with that width.
TEST_F(IgdsImport, TextWidthAboveTheLongestText) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.text({1000, 1000}, "WIDE", 1000).lv(4));
  Outcome r = gavexec({write(d, "wide.dgn"), "wide", "1", "-10", "-10", "10", "10", "1", "5000"},
                      "$rest\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Text width 5000 reduced to 255")) << r.output;
  std::string acode = table("WIDE.ACODE");
  EXPECT_TRUE(has(acode, "item IGDS-TEXT        C 255 255")) << acode;
  EXPECT_TRUE(has(acode, "IGDS-TEXT=WIDE")) << acode;
}

// The chain has no components, so its header gets a row but nothing is placed. With no geometry
// there is no extent to put tics on, and the coverage is still made with exit code 0.
TEST_F(IgdsImport, OnlyComplexHeadersWriteNoTics) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.complexChain({}).lv(2));
  Outcome r = gavexec({write(d, "hdr.dgn"), "hdr"}, "$rest\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "0 elements placed:")) << r.output;
  EXPECT_TRUE(has(r.output, "   Complex String:                  1     ")) << r.output;
  Outcome cov = gvdump({"coverage", "hdr"});
  EXPECT_TRUE(has(cov.output, "tics 0")) << cov.output;
  EXPECT_TRUE(has(table("HDR.ACODE"), "IGDS-TYPE=12")) << table("HDR.ACODE");
}

// A second run into the same coverage must be refused, and the result of the first must survive
// it.
TEST_F(IgdsImport, AnExistingCoverageIsNotWrittenInto) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({1000, 2000}, {3000, 4000}).lv(3));
  write(d, "a.dgn");
  ASSERT_EQ(gavexec({"a.dgn", "cov"}, "$rest\ny\n").exit, 0);
  // With a bare "end" no element would be taken, and a run that takes nothing finishes by killing
  // its coverage. So the refusal has to come before that, or the coverage of the first run would
  // be lost.
  Outcome again = gavexec({"a.dgn", "cov"}, "end\ny\n");
  EXPECT_EQ(again.exit, 2) << again.output;
  EXPECT_TRUE(has(again.output, "Unable to create coverage cov.")) << again.output;
  Outcome cov = gvdump({"coverage", "cov"});
  EXPECT_TRUE(has(cov.output, "arcs 1")) << cov.output;
  EXPECT_TRUE(has(table("COV.ACODE"), "records 1"));
}

// Eight lines carry one linkage area each, or none, and the ids 1 to 8 follow their order. The
// areas are traced into the pointer item, the linkage word file and the three linkage tables; the
// smaller files after that cover which of these outputs are made at all.
TEST_F(IgdsImport, LinkagesIntoTablesAndTheLinkageWordFile) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({0, 0}, {1000, 0}).link({0x0001, 5, 7, 1}));                        // DMRS
  d.add(d.line({0, 0}, {2000, 0}).link({0x1007, 6513, 2, 3, 0x0001, 0x0002, 0, 0}));  // DATA
  d.add(d.line({0, 0}, {3000, 0}).link({0x1007, 1234, 9, 8, 7, 6, 5, 0xFFFF}));     // USER
  d.add(d.line({0, 0}, {4000, 0}).link({0x0001, 1, 2, 3, 4, 5}));            // area of 6 words
  // The low byte of the header word is the number of words to follow: 0x1007 means 8 words in all,
  // while 0x1005 means 6, which is refused. The message for it differs from the one for the whole
  // area of 6 words in the element before.
  d.add(d.line({0, 0}, {5000, 0}).link({0x1005, 1, 2, 3, 4, 5, 6, 7}));      // bad user size
  d.add(d.line({0, 0}, {6000, 0}).link({0, 0, 0, 0, 0x0001, 9, 9, 0}));     // all-zero DMRS
  d.add(d.line({0, 0}, {7000, 0}));                                           // no linkage
  // A linkage of unknown type sized like one is passed over; the DMRS linkage behind it counts.
  d.add(d.line({0, 0}, {8000, 0}).link({0x0003, 1, 2, 3, 0x0001, 4, 4, 0}));
  // ATTBOTH asks for ITEM and FILE together, so this run makes both the linkage tables and the
  // linkage word file.
  Outcome r = gavexec({write(d, "links.dgn"), "links"}, "$rest attboth\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "1 Attribute linkage ignored due to invalid size")) << r.output;
  EXPECT_TRUE(has(r.output, "1 User data attribute linkage ignored due to invalid size"));
  EXPECT_TRUE(has(r.output, "1 Unknown attribute linkage type(s) found"));

  std::string acode = table("LINKS.ACODE");
  EXPECT_TRUE(has(acode, "item IGDS-ATTPTR      B 4 11")) << acode;
  // Pointers: word offsets of each record's length word; none for the bad areas.
  for (const char* m : {"LINKS-ID=1 ", "LINKS-ID=2 ", "LINKS-ID=3 ", "LINKS-ID=4 ", "LINKS-ID=5 ",
                        "LINKS-ID=6 ", "LINKS-ID=7 ", "LINKS-ID=8 "})
    EXPECT_TRUE(has(acode, m)) << m;
  std::istringstream rows(acode);
  std::vector<std::string> ptrs;
  // The rest of the line is taken as the value, so the comparison below also requires IGDS-ATTPTR
  // to be the last item of a row.
  for (std::string l; std::getline(rows, l);)
    if (auto at = l.find("IGDS-ATTPTR="); at != std::string::npos) ptrs.push_back(l.substr(at + 12));
  // A record is its length word and that many words, so the pointers grow by length + 1: 0, then 0
  // + 5, 5 + 9 = 14, 14 + 9 = 23, 23 + 9 = 32. As 0 is a valid pointer, -1 stands for no record.
  EXPECT_EQ(ptrs, (std::vector<std::string>{"0", "5", "14", "-1", "-1", "23", "-1", "32"}));

  std::vector<uint16_t> alink = readWords(dir_ / "links.alink");
  // The words are written as they stand in the element, including the all-zero linkage and the one
  // of unknown type that give no table row.
  std::vector<uint16_t> expect = {4, 0x0001, 5, 7, 1,
                                  8, 0x1007, 6513, 2, 3, 1, 2, 0, 0,
                                  8, 0x1007, 1234, 9, 8, 7, 6, 5, 0xFFFF,
                                  8, 0, 0, 0, 0, 0x0001, 9, 9, 0,
                                  8, 0x0003, 1, 2, 3, 0x0001, 4, 4, 0};
  EXPECT_EQ(alink, expect);

  std::string dmrs = table("LINKS.DMRS");
  EXPECT_TRUE(has(dmrs, "records 3")) << dmrs;  // the all-zero DMRS linkage has no row
  // OCCUR joins two words, the low one first: 7 + 1 * 65536 = 65543. MSLINK of the DATA row is
  // formed alike: 1 + 2 * 65536 = 131073.
  EXPECT_TRUE(has(dmrs, "row 1: LINKS-ID=1 HEADER=0001 ENTITY=5 OCCUR=65543")) << dmrs;
  EXPECT_TRUE(has(dmrs, "row 2: LINKS-ID=6 HEADER=0001 ENTITY=9 OCCUR=9")) << dmrs;
  EXPECT_TRUE(has(dmrs, "row 3: LINKS-ID=8 HEADER=0001 ENTITY=4 OCCUR=4")) << dmrs;
  std::string data = table("LINKS.STDDB");
  EXPECT_TRUE(has(data, "row 1: LINKS-ID=2 HEADER=1007 PRIMARY-ID=6513 SECONDARY-ID=2 ENTITY=3 "
                        "MSLINK=131073"))
      << data;
  // A user linkage of 8 words is split into rows of four words. Both rows repeat the LINK-ID and
  // the header, and the header is also the first word of the first block: 0x1007 is 4103.
  std::string user = table("LINKS.USER");
  EXPECT_TRUE(has(user, "records 2")) << user;
  EXPECT_TRUE(has(user, "row 1: LINKS-ID=3 LINK-ID=1 HEADER=1007 FOUR_WDBLK=4103  1234     9     8 "
                        "WORD1=4103 WORD2=1234 WORD3=9 WORD4=8"))
      << user;
  // A word 0xFFFF at the end of a block is shown as blanks.
  EXPECT_TRUE(has(user, "row 2: LINKS-ID=3 LINK-ID=1 HEADER=1007 FOUR_WDBLK=7     6     5 "
                        "WORD1=7 WORD2=6 WORD3=5 WORD4=\n"))
      << user;

  // Only DATA linkages on the taken elements: only the DATA table is made; FILE alone makes
  // no linkage table and an ITEM-only run no linkage word file.
  DesignFile only;
  only.add(only.header(units()));
  only.add(only.line({0, 0}, {2000, 0}).link({0x1007, 6513, 2, 3, 1, 2, 0, 0}));
  // The entry below takes level 1 only, so this element is left out and its DMRS linkage must not
  // cause a DMRS table.
  only.add(only.line({0, 0}, {1000, 0}).lv(2).link({0x0001, 5, 7, 1}));
  write(only, "data.dgn");
  ASSERT_EQ(gavexec({"data.dgn", "dataonly"}, "a 1 * * * * item\nend\ny\n").exit, 0);
  EXPECT_TRUE(has(table("DATAONLY.STDDB"), "records 1"));
  EXPECT_FALSE(has(table("DATAONLY.DMRS"), "records"));
  EXPECT_FALSE(has(table("DATAONLY.USER"), "records"));
  EXPECT_FALSE(fs::exists(dir_ / "dataonly.alink"));
  ASSERT_EQ(gavexec({"data.dgn", "fileonly"}, "$rest file\ny\n").exit, 0);
  EXPECT_FALSE(has(table("FILEONLY.STDDB"), "records"));
  // $rest takes both lines here: 1 + 8 words for the DATA linkage and 1 + 4 for the DMRS linkage
  // make 14.
  EXPECT_EQ(readWords(dir_ / "fileonly.alink").size(), 14u);
  // The linkages of an open shape, which gets no row, are not given to the next element.
  DesignFile open;
  open.add(open.header(units()));
  open.add(open.line({0, 0}, {1000, 0}).link({0x0001, 5, 7, 1}));
  open.add(open.shape({{0, 0}, {2000, 0}, {2000, 2000}, {0, 100}}).link({0x0001, 6, 6, 0}));
  open.add(open.line({0, 0}, {3000, 0}));
  ASSERT_EQ(gavexec({write(open, "open.dgn"), "openshape"}, "$rest\ny\n").exit, 0);
  std::string openDmrs = table("OPENSHAPE.DMRS");
  EXPECT_TRUE(has(openDmrs, "records 1")) << openDmrs;
  EXPECT_FALSE(has(openDmrs, "ENTITY=6"));
  // FILE on elements without linkages: the linkage word file is removed again.
  DesignFile plain;
  plain.add(plain.header(units()));
  plain.add(plain.line({0, 0}, {1000, 0}));
  ASSERT_EQ(gavexec({write(plain, "plain.dgn"), "nolinks"}, "$rest file\ny\n").exit, 0);
  EXPECT_FALSE(fs::exists(dir_ / "nolinks.alink"));
}

TEST_F(IgdsImport, ComplexElementsAndTheirComponents) {
  DesignFile d;
  d.add(d.header(units()));
  // A cell with SYMBOL: its row, then its components as elements of their own; a nested cell
  // becomes the open complex element, and after its end the outer cell's last component
  // carries no complex id.
  Element inner = d.cell("INNER", {0, 0}, {d.line({100, 100}, {200, 200}).lv(2)}, 2).lv(2);
  d.add(d.cell("OUTER", {0, 0},
               {d.line({0, 0}, {1000, 1000}).lv(2), inner, d.line({0, 0}, {3000, 0}).lv(2)}, 2)
            .lv(2));
  // A complex shape whose components match no entry by their own symbology; the third
  // component starts where the second ended, the second does not.
  d.add(d.complexShape({d.line({0, 0}, {4000, 0}).lv(9), d.line({4100, 0}, {4000, 4000}).lv(9),
                        d.line({4000, 4000}, {0, 0}).lv(9)})
            .lv(8));
  // In an entry the name comes first, then the level; the fifth field after the name is the
  // element type, and * matches anything. The components of the shape are lines on level 9, which
  // no entry takes by itself, so they land on SHAPES through their header.
  Outcome r = gavexec({write(d, "cpx.dgn"), "cpx"},
                      "cells 2 * * * 2 * symbol\nlines 2 * * * 3\nshapes * * * * 14\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string acode = table("CPX.ACODE");
  for (const char* m :
       {"row 1: CPX-ID=1 IGDS-LAYER=CELLS IGDS-TYPE=2", "IGDS-TEXT=OUTER IGDS-FONT=0 IGDS-CPXID=1 IGDS-CPXTYPE=2",
        "row 2: CPX-ID=2 IGDS-LAYER=LINES IGDS-TYPE=3", "IGDS-CPXID=1 IGDS-CPXTYPE=2 IGDS-OFFSET",
        "row 3: CPX-ID=3 IGDS-LAYER=CELLS IGDS-TYPE=2", "IGDS-TEXT=INNER IGDS-FONT=0 IGDS-CPXID=3",
        "row 4: CPX-ID=4 IGDS-LAYER=LINES", "row 5: CPX-ID=5 IGDS-LAYER=LINES",
        "row 6: CPX-ID=6 IGDS-LAYER=SHAPES IGDS-TYPE=14 IGDS-LEVEL=8",
        "row 7: CPX-ID=7 IGDS-LAYER=SHAPES IGDS-TYPE=3 IGDS-LEVEL=9",
        "row 9: CPX-ID=9 IGDS-LAYER=SHAPES IGDS-TYPE=3 IGDS-LEVEL=9"})
    EXPECT_TRUE(has(acode, m)) << m << "\n" << acode;
  std::istringstream rows(acode);
  std::map<std::string, std::string> cpx;
  // Maps each id to its complex id and type, cut before IGDS-OFFSET so that word positions do not
  // matter. An id without a row reads as an empty string below and fails the comparison.
  for (std::string l; std::getline(rows, l);) {
    auto id = l.find("CPX-ID="), c = l.find("IGDS-CPXID=");
    if (id != std::string::npos && c != std::string::npos)
      cpx[l.substr(id + 7, l.find(' ', id) - id - 7)] = l.substr(c, l.find(" IGDS-OFFSET") - c);
  }
  EXPECT_EQ(cpx["4"], "IGDS-CPXID=3 IGDS-CPXTYPE=2");
  EXPECT_EQ(cpx["5"], "IGDS-CPXID=0 IGDS-CPXTYPE=0");
  EXPECT_EQ(cpx["8"], "IGDS-CPXID=6 IGDS-CPXTYPE=14");
  Outcome cov = gvdump({"coverage", "cpx"});
  EXPECT_TRUE(has(cov.output, "labels 0")) << cov.output;  // SYMBOL only: no label point
  // Arc numbers and ids differ because the headers 1, 3 and 6 have rows but no arcs: arc 4 is the
  // first component of the shape, with id 7.
  EXPECT_TRUE(has(cov.output, "arc 4 id 7 nodes 0 0 polygons 0 0 points 2\n    0 0\n    4 0"))
      << cov.output;
  // The first component ended at (4, 0) and this one starts at (4.1, 0). The earlier end is put in
  // front, which gives three points and closes the gap. The third component starts where this one
  // ends and keeps its two points.
  EXPECT_TRUE(has(cov.output, "arc 5 id 8 nodes 0 0 polygons 0 0 points 3\n    4 0\n    4.1 0\n    4 4"))
      << cov.output;
  EXPECT_TRUE(has(cov.output, "arc 6 id 9 nodes 0 0 polygons 0 0 points 2\n    4 4\n    0 0"))
      << cov.output;
  // The three lines of the cells and the three components of the shape count as placed; the three
  // headers do not.
  EXPECT_TRUE(has(r.output, "6 elements placed:")) << r.output;
}

// Each text has a level of its own and so an entry with its own option: TEXTBOTH asks for
// annotation and point, ANNOTEXT for the annotation alone, TEXTPOINT for the point alone. The
// width of 10 shortens the item of the 20-letter text, while its annotation keeps all 20.
TEST_F(IgdsImport, TextsAndTextNodes) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.text({1000, 1000}, "ABCDEFGHIJKLMNOPQRST", 1000, 0, 3, 12).lv(4));  // position 9
  d.add(d.text({2000, 2000}, "KEPT", 1000).lv(5));
  d.add(d.text({3000, 3000}, "ZERO", 1000).lv(0));
  // The node gets a row with its number 17 as IGDS-TEXT and its own id 4 as complex id. The text
  // inside it carries the same complex id, and the label of the node stands at the plain origin,
  // without the text height added.
  d.add(d.textNode({4000, 4000}, 17, {d.text({4000, 4000}, "IN", 1000).lv(6)}).lv(6));
  Outcome r = gavexec({write(d, "text.dgn"), "text", "1", "-100", "-100", "100", "100", "1", "10"},
                      "a 4 * * * * textboth\nb 5 * * * * annotext annokeep\n"
                      "c 0 * * * * textboth\nd 6 * * * * textpoint\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string acode = table("TEXT.ACODE");
  for (const char* m :
       {"item IGDS-TEXT        C 10 10",
        "row 1: TEXT-ID=1 IGDS-LAYER=A IGDS-TYPE=17 IGDS-LEVEL=4",
        "IGDS-TEXT=ABCDEFGHIJ IGDS-FONT=3 IGDS-CPXID=0",  // the text width cuts the item only
        "row 2: TEXT-ID=2 IGDS-LAYER=B", "row 3: TEXT-ID=3 IGDS-LAYER=C",
        "row 4: TEXT-ID=4 IGDS-LAYER=D IGDS-TYPE=7 IGDS-LEVEL=6",
        "IGDS-TEXT=17 IGDS-FONT=0 IGDS-CPXID=4 IGDS-CPXTYPE=7",
        "row 5: TEXT-ID=5 IGDS-LAYER=D IGDS-TYPE=17", "IGDS-TEXT=IN IGDS-FONT=0 IGDS-CPXID=4"})
    EXPECT_TRUE(has(acode, m)) << m << "\n" << acode;
  Outcome cov = gvdump({"coverage", "text"});
  for (const char* m :
       {"annotation IGDS 2",
        // The annotation stands at the text origin, position 1, whatever the justification.
        "id 1 level 4 symbol 3 position 1 size 1.5 0.006 0 text \"ABCDEFGHIJKLMNOPQRST\"",
        "id 2 level -2 symbol 0",  // ANNOKEEP: the level is minus the id
        // The justification point of position 9: 20 characters of 0.006 at 0.875, one height up.
        "label 1 id 1 polygon 0 at 1.105 1.006",
        "id 3 polygon 0 at 3 3.006",  // level 0: no annotation, but the point
        "id 4 polygon 0 at 4 4", "id 5 polygon 0 at 4 4.006"})
    EXPECT_TRUE(has(cov.output, m)) << m << "\n" << cov.output;
  EXPECT_FALSE(has(cov.output, "\"ZERO\""));
  EXPECT_TRUE(has(r.output, "   Text Node:                       1     ")) << r.output;

  // A text width of 0: no IGDS-TEXT and IGDS-FONT.
  ASSERT_EQ(gavexec({"text.dgn", "notext", "1", "-100", "-100", "100", "100", "1", "0"},
                    "$rest\ny\n").exit, 0);
  std::string plain = table("NOTEXT.ACODE");
  EXPECT_FALSE(has(plain, "IGDS-TEXT")) << plain;
  EXPECT_FALSE(has(plain, "IGDS-FONT"));
}

// The file holds the header as sequence 1, three lines as 2 to 4 and three line strings as 5 to 7.
// The runs share it and differ in box, edge flag and layer table.
TEST_F(IgdsImport, ExtractionBoxAndMalformedElements) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({1000, 1000}, {2000, 2000}).lv(1));    // inside
  d.add(d.line({1000, 1000}, {20000, 2000}).lv(1));   // crossing the edge
  d.add(d.line({30000, 30000}, {40000, 40000}).lv(1));  // outside
  std::vector<Pt> pts101, pts102;
  // The points 0 to 100 go into pts101 and the single point 101 into pts102; the insertion below
  // puts the other 101 in front of it, which makes 102.
  for (int i = 0; i < 102; ++i) (i < 101 ? pts101 : pts102).push_back({double(10 * i), 0});
  pts102.insert(pts102.begin(), pts101.begin(), pts101.end());
  d.add(d.lineString(pts101).lv(2));
  d.add(d.lineString(pts102).lv(2));
  d.add(d.lineString({{0, 0}}).lv(2));
  write(d, "box.dgn");
  Outcome inside = gavexec({"box.dgn", "inside", "1", "0", "0", "10", "10", "0"}, "a 1 * * * *\nend\ny\n");
  ASSERT_EQ(inside.exit, 0) << inside.output;
  EXPECT_TRUE(has(inside.output, "1 elements placed:")) << inside.output;
  // Six of the seven elements are left out: the file header, the crossing and the outside line,
  // and the line strings, whose level 2 the entry does not take.
  EXPECT_TRUE(has(inside.output, "6 Elements not meeting extraction criteria ignored"));
  // With the edge flag at 1 the line that leaves the box at x = 10 is taken too, which makes two.
  Outcome crossing = gavexec({"box.dgn", "crossing", "1", "0", "0", "10", "10", "1"}, "a 1 * * * *\nend\ny\n");
  ASSERT_EQ(crossing.exit, 0) << crossing.output;
  EXPECT_TRUE(has(crossing.output, "2 elements placed:")) << crossing.output;
  // The default box is the whole design plane.
  Outcome all = gavexec({"box.dgn", "all"}, "$rest\ny\n");
  ASSERT_EQ(all.exit, 0) << all.output;
  // The three lines and the line string of 101 points. That is the longest one tried that is
  // converted; 102 points are refused.
  EXPECT_TRUE(has(all.output, "4 elements placed:")) << all.output;
  // Line strings of 102 and 1 points are reported and skipped, yet counted as taken.
  EXPECT_TRUE(has(all.output, "Ignoring improperly formed line string at Sequence 6, Block")) << all.output;
  EXPECT_TRUE(has(all.output, "Ignoring improperly formed line string at Sequence 7, Block"));
  EXPECT_TRUE(has(all.output, "   Line String:                     3     "));
  EXPECT_TRUE(has(gvdump({"coverage", "all"}).output, "points 101"));
}

// The lines start at different z values so that the saved one can be told: 5000 UORs come back as
// 5.000. The line on level 4 starts at 7000, but its entry lacks SAVEZ, so the value is not
// stored. The arcs themselves keep x and y only.
TEST_F(IgdsImport, ThreeDimensionalDesignFiles) {
  DesignFile d(true);
  d.add(d.header(units()));
  d.add(d.line({1000, 2000, 5000}, {3000, 4000, 6000}).lv(3));
  d.add(d.line({1000, 2000, 7000}, {3000, 4000, 6000}).lv(4));
  d.add(d.text({1000, 1000, 2000}, "UP", 1000, 90).lv(5));
  Outcome r = gavexec({write(d, "three.dgn"), "three", "0"},
                      "z 3 * * * * savez\nflat 4 * * * *\ntxt 5 * * * *\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string acode = table("THREE.ACODE");
  EXPECT_TRUE(has(acode, "item IGDS-ZVALUE      F 8 10 3")) << acode;
  EXPECT_TRUE(has(acode, "row 1: THREE-ID=1 IGDS-LAYER=Z")) << acode;
  EXPECT_TRUE(has(acode, "IGDS-ZVALUE=5.000")) << acode;  // the first point's z
  EXPECT_TRUE(has(acode, "IGDS-ZVALUE=0.000")) << acode;  // no SAVEZ: 0
  Outcome cov = gvdump({"coverage", "three"});
  EXPECT_TRUE(has(cov.output, "points 2\n    1 2\n    3 4")) << cov.output;
  EXPECT_TRUE(has(cov.output, "text \"UP\"")) << cov.output;
  // A 2-D file with no SAVEZ entry has no IGDS-ZVALUE.
  DesignFile flat;
  flat.add(flat.header(units()));
  flat.add(flat.line({1000, 2000}, {3000, 4000}).lv(3));
  ASSERT_EQ(gavexec({write(flat, "flat.dgn"), "flat"}, "$rest\ny\n").exit, 0);
  EXPECT_FALSE(has(table("FLAT.ACODE"), "IGDS-ZVALUE"));
  // A dimension flag that disagrees with the design file header would misread every
  // coordinate: refused before the coverage exists.
  struct Case {
    std::string file, dim, message;
  } cases[] = {
      {"three.dgn", "1", "Design file three.dgn is three-dimensional; give a dimension flag other than 1"},
      {"flat.dgn", "3", "Design file flat.dgn is two-dimensional; give the dimension flag 1"},
  };
  for (const Case& c : cases) {
    // Uses the two design files written above, which the earlier runs accepted, so the dimension
    // flag alone is the reason for the refusal.
    r = gavexec({c.file, "wrongdim", c.dim}, "$rest\ny\n");
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_TRUE(has(r.output, c.message)) << r.output;
    EXPECT_FALSE(exists("wrongdim")) << c.file;
  }
}

// One feature as ogrinfo lists it: element type, level and the coordinates of its geometry.
struct OgrFeature {
  // The -1 stays when a listing lacks the field, and the row text built from it then matches no
  // row.
  int type = -1, level = -1;
  std::vector<double> xy;
};


// A feature starts at its "OGRFeature(" line, and the lines after it fill in the newest one. Lines
// before the first feature are passed over, since there is nothing yet to fill.
std::vector<OgrFeature> ogrFeatures(const std::string& listing) {
  std::vector<OgrFeature> out;
  std::istringstream in(listing);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("OGRFeature(", 0) == 0) out.emplace_back();
    if (out.empty()) continue;
    if (auto at = l.find("Type (Integer) = "); at != std::string::npos) out.back().type = std::stoi(l.substr(at + 17));
    if (auto at = l.find("Level (Integer) = "); at != std::string::npos) out.back().level = std::stoi(l.substr(at + 18));
    // On a blank line find_first_not_of gives npos; the minimum turns that into the length of the
    // line, so substr yields an empty string instead of throwing.
    std::string g = l.substr(std::min(l.find_first_not_of(' '), l.size()));
    if (g.rfind("LINESTRING", 0) == 0 || g.rfind("POLYGON", 0) == 0 || g.rfind("POINT", 0) == 0)
      out.back().xy = numbers(g);
  }
  return out;
}

// The vertices of arcs and the points of labels of a gvdump listing, by feature id.
std::map<int, std::vector<double>> dumpedFeatures(const std::string& listing) {
  std::map<int, std::vector<double>> out;
  std::istringstream in(listing);
  // The arc whose vertices are being read, or null between arcs. The pointer stays valid while
  // further ids are added, because std::map does not move its elements.
  std::vector<double>* arc = nullptr;
  for (std::string l; std::getline(in, l);) {
    std::istringstream w(l);
    std::string kind, n, idw;
    int id = 0;
    // A header line reads as "arc 1 id 1". On a vertex line the later reads fail, idw is not "id",
    // and the line falls through to the vertex branch.
    w >> kind >> n >> idw >> id;
    if (kind == "arc" && idw == "id") {
      arc = &out[id];
      continue;
    }
    if (kind == "label" && idw == "id") {
      auto at = l.find(" at ");
      std::vector<double> v = numbers(l.substr(at + 4));
      out[id] = {v[0], v[1], v[0], v[1]};  // a degenerate line: both of its points
      arc = nullptr;
      continue;
    }
    // Vertex lines are indented by four blanks. Any other line ends the arc, so that indented
    // lines of later sections are not added to it.
    if (arc && l.rfind("    ", 0) == 0) {
      std::vector<double> v = numbers(l);
      arc->insert(arc->end(), v.begin(), v.end());
    } else {
      arc = nullptr;
    }
  }
  return out;
}

TEST_F(IgdsImport, DesignFileWrittenByOgr2ogr) {
  if (std::system("ogr2ogr --version > /dev/null 2>&1") != 0 ||
      std::system("ogrinfo --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ogr2ogr and ogrinfo (gdal-bin) are not installed";
  // The stream is a temporary and is closed at the end of this statement, so the file is complete
  // before ogr2ogr reads it.
  std::ofstream(dir_ / "in.geojson") << R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"Level":5},"geometry":{"type":"Point","coordinates":[10.5,20.25]}},
{"type":"Feature","properties":{"Level":7},"geometry":{"type":"LineString","coordinates":[[0,0],[10,10],[20,5]]}},
{"type":"Feature","properties":{"Level":63},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]]]}},
{"type":"Feature","properties":{"Level":2},"geometry":{"type":"LineString","coordinates":[[-3.5,1],[4,-2.125]]}}
]})";
  // The same features in a 2-D and a 3-D design file (z is not compared: ogrinfo's z of a
  // 3-D file depends on the seed's global origin).
  for (bool threeD : {false, true}) {
    SCOPED_TRACE(threeD ? "3-D" : "2-D");
    std::string dgn = threeD ? "made3.dgn" : "made.dgn", cover = threeD ? "made3" : "made";
    std::vector<std::string> args{"ogr2ogr", "-f", "DGN"};
    if (threeD) args.insert(args.end(), {"-dsco", "3D=YES"});
    args.insert(args.end(), {dgn, "in.geojson"});
    // env looks the program up on the PATH, and the run takes place in the workspace, so the bare
    // file names are found.
    Outcome made = runBin("/usr/bin/env", args, dir_);
    ASSERT_EQ(made.exit, 0) << made.output;
    Outcome info = runBin("/usr/bin/env", {"ogrinfo", "-al", "-q", dgn}, dir_);
    ASSERT_EQ(info.exit, 0) << info.output;
    std::vector<OgrFeature> want = ogrFeatures(info.output);
    ASSERT_EQ(want.size(), 4u) << info.output;
    if (threeD)
      for (OgrFeature& f : want) {
        std::vector<double> xy;
        // A 3-D listing gives x, y, z in turn; z is left out, so that 0 0 5 10 10 5 becomes 0 0 10
        // 10, the form of the dumped vertices.
        for (std::size_t k = 0; k + 2 < f.xy.size(); k += 3) {
          xy.push_back(f.xy[k]);
          xy.push_back(f.xy[k + 1]);
        }
        f.xy = xy;
      }
    Outcome r = gavexec({dgn, cover, threeD ? "0" : "1"}, "$rest\ny\n");
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r.output, std::to_string(want.size()) + " elements placed:")) << r.output;
    std::map<int, std::vector<double>> got = dumpedFeatures(gvdump({"coverage", cover}).output);
    std::string prefix = threeD ? "MADE3" : "MADE";
    std::string acode = table(prefix + ".ACODE");
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      // Every feature is expected to get a row, in file order, so the feature at index 0 has the
      // id 1.
      int id = static_cast<int>(i) + 1;
      // The blank at the end matters: without it a level 6 would also match a row with level 63.
      std::string row = "row " + std::to_string(id) + ": " + prefix + "-ID=" + std::to_string(id) +
                        " IGDS-LAYER=DEFAULT IGDS-TYPE=" + std::to_string(want[i].type) +
                        " IGDS-LEVEL=" + std::to_string(want[i].level) + " ";
      EXPECT_TRUE(has(acode, row)) << row << "\n" << acode;
      // The sizes are asserted first, since the loop indexes both lists with the same k.
      ASSERT_EQ(got[id].size(), want[i].xy.size());
      for (std::size_t k = 0; k < want[i].xy.size(); ++k)
        EXPECT_NEAR(got[id][k], want[i].xy[k], 1e-9);
    }
  }
}

}  // namespace

TEST_F(IgdsImport, LayerTableAnsweredThroughTheInterpreter) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({1000, 2000}, {3000, 4000}).lv(3));
  // Two statements on one line: the layer answer and the confirmation.
  Outcome r = gavexec({write(d, "zml.dgn"), "zmlcov"}, "$rest; y\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "1 elements placed:")) << r.output;
  EXPECT_TRUE(has(r.output, ": ")) << r.output;
  Outcome cov = gvdump({"coverage", "zmlcov"});
  EXPECT_TRUE(has(cov.output, "arc 1 id 1 nodes 0 0 polygons 0 0 points 2")) << cov.output;
}

// The same design file is converted twice, once with typed answers and once with the answers given
// by a macro, and the two coverages must not differ except in name.
TEST_F(IgdsImport, LayerTableAnsweredByAZmlFile) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({1000, 2000}, {3000, 4000}).lv(3));
  d.add(d.line({0, 0}, {500, 500}).lv(5));
  d.add(d.line({100, 100}, {200, 900}).lv(9));
  write(d, "levels.dgn");
  fs::create_directories(dir_ / "macros");
  // With the arguments 3 and 5 the loop calls entry twice: 3 gives "level3 3 * * * *" and 5 gives
  // "other 5 * * * *". The loop from 1 to 1 then answers $rest once, and y confirms. These are the
  // same lines that the typed run gives.
  std::ofstream((dir_ / "macros" / "levels.zml").string())
      << "&args first second\n"
         "&do lv &list %first% %second%\n"
         "  &call entry\n"
         "&end\n"
         "&do n = 1 &to 1\n"
         "  $rest default\n"
         "&end\n"
         "y\n"
         "&return\n"
         "&routine entry\n"
         "  &if %lv% = 3 &then level%lv% %lv% * * * *\n"
         "  &else other %lv% * * * *\n"
         "&return\n";
  Outcome typed = gavexec({"levels.dgn", "bytype"}, "level3 3 * * * *\nother 5 * * * *\n$rest default\ny\n");
  ASSERT_EQ(typed.exit, 0) << typed.output;
  // The search path has to be set before &run, which names the macro without its directory.
  Outcome r = gavexec({"levels.dgn", "byfile"}, "&zmlpath " + (dir_ / "macros").string() + "\n&run levels 3 5\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_FALSE(has(r.output, "ZML ERROR")) << r.output;
  // The dump contains the coverage name in upper and lower case; both are replaced by COVER so
  // that the dumps can be compared whole. The search goes on from the place of the replacement,
  // which contains neither name.
  auto named = [&](const std::string& cover, const std::string& upper) {
    std::string t = gvdump({"coverage", cover}).output;
    for (const std::string& n : {upper, cover})
      for (std::size_t at = t.find(n); at != std::string::npos; at = t.find(n, at)) t.replace(at, n.size(), "COVER");
    return t;
  };
  EXPECT_EQ(named("byfile", "BYFILE"), named("bytype", "BYTYPE"));
  std::string acode = table("BYFILE.ACODE");
  EXPECT_TRUE(has(acode, "IGDS-LAYER=LEVEL3")) << acode;
  EXPECT_TRUE(has(acode, "IGDS-LAYER=OTHER")) << acode;
  EXPECT_TRUE(has(acode, "IGDS-LAYER=DEFAULT")) << acode;
}
