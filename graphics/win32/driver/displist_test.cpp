// Display lists built here as the capture module would build them: layer listings and states,
// the two selection operations over a stand-in selection set, the dirty map windows, and the
// drawing of trees on a canvas (walk order, level of detail, command streams, bad windows).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/canvastesting.h"
#include "graphics/win32/driver/displist.h"
#include "graphics/win32/driver/entries.h"

namespace {
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// The stand-in capture module: each tree shows a set of its ten features.
struct Fake {
  std::map<FeatureTree*, std::set<int32_t>> shown;
  int32_t selected = 0, total = 0;
  std::vector<int32_t> ids;
  size_t next = 0;
  std::vector<std::string> errors;
  std::vector<std::vector<int32_t>> queries;
  int32_t windows = 0, current = 0, c3 = 0, c4 = 0;
} F;

void fakeAll(FeatureTree* t, int32_t on) {
  F.shown[t].clear();
  if (on)
    for (int32_t i = 1; i <= 10; ++i) F.shown[t].insert(i);
}
void fakeSelect(FeatureTree* t, int32_t id) { F.shown[t].insert(id); }
void fakeQuery(FeatureTree*, int32_t w, const int32_t box[4]) { F.queries.push_back({w, box[0], box[1], box[2], box[3]}); }
FeatureTree* fakeSingle(FeatureTree*, int32_t) { return nullptr; }
void fakeFree(FeatureTree*) {}
void fakeError(const char* text) { F.errors.emplace_back(text); }
void fakeCounts(const char*, int32_t, const char*, int32_t& s, int32_t& t) {
  s = F.selected;
  t = F.total;
  F.next = 0;
}
int32_t fakeNext() { return F.next < F.ids.size() ? F.ids[F.next++] : 0; }
int32_t fakeQuestion(int32_t n) {
  switch (n) {
    case 1: return F.windows;
    case 2: return F.current;
    case 3: return F.c3;
    case 4: return F.c4;
    case 6: return 1;
    default: return 0;
  }
}
int32_t fakeSelectWindow(int32_t) { return 0; }
void fakeTransform(int32_t) {}
void fakeExtent(int32_t, double e[4]) {
  e[0] = 0;
  e[1] = 0;
  e[2] = 400;
  e[3] = 300;
}

DisplayLayer layer(int32_t id, const char* name, int32_t cls, const char* subclass, int32_t state) {
  DisplayLayer l{};
  l.id = id;
  std::strncpy(l.name, name, kDlNameLength - 1);
  std::strncpy(l.subclass, subclass, kDlNameLength - 1);
  l.featureClass = cls;
  l.selectionClass = cls;
  l.state = state;
  return l;
}

class DisplayList : public ::testing::Test {
 protected:
  void SetUp() override {
    F = Fake{};
    dlResetState();
    dlSetServices(DlServices{fakeAll, fakeSelect, fakeQuery, fakeSingle, fakeFree, fakeError, fakeCounts, fakeNext,
                             fakeQuestion, fakeSelectWindow, fakeTransform, fakeExtent});
    roads = layer(1, "roads", kDlArc, "", 1);
    parcels = layer(2, "parcels", kDlPoly, "zones", 0);
    roads.next = &parcels;
    display.next = &roads;
    std::strcpy(roadsCover.name, "streets");
    roadsCover.tree = &roadsTree;
    roads.coverages = &roadsCover;
    std::strcpy(parcelCover.name, "lots");
    std::strcpy(parcelCover.subclass, "zones");
    parcelCover.tree = &parcelTree;
    parcels.coverages = &parcelCover;
    dlSetDisplay(&display);
  }
  void TearDown() override { dlResetState(); }
  DisplayLayer display{}, roads{}, parcels{};
  DisplayCoverage roadsCover{}, parcelCover{};
  FeatureTree roadsTree{}, parcelTree{};
};

TEST_F(DisplayList, ListingsRunEntryAfterEntryAndAreCutAtTheField) {
  char text[256];
  dlListLayers(text, sizeof text);
  EXPECT_STREQ(text, "1 roads ARC ON,2 parcels POLY.zones OFF,");
  dlListVisibleLayers(text, sizeof text);
  EXPECT_STREQ(text, "1 roads ARC,");
  // A field too short for the listing holds as much as fits, terminated.
  char small[20];
  std::memset(small, 'x', sizeof small);
  dlListLayers(small, sizeof small);
  EXPECT_STREQ(small, "1 roads ARC ON,2 pa");
  dlListLayers(text, 1);
  EXPECT_STREQ(text, "");
}

// The upper-case forms take fields: a listing fills the caller's field as far as it holds it
// and pads the rest with blanks; names come padded and are matched without their blanks.
TEST_F(DisplayList, UpperCaseFormsWorkOnBlankPaddedFields) {
  const std::string all = "1 roads ARC ON,2 parcels POLY.zones OFF,";
  struct Case {
    size_t length;
    bool visible;
    std::string field;
  };
  const Case cases[] = {
      {60, false, all + std::string(60 - all.size(), ' ')},
      {all.size(), false, all},
      {19, false, "1 roads ARC ON,2 pa"},
      {1, false, "1"},
      {30, true, "1 roads ARC," + std::string(18, ' ')},
      {5, true, "1 roa"},
  };
  for (const Case& c : cases) {
    std::string field(c.length, 'x');
    if (c.visible)
      DLLISTVISIBLELAYERS(Text(field.data(), field.size()));
    else
      DLLISTLAYERS(Text(field.data(), field.size()));
    EXPECT_EQ(field, c.field) << c.length << (c.visible ? " visible" : "");
  }
  int32_t id = 2, state = 1, status = 5;
  DLSETLAYERSTATE(id, state, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(parcels.state, 1);
  id = 7;
  DLLAYEREXISTS(id, status);
  EXPECT_EQ(status, -1);
  state = 0;
  DLSETALLLAYERSSTATE(state);
  EXPECT_EQ(roads.state, 0);
  int32_t percentage = 40, got = 0;
  EXPECT_EQ(DLSETRESOLUTION(percentage), 40);
  EXPECT_EQ(DLGETRESOLUTION(got), 40);
  EXPECT_EQ(got, 40);
  // Padded names find the coverage; the subclass "zones" is matched the same way.
  std::string name = "lots          ", subclass = "zones   ";
  int32_t ignored = 0, cls = kDlPoly;
  F.shown.clear();
  DLSELECTALLINCOVERAGE(CText(name.data(), name.size()), ignored, cls, CText(subclass.data(), subclass.size()), ignored);
  EXPECT_EQ(F.shown[&parcelTree].size(), 10u);
  F.selected = 0;
  F.total = 10;
  DLAPPLYCOVERAGESELECTION(CText(name.data(), name.size()), ignored, cls, CText(subclass.data(), subclass.size()),
                           ignored);
  EXPECT_EQ(F.shown[&parcelTree].size(), 0u);
  // The fields are read only.
  EXPECT_EQ(name, "lots          ");
}

TEST_F(DisplayList, LayerStatesAndLookups) {
  int32_t status = 5;
  dlSetLayerState(7, 1, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(roads.state, 1);
  EXPECT_EQ(parcels.state, 0);
  dlLayerExists(7, status);
  EXPECT_EQ(status, -1);
  dlLayerExists(2, status);
  EXPECT_EQ(status, 0);
  dlSetLayerState(2, 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(parcels.state, 1);
  dlSetAllLayersState(0);
  char text[64];
  dlListVisibleLayers(text, sizeof text);
  EXPECT_STREQ(text, "");
  int32_t p = 0;
  EXPECT_EQ(dlSetResolution(50), 50);
  EXPECT_EQ(dlGetResolution(p), 50);
  EXPECT_EQ(p, 50);
}

TEST_F(DisplayList, SelectionsOfBothApplyOperations) {
  struct Case {
    int32_t selected, total;
    std::vector<int32_t> ids;
    size_t afterAll, afterCoverage;  // features shown after each operation
  };
  const Case cases[] = {
      {3, 10, {2, 5, 7}, 3, 3},
      {0, 10, {}, 10, 0},  // the display-wide operation shows all, the single one none
      {10, 10, {}, 10, 10},
      {0, 0, {}, 10, 10},
  };
  for (const Case& c : cases) {
    F.selected = c.selected;
    F.total = c.total;
    F.ids = c.ids;
    F.shown.clear();
    dlApplySelections();
    EXPECT_EQ(F.shown[&roadsTree].size(), c.afterAll) << c.selected << " of " << c.total;
    F.shown.clear();
    dlApplyCoverageSelection("streets", 0, kDlArc, "", 0);
    EXPECT_EQ(F.shown[&roadsTree].size(), c.afterCoverage) << c.selected << " of " << c.total;
    // Only the named coverage of a layer of that class is touched.
    EXPECT_EQ(F.shown.count(&parcelTree), 0u);
    if (c.selected == 3) {
      EXPECT_EQ(F.shown[&roadsTree], (std::set<int32_t>{2, 5, 7}));
    }
  }
}

TEST_F(DisplayList, DirtyWindowsQueryTheirExtentOnceInUnits) {
  F.windows = 3;
  F.current = 2;
  dlSetExtent(100, 200, 0, 0);
  dlSetScale(2);
  dlInitWindowFlags();
  ASSERT_EQ(dlState().dirtyCount, 3);
  EXPECT_EQ(dlState().dirty[1], 0);
  EXPECT_EQ(dlState().dirty[2], 1);
  // c3 set and c4 not 1: every window is marked.
  F.c3 = 5;
  dlMarkWindowsDirty();
  EXPECT_EQ(dlState().dirty[1], 1);
  EXPECT_EQ(dlState().dirty[3], 1);
  const double extent[4] = {110.7, 210, 150, 260};
  dlQueryWindow(2, extent);
  ASSERT_EQ(F.queries.size(), 2u);  // both coverages
  // {ymin, xmin, ymax, xmax} in display-list units, truncated.
  EXPECT_EQ(F.queries[0], (std::vector<int32_t>{2, 20, 21, 120, 100}));
}

// ---- drawing ----

constexpr COLORREF kRed = 0x0000FF;

class DisplayDraw : public DisplayList {
 protected:
  void SetUp() override {
    DisplayList::SetUp();
    canvasTestStart("", "DlCanvas", ownProc);
    sysSetCanvasBlack(1);
    sysSetPen(1);
    HWND frame = CreateWindowEx(0, "DlCanvas", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr,
                                nullptr, nullptr);
    window = CreateWindowEx(0, "DlCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, frame, nullptr, nullptr,
                            nullptr);
    ASSERT_EQ(canvasCreate(window, 1, kCanvasOrdinary, 0), 1);
    ASSERT_EQ(canvasSelect(1), 1);
    HDC dc = GetDC(window);
    PatBlt(dc, 0, 0, 200, 200, BLACKNESS);
    ReleaseDC(window, dc);
  }
  void TearDown() override {
    canvasTestEnd();
    DisplayList::TearDown();
  }
  int lit() {
    lineFlush();
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) n += clientPixel(window, x, y) != 0;
    return n;
  }
  // One tree of one node; S = sigma with g 1.
  void drawOne(DisplayItem& item, float sigma, int32_t cls) {
    TreeNode node{&item, 0, nullptr, nullptr, nullptr};
    dlTraverseStart(&node);
    dlDrawTree(sigma, 1, 0, 0, 0, 0, 0, 0, 0, cls);
  }
  HWND window{};
};

TEST_F(DisplayDraw, TheWalkGivesLeftRootRightWithoutAStack) {
  DisplayItem items[7]{};
  TreeNode n[7]{};
  for (int i = 0; i < 7; ++i) n[i].item = &items[i];
  // Three nodes: root 0 with left 1 and right 2.
  n[1] = TreeNode{&items[1], 1, &n[0], nullptr, nullptr};
  n[2] = TreeNode{&items[2], 0, &n[0], nullptr, nullptr};
  n[0].left = &n[1];
  n[0].right = &n[2];
  std::vector<DisplayItem*> order;
  dlTraverseStart(&n[0]);
  while (DisplayItem* it = dlNextItem()) order.push_back(it);
  EXPECT_EQ(order, (std::vector<DisplayItem*>{&items[1], &items[0], &items[2]}));
  // A left-leaning chain 3-4-5 hung right of node 2 is visited after it, deepest first.
  n[2].right = &n[3];
  n[3] = TreeNode{&items[3], 0, &n[2], &n[4], nullptr};
  n[4] = TreeNode{&items[4], 1, &n[3], &n[5], nullptr};
  n[5] = TreeNode{&items[5], 1, &n[4], nullptr, nullptr};
  order.clear();
  dlTraverseStart(&n[0]);
  while (DisplayItem* it = dlNextItem()) order.push_back(it);
  EXPECT_EQ(order, (std::vector<DisplayItem*>{&items[1], &items[0], &items[2], &items[5], &items[4], &items[3]}));
}

TEST_F(DisplayDraw, LevelOfDetailThresholds) {
  struct Case {
    int32_t cls;
    float s;
    int32_t resolution;
    float tsize, tseg;
  };
  const Case cases[] = {
      {kDlArc, 0.5f, 100, 1, 1},   {kDlArc, 4, 100, 1, 1},        {kDlArc, 0.1f, 100, 10, 7.0710678f},
      {kDlArc, 0.1f, 50, 5, 3.5355339f},  // half the resolution, half the threshold
      {kDlArc, 0.4f, 50, 1.25f, 1},       // the segment threshold stays at its floor
      {kDlPoly, 0.01f, 1, 1, 1},   {kDlPoint, 0.001f, 100, 0, 0}, {kDlNode, 0.001f, 100, 0, 0},
  };
  for (const Case& c : cases) {
    dlSetResolution(c.resolution);
    float tsize = -1, tseg = -1;
    dlThresholds(c.cls, c.s, tsize, tseg);
    EXPECT_NEAR(tsize, c.tsize, 1e-4) << c.cls << " " << c.s;
    EXPECT_NEAR(tseg, c.tseg, 1e-4) << c.cls << " " << c.s;
  }
}

TEST_F(DisplayDraw, SmallItemsAreThinnedExceptPointsAndNodes) {
  // A red 3-unit segment in a 3 x 0 box.
  const int32_t stream[] = {0, 1, static_cast<int32_t>(kRed), 6, 10, 10, 13, 10, 0};
  DisplayItem item{0, 3, 1, 0, 10, 10, 10, 13, stream, static_cast<int32_t>(std::size(stream))};
  struct Case {
    float sigma;
    int32_t cls;
    bool drawn;
  };
  const Case cases[] = {
      {0.5f, kDlArc, true},   // S of 0.5: everything drawn
      {1, kDlPoly, true},     {0.1f, kDlArc, false},  // 3 units below the segment threshold of 7
      {0.1f, kDlPoint, true}, {0.1f, kDlNode, true},
  };
  for (const Case& c : cases) {
    HDC dc = GetDC(window);
    PatBlt(dc, 0, 0, 200, 200, BLACKNESS);
    ReleaseDC(window, dc);
    drawOne(item, c.sigma, c.cls);
    EXPECT_EQ(lit() > 0, c.drawn) << c.sigma << " class " << c.cls;
  }
}

TEST_F(DisplayDraw, CommandStreamsAndDisabledItems) {
  canvasSetLineColour(0x00FF00);
  canvasSetLineWidth(3);
  // Opcode 5 and 11 take no operand; width 0 becomes 1; a polyline and a polygon.
  const int32_t stream[] = {0, 5, 11, 4, 0, 1, static_cast<int32_t>(kRed), 7, 3, 20, 20, 60, 20, 60, 60,
                            2, static_cast<int32_t>(kRed), 10, 3, 100, 100, 140, 100, 140, 140, 0, 6, 0, 0, 150, 150};
  DisplayItem item{0, 100, 0, 0, 20, 20, 140, 140, stream, static_cast<int32_t>(std::size(stream))};
  drawOne(item, 1, kDlArc);
  EXPECT_EQ(lit(), 0);  // disabled: not even its colour commands run
  COLORREF colour = 0;
  int16_t width = 0;
  canvasGetLineColour(1, colour);
  EXPECT_EQ(colour, 0x00FF00u);
  item.enabled = 1;
  drawOne(item, 1, kDlArc);
  canvasGetLineColour(1, colour);
  canvasGetLineWidth(1, width);
  EXPECT_EQ(colour, kRed);
  EXPECT_EQ(width, 1);
  int n = lit();
  // Two polyline legs of 40 pixels and a filled triangle; the segment after opcode 0 is not run.
  EXPECT_GT(n, 80 + 400);
  EXPECT_LT(n, 80 + 900);
  // A stream cut short ends at its last whole command.
  const int32_t cut[] = {0, 7, 1000, 1, 1};
  DisplayItem bad{0, 100, 1, 0, 0, 0, 0, 0, cut, static_cast<int32_t>(std::size(cut))};
  drawOne(bad, 1, kDlArc);
  EXPECT_EQ(lit(), n);
}

TEST_F(DisplayDraw, BadWindowsAndMissingTreesAreReported) {
  const int32_t stream[] = {0, 1, static_cast<int32_t>(kRed), 6, 0, 0, 50, 50, 0};
  DisplayItem item{0, 100, 1, 0, 0, 0, 50, 50, stream, static_cast<int32_t>(std::size(stream))};
  TreeNode node{&item, 0, nullptr, nullptr, nullptr};
  MapWindowTree perWindow[2]{{{}, &node}, {{}, &node}};
  roadsTree = FeatureTree{2, perWindow};
  dlSetScale(1);
  const float page[6] = {1, 0, 0, 1, 0, 0};  // by columns
  const double map[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(canvasSetPageTransform(page, page), 1);
  ASSERT_EQ(canvasSetMapTransform(map, map), 1);
  const double extent[4] = {0, 0, 100, 100};
  struct Case {
    int32_t window;
    const char* error;
  };
  for (const Case& c : {Case{0, "InitTraverseFeatures: displayWindow out of bounds"},
                        Case{3, "InitTraverseFeatures: displayWindow out of bounds"}}) {
    F.errors.clear();
    EXPECT_EQ(InitTraverseFeatures(c.window, extent, 0, 0), 1);
    EXPECT_EQ(F.errors, std::vector<std::string>{c.error}) << c.window;
    EXPECT_EQ(lit(), 0);
  }
  F.errors.clear();
  EXPECT_EQ(InitTraverseFeatures(1, extent, 0, 0), 1);
  EXPECT_TRUE(F.errors.empty());
  EXPECT_GT(lit(), 0);
  roadsCover.tree = nullptr;
  EXPECT_EQ(InitTraverseFeatures(1, extent, 0, 1), 1);
  EXPECT_EQ(F.errors, std::vector<std::string>{"InitTraverseFeatures: display list is NULL"});
}
}  // namespace
