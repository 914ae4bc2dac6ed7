// Graphics windows opened, queried and closed through the entries, on grprobe without a frame of
// its own: the display start with flag 1, ids and titles, canvases made and destroyed by id, the
// close with either flag, and picks and key strokes from scripted clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/win32/probecalls.h"

namespace {
// grprobe without a frame of its own, on a screen of 1024 x 768.
ProbeRun noFrame(const std::vector<std::string>& script = {}) {
  ProbeRun how;
  how.steps = "noframe,quiet";
  how.screen = {"screen 1024 768"};
  how.script = script;
  return how;
}

TEST(GraphicsWindows, TheDisplayStartOpensOneWindowAndTheCloseTakesThemAll) {
  expectCallTable({
      {"GVWININIT 0", "GVWININIT = 0 current -1"},
      {"frame 0", "frame = none"},
      // Flag 1: a frame of size type 1 at the top left, titled with the program's name.
      {"GVWININIT 1", "GVWININIT = 0 current 0"},
      {"frame 9999", "frame = \"GRPROBE\" shown no quit close greyed"},
      {"GETWINPOS 9999", "GETWINPOS = 1 0,0"},
      {"GETWINSIZE 0", "GETWINSIZE = 1 640x499"},
      {"GEVTHN", "GEVTHN = 0 0"},
      {"GETFRAME4LABEL GRPROBE", "GETFRAME4LABEL = 1 9999"},
      {"GETWINLABEL 9999", "GETWINLABEL = 1 \"GRPROBE\""},
      // A second start opens nothing and leaves the status as the caller set it.
      {"GVWININIT 1", "GVWININIT = -5 current 0"},
      {"frame 1", "frame = none"},
      {"DESTROYCANVAS 9999", "DESTROYCANVAS = -1"},
      {"DESTROYCANVAS 0", "DESTROYCANVAS = -1"},
      {"DESTROYCANVAS 42", "DESTROYCANVAS = -2"},
      {"CREATECANVAS 1 1 200 100 Second view", "CREATECANVAS = 0 1"},
      {"frame 1", "frame = \"Second view\" shown quit close"},
      // Ids beyond 16 bits name no frame, not the one they would wrap onto.
      {"DESTROYCANVAS 65537", "DESTROYCANVAS = -2"},
      {"DESTROYCANVAS 65536", "DESTROYCANVAS = -2"},
      {"DESTROYCANVAS -2147483648", "DESTROYCANVAS = -2"},
      {"frame 1", "frame = \"Second view\" shown quit close"},
      {"GETFRAME4LABEL Second view", "GETFRAME4LABEL = 1 1"},
      {"GETWINLABEL 42", "GETWINLABEL = 0 \"untouched\""},
      {"DESTROYCANVAS 1", "DESTROYCANVAS = 0"},
      {"GETFRAME4LABEL Second view", "GETFRAME4LABEL = 0 -1"},
      {"set_visible_display 0", "set_visible_display = -"},
      // Ids go on after the last one given.
      {"CREATECANVAS 1 1 200 100 Hidden view", "CREATECANVAS = 0 2"},
      {"frame 2", "frame = \"Hidden view\" hidden quit close"},
      {"CREATECANVAS 9 1 200 100 Pixmap", "CREATECANVAS = 0 3"},
      {"frame 3", "frame = \"View 3\" hidden quit close"},
      {"GVWINCLOSE 0", "GVWINCLOSE = current 0"},
      {"frame 9999", "frame = \"GRPROBE\" shown no quit close greyed"},
      {"GVWINCLOSE 1", "GVWINCLOSE = current -1"},
      {"frame 0", "frame = none"},
      {"frame 2", "frame = none"},
      {"frame 3", "frame = none"},
      // With no current graphics window a new start opens one again.
      {"GVWININIT 1", "GVWININIT = 0 current 0"},
  }, noFrame());
}

TEST(GraphicsWindows, PicksAndKeyStrokesComeFromScriptedClicks) {
  expectCallTable(
      {
          {"GVWININIT 1", "GVWININIT = 0 current 0"},
          {"GETZRAST 9999", "GETZRAST = 1 434"},
          {"GetXKeyStroke", "GetXKeyStroke = 0 0 -1"},
          // The window position with y counted upwards from the bottom of the 434-pixel canvas.
          {"GETPICKLOCATION", "GETPICKLOCATION = 2 code 2 at 30,394 window 9999"},
          {"GetXKeyStroke", "GetXKeyStroke = 1 50 0"},
          {"GetXKeyStroke", "GetXKeyStroke = 0 0 -1"},
          {"GETPICKLOCATION", "GETPICKLOCATION = 6 code 6 at 10,414 window 9999"},
          {"modes", "modes = cursor 0 tracking 0 drag 0 pan 0 brush 0 overlays 0"},
          {"GETPICKLOCATION", "GETPICKLOCATION = 7 code 7 at 100,34 window 9999"},
      },
      noFrame({"click middle GRPROBE 30 40", "click right GRPROBE 10 20 shift", "click left GRPROBE 100 400 ctrl"}));
}

}  // namespace

