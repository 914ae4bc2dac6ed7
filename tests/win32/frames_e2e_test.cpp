// Graphics frames as a user drives them: grprobe opens a driver frame ("frame" step) and prints
// every graphics event with the interaction state; scripted mouse, keys, menu picks and
// accelerators, window dumps for menus, titles and the status line's text, and snapshots read
// with netpbm's pngtopnm for the status line and brush strokes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/win32/snapshots.h"

namespace {
// A 408 x 346 frame: 4-pixel frame, 19-pixel caption and menu bar, a 400 x 300 client.
const std::vector<std::string> kScreen = {"window 0 0 408 346", "SM_CXFRAME 4", "SM_CYFRAME 4", "SM_CYCAPTION 19",
                                          "SM_CYMENU 19"};
constexpr int kClientLeft = 4, kClientTop = 42;

// A snapshot of the frame, read in its client area.
struct Picture : SnapshotPicture {
  uint32_t client(int x, int y) const { return at(kClientLeft + x, kClientTop + y); }
};
Picture readClient(const TempDir& d, const std::string& png) { return Picture{readSnapshotPicture(d, png)}; }

RunResult frameProbe(const TempDir& d, const std::string& steps, const std::vector<std::string>& script,
                     std::map<std::string, std::string> env = {}, std::vector<std::string> screen = kScreen) {
  writeLines(d.path() / "events.txt", script);
  writeLines(d.path() / "screen.txt", screen);
  env["GAV_WIN32_SCRIPT"] = d.file("events.txt");
  env["GAV_WIN32_CONFIG"] = d.file("screen.txt");
  return gavexec({"--program", binPath("grprobe"), "--types", "t", "frame," + steps}, d.path(), env);
}

// The probe's lines that start with the word, in order.
std::vector<std::string> linesOf(const std::string& out, const std::string& word) {
  std::vector<std::string> found;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(word + " ", 0) == 0) found.push_back(line);
  return found;
}

// A 300-pixel canvas: no status line.
const std::map<std::string, std::string> kNoStats = {{"GAVWINDOWSTATS", "off"}};
// At 78 dots per inch the status line's 10-point font is 13 pixels high.
std::vector<std::string> screenAt78() {
  std::vector<std::string> s = kScreen;
  s.push_back("dpi 78");
  return s;
}
}  // namespace

TEST(FrameInput, ButtonsAndDigitKeysBecomeCodesWithYFromTheBottom) {
  TempDir d;
  RunResult r = frameProbe(d, "",
                           {"click right \"View 0\" 10 20", "click left \"View 0\" 10 20 shift ctrl",
                            "click right \"View 0\" 10 20 shift", "click middle \"View 0\" 10 20",
                            "click middle \"View 0\" 10 20 ctrl", "click left \"View 0\" 10 20 shift",
                            "char \"View 0\" 0", "move \"View 0\" 30 40", "char \"View 0\" 7"},
                           kNoStats);
  EXPECT_TRUE(hasLine(r.output, "frame 1 id 0 title View 0 client 400x300 canvas 400x300 status 0")) << r.output;
  // Ctrl wins over Shift; "0" is no code; a digit picks the cursor's last position.
  std::vector<std::string> want = {"event 0 3 10 280", "event 0 7 10 280", "event 0 6 10 280", "event 0 2 10 280",
                                   "event 0 8 10 280", "event 0 4 10 280", "event 0 7 30 260"};
  EXPECT_EQ(linesOf(r.output, "event"), want) << r.output;
  // The click also left its code as the last button code.
  EXPECT_TRUE(has(linesOf(r.output, "state").at(0), " button 3 ")) << r.output;
}

TEST(FrameInput, NineEndsPanModeAndOtherDigitsStillPost) {
  TempDir d;
  RunResult r = frameProbe(d, "pan",
                           {"down left \"View 0\" 50 50", "up left \"View 0\" 50 50", "char \"View 0\" 4",
                            "char \"View 0\" 9", "click right \"View 0\" 10 20"},
                           kNoStats);
  std::vector<std::string> events = linesOf(r.output, "event"), states = linesOf(r.output, "state");
  ASSERT_EQ(events.size(), 2u) << r.output;
  // The press in pan mode starts a pan and posts nothing; "4" posts, "9" ends pan mode.
  EXPECT_TRUE(has(states[0], " pan 1 ")) << r.output;
  EXPECT_EQ(events[1], "event 0 3 10 280");
  EXPECT_TRUE(has(states[1], " pan 0 ")) << r.output;
}

