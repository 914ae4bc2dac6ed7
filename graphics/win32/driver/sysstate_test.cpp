// The driver state: the feedback raster mode by feedback and canvas colour, the brush mode's
// reset of the last point, and the bounded brush capture.
#include <gtest/gtest.h>

#include "graphics/win32/driver/sysstate.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"

namespace {

// Checks the driver state through its public functions, with a screen DC for the raster mode. The
// state is shared by the whole process, so the fixture resets it before and after each test, and
// the simulated Windows host with it. The tests cover the choice of raster mode and its colours
// copied once, the limits of the brush capture, and the setters that clear or normalise values.
class DriverState : public ::testing::Test {
 protected:
  void SetUp() override {
    sysResetState();
    winReset();
    winSetConfigText("");
    winSetScriptText("");
    dc = GetDC(nullptr);
  }
  void TearDown() override {
    ReleaseDC(nullptr, dc);
    winReset();
    sysResetState();
  }
  HDC dc;
};

TEST_F(DriverState, TheFeedbackModeFollowsTheColoursCopiedOnFirstUse) {
  struct Case {
    uint32_t feedback;
    int32_t black;
    int mode;
  };
  for (const Case& c : {Case{0xFFFFFF, 1, R2_XORPEN}, Case{0xFFFFFF, 0, R2_XORPEN}, Case{0, 1, R2_NOTXORPEN},
                        Case{0x0000FF, 0, R2_NOTXORPEN}, Case{0x0000FF, 1, R2_XORPEN}, Case{0, 0, R2_NOTXORPEN}}) {
    // Without this reset the colours copied in the first case would decide the mode in all the
    // others.
    sysResetState();
    sysSetDrawPixel(c.feedback);
    sysSetCanvasBlack(c.black);
    int16_t previous = -1;
    EXPECT_EQ(sysSetFeedbackRop(dc, previous), 1);
    EXPECT_EQ(previous, R2_COPYPEN);
    // SetROP2 returns the mode it replaces, so this call reads the mode under test and also puts
    // R2_COPYPEN back for the next case.
    EXPECT_EQ(SetROP2(dc, R2_COPYPEN), c.mode) << c.feedback << " on " << c.black;
  }
  // The copies are made once: later settings do not change the mode.
  sysResetState();
  // White on white gives R2_XORPEN, while the later black on black would give R2_NOTXORPEN, so the
  // final check shows which colours were used.
  sysSetDrawPixel(0xFFFFFF);
  sysSetCanvasBlack(0);
  int16_t previous;
  sysSetFeedbackRop(dc, previous);
  sysSetDrawPixel(0);
  sysSetCanvasBlack(1);
  sysSetFeedbackRop(dc, previous);
  EXPECT_EQ(SetROP2(dc, R2_COPYPEN), R2_XORPEN);
}

TEST_F(DriverState, BrushModeOffForgetsTheLastPoint) {
  int16_t x, y;
  sysGetBrushLast(x, y);
  EXPECT_EQ(x, -25);
  EXPECT_EQ(y, -25);
  // A nonzero start shows that sysSetBrushCapture sets the count to 0 itself.
  int32_t count = 9;
  // The arrays hold four while the maximum passed is three, so the refusal of the fourth point
  // comes from the maximum.
  double xs[4], ys[4];
  sysSetBrushMode(1);
  ASSERT_EQ(sysSetBrushCapture(3, &count, xs, ys), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(sysBrushCaptured(), 0);
  EXPECT_EQ(sysBrushAddPoint(10, 20, 1.5, 2.5), 1);
  EXPECT_EQ(sysBrushAddPoint(11, 21, 3.5, 4.5), 1);
  EXPECT_EQ(sysBrushAddPoint(12, 22, 5.5, 6.5), 1);
  EXPECT_EQ(sysBrushAddPoint(13, 23, 7.5, 8.5), 0);  // the fourth of three
  EXPECT_EQ(count, 3);
  EXPECT_EQ(xs[2], 5.5);
  EXPECT_EQ(ys[0], 2.5);
  EXPECT_EQ(sysBrushCaptured(), 1);
  sysGetBrushLast(x, y);
  // The refused point (13, 23) must not become the last one.
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 22);
  sysSetBrushMode(0);
  sysGetBrushLast(x, y);
  EXPECT_EQ(x, -25);
  EXPECT_EQ(y, -25);
  EXPECT_EQ(sysBrushCaptured(), 0);
  EXPECT_EQ(sysBrushAddPoint(1, 1, 0, 0), 0);  // no buffer
}

TEST_F(DriverState, SettersThatClearTheirCompanions) {
  // The start is set before the mode on purpose, to see the mode setter clear it.
  sysSetDragStart(3, 4);
  sysSetDragMode(1);
  double x, y;
  sysGetDragStart(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(sysGetDragMode(), 1);
  sysSetPanStart(5, 6);
  sysSetPanMode(1);
  int16_t px, py;
  sysGetPanStart(px, py);
  EXPECT_EQ(px, 0);
  sysSetXorMode(7);
  EXPECT_EQ(sysGetXorMode(), 1);
  // Tracking accepts 1 alone, unlike the XOR mode just above, where 7 becomes 1.
  sysSetTracking(2);
  EXPECT_EQ(sysGetTracking(), 0);
  sysSetTracking(1);
  EXPECT_EQ(sysGetTracking(), 1);
}

}  // namespace
