// Seed transfer: which elements are copied and in what order, the units and the report of
// the first design file header, the refusals, and the seed files installed under share/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/wordfile.h"
#include "tests/igds/dgnbuild.h"
#include "tests/support/gavtest.h"

using namespace dgnfix;

namespace {
// Resolves the seed inside the source tree, so the result doesn't depend on the directory the
// tests run in, and a rewrite in the last test lands in share/ itself.
std::string seedPath(bool dim3) {
  return std::string(GAV_SOURCE_DIR) + (dim3 ? "/share/seed3d.dgn" : "/share/seed2d.dgn");
}

// The pairs hold different values (12 and 8000, 600 and 500, three distinct origins), so two
// fields swapped on the way through the header would show up in the expectations.
Units feet() {
  Units u;
  u.subPerMaster = 12;
  u.uorPerSub = 8000;
  u.masterName = "FT";
  u.subName = "IN";
  u.originX = 1000.5;
  u.originY = -2000;
  u.originZ = 300;
  u.textSizeA = 600;
  u.textSizeB = 500;
  u.nextTextNode = 5;
  return u;
}

// What one run of SEDXFR leaves behind. The status starts at 99, a value no test expects, so a
// call that forgot to set it could not pass as success.
struct Transfer {
  int32_t status = 99;
  int32_t headerPos = 0;
  Words out;  // the output file's words
  std::vector<std::string> lines;
};

// Writes the seed, transfers it into a new output file and closes that.
Transfer transfer(const std::string& name, const DesignFile& seed, bool dim3, bool pad = true) {
  // igx is shared by the tests of this program, so it is cleared before the dimension is set. The
  // units and text settings checked after the call are what this run left there.
  igx.reset();
  igx.dim3 = dim3;
  std::string dir = scratchDir(name);
  std::string seedPath = seed.write(dir + "/seed.dgn", pad);
  Transfer t;
  int32_t unit = 0, status = 0;
  IGDCRE(unit, Field::of(dir + "/out.dgn"), status);
  EXPECT_EQ(status, 0);
  {
    // The capture covers SEDXFR alone, so messages from creating or closing the output can't shift
    // the line numbers the tests rely on. The lines are copied out while the capture still exists.
    MessageCapture cap;
    SEDXFR(unit, Field::of(seedPath), t.headerPos, t.status);
    for (const auto& l : cap.lines()) t.lines.push_back(l.second);
  }
  // The close comes before the read, so that readWords sees the finished file.
  MCLOSE(unit);
  t.out = readWords(dir + "/out.dgn");
  return t;
}

// Builds the expected output by encoding the elements one after another. No end word is added, so
// comparing the result with the output also checks that nothing follows the last element copied.
Words concat(const DesignFile& f, std::initializer_list<Element> els) {
  Words w;
  for (const auto& e : els) {
    Words x = f.encode(e);
    w.insert(w.end(), x.begin(), x.end());
  }
  return w;
}
}  // namespace

TEST(SeedTransfer, CopiesHeaderElementsInTheirOrder) {
  DesignFile f;
  Element h = f.header(feet());
  Element d = f.other(8, Words(40, 0x1111));
  Element l = f.other(10, Words(30, 0x2222));
  Element g = f.other(5, Words(20, 0x3333));
  f.add(h).add(d).add(l);
  // The graphics stand between the type 10 and the type 5 element, so the transfer has to read
  // past them and still pick up the group data.
  f.add(f.line({0, 0}, {10, 10})).add(f.lineString({{0, 0}, {1, 1}, {2, 0}}));
  f.add(g);
  Transfer t = transfer("seedorder", f, false);
  EXPECT_EQ(t.status, 0);
  // Positions are counted in words from 1, so a header at the very start of the file is at 1 and
  // not at 0.
  EXPECT_EQ(t.headerPos, 1);
  EXPECT_EQ(t.out, concat(f, {h, d, l, g})) << "9, 8, 10, 5 and none of the graphics";
  // The output position is the next word to write, one past the words already there.
  EXPECT_EQ(igx.outPos, int32_t(t.out.size()) + 1);
  EXPECT_EQ(igx.units.suPerMu, 12);
  EXPECT_EQ(igx.units.puPerSu, 8000);
  EXPECT_EQ(igx.units.orgx, 1000.5);
  EXPECT_EQ(igx.units.orgy, -2000);
  EXPECT_EQ(igx.units.orgz, 0) << "2-D output takes no z origin";
  // The header holds 5 as the next text node number, and the state keeps the number before it.
  EXPECT_EQ(igx.textNode, 4);
  EXPECT_EQ(igx.textSizeA, 600);
  EXPECT_EQ(igx.textSizeB, 500);
}

