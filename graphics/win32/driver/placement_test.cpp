// Window placement on a 1024 x 768 screen with a 19-pixel menu bar: sizes, the stagger,
// anchoring to the screen and to a window, the push back from the edges, invalid kinds.
#include <gtest/gtest.h>

#include <string>

#include "graphics/win32/driver/placement.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"

namespace {

// These tests drive window placement through placeWindow, sizeResolve and sizeByType and compare
// the resulting rectangles with hand-worked numbers. The fixture fixes the screen and menu bar
// sizes as configuration text, restarts the stagger and installs two lookups, so results do not
// depend on the real display. The frame lookup answers from this shared handle, which stays null
// until a test creates a window. Most expectations therefore exercise the screen as reference, and
// one test uses a real window and a dialog that cannot be found.
HWND frameWindow;
// Only id 3 is known, and only once a test has created the window; otherwise the status is 0 and w
// stays unwritten.
Status16 frames(int16_t id, HWND& w) {
  if (id != 3 || !frameWindow) return 0;
  w = frameWindow;
  return 1;
}
HWND noDialogs(int32_t) { return HWND{}; }
LRESULT plainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the configuration text, since the expected numbers below rest on the
    // 1024 x 768 screen and the 19-pixel menu.
    winReset();
    winSetConfigText("screen 1024 768\nSM_CYMENU 19\n");
    winSetScriptText("");
    placeReset();
    // The handle is a global that outlives a test, so a window from an earlier test must not be
    // found as frame 3.
    frameWindow = HWND{};
    placeSetLookups(frames, noDialogs);
  }
  void TearDown() override {
    placeSetLookups(nullptr, nullptr);
    winReset();
  }
  // The size is taken by value because placeWindow receives it by non-const reference, while the
  // callers pass entries of constant tables.
  RECT place(WindowAnchor a, WindowSize s) {
    RECT r;
    EXPECT_EQ(placeWindow(a, s, r), 1);
    return r;
  }
};

TEST_F(Placement, SizesAreResolvedAndLimitedByTheScreen) {
  struct Case {
    WindowSize in, rewritten;
    int16_t w, h;
  };
  // A zero or negative dimension turns the record into kind 0 with 300 x 300. Kind 2 adds the menu
  // to the height, 480 + 19 = 499. The 5000 x 5000 request is cut to the screen in the outputs
  // only; its record keeps 5000.
  for (const Case& c : {Case{{1, 0, 480}, {0, 300, 300}, 300, 300}, Case{{2, 640, 480}, {2, 640, 480}, 640, 499},
                        Case{{1, 640, 480}, {1, 640, 480}, 640, 480}, Case{{1, 5000, 5000}, {1, 5000, 5000}, 1024, 768},
                        Case{{1, 100, -1}, {0, 300, 300}, 300, 300}}) {
    WindowSize s = c.in;
    int16_t w, h;
    EXPECT_EQ(sizeResolve(s, w, h), 1);
    EXPECT_EQ(w, c.w) << c.in.width;
    EXPECT_EQ(h, c.h) << c.in.width;
    EXPECT_EQ(s.kind, c.rewritten.kind);
    EXPECT_EQ(s.width, c.rewritten.width);
  }
  struct Type {
    int16_t type;
    Status16 status;
    WindowSize want;
  };
  // The record starts as {7, 8, 9}, so the rows for types 6 and 0 show that a refused type leaves
  // it alone.
  for (const Type& t : {Type{1, 1, {2, 640, 480}}, Type{2, 1, {2, 682, 768 - 19}}, Type{3, 1, {2, 1024, 648}},
                        Type{4, 1, {2, 1024, 768}}, Type{5, 1, {2, 64, 64}}, Type{6, 0, {7, 8, 9}},
                        Type{0, 0, {7, 8, 9}}}) {
    WindowSize s{7, 8, 9};
    EXPECT_EQ(sizeByType(t.type, s), t.status) << t.type;
    EXPECT_EQ(s.kind, t.want.kind) << t.type;
    EXPECT_EQ(s.width, t.want.width) << t.type;
    EXPECT_EQ(s.height, t.want.height) << t.type;
  }
}

TEST_F(Placement, StaggeredWindowsStepAndStartAgain) {
  WindowAnchor a{-1, 0, 0, -1, 0, 0, 0};
  // This makes 19 windows, (500 - 50) / 25 + 1, and left and top advance together. The twentieth
  // window, after the loop, is back at 50.
  for (int at = 50; at <= 500; at += 25) {
    RECT r = place(a, {1, 100, 100});
    EXPECT_EQ(r.left, at);
    EXPECT_EQ(r.top, at);
  }
  RECT r = place(a, {1, 100, 100});
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
}