TEST(FrameInput, BrushModeEndsByCodeReleaseOrNothingElse) {
  struct Case {
    std::string end;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"char \"View 0\" 5", "brush end 0 5 points 2"},
      {"char \"View 0\" 9", "brush end 0 9 points 2"},
      {"up left \"View 0\" 100 50", "brush end 0 0 points 2"},
      {"click middle \"View 0\" 1 1 shift", "brush end 0 5 points 2"},
      {"click right \"View 0\" 1 1 ctrl", "brush end 0 9 points 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    TempDir d;
    RunResult r = frameProbe(d, "brush", {"down left \"View 0\" 50 50", "move \"View 0\" 100 50", c.end}, kNoStats);
    std::vector<std::string> ends = linesOf(r.output, "brush");
    ASSERT_EQ(ends.size(), 1u) << r.output;
    EXPECT_EQ(ends[0].rfind(c.result, 0), 0u) << r.output;
  }
}

TEST(FrameInput, ABrushStrokeDrawsFromItsSecondPoint) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  // The probe's brush is 3 map units wide; the frame's canvas of 300 pixels has 3 pixels a unit,
  // so the stroke is 9 pixels wide (rows 46 to 54 around y 50), with and without backing store.
  for (const char* backing : {"on", "off"}) {
    SCOPED_TRACE(backing);
    TempDir d;
    std::map<std::string, std::string> env = kNoStats;
    env["USEBACKINGSTORE"] = backing;
    RunResult r = frameProbe(d, "brush",
                             {"down left \"View 0\" 50 50", "snapshot \"View 0\" first.png", "move \"View 0\" 100 50",
                              "snapshot \"View 0\" second.png", "up left \"View 0\" 100 50"},
                             env);
    ASSERT_EQ(linesOf(r.output, "brush").size(), 1u) << r.output;
    Picture first = readClient(d, "first.png"), second = readClient(d, "second.png");
    const uint32_t red = 0xFF0000;
    for (int x : {50, 75, 100}) {
      EXPECT_EQ(first.client(x, 50), 0u) << x;
      for (int y = 46; y <= 54; ++y) EXPECT_EQ(second.client(x, y), red) << x << "," << y;
      EXPECT_EQ(second.client(x, 44), 0u) << x;
      EXPECT_EQ(second.client(x, 56), 0u) << x;
    }
    // The round ends reach 4 pixels beyond the points, no further.
    EXPECT_EQ(second.client(104, 50), red);
    EXPECT_EQ(second.client(106, 50), 0u);
    EXPECT_EQ(second.client(120, 50), 0u);
  }
}

TEST(FrameInput, DragModeRunsFromThePressToTheRelease) {
  TempDir d;
  RunResult r = frameProbe(d, "drag,cursor:3",
                           {"char \"View 0\" 1", "down left \"View 0\" 10 10", "move \"View 0\" 20 20",
                            "up left \"View 0\" 30 30", "char \"View 0\" 1"},
                           kNoStats);
  std::vector<std::string> states = linesOf(r.output, "state");
  ASSERT_EQ(states.size(), 2u) << r.output;
  // The press posts nothing; the release ends the mode and gives the default cursor back.
  EXPECT_TRUE(has(states[0], "state cursor 3 overlays 0 drag 1 ")) << r.output;
  EXPECT_TRUE(has(states[1], "state cursor 0 overlays 0 drag 0 ")) << r.output;
}

TEST(FrameInput, InterApplicationInputEndsTheWaitWithZeros) {
  TempDir d;
  RunResult r = frameProbe(d, "link", {}, kNoStats);
  // An event posted before the wait is dropped, and the input ends it with all four values 0.
  EXPECT_TRUE(hasLine(r.output, "link event 0 0 0 0")) << r.output;
}

// With the link open and no request the wait polls and sleeps; the user's clicks still arrive,
// and once the window input is over the run ends instead of polling for ever.
TEST(FrameInput, AnOpenLinkWithoutRequestsStillTakesTheWindowInput) {
  TempDir d;
  RunResult r = frameProbe(d, "idlelink", {"click right \"View 0\" 10 20", "click middle \"View 0\" 30 40"}, kNoStats);
  std::vector<std::string> want = {"event 0 3 10 280", "event 0 2 30 260"};
  EXPECT_EQ(linesOf(r.output, "event"), want) << r.output;
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "End of window input")) << r.output;
}