TEST(SeedTransfer, OnlyTheFirstHeaderGivesTheUnits) {
  DesignFile f;
  Units other = feet();
  // The second header differs in the sub units and the x origin, so if it replaced the first,
  // suPerMu would be 1 and orgx 0. Both headers are still copied.
  other.subPerMaster = 1;
  other.originX = 0;
  // The 40 words given here become an element of 58, so the header that follows begins at word 1 +
  // 58 = 59.
  Element d = f.other(8, Words(40, 0));
  Element h1 = f.header(feet()), h2 = f.header(other);
  f.add(d).add(h1).add(h2);
  Transfer t = transfer("seedtwo", f, false);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.headerPos, 59);  // after the 58 words of the type 8 element
  EXPECT_EQ(t.out, concat(f, {d, h1, h2}));
  EXPECT_EQ(igx.units.suPerMu, 12);
  EXPECT_EQ(igx.units.orgx, 1000.5);
}

TEST(SeedTransfer, ReportsTheHeader) {
  DesignFile f(true);
  Element h = f.header(feet());
  // The high byte gives 3 and the low byte 5, printed after the 8 as "8.3.5".
  h.raw[2] = 0x0305;                      // revision parts 3 and 5
  // Word 592 starts at byte 592 * 2 = 1184. The 1 in the high byte is there to be ignored: reading
  // the whole word would report 263 instead of 7.
  h.raw[592] = uint16_t(7 | (1 << 8));    // byte 1184: text node justification 7
  // The low byte 0x12 plays the same part here: the report must show 3, neither 18 nor the full
  // word.
  h.raw[593] = uint16_t(0x12 | (3 << 8));  // byte 1186: active font 3 in the high byte
  f.add(h);
  Transfer t = transfer("seedreport", f, true);
  EXPECT_EQ(t.status, 0);
  std::vector<std::string> want = {
      "", "Seed/Source design file information:", "",
      "IGDS File Format Revision Number: 8.3.5", "", "Master Units information:",
      "MU/DU 1.000 SU/MU 12.000 PU/SU 8000.000",
      "Master Units Name: FT   Sub Units Name: IN  ",
      "Global Xorigin: 1000.500 Global Yorigin: -2000.000 Global Zorigin: 300.000", "",
      "General Design File Information:", "Next text node number is: 5",
      "Active font: 3 Textnode Justification: 7",
      "Default character height: 600 UORs width 500 UORs", ""};
  // The extra line is the first one. It contains the scratch path, so it is checked by its
  // beginning and its end, and the remaining lines are compared as a whole.
  ASSERT_EQ(t.lines.size(), want.size() + 1);
  EXPECT_EQ(t.lines[0].rfind("Transferring type 9, 8, 10 and 5 elements from seed design file ", 0),
            0u);
  // "seed.dgn..." is 11 characters long, which is why the last 11 are cut out.
  EXPECT_EQ(t.lines[0].substr(t.lines[0].size() - 11), "seed.dgn...");
  EXPECT_EQ(std::vector<std::string>(t.lines.begin() + 1, t.lines.end()), want);
  EXPECT_EQ(igx.units.orgz, 300);
}

TEST(SeedTransfer, ZeroUnitsBecomeOne) {
  DesignFile f;
  Units u = feet();
  // With both factors zero, positions could not be scaled. Each is taken as 1, so upm() gives 1.0
  // and the report shows the replaced values, not the zeros of the header.
  u.subPerMaster = 0;
  u.uorPerSub = 0;
  f.add(f.header(u));
  Transfer t = transfer("seedzero", f, false);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(igx.units.upm(), 1.0);
  bool shown = false;
  for (const auto& l : t.lines) shown |= l == "MU/DU 1.000 SU/MU 1.000 PU/SU 1.000";
  EXPECT_TRUE(shown);
  // A 2-D seed has no z origin to report, although the units passed to the builder hold 300.
  for (const auto& l : t.lines) EXPECT_EQ(l.find("Zorigin"), std::string::npos);
}

