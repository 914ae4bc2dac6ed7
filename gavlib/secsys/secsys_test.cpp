// Section channels and section maintenance on a small route fixture.
#include "gavlib/secsys/secsys.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "platform/gvbase/virtfile.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
// The channel table is one static array shared by the whole process, so the fixture resets it
// before each test and empties it again afterwards.
class Sec : public FeatTest {
 protected:
  // SECBD only zeroes the channel words and closes no table, so it belongs here, before any
  // channel is open.
  void SetUp() override {
    FeatTest::SetUp();
    SECBD();
  }
  // Closes all 30 channels, whether or not the test opened them, and does so before the base
  // fixture takes its own set-up down.
  void TearDown() override {
    for (int32_t c = 1; c <= kSecChannels; ++c) SECCLS(c);
    FeatTest::TearDown();
  }
};

// Decimals are 3 for a float item and -1 for the others. The size after the width is width + 4, so
// a 4-byte item passes 8 and the 8-character NAME passes 12.
void addItem(int32_t h, const std::string& name, int32_t type, int32_t width = 4) {
  int32_t st = 0;
  TBLADI(h, 0, Field::of(name), Field::of(""), Field::of(""), type, width, width + 4, type == kTblFloat ? 3 : -1,
         4, 0, -1, -1, -1, -1, 0, st);
  // In a helper, ASSERT_EQ leaves only the helper. The failure is recorded, but the calling test
  // carries on with its next statement.
  ASSERT_EQ(st, 0) << name;
}

void coverage(const char* name) {
  int32_t st = 0;
  CCREAT(Field::of(name), st);
  ASSERT_EQ(st, 0);
  CREIFT(Field::of(name), st);
}

// Section record: route, arc, from/to measure, from/to position, number, user id, one extra.
struct Section {
  int32_t route, arc;
  float fm, tm, fp, tp;
  int32_t number, uid, extra;
};
// Gives the nine words in the order in which sectionTable defines its items, 9 x 4 = 36 bytes. The
// floats go in by bit pattern: a plain conversion to int32_t would store 37.5 as the integer 37
// and spoil the record.
std::vector<int32_t> words(const Section& s) {
  return {s.route, s.arc, std::bit_cast<int32_t>(s.fm), std::bit_cast<int32_t>(s.tm), std::bit_cast<int32_t>(s.fp),
          std::bit_cast<int32_t>(s.tp), s.number, s.uid, s.extra};
}
// The inverse of words: it needs at least nine words, in the same order.
Section section(const std::vector<int32_t>& w) {
  return {w[0], w[1], std::bit_cast<float>(w[2]), std::bit_cast<float>(w[3]), std::bit_cast<float>(w[4]),
          std::bit_cast<float>(w[5]), w[6], w[7], w[8]};
}

// Creates the table in class 7 and writes the rows as records 1, 2, ... The items must be added in
// the order of words(), since TBLPUT takes the record as raw bytes. An empty row list leaves a
// table with items but no records, which is enough to test opening.
void sectionTable(const char* cov, const char* sub, const std::vector<Section>& rows) {
  int32_t h = 0, st = 0;
  TBLCAT(h, Field::of(cov), 7, Field::of(sub), 0, st);
  ASSERT_EQ(st, 0);
  for (const char* n : {"ROUTELINK#", "ARCLINK#"}) addItem(h, n, kTblBin);
  for (const char* n : {"F-MEAS", "T-MEAS", "F-POS", "T-POS"}) addItem(h, n, kTblFloat);
  // The names of these two items follow the subclass: for BUS they are BUS# and BUS-ID.
  addItem(h, std::string(sub) + "#", kTblBin);
  addItem(h, std::string(sub) + "-ID", kTblBin);
  addItem(h, "EXTRA", kTblBin);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto w = words(rows[i]);
    TBLPUT(h, static_cast<int32_t>(i + 1), CText(reinterpret_cast<const char*>(w.data()), 36), st);
    ASSERT_EQ(st, 0);
  }
  TBLCLS(h);
}