TEST(FrameWindows, ATitleOrViewWithItsId) {
  for (const auto& [steps, title] : std::vector<std::pair<std::string, std::string>>{{"", "View 0"},
                                                                                      {"titled", "Probe view"}}) {
    TempDir d;
    RunResult r = frameProbe(d, steps, {"dump \"" + title + "\" dump.txt"});
    EXPECT_TRUE(has(r.output, "frame 1 id 0 title " + title + " ")) << r.output;
    EXPECT_TRUE(has(fileBytes(d.path() / "dump.txt"), "\"" + title + "\" class CanvasDialogClass"));
  }
}

TEST(FrameWindows, ThePanZoomMenuFollowsTheSettingAndTheFlag) {
  struct Case {
    std::string steps, setting;
    int items, greyed;
  };
  for (const Case& c : {Case{"", "off", 0, 0}, Case{"menuoff", "on", 12, 9}, Case{"", "on", 12, 0}}) {
    SCOPED_TRACE(c.steps + " " + c.setting);
    TempDir d;
    frameProbe(d, c.steps, {"dump \"View 0\" dump.txt"}, {{"GAVPANZOOM", c.setting}});
    std::string dump = fileBytes(d.path() / "dump.txt");
    int items = 0, greyed = 0;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line))
      if (has(line, "    item ")) {
        ++items;
        if (has(line, " greyed")) ++greyed;
      }
    EXPECT_EQ(items, c.items) << dump;
    EXPECT_EQ(greyed, c.greyed) << dump;
    if (c.greyed) {
      for (const char* kept : {"&Create", "&Get Extent", "&Quit"}) {
        size_t at = dump.find(kept);
        ASSERT_NE(at, std::string::npos);
        EXPECT_FALSE(has(dump.substr(at, dump.find('\n', at) - at), "greyed")) << kept;
      }
    }
  }
}

TEST(FrameWindows, InMdiModeAFrameIsAChildOfTheClientWithoutAMenu) {
  TempDir d;
  RunResult r = frameProbe(d, "mdi",
                           {"dump \"GAV/TABLO\" mdi.txt", "close \"View 0\"", "dump \"GAV/TABLO\" closed.txt"},
                           {{"GAVMDIAPP", "on"}});
  ASSERT_TRUE(hasLine(r.output, "mdi frame 1")) << r.output;
  std::string dump = fileBytes(d.path() / "mdi.txt");
  size_t client = dump.find("\n  \"\" class MDICLIENT");
  ASSERT_NE(client, std::string::npos) << dump;
  const std::string child = "\n    \"View 0\" class CanvasDialogClass id 0 at 0,0 size 408x346 client 400x319\n";
  EXPECT_TRUE(has(dump.substr(client), child)) << dump;
  EXPECT_FALSE(has(dump, "Pan/Zoom")) << dump;
  EXPECT_FALSE(has(fileBytes(d.path() / "closed.txt"), "View 0"));
}

TEST(FrameWindows, AlwaysOnTopTogglesAndTheRequestHoldsForOneFrame) {
  TempDir d;
  RunResult r = frameProbe(d, "ontop,second",
                           {"dump \"View 0\" a.txt", "dump \"Other view\" other.txt",
                            "sysmenu \"View 0\" \"Always On &Top\"", "dump \"View 0\" b.txt",
                            "sysmenu \"View 0\" \"Always On &Top\"", "dump \"View 0\" c.txt"});
  auto firstLine = [&](const std::string& name) {
    std::string dump = fileBytes(d.path() / name);
    return dump.substr(0, dump.find('\n'));
  };
  EXPECT_TRUE(has(firstLine("a.txt"), " topmost")) << r.output;
  EXPECT_FALSE(has(firstLine("other.txt"), " topmost"));
  EXPECT_FALSE(has(firstLine("b.txt"), " topmost"));
  EXPECT_TRUE(has(firstLine("c.txt"), " topmost"));
}

TEST(FrameWindows, ClosingAFrameRemovesItsRecordCanvasAndStatusLineButNotTheCurrentOne) {
  TempDir d;
  RunResult r = frameProbe(d, "second,current",
                           {"click left \"View 0\" 5 5", "close \"Other view\"", "close \"View 0\"",
                            "click left \"View 0\" 5 5"});
  std::vector<std::string> states = linesOf(r.output, "state");
  ASSERT_EQ(states.size(), 3u) << r.output;
  EXPECT_TRUE(has(states[0], " frames 2 canvases 2 lines 2 ")) << r.output;
  // Closing the other frame ends the wait as closed; the current one stays and posts nothing.
  EXPECT_EQ(linesOf(r.output, "event").at(1), "event 1 -99 0 0") << r.output;
  EXPECT_TRUE(has(states[1], " frames 1 canvases 1 lines 1 ")) << r.output;
  EXPECT_TRUE(has(states[2], " frames 1 canvases 1 lines 1 ")) << r.output;
}