TEST(SeedTransfer, RefusesSeedsItCannotStartFrom) {
  DesignFile onlyGroup;
  onlyGroup.add(onlyGroup.other(5, Words(20, 0)));
  DesignFile noHeader;
  noHeader.add(noHeader.other(8, Words(40, 0))).add(noHeader.other(10, Words(30, 0)));
  DesignFile damaged;
  // The header fills words 1 to 768, so this element begins at word 769. Its second word announces
  // 800 more words, but two follow.
  damaged.add(damaged.header(feet())).add(DesignFile::rawWords({(3 << 8) | 1, 800, 0, 0}));
  DesignFile noEnd;
  // Without the end word, and with padding switched off below, the file stops right after the
  // header, and the search for the next element runs into the end of the file.
  noEnd.add(noEnd.header(feet())).endWord(false);
  struct Case {
    const char* name;
    const DesignFile* seed;
    bool pad;
    std::string last;  // the last line reported
  } cases[] = {
      {"group", &onlyGroup, true,
       "Detected End-of-Design file without having transferred type 9, 8 and 10 records"},
      {"noheader", &noHeader, true, "has no design file header (type 9) element"},
      {"damaged", &damaged, true, "Invalid element at word 769 of IGDS seed file "},
      {"noend", &noEnd, false, " reading IGDS seed file "},  // cut short: a read failure
  };
  // The order of the cases matters. Each transfer clears igx first, so the check after the loop
  // sees the state of the last case; "noend" must stay last for it to mean what its message says.
  for (const auto& c : cases) {
    Transfer t = transfer(std::string("seedbad") + c.name, *c.seed, false, c.pad);
    EXPECT_EQ(t.status, -1) << c.name;
    ASSERT_FALSE(t.lines.empty()) << c.name;
    EXPECT_NE(t.lines.back().find(c.last), std::string::npos) << c.name << ": " << t.lines.back();
  }
  EXPECT_EQ(igx.units.set, true) << "the no-end seed had its header read";
}

TEST(SeedTransfer, MissingAndEmptySeedFiles) {
  std::string dir = scratchDir("seedopen");
  writeWords(dir + "/empty.dgn", {});
  int32_t unit = 0, status = 0, hp = 0;
  // transfer() can't be used here, since it writes the seed itself. One output file stays open for
  // both attempts.
  IGDCRE(unit, Field::of(dir + "/out.dgn"), status);
  MessageCapture cap;
  SEDXFR(unit, Field::of(dir + "/none.dgn"), hp, status);
  EXPECT_LT(status, 0);
  EXPECT_EQ(hp, -1);
  // A missing file: the message, and the reason held for the command's last line.
  ASSERT_GE(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines().back().second, "Cannot open input IGDS seed file " + dir + "/none.dgn");
  EXPECT_EQ(cap.lines().back().first, Severity::Nonfatal);
  EXPECT_EQ(gvTakeReason(), dir + "/none.dgn: No such file or directory");
  // A file that opens but is no design file: the message alone.
  SEDXFR(unit, Field::of(dir + "/empty.dgn"), hp, status);
  // A positive status tells an empty file from one that could not be opened, which gave a negative
  // status above.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(cap.lines().back().second, "Cannot open input IGDS seed file " + dir + "/empty.dgn");
  MCLOSE(unit);
}

// The installed seeds are made by the design-file builder; GAV_WRITE_SEEDS=1 rewrites them.
TEST(SeedFiles, InstalledSeedsAreTheBuildersAndTransfer) {
  Units u;
  u.subPerMaster = 100;
  u.uorPerSub = 1;
  u.masterName = "M";
  u.subName = "CM";
  u.textSizeA = 100;
  u.textSizeB = 100;
  u.nextTextNode = 1;
  for (bool dim3 : {false, true}) {
    DesignFile f(dim3);
    Element h = f.header(u);
    // Readers of the format take the dimension from bit 6 of byte 1214 of the header.
    if (dim3) h.raw[607] |= 0x40;
    f.add(h);
    std::string path = seedPath(dim3);
    const char* rewrite = std::getenv("GAV_WRITE_SEEDS");
    // The rewrite happens before the comparison, so a run with the variable set compares the file
    // just written. A run without it is the one that checks the installed seed.
    if (rewrite && std::string(rewrite) == "1") f.write(path);
    EXPECT_EQ(readWords(path), f.words()) << path;
    // The transfer runs on the builder's file, not on the installed one. The equality checked
    // above is what carries its result over to the file in share/.
    Transfer t = transfer(dim3 ? "seed3d" : "seed2d", f, dim3);
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(igx.units.upm(), 100);
    EXPECT_EQ(t.out.size(), 768u);
    // The high byte 09 is the element type. The low byte differs between the dimensions by 0xC0,
    // its two top bits.
    EXPECT_EQ(t.out[0], dim3 ? 0x09C8 : 0x0908);
  }
}