namespace {
TEST(GraphicsWindows, HandlesAndBrushedPoints) {
  ProbeRun how = noFrame({"down left GRPROBE 10 10", "move GRPROBE 20 20", "move GRPROBE 30 20", "up left GRPROBE 30 20"});
  // Without the readout line, whose texts the brush strokes would update.
  how.env = {{"GAVWINDOWSTATS", "off"}};
  expectCallTable(
      {
          {"GVWININIT 1", "GVWININIT = 0 current 0"},
          {"GETXWINID 9999", "GETXWINID = 1 hex"},
          {"GETXWINID 42", "GETXWINID = 0 untouched"},
          // Outside brush mode only the mode comes back.
          {"DOBRUSH 10", "DOBRUSH = 0 count -1 code -1"},
          {"SETBRUSH", "SETBRUSH = -"},
          {"modes", "modes = cursor 1 tracking 0 drag 0 pan 0 brush 1 overlays 0"},
          // The press, two moves with the button held, and the release that ends the mode (code 0);
          // the points are map coordinates, all 0 while no map transform is set.
          {"DOBRUSH 10", "DOBRUSH = 0 count 3 code 0 first 0.0,0.0"},
          {"modes", "modes = cursor 0 tracking 0 drag 0 pan 0 brush 0 overlays 0"},
      },
      how);
}
// However the stroke ends (each key and button of brush mode, and a digit that only posts), DOBRUSH
// comes back with brush mode off, so the mouse input after it no longer writes into the arrays
// the call was given (they are gone by then: the sanitizers would catch a write).
TEST(GraphicsWindows, EveryEndOfABrushStrokeLeavesBrushModeOff) {
  struct Case {
    const char* end;
    const char* result;
  };
  const Case cases[] = {
      {"char GRPROBE 5", "DOBRUSH = 0 count 2 code 5"},
      {"char GRPROBE 9", "DOBRUSH = 0 count 2 code 9"},
      {"up left GRPROBE 20 20", "DOBRUSH = 0 count 2 code 0"},
      {"click middle GRPROBE 20 20 shift", "DOBRUSH = 0 count 2 code 5"},
      {"click right GRPROBE 20 20 ctrl", "DOBRUSH = 0 count 2 code 9"},
      {"char GRPROBE 1", "DOBRUSH = 0 count 2 code 1"},
      {"char GRPROBE 4", "DOBRUSH = 0 count 2 code 4"},
      {"char GRPROBE 8", "DOBRUSH = 0 count 2 code 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    ProbeRun how = noFrame({"down left GRPROBE 10 10", "move GRPROBE 20 20", c.end, "down left GRPROBE 40 40",
                            "move GRPROBE 50 50", "up left GRPROBE 50 50"});
    how.env = {{"GAVWINDOWSTATS", "off"}};
    TempDir d;
    RunResult r = runProbeCalls(d, {"GVWININIT 1", "SETBRUSH", "DOBRUSH 10", "modes", "GETPICKLOCATION"}, how);
    EXPECT_TRUE(has(r.output, c.result)) << r.output;
    expectLinesInOrder(r, {"modes = cursor 0 tracking 0 drag 0 pan 0 brush 0 overlays 0",
                           "GETPICKLOCATION = 1 code 1 at 40,413 window 9999"});
  }
}
// Closing a graphics frame while a pick or a brush stroke waits on it ends the wait with the
// closed code -99 (and the frame's id), instead of waiting for input that cannot come.
TEST(GraphicsWindows, ClosingAFrameEndsTheWaitOnIt) {
  ProbeRun how = noFrame({"close \"Pick view\"", "close \"Brush view\""});
  how.env = {{"GAVWINDOWSTATS", "off"}};
  expectCallTable(
      {
          {"CREATECANVAS 1 0 300 200 Pick view", "CREATECANVAS = 0 0"},
          {"GETPICKLOCATION", "GETPICKLOCATION = -99 code -99 at 0,0 window 0"},
          {"frame 0", "frame = none"},
          {"CREATECANVAS 1 0 300 200 Brush view", "CREATECANVAS = 0 1"},
          {"SETBRUSH", "SETBRUSH = -"},
          {"DOBRUSH 10", "DOBRUSH = 0 count 0 code -99"},
          {"modes", "modes = cursor 0 tracking 0 drag 0 pan 0 brush 0 overlays 0"},
      },
      how);
}
}  // namespace