// Making, resizing and closing another frame keeps the lines buffered for the first canvas.
TEST(FrameWindows, ClosingAFrameDrawsTheLinesBufferedForAnother) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  RunResult r = frameProbe(d, "second,buffered",
                           {"size \"Other view\" 300 300", "close \"Other view\"", "snapshot \"View 0\" after.png"},
                           kNoStats);
  ASSERT_TRUE(hasLine(r.output, "buffered 1 lines 1")) << r.output;
  Picture p = readClient(d, "after.png");
  // The line at y = 10 from the bottom of the 300-pixel canvas.
  for (int x : {10, 100, 199}) EXPECT_EQ(p.client(x, 290), 0x00FF00u) << x;
  EXPECT_EQ(p.client(100, 289), 0u);
}

TEST(FrameWindows, AcceleratorsGoToTheActiveFrameAndMenuPicksToTheirOwn) {
  TempDir d;
  // The newest frame is the active one: Ctrl+D typed into the other quits it.
  RunResult r = frameProbe(d, "second", {"key \"View 0\" D ctrl", "click left \"View 0\" 5 5",
                                         "menu \"View 0\" \"Pan/Zoom\" \"Create\"", "click left \"View 0\" 20 20",
                                         "click left \"View 0\" 40 40", "click left \"View 0\" 5 5",
                                         "key \"View 0\" W ctrl", "click left \"View 0\" 20 20",
                                         "click left \"View 0\" 40 40", "click left \"View 0\" 5 5"});
  std::vector<std::string> states = linesOf(r.output, "state");
  ASSERT_EQ(states.size(), 4u) << r.output;
  // The quit frame ends the probe's wait as closed.
  EXPECT_EQ(linesOf(r.output, "event").at(0), "event 1 -99 0 0") << r.output;
  EXPECT_TRUE(has(states[0], " map 0 frames 1 ")) << r.output;
  EXPECT_TRUE(has(states[1], " map 0 frames 1 ")) << r.output;
  // The menu's &Create and Ctrl+W each took two picks and called the map display once.
  EXPECT_TRUE(has(states[2], "state cursor 0 overlays 0 drag 0 pan 0 brush 0 map 1 frames 1 ")) << r.output;
  EXPECT_TRUE(has(states[3], "state cursor 0 overlays 0 drag 0 pan 0 brush 0 map 2 frames 1 ")) << r.output;
}

TEST(FrameCommands, CommandsWithoutPicksRunAtTheirKeys) {
  struct Case {
    std::string key;
    int calls;
  };
  // The centre zooms, the extent question and the full view tell the map display; the redisplay
  // redraws the canvas only.
  for (const Case& c : {Case{"I", 1}, Case{"O", 1}, Case{"G", 1}, Case{"F", 1}, Case{"R", 0}}) {
    SCOPED_TRACE(c.key);
    TempDir d;
    RunResult r = frameProbe(d, "", {"key \"View 0\" " + c.key + " ctrl", "click left \"View 0\" 5 5"});
    std::vector<std::string> states = linesOf(r.output, "state");
    ASSERT_EQ(states.size(), 1u) << r.output;
    EXPECT_TRUE(has(states[0], "state cursor 0 overlays 0 drag 0 pan 0 brush 0 map " + std::to_string(c.calls) + " "))
        << r.output;
  }
}

TEST(FrameCommands, ACancelledZoomRestoresTheInteractionWithoutTheMapDisplay) {
  TempDir d;
  RunResult r = frameProbe(d, "box,cursor:1,pan",
                           {"char \"View 0\" 1", "key \"View 0\" V ctrl", "dump \"View 0\" during.txt",
                            "char \"View 0\" 9", "dump \"View 0\" after.txt", "char \"View 0\" 1",
                            "menu \"View 0\" \"Pan/Zoom\" \"Zoom In\"", "click left \"View 0\" 20 20",
                            "char \"View 0\" 1"});
  std::vector<std::string> states = linesOf(r.output, "state");
  ASSERT_EQ(states.size(), 3u) << r.output;
  const std::string before = "state cursor 1 overlays 4 drag 0 pan 1 brush 0 map 0 ";
  EXPECT_TRUE(has(states[0], before)) << r.output;
  EXPECT_TRUE(has(states[1], before)) << r.output;
  EXPECT_TRUE(has(states[2], "state cursor 1 overlays 4 drag 0 pan 1 brush 0 map 1 ")) << r.output;
  // While the command waits for its pick the Pan/Zoom menu is greyed.
  EXPECT_TRUE(has(fileBytes(d.path() / "during.txt"), "item \"&Pan/Zoom\" greyed"));
  EXPECT_TRUE(has(fileBytes(d.path() / "after.txt"), "item \"&Pan/Zoom\"\n"));
}