// Reads every record back in table order, so the result also shows how the table was sorted. The
// 36-byte buffer fits only tables with the nine items of sectionTable.
std::vector<Section> readSections(const char* cov, const char* sub) {
  int32_t h = 0, st = 0;
  TBLOAT(h, Field::of(cov), 7, Field::of(sub), 1, st);
  // EXPECT_EQ, because the ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  EXPECT_EQ(st, 0);
  std::vector<Section> out;
  std::vector<char> buf(36);
  for (int32_t r = 1; r <= TBLINF(h, 6); ++r) {
    TBLGET(h, r, buf, st);
    std::vector<int32_t> w(9);
    std::memcpy(w.data(), buf.data(), 36);
    out.push_back(section(w));
  }
  TBLCLS(h);
  return out;
}

TEST_F(Sec, ChannelsHoldThirtyAndReuseTheLowestFree) {
  coverage("C");
  std::vector<int32_t> chans;
  auto sub = [](int i) { return std::string("S").append(std::to_string(i)); };
  // One table more than there are channels, so that the 31st open fails for want of a channel and
  // not for want of a table.
  for (int i = 1; i <= 31; ++i) sectionTable("C", sub(i).c_str(), {});
  int32_t st = 0, ch = 0;
  for (int i = 1; i <= 30; ++i) {
    SECOPN(ch, Field::of("C"), Field::of(sub(i)), 1, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(ch, i);
  }
  {
    MessageCapture mc;
    SECOPN(ch, Field::of("C"), Field::of("S31"), 1, st);
    EXPECT_EQ(st, -1);
    EXPECT_TRUE(mc.has("Not enough SECSYS channels"));
    // Creating a table needs a free channel just as opening one does, so it fails in the same way
    // while all 30 are taken.
    SECCRE(ch, Field::of("C"), Field::of("NEW"), 0, st);
    EXPECT_EQ(st, -1);
  }
  // Every other channel is still in use, so the next open can only succeed on channel 3.
  SECCLS(3);
  SECOPN(ch, Field::of("C"), Field::of("S31"), 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ch, 3);
  EXPECT_EQ(SECINF(3, 1), 36);
  // A missing table leaves the channel free.
  SECCLS(4);
  SECOPN(ch, Field::of("C"), Field::of("NONE"), 1, st);
  EXPECT_EQ(st, -1);
  // Channel 4 is the only one that can be free here. Had the failed open of NONE kept it, this
  // open would find no channel at all.
  SECOPN(ch, Field::of("C"), Field::of("S4"), 1, st);
  EXPECT_EQ(ch, 4);
  MessageCapture mc;
  EXPECT_NE(endCode([] { SECINF(1, 3); }), -1);
  EXPECT_TRUE(mc.has("3 is not a legal value for KIND."));
}

TEST_F(Sec, ReadPastTheEndAndAppendFromATemplate) {
  coverage("C");
  sectionTable("C", "R", {{1, 1, 0, 1, 0, 100, 1, 7, 0}});
  int32_t st = 0, ch = 0, rec = 0;
  SECOPN(ch, Field::of("C"), Field::of("R"), 1, st);
  std::vector<int32_t> buf(9);
  SECRD(ch, rec, buf, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(rec, 1);
  EXPECT_EQ(buf[7], 7);
  // The table has one record, so the second read fails. The last word of the channel, the last
  // record read, must stay at 1 and not move on to 2.
  SECRD(ch, rec, buf, st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(secenv()[static_cast<std::size_t>(ch - 1)][3], 1);
  int32_t nc = 0;
  // The open channel serves as template, so COPY gets the same nine items and the same 36-byte
  // record length, but none of the rows.
  SECCRE(nc, Field::of("C"), Field::of("COPY"), ch, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(SECINF(nc, 1), 36);
  // buf still holds row 1, because the failed read copied nothing. The same row is appended three
  // times, and rec comes back as 1, 2 and 3.
  for (int i = 1; i <= 3; ++i) {
    SECWT(nc, rec, buf, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(rec, i);
  }
  SECCLS(nc);
  EXPECT_EQ(readSections("C", "COPY").size(), 3u);
}

// Old arcs in IN; OUT holds the new arcs (arc 2 stretched in x by 3) and the route tables.
TEST_F(Sec, MaintenanceMovesSectionsOntoTheNewArcs) {
  coverage("IN");
  coverage("OUT");
  int32_t st = 0, h = 0, n = 0;
  ARCCRE(h, Field::of("IN"), 1, 1, st);
  // Arc 1 is 10 long. Arc 2 is 20 long, with its corner at 10, which is 50 percent of its length.
  ArcRecord a1{1, 0, 0, 0, 0, {0, 0, 10, 0}}, a2{2, 0, 0, 0, 0, {0, 0, 10, 0, 10, 10}}, a3{3, 0, 0, 0, 0, {0, 0, 1, 1}};
  for (auto* a : {&a1, &a2, &a3}) ARCWT(h, n, *a);
  ARCCLS(h);
  // The route attribute table of IN: routes 1..4 with user ids 11..44.
  TBLCAT(h, Field::of("IN"), 8, Field::of("BUS"), 0, st);
  addItem(h, "BUS#", kTblBin);
  addItem(h, "BUS-ID", kTblBin);
  addItem(h, "NAME", kTblChar, 8);
  for (int32_t r = 1; r <= 4; ++r) {
    // A row is 16 bytes: two words for BUS# and BUS-ID, then the 8 characters of NAME, such as
    // "ROUTE1" and two blanks.
    char row[16] = {};
    int32_t w[2] = {r, 11 * r};
    std::memcpy(row, w, 8);
    std::string name = std::string("ROUTE").append(std::to_string(r)).append("  ");
    std::memcpy(row + 8, name.c_str(), 8);
    TBLPUT(h, r, CText(row, 16), st);
  }
  TBLCLS(h);
  sectionTable("OUT", "BUS", {
                                 {3, 2, 0, 20, 100, 0, 1, 301, 1},   // reversed, whole arc
                                 {1, 1, 0, 10, 0, 100, 2, 101, 2},   // whole arc
                                 {2, 2, 100, 200, 25, 75, 3, 201, 3},  // 25 to 75 percent
                                 {1, 1, 5, 5, 50, 50, 4, 102, 4},    // point event
                                 {9, 1, 50, 60, 0, 100, 5, 901, 5},  // route without a RAT row
                                 {1, 3, 0, 1, 0, 100, 6, 103, 6},    // old arc without pieces
                             });
  int32_t out = 0, origin = 0, relpos = 0;
  ARCCRE(out, Field::of("OUT"), 1, 1, st);
  // The first leg of arc 2 grows from 10 to 30 while the second stays 10, so the corner moves from
  // 50 percent to 30 / 40 = 75 percent. A section's percentages on this arc therefore have to be
  // recomputed, not copied.
  ArcRecord n1 = a1, n2{2, 0, 0, 0, 0, {0, 0, 30, 0, 30, 10}};
  ARCWT(out, n, n1);
  ARCWT(out, n, n2);
  VCREAT(origin, Field::of(""), 0, 10, 2, 2, 2, 0, st);
  VCREAT(relpos, Field::of(""), 0, 10, 2, 2, 2, 0, st);
  // Record n belongs to new arc n and its first word is the old arc it came from. Neither record
  // names old arc 3, so the section on that arc has nowhere to go.
  int32_t o1[2] = {1, 1}, o2[2] = {2, 1};
  VWRITR(origin, 1, std::span<const int32_t>(o1), 2);
  VWRITR(origin, 2, std::span<const int32_t>(o2), 2);
  // One percentage for each vertex of the new arc, telling where that vertex lay on the old arc:
  // two for arc 1, three for arc 2 with its corner at 50.
  float r1[2] = {0, 100}, r2[3] = {0, 50, 100};
  VWRITR(relpos, 1, std::span<const float>(r1), 2);
  VWRITR(relpos, 2, std::span<const float>(r2), 3);
  MAINSC(out, origin, relpos, Field::of("IN"), Field::of("IN"), Field::of("OUT"), 7, st);
  ASSERT_EQ(st, 0);
  ARCCLS(out);
  VCLOSE(origin);
  VCLOSE(relpos);

  auto s = readSections("OUT", "BUS");
  ASSERT_EQ(s.size(), 5u);  // the section on arc 3 is dropped
  // Route order: 0 (no RAT row), then 3 -> 1, 1 -> 2, 2 -> 3 in order of first use.
  struct Want { int32_t route, arc; float fm, tm, fp, tp; int32_t uid; };
  // Positions 25 and 75 on old arc 2 lie halfway along its first and second legs. On the new arc
  // that is 15 / 40 = 37.5 and (30 + 5) / 40 = 87.5 percent. Measures stay as they were, and the
  // reversed section keeps 100 to 0. Within route 2 the section from 0 comes before the point
  // event at 5.
  Want want[] = {{0, 1, 50, 60, 0, 100, 901},  {1, 2, 0, 20, 100, 0, 301}, {2, 1, 0, 10, 0, 100, 101},
                 {2, 1, 5, 5, 50, 50, 102},    {3, 2, 100, 200, 37.5, 87.5, 201}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i].route, want[i].route);
    EXPECT_EQ(s[i].arc, want[i].arc);
    EXPECT_FLOAT_EQ(s[i].fm, want[i].fm);
    EXPECT_FLOAT_EQ(s[i].tm, want[i].tm);
    EXPECT_FLOAT_EQ(s[i].fp, want[i].fp);
    EXPECT_FLOAT_EQ(s[i].tp, want[i].tp);
    // The numbers are given after sorting: the rows that went in as 5, 1, 2, 4, 3 come out as 1 to
    // 5, while their user ids stay with them.
    EXPECT_EQ(s[i].number, static_cast<int32_t>(i + 1));
    EXPECT_EQ(s[i].uid, want[i].uid);
  }
  // The ninth word is no standard section item. It has to travel with its row, and the last row is
  // the one that went in with user id 201 and extra 3.
  EXPECT_EQ(s[4].extra, 3);
  // One RAT row per route used, renumbered in order of first use.
  TBLOAT(h, Field::of("OUT"), 8, Field::of("BUS"), 1, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(TBLINF(h, 6), 3);
  // The first section written uses old route 3, so user id 33 becomes row 1, followed by 11 and
  // 22. Old route 4 has no section and gets no row.
  int32_t wantUid[] = {33, 11, 22};
  for (int32_t r = 1; r <= 3; ++r) {
    char row[16];
    TBLGET(h, r, row, st);
    int32_t w[2];
    std::memcpy(w, row, 8);
    EXPECT_EQ(w[0], r);
    EXPECT_EQ(w[1], wantUid[r - 1]);
  }
  TBLCLS(h);
}

TEST_F(Sec, NoRouteSubclassesIsNothingToDo) {
  coverage("IN");
  coverage("OUT");
  // Starts at 9 so that the 0 expected below has to be written by MAINSC.
  int32_t st = 9;
  MAINSC(0, 0, 0, Field::of("IN"), Field::of("IN"), Field::of("OUT"), 7, st);
  EXPECT_EQ(st, 0);
  MessageCapture mc;
  // A coverage that does not exist is an error with a message, unlike an existing one without
  // route subclasses.
  MAINSC(0, 0, 0, Field::of("IN"), Field::of("IN"), Field::of("NOPE"), 7, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(mc.has("Cannot open NOPE for scanning"));
}
}  // namespace
