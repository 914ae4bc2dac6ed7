// Polygons in pages, centroids, links, regions, tolerances and the subclass lists of a coverage.
#include <fstream>

#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Poly = FeatTest;

// Builds n distinct entries, so a lost or misplaced page shows up when lists are compared. ring(1,
// 3) gives {1, 1, 2}, {2, 2, -1}, {3, 3, 2}. The tests here write through the feature calls,
// close, reopen and check what comes back, each in a coverage of its own.
std::vector<PalEntry> ring(int from, int n) {
  std::vector<PalEntry> v;
  for (int i = 0; i < n; ++i) v.push_back({from + i, i + 1, (i % 2) ? -1 : 2});
  return v;
}

TEST_F(Poly, PagedPolygonsOfMoreThanAPage) {
  int32_t st = 0, h = 0, poly = 0;
  CCREAT(Field::of("P"), st);
  PALCRE(h, Field::of("P"), 1, 1, st);
  ASSERT_EQ(st, 0);
  // Polygon 1: two rings separated by a zero entry; polygon 2: 25000 entries in three pages.
  PalRecord a;
  a.box = {0, 0, 1, 1};
  a.entries = ring(1, 3);
  // The separator is stored like any other entry, so the count is 3 + 1 + 2 = 6 and the zero entry
  // sits at index 3.
  a.entries.push_back({0, 0, 0});
  auto r2 = ring(10, 2);
  a.entries.insert(a.entries.end(), r2.begin(), r2.end());
  PALWT(h, poly, a);
  EXPECT_EQ(poly, 1);
  auto all = ring(1, 25000);
  PalRecord b;
  b.box = {0, 0, 5, 5};
  b.entries.assign(all.begin(), all.begin() + kPalPage);
  PALWT(h, poly, b);
  EXPECT_EQ(poly, 2);
  b.entries.assign(all.begin() + kPalPage, all.begin() + 2 * kPalPage);
  PALWTM(h, kPalPage + 1, b);
  // Only the last page carries the larger box; reading it back below shows that a later page's box
  // replaces the earlier one.
  b.box = {-1, -1, 6, 6};
  b.entries.assign(all.begin() + 2 * kPalPage, all.end());
  PALWTM(h, 2 * kPalPage + 1, b);
  {
    MessageCapture cap;
    // Polygon 2 now holds 25000 entries, so 25001 is the one start that would be accepted.
    PALWTM(h, 7, b);  // a page that does not follow the entries written is refused
    EXPECT_TRUE(cap.has("does not follow"));
  }
  PALCLS(h);

  PALOPN(h, Field::of("P"), 1, 1, st);
  int32_t n = 0;
  PALREC(h, n);
  // The two later pages went into polygon 2 and did not become records of their own.
  EXPECT_EQ(n, 2);
  PalRecord r;
  PALRDR(h, 1, r, st);
  EXPECT_EQ(r.count, 6);
  EXPECT_EQ(r.entries[3], (PalEntry{0, 0, 0}));
  PALRDR(h, 2, r, st);
  EXPECT_EQ(r.count, 25000);
  EXPECT_EQ(r.entries.size(), static_cast<std::size_t>(kPalPage));
  EXPECT_EQ(r.box, (std::array<double, 4>{-1, -1, 6, 6}));
  std::vector<PalEntry> got(r.entries);
  // Each PALRDM overwrites r, yet r.count stays a valid bound because it is the size of the whole
  // polygon and not of the page.
  for (int32_t first = kPalPage + 1; first <= r.count; first += kPalPage) {
    PALRDM(h, first, r, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(r.first, first);
    got.insert(got.end(), r.entries.begin(), r.entries.end());
  }
  EXPECT_EQ(got, all);
  PALRDM(h, 25001, r, st);
  EXPECT_EQ(st, -1);
  PALRDR(h, 3, r, st);
  EXPECT_EQ(st, -1);
  PALCLS(h);
}

TEST_F(Poly, ChannelFormCentroidsLinksAndTolerances) {
  int32_t st = 0, h = 0, rec = 0;
  CCREAT(Field::of("Q"), st);
  PALCRE(h, Field::of("Q"), 1, 1, st);
  std::array<double, 4> box{0, 0, 2, 2};
  auto e = ring(1, 4);
  PALWTX(h, 1, 1, box, 4, e);
  // The span has four entries but the count says 2, and the count wins.
  PALWTX(h, 1, 2, box, 2, e);
  PALCLS(h);
  PALOPN(h, Field::of("Q"), 1, 1, st);
  PalRecord r;
  PALRDR(h, 2, r, st);
  EXPECT_EQ(r.count, 2);
  PALCLS(h);

  CNTCRE(h, Field::of("Q"), 1, 1, st);
  CntRecord c{1.5, 2.5, {}};
  for (int i = 1; i <= 120; ++i) c.labels.push_back(i);
  CNTWT(h, rec, c);
  CNTCLS(h);
  CNTOPN(h, Field::of("Q"), 1, 1, st);
  CntRecord cr;
  CNTRDR(h, 1, cr, st);
  EXPECT_EQ(cr.labels.size(), 100u);
  CNTCLS(h);

  LNKCRE(h, Field::of("Q"), 1, 1, st);
  LNKWT(h, 1, LinkRecord{7, 0, 0, 3, 4});
  LNKWT(h, 5, LinkRecord{8, 0, 0, 3, 4});  // beyond count + 1: not written
  LNKCLS(h);
  LNKOPN(h, Field::of("Q"), 1, 1, st);
  int32_t n = 0;
  LNKREC(h, n);
  EXPECT_EQ(n, 1);
  LNKCLS(h);

  std::array<int32_t, 2> codes{1, 4}, flags{1, 0};
  std::array<double, 2> values{0.001, 2.5};
  TOLSET(Field::of("Q"), 2, codes, flags, values, st);
  EXPECT_EQ(st, 0);
  // The codes are asked in another order than they were set, and 9 was never set: answers follow
  // the order asked, with 0 for both flag and value of the unknown code.
  std::array<int32_t, 3> ask{4, 9, 1}, f{};
  std::array<double, 3> v{};
  TOLGET(Field::of("Q"), 3, ask, f, v, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(v, (std::array<double, 3>{2.5, 0, 0.001}));
  EXPECT_EQ(f, (std::array<int32_t, 3>{0, 0, 1}));
}

TEST_F(Poly, RegionsAndSubclassLists) {
  int32_t st = 0, h = 0, list = 0, kind = 0, ex = 0;
  CCREAT(Field::of("R"), st);
  for (const char* sub : {"SOILS", "ZONES"}) {
    RXPCRE(h, Field::of("R"), Field::of(sub), 1, st);
    ASSERT_EQ(st, 0);
    RXPWT(h, RxpRecord{1, 2}, 1, st);
    RXPWT(h, RxpRecord{1, 3}, 2, st);
    RXPCLS(h);
  }
  ANNCRE(h, Field::of("R"), Field::of("IGDS"), 1, 1, st);
  ANNCLS(h);
  CREIFT(Field::of("R"), st);
  // This table for ZONES is what sets it apart from SOILS: the listing below reports 2 for ZONES
  // and 1 for SOILS.
  TBLCAT(h, Field::of("R"), 11, Field::of("ZONES"), 0, st);
  ASSERT_EQ(st, 0);
  TBLCLS(h);

  COPEN(list, Field::of("R"), 11, st);
  ASSERT_EQ(st, 0);
  Chars<128> name;
  std::vector<std::pair<std::string, int32_t>> got;
  while (CENTRY(list, kind, name, 128, ex), kind > 0) got.push_back({name.str(), ex});
  CCLOSE(list);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int32_t>>{{"SOILS", 1}, {"ZONES", 2}}));

  // Class 0 lists every class at once, so 11 appears twice, once for each region subclass.
  COPEN(list, Field::of("R"), 0, st);
  std::vector<int32_t> kinds;
  while (CENTRY(list, kind, name, 128, ex), kind > 0) kinds.push_back(kind);
  CCLOSE(list);
  EXPECT_EQ(kinds, (std::vector<int32_t>{5, 6, 11, 11}));

  COPEN(list, Field::of("NONE"), 6, st);
  EXPECT_EQ(st, -1);
  struct Ask {
    int32_t cls;
    const char* sub;
    int32_t want;
  } asks[] = {{6, "IGDS", 1}, {6, "OTHER", 0}, {11, "ZONES", 2}, {2, "", 0}, {5, "", 1}, {10, "", 0}};
  for (const auto& a : asks) {
    CFCEXI(Field::of("R"), a.cls, Field::of(a.sub), ex);
    EXPECT_EQ(ex, a.want) << a.cls << " " << a.sub;
  }
  // A coverage that does not exist gives -1, distinct from the 0 for a class or subclass absent
  // from an existing one.
  CFCEXI(Field::of("NONE"), 1, Field::of(""), ex);
  EXPECT_EQ(ex, -1);
  REGEXI(Field::of("R"), Field::of("Z*"), ex);
  EXPECT_EQ(ex, 1);
  REGEXI(Field::of("R"), Field::of("X*"), ex);
  EXPECT_EQ(ex, 0);
  SCRSUB(Field::of("R"), 11, name, st);
  EXPECT_EQ(name.str(), "$SCR1");

  CCREAT(Field::of("R2"), st);
  RXPCPY(Field::of("R"), Field::of("ZONES"), Field::of("R2"), Field::of("ZONES"), st);
  EXPECT_EQ(st, 0);
  RXPOPN(h, Field::of("R2"), Field::of("ZONES"), 2, st);
  RxpRecord r;
  RXPRD(h, r, 2, st);
  EXPECT_EQ(r.poly, 3);
  // Two records were copied, so number 3 is past the end.
  RXPRD(h, r, 3, st);
  EXPECT_EQ(st, -1);
  RXPCLS(h);
}

TEST_F(Poly, DamagedPolygonFileIsRefused) {
  int32_t st = 0, h = 0, poly = 0;
  CCREAT(Field::of("X"), st);
  PALCRE(h, Field::of("X"), 1, 1, st);
  PalRecord a;
  a.entries = ring(1, 10);
  PALWT(h, poly, a);
  PALCLS(h);
  // The entry count of the record claims more entries than the record holds.
  {
    std::fstream f("x/pal.adf", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(24 + 4 + 32);
    // Ten entries were written, so 11 is the smallest count that overruns the record.
    char c = 11;
    f.write(&c, 1);
  }
  MessageCapture cap;
  PALOPN(h, Field::of("X"), 1, 1, st);
  // Opening still succeeds, since the damage is found only when the record is read. The status is
  // then -2, where a polygon number out of range gives -1.
  ASSERT_EQ(st, 0);
  PalRecord r;
  PALRDR(h, 1, r, st);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(cap.has("record 1 is malformed"));
  PALCLS(h);
}
}  // namespace