TEST_F(Placement, AnchorsOnTheScreen) {
  struct Case {
    WindowAnchor a;
    WindowSize s;
    RECT want;
  };
  // Anchor fields are kind, x, y, reference window, reference point, dx, dy. Odd sizes round down
  // when centred: (1024 - 201) / 2 = 411 and (768 - 101) / 2 = 333. Kind 6 adds the offsets to the
  // point, 10 + 5 and 20 + 7. Kind 0 is not pushed back: the window stays at 5000 and only its
  // size is limited, giving 5000 + 1024 = 6024.
  for (const Case& c : {
           Case{{0, 30, 40, -1, 0, 0, 0}, {1, 200, 100}, {30, 40, 230, 140}},
           Case{{15, 0, 0, -1, 15, 0, 0}, {1, 200, 100}, {512 - 100, 384 - 50, 612, 434}},
           Case{{5, 0, 0, -1, 11, 0, 0}, {1, 201, 101}, {(1024 - 201) / 2, (768 - 101) / 2, 411 + 201, 333 + 101}},
           Case{{6, 10, 20, -1, 0, 5, 7}, {1, 50, 50}, {15, 27, 65, 77}},
           Case{{4, 0, 0, -1, 11, 0, 0}, {1, 100, 100}, {924, 0, 1024, 100}},  // pushed back from the right
           Case{{17, 0, 0, -1, 11, 0, 0}, {1, 100, 100}, {0, 0, 100, 100}},    // above the top: y 0
           Case{{19, 0, 0, -1, 19, 0, 0}, {1, 100, 100}, {924, 668, 1024, 768}},
           Case{{7, 30, 30, -1, 11, 0, 0}, {1, 100, 100}, {0, 0, 100, 100}},
           Case{{10, 30, 30, -1, 11, 0, 0}, {1, 100, 100}, {0, 0, 100, 100}},
           Case{{20, 30, 30, -1, 11, 0, 0}, {1, 100, 100}, {0, 0, 100, 100}},
           Case{{-5, 30, 30, -1, 11, 0, 0}, {1, 100, 100}, {0, 0, 100, 100}},
           Case{{kAnchorUnset, 30, 30, -1, 11, 0, 0}, {1, 100, 100}, {0, 0, 100, 100}},
           Case{{0, 5000, 5000, -1, 0, 0, 0}, {1, 2000, 2000}, {5000, 5000, 6024, 5768}},
           Case{{11, 0, 0, -12, 11, 0, 0}, {1, 100, 100}, {0, 0, 100, 100}},  // frame 2 does not exist
       }) {
    RECT r = place(c.a, c.s);
    EXPECT_EQ(r.left, c.want.left) << "kind " << c.a.kind;
    EXPECT_EQ(r.top, c.want.top) << "kind " << c.a.kind;
    EXPECT_EQ(r.right, c.want.right) << "kind " << c.a.kind;
    EXPECT_EQ(r.bottom, c.want.bottom) << "kind " << c.a.kind;
  }
}

TEST_F(Placement, AnchorsOnAFrameWindowAndAMissingDialog) {
  WNDCLASS wc;
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = "PlaceTest";
  RegisterClass(&wc);
  // The frame covers x 100 to 500 and y 50 to 350, so its centre is (300, 200); the expectations
  // below come from these edges.
  frameWindow = CreateWindowEx(0, "PlaceTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 400, 300,
                               nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  // Below frame 3 (reference -13), then to its right, pushed back from the screen edge.
  RECT r = place({2, 0, 0, -13, 11, 0, 0}, {1, 200, 100});
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 350);
  // To the right of the frame the window would span 500 to 1100, past the screen's 1024, so its
  // left edge moves back to 424.
  r = place({4, 0, 0, -13, 11, 0, 0}, {1, 600, 100});
  EXPECT_EQ(r.left, 1024 - 600);
  r = place({15, 0, 0, -13, 15, 0, 0}, {1, 100, 100});
  EXPECT_EQ(r.left, 300 - 50);
  EXPECT_EQ(r.top, 200 - 50);
  // A dialog that does not exist: the failed rectangle request is reported, the screen serves.
  winSetScriptText("answer yes\n");
  // Capture has to begin before the placement, because the report is written to stderr while the
  // call runs.
  testing::internal::CaptureStderr();
  r = place({15, 0, 0, 4, 15, 0, 0}, {1, 100, 100});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("from GetWindowRect on line"), std::string::npos) << err;
  EXPECT_EQ(r.left, 512 - 50);
  int16_t w, h;
  EXPECT_EQ(xlGetScreenSize(w, h), 1);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(xlGetMenuHeight(h), 1);
  EXPECT_EQ(h, 19);
}

}  // namespace
