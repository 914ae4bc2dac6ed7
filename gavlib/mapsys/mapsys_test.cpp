/*
 * Checks the placeholder routines of the map system library against the fixed results they give.
 * Outputs are mostly preset to values that differ from the expected answer, so a stored result can
 * be told from an argument left alone. Message checks read what a MessageCapture collected while
 * the routine ran. The fixture resets the process state before each test, so no test depends on
 * another having run.
 */
#include "gavlib/mapsys/mapsys.h"

#include <gtest/gtest.h>

#include "gavlib/dvisys/dvisys.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {

struct MapsysTest : ::testing::Test {
  void SetUp() override {
    gvResetProcessState();
    DVIBD();
  }
};

TEST_F(MapsysTest, DummiesNameThemselves) {
  struct Case {
    void (*fn)();
    const char* text;
  } cases[] = {
      {&FreeFeatureTree, "inside dummy routine FreeFeatureTree in fastlane/fstl_dum"},
      {&CaptureSimpleCommand, "inside dummy routine CaptureSimpleCommand in fastlane/fstl_dum"},
      {&ErrorMessage, "inside dummy routine ErrorMessage in fastlane/fstl_dum"},
      {&SetAllSelections, "inside dummy routine SetAllSelections in fstl_dum"},
      {&WindowQuery, "inside dummy routine WindowQuery in fstl_dum"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the one-line count exact, since earlier cases' messages do
    // not add to it.
    MessageCapture cap;
    c.fn();
    // This is an assertion that stops the test because the checks after it index the first line,
    // which an empty capture does not have.
    ASSERT_EQ(cap.lines().size(), 1u) << c.text;
    EXPECT_EQ(cap.lines()[0].first, Severity::Inform);
    EXPECT_EQ(cap.lines()[0].second, c.text);
  }
  MessageCapture cap;
  int32_t a = 5;
  // This routine takes an argument, so it cannot stand in the table of void() pointers above.
  getmape_(a);
  EXPECT_TRUE(cap.has("inside dummy routine getmape_ in fstl_dum"));
}

TEST_F(MapsysTest, FixedAnswers) {
  int32_t a = 9, b = 9, c = 9, d = 9, e = 9;
  DUMMPT(a, b, c);
  EXPECT_EQ(c, 1);
  DUMMPU(a, b);
  EXPECT_EQ(b, 0);
  int32_t id = 7;
  MAPFND(Field::of("MAP1"), 4, id);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(DUMCAN(7), 0);
  EXPECT_EQ(dumcanC(1), 0);
  int32_t sel = 3;
  DUMSL0(sel);
  EXPECT_EQ(sel, 0);
  // All five are set to 9 again so that the zeros in d and e can only come from the call, while a
  // shows an argument left as it was.
  a = b = c = d = e = 9;
  DUMSL2(a, b, c, d, e);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(dumkurC(1, 2), 0);
  EXPECT_EQ(dumsclC(1, 2, 3, "x", 4, 5), 0);
  EXPECT_EQ(dumscmC(1, 2, 3, 4, 5, 6, 7), 0);
  int32_t pv = 5;
  DUMPV1(Field::of("V"), pv);
  EXPECT_EQ(pv, 0);
  Chars<8> value("junk");
  DUMPV2(Field::of("V"), value);
  EXPECT_EQ(value.str(), "");
  int32_t exists = -1;
  DUMEXV(Field::of("V"), 1, exists);
  EXPECT_EQ(exists, -1);
  int32_t n1 = 9, n2 = 9;
  DUMIT1(a, a, a, a, a, n1, n2);
  // Both counts start at 9, so the sum falls from 18 to 0 when both are cleared.
  EXPECT_EQ(n1 + n2, 0);
  n1 = n2 = 9;
  DUMIT2(a, a, a, n1, n2);
  EXPECT_EQ(n1 + n2, 0);
}

TEST_F(MapsysTest, ListIteratorsEndAtOnce) {
  int32_t first = 1, status = 0;
  Chars<32> item("unchanged");
  DUMLS1(first, Field::of("A"), Field::of("B"), item, status);
  EXPECT_EQ(status, 1);
  // The previous call left 1 here, which would hide a routine that stores nothing.
  status = 0;
  DUMLS2(Field::of("A"), first, item, status);
  EXPECT_EQ(status, 1);
  status = 0;
  DUMLS4(Field::of("A"), first, item, status);
  EXPECT_EQ(status, 1);
}

TEST_F(MapsysTest, BoundaryAndDisplayGroups) {
  double x1 = 1, y1 = 2, x2 = 3, y2 = 4;
  GTOBND(0, x1, y1, x2, y2);
  EXPECT_EQ(x1, 1);
  EXPECT_EQ(y2, 4);
  // Codes 0 and -3 keep the box as given; code 2 below clears all four coordinates.
  GTOBND(-3, x1, y1, x2, y2);
  EXPECT_EQ(y1, 2);
  GTOBND(2, x1, y1, x2, y2);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 0);
  EXPECT_EQ(y2, 0);
  std::array<int32_t, 3> size{9, 9, 9};
  int32_t status = 9;
  DVISIZ(size, status);
  EXPECT_EQ(size, (std::array<int32_t, 3>{1, 0, 0}));
  EXPECT_EQ(status, 0);
  std::array<int32_t, 7> pos{};
  pos.fill(5);
  DVIPOS(pos);
  EXPECT_EQ(pos, (std::array<int32_t, 7>{-99999, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
