// The graphics entries as a command calls them: grprobe runs tables of entry calls from a file
// on its canvas, and the snapshots of tiled polygons, read with pngtopnm, show the patterns that
// were read from files, netpbm's own icon texts and BMPs among them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/win32/probecalls.h"
#include "tests/win32/snapshots.h"

namespace {
// The client of grprobe's frame starts at (4, 23) of a snapshot.
constexpr int kW = 400, kH = 300, kLeft = 4, kTop = 23;
// Snapshot pixels are read as 0xRRGGBB, with red in the high byte. The colour words in the probe's
// state lines hold red in the low byte, so the same red shows there as 0x020000ff.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

// The rows depend on their order, since each state line shows what the calls above it left behind.
// The bracketed words pack two halves each: index 2 is 2 * 65536 = 131072, and k0/32000/32000/0
// gives -1 and 0 in the first word (-65536), then 32000 * 65536 + 32000 = 2097184000. An answer of
// 1 doesn't mean the argument was kept as given: width 0 reads back as 1, drag mode 5 as 1, and
// cap 7 still shows 512.
TEST(EntryCalls, DrawingStateEntriesAdaptTheirCallsAndLeaveTheColourWords) {
  expectCallTable({
      {"SETLINECOLOR i2", "SETLINECOLOR = 1 [131072 0 0]"},
      {"SETFILLCOLOR k0/32000/32000/0", "SETFILLCOLOR = 1 [-65536 2097184000 0]"},
      {"SETGVLINECAP 0", "SETGVLINECAP = 1"},
      {"SETGVLINEJOIN 3", "SETGVLINEJOIN = 1"},
      {"SETLINEWIDTH 0", "SETLINEWIDTH = 1"},
      {"GETBWID 7.9", "GETBWID = 0"},
      {"SETBRUSHCOLOR i3", "SETBRUSHCOLOR = 1 [196608 0 0]"},
      // Index 2 red, the inks of red, flat cap, mitre join, width 0 drawn as 1.
      {"state", "state = line 0x020000ff fill 0x000000ff width 1 cap 512 join 8192 tile mode 0 xor 0 brush 0x0200ff00 7"},
      {"SETGVLINECAP 7", "SETGVLINECAP = 1"},
      {"SETGVLINEJOIN 2", "SETGVLINEJOIN = 1"},
      {"SETLINEWIDTH 4", "SETLINEWIDTH = 1"},
      {"state", "state = line 0x020000ff fill 0x000000ff width 4 cap 512 join 4096 tile mode 0 xor 0 brush 0x0200ff00 7"},
      {"SETGVLINECAP 2", "SETGVLINECAP = 1"},
      {"SETGVLINEJOIN 1", "SETGVLINEJOIN = 1"},
      {"state", "state = line 0x020000ff fill 0x000000ff width 4 cap 256 join 0 tile mode 0 xor 0 brush 0x0200ff00 7"},
      {"SETFILLPAT 4", "SETFILLPAT = 1"},
      {"DRAGMODE 5", "DRAGMODE = 1"},
      {"GETDRAGMODE", "GETDRAGMODE = 1 1"},
      {"state", "state = line 0x020000ff fill 0x02ff0000 width 4 cap 256 join 0 tile mode 0 xor 1 brush 0x0200ff00 7"},
      {"setxorline 0 9", "setxorline = 1"},
      {"GETDRAGMODE", "GETDRAGMODE = 0 0"},
      {"setxorline 2 0", "setxorline = 1"},
      {"state", "state = line 0x020000ff fill 0x02ff0000 width 1 cap 256 join 0 tile mode 0 xor 1 brush 0x0200ff00 7"},
      {"GETDYNPAN", "GETDYNPAN = 0 0"},
      {"RASINI 3", "RASINI = 1"},
      {"grBackgroundColour", "grBackgroundColour = 0x00000000"},
      {"GetXKeyStroke", "GetXKeyStroke = 0 0 -1"},
      {"NOSUCHENTRY 1", "NOSUCHENTRY unknown"},
      {"SETLINEWIDTH", "SETLINEWIDTH bad arguments"},
  });
}

TEST(EntryCalls, AWhiteCanvasGivesAWhiteBackground) {
  ProbeRun white;
  // The canvas colour comes from the environment, so it needs a run of its own; the table above
  // gets 0x00000000 without it.
  white.env = {{"CANVASCOLOR", "white"}};
  expectCallTable({{"grBackgroundColour", "grBackgroundColour = 0x00ffffff"}}, white);
}

TEST(EntryCalls, TileNumbersModesAndTheRememberedTriple) {
  TempDir d;
  writeLines(d.path() / "p.xbm", {"#define p_width 8", "#define p_height 2", "static char p_bits[] = {", "0x0f, 0xf0};"});
  // The order matters. A negative number selects mode 1, so calling -5 just before the refused
  // size 0 by 16 shows that a refusal (3) leaves the mode at 1. The reset stands between two equal
  // calls, so the second repeats the last triple straight after it.
  RunResult r = runProbeCalls(d, {
                                "SETTILEPAT 5 0 0",
                                "pattern 5 p.xbm",
                                "pattern 6 missing.xbm",
                                "SETTILEPAT 5 0 0",
                                "SETTILEPAT 10005 0 0",
                                "SETTILEPAT 10005 0 0",
                                "SETTILEPAT -5 0 0",
                                "SETTILEPAT 5 0 16",
                                "SETTILEPAT 5 16 16",
                                "GRACONTEXTRESET",
                                "SETTILEPAT 5 16 16",
                            });
  // Several of these lines have the same text, so only their order ties an answer to its call.
  expectLinesInOrder(r, {
                            // Before the pattern exists: 2, and again once it does, since nothing was built.
                            "SETTILEPAT = 2 mode 0", "pattern = 0 8x2 8", "pattern = 1 0x0 0", "SETTILEPAT = 0 mode 0",
                            "SETTILEPAT = 0 mode 0", "SETTILEPAT = 0 mode 0", "SETTILEPAT = 0 mode 1",
                            "SETTILEPAT = 3 mode 1", "SETTILEPAT = 0 mode 0", "GRACONTEXTRESET = -",
                            "SETTILEPAT = 0 mode 0",
                        });
}

// The client pixels of a snapshot of the whole client tiled with the pattern, as text: '1'
// red (tile one colour), '0' green (tile zero colour), '.' black (the canvas), '?' other.
std::vector<std::string> clientRows(const SnapshotPicture& p, int rows, int columns) {
  std::vector<std::string> out;
  for (int y = 0; y < rows; ++y) {
    std::string row;
    for (int x = 0; x < columns; ++x) {
      uint32_t c = p.at(kLeft + x, kTop + y);
      // Neither '.' nor '?' occurs in kSource, so an undrawn or wrongly coloured pixel counts as a
      // mismatch when the rows are compared.
      row += c == kRed ? '1' : c == kGreen ? '0' : c == 0 ? '.' : '?';
    }
    out.push_back(row);
  }
  return out;
}

// This is both the input picture and the expected tile. Rows 3 and 4 are not symmetric, so a
// mirrored picture or swapped bytes would show, and row 0 differs from row 7, so a BMP, which
// normally stores its bottom row first, can't pass upside down.
const std::vector<std::string> kSource = {"1000000000000001", "0100000000000010", "0011111111111100",
                                          "0000000011111111", "1111111100000000", "1010101010101010",
                                          "0110011001100110", "0001000100010001"};

TEST(EntryCalls, TiledPolygonsShowPatternsOfEveryFormatAndNetpbmsFiles) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  std::vector<std::string> art = {"! the source image", "16 8 2", "1", "0"};
  art.insert(art.end(), kSource.begin(), kSource.end());
  writeLines(d.path() / "art.txt", art);
  std::vector<std::string> pbm = {"P1", "16 8"};
  pbm.insert(pbm.end(), kSource.begin(), kSource.end());
  writeLines(d.path() / "source.pbm", pbm);
  // Without both converters only the character art is tiled; its checks still run, and the test
  // reports itself skipped at the end.
  const bool netpbm = std::filesystem::exists("/usr/bin/pbmtosunicon") && std::filesystem::exists("/usr/bin/ppmtobmp");
  std::vector<std::string> files = {"art.txt"};
  if (netpbm) {
    std::string dir = d.path().string();
    ASSERT_EQ(std::system(("pbmtosunicon " + dir + "/source.pbm > " + dir + "/source.icon").c_str()), 0);
    ASSERT_EQ(std::system(("ppmtobmp -bpp=1 " + dir + "/source.pbm > " + dir + "/source.bmp 2>/dev/null").c_str()), 0);
    files.push_back("source.icon");
    files.push_back("source.bmp");
  }
  // One bits are drawn in index 2 and zero bits in index 3, the red and green that clientRows
  // looks for. Set once, the pair serves every pattern below.
  std::vector<std::string> calls = {"SETTILEFILLLCOLOR i2 i3"};
  for (size_t i = 0; i < files.size(); ++i) {
    // Numbering starts at 1, so files.size() is also the number of the last pattern, which the
    // transparent call relies on.
    std::string n = std::to_string(i + 1);
    calls.push_back("pattern " + n + " " + files[i]);
    calls.push_back("SETTILEPAT " + n + " 0 0");
    // The polygon covers the whole 400 x 300 client and this form paints both colours, so each
    // pattern overwrites the one before without a clear.
    calls.push_back("TILEPOLYGON 4 0 0 400 0 400 300 0 300");
    calls.push_back("snapshot " + files[i] + ".png");
  }
  // The transparent form of the last one over a cleared canvas: its zero bits stay black.
  calls.push_back("CLEARVIEW");
  calls.push_back("SETTILEPAT -" + std::to_string(files.size()) + " 0 0");
  calls.push_back("TILEPOLYGON 4 0 0 400 0 400 300 0 300");
  calls.push_back("snapshot clear.png");
  // All the drawing happens in this one run; the checks below read only the snapshot files it
  // leaves.
  RunResult r = runProbeCalls(d, calls);
  for (const std::string& f : files) {
    SnapshotPicture p = readSnapshotPicture(d, f + ".png");
    // 408 is the 400-pixel client plus a 4-pixel frame on each side. With another width the client
    // offsets would not hold, so the test stops here.
    ASSERT_EQ(p.width, 408) << f;
    std::vector<std::string> rows = clientRows(p, kH, kW);
    int bad = 0;
    // The tile starts at the client's top left corner and repeats every 16 columns and 8 rows:
    // pixel (17, 9) must match kSource[1][1], a '1'. The height is no multiple of 8, so the last
    // tiles are cut after 4 rows. Mismatches are summed to give one failure per file instead of
    // one per pixel.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        bad += rows[static_cast<size_t>(y)][static_cast<size_t>(x)] != kSource[static_cast<size_t>(y % 8)][static_cast<size_t>(x % 16)];
    EXPECT_EQ(bad, 0) << f << "\n" << rows[0] << "\n" << rows[1] << "\n" << r.output;
  }
  // One tile is enough here, as the repetition was checked above.
  std::vector<std::string> clear = clientRows(readSnapshotPicture(d, "clear.png"), 8, 16);
  for (size_t y = 0; y < 8; ++y) {
    std::string expect = kSource[y];
    for (char& c : expect) c = c == '1' ? '1' : '.';
    EXPECT_EQ(clear[y], expect) << y;
  }
  if (!netpbm) GTEST_SKIP() << "pbmtosunicon and ppmtobmp (netpbm) are not installed: only character art was tiled";
}

}  // namespace