TEST(FrameReadout, TheStatusLineShowsPositionDistanceAndTheShapesSize) {
  struct Case {
    std::string steps;
    std::vector<std::string> moves;
    std::string text;
  };
  // A 100 x 100 canvas: one page unit is one pixel, y counted from the bottom.
  const std::vector<Case> cases = {
      {"box", {"click left \"View 0\" 1 99", "move \"View 0\" 4 95"},
       "X:4.00000 Y:5.00000 dx:3.00000 dy:4.00000 Dist 5.00000 Area 12.00000"},
      {"circle", {"click left \"View 0\" 1 99", "move \"View 0\" 4 95"},
       "X:4.00000 Y:5.00000 dx:3.00000 dy:4.00000 Dist 5.00000 Radius 5.00000"},
      {"", {"click left \"View 0\" 1 99", "move \"View 0\" 4 95"},
       "X:4.00000 Y:5.00000 dx:3.00000 dy:4.00000 Dist 5.00000\""},
      {"polygon",
       {"click left \"View 0\" 1 99", "move \"View 0\" 6 60", "click left \"View 0\" 11 99", "move \"View 0\" 11 89"},
       "X:11.00000 Y:11.00000 dx:0.00000 dy:10.00000 Dist 10.00000 Area 50.00000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    TempDir d;
    std::vector<std::string> script = c.moves;
    script.push_back("dump \"View 0\" dump.txt");
    frameProbe(d, "rect:108:162," + c.steps, script, {}, screenAt78());
    std::string dump = fileBytes(d.path() / "dump.txt");
    EXPECT_TRUE(has(dump, "\"" + c.text)) << dump;
  }
}

TEST(DrawingStatusLine, ItTakesItsFontHeightPlusThreeAtTheBottom) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  RunResult r = frameProbe(d, "status2", {"snapshot \"View 0\" frame.png", "dump \"View 0\" dump.txt"},
                           {{"CANVASCOLOR", "white"}}, screenAt78());
  EXPECT_TRUE(hasLine(r.output, "frame 1 id 0 title View 0 client 400x300 canvas 400x284 status 16")) << r.output;
  // A second line for the same frame is refused and the first stays.
  EXPECT_TRUE(hasLine(r.output, "status again 0")) << r.output;
  std::string dump = fileBytes(d.path() / "dump.txt");
  EXPECT_TRUE(has(dump, "class DrawingStatusLine id 2 at 0,284 size 400x16")) << dump;
  Picture p = readClient(d, "frame.png");
  // White canvas down to row 283, then the status line's dark top edge and its face.
  EXPECT_EQ(p.client(200, 283), 0xFFFFFFu);
  EXPECT_EQ(p.client(200, 284), 0u);
  EXPECT_EQ(p.client(200, 290), 0xC0C0C0u);
}

TEST(DrawingStatusLine, TextIsDrawnAtOnceInTheTextOrShadowColourAndCutAt511) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  // Courier New at 13 pixels: each character cell is 7 pixels wide; the text starts at x = 4.
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "disabled" : "enabled");
    TempDir d;
    // The snapshot is taken before any message is dispatched: the line redrew itself.
    frameProbe(d, std::string("rect:4400:120,text:600,textshot") + (disabled ? ",disable" : ""), {}, {},
               screenAt78());
    Picture p = readClient(d, "line.png");
    const int top = 58, bottom = 74;  // the status line's rows of the 4392 x 74 client
    auto inkIn = [&](int from, int to, uint32_t colour) {
      int n = 0;
      // Inside the sunken edge: rows 3 to 13 of the line.
      for (int y = top + 3; y < bottom - 2; ++y)
        for (int x = from; x < to; ++x)
          if (p.client(x, y) == colour) ++n;
      return n;
    };
    uint32_t ink = disabled ? 0x808080u : 0u, other = disabled ? 0u : 0x808080u;
    EXPECT_GT(inkIn(4, 4 + 511 * 7, ink), 0);
    EXPECT_EQ(inkIn(4, 4 + 511 * 7, other), 0);
    // Past the 511th character the face is bare.
    EXPECT_GT(inkIn(4 + 510 * 7, 4 + 511 * 7, ink), 0);
    EXPECT_EQ(inkIn(4 + 511 * 7, 4390, ink), 0);
  }
}
