// Record access: big-endian conversion both ways, the z factor, items, mask and selection.
#include <gtest/gtest.h>

#include <cstring>

#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/bigendian.h"
#include "tests/support/gavtest.h"
#include "tests/tin/tinbuild.h"

namespace {
// Namespace-scope state outlives a single test, so a test that counts calls sets this to 0 first.
int changedCalls = 0;
int32_t countChange(TinState*, int32_t) { return ++changedCalls; }

// Fetches the z record straight from the channel and only converts the byte order. It bypasses
// s->readZ, so the z factor is not applied and the caller sees the value as stored.
float storedZ(TinState* s, int32_t node) {
  float z;
  MEM_Get(s->zChannel, node, &z, 0);
  SWR4BN(z);
  return z;
}
}  // namespace

TEST(TinRecords, ReadTheBuildersBigEndianRecords) {
  TempDir tmp;
  std::string dir = tmp.file("g");
  TinFixture fixture = tinGrid(3, 3);
  TinBuilt built = buildTin(dir, fixture);
  ChannelTin tin(dir);
  TinPoint p;
  ASSERT_EQ(TIN_ReadNode(tin.get(), 6, &p), 0);
  EXPECT_EQ(p.x, 2.0);
  EXPECT_EQ(p.y, 1.0);
  float z;
  TIN_ReadZ(tin.get(), 6, &z);
  EXPECT_EQ(z, 4.0f);
  // Record numbers start at 1 while the fixture's vectors start at 0, hence t - 1 below. The 3 by
  // 3 nodes enclose four squares of two triangles each, which gives 8.
  for (int32_t t = 1; t <= 8; ++t) {
    int32_t n[3], e[3];
    TIN_ReadTriangleNodes(tin.get(), t, n);
    TIN_ReadTriangleEdges(tin.get(), t, e);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(n[k], fixture.triangles[t - 1][k]);
      EXPECT_EQ(e[k], built.edges[t - 1][k]);
    }
  }
  int32_t w;
  TIN_ReadHull(tin.get(), 1, &w);
  EXPECT_EQ(w, built.hull[0]);
}

TEST(TinRecords, WritersStoreBigEndianAndLeaveTheCallersBuffer) {
  TinState s;
  TIN_InitState(&s);
  s.nodeChannel = MEM_OpenChannel("", 0, 16);
  s.triangleNodeChannel = MEM_OpenChannel("", 0, 12);
  TinPoint p{1.5, -2.0};
  TIN_WriteNode(&s, 2, &p);
  // The writer has to convert a copy. Swapping in place would leave the caller's p with reversed
  // bytes.
  EXPECT_EQ(p.x, 1.5);
  unsigned char raw[16];
  MEM_Get(s.nodeChannel, 2, raw, 0);
  EXPECT_EQ(raw[0], 0x3F);  // 1.5 = 3F F8 00 ...
  EXPECT_EQ(raw[1], 0xF8);
  EXPECT_EQ(raw[8], 0xC0);  // -2.0 = C0 00 ...
  int32_t n[3] = {1, 258, -3};
  // 258 is 0x0102, so the second integer fills bytes 4 to 7 with 00 00 01 02. The third, -3, is FF
  // FF FF FD and starts at byte 8.
  TIN_WriteTriangleNodes(&s, 1, n);
  EXPECT_EQ(n[1], 258);
  unsigned char tn[12];
  MEM_Get(s.triangleNodeChannel, 1, tn, 0);
  EXPECT_EQ(tn[6], 0x01);
  EXPECT_EQ(tn[7], 0x02);
  EXPECT_EQ(tn[8], 0xFF);
  MEM_CloseChannel(s.nodeChannel, 2);
  MEM_CloseChannel(s.triangleNodeChannel, 2);
}

TEST(TinRecords, ZFactorScalesBothWaysButNotTheNoDataZ) {
  TinState s;
  TIN_InitState(&s);
  s.zChannel = MEM_OpenChannel("", 0, 4);
  float five = 5.0f;
  // The factor is still 1 here, so 5 is stored as it is. Setting item 5 to 2 then switches the
  // reader, and the same record reads as 5 * 2 = 10.
  TIN_WriteZ(&s, 1, &five);
  float f2 = 2.0f;
  TIN_SetItem(&s, 5, &f2);
  EXPECT_EQ(s.readZ, &tinReadZScaled);
  float z;
  TIN_ReadZ(&s, 1, &z);
  EXPECT_EQ(z, 10.0f);
  float ten = 10.0f;
  // Writing divides by the factor: 10 / 2 is stored as 5.
  TIN_WriteZ(&s, 2, &ten);
  EXPECT_EQ(ten, 10.0f);  // the caller's value is not touched
  EXPECT_EQ(storedZ(&s, 2), 5.0f);
  // The no-data value must pass unscaled in both directions. Once scaled it would no longer
  // compare equal to the constant and would pass for a real height.
  float nd = kTinNoDataZ;
  TIN_WriteZ(&s, 3, &nd);
  EXPECT_EQ(storedZ(&s, 3), kTinNoDataZ);
  TIN_ReadZ(&s, 3, &z);
  EXPECT_EQ(z, kTinNoDataZ);
  // Item 5 is set from a float but returned as a double, so the receiving buffer needs 8 bytes.
  double back;
  TIN_GetItem(&s, 5, &back);
  EXPECT_EQ(back, 2.0);
  float one = 1.0f;
  TIN_SetItem(&s, 5, &one);
  EXPECT_EQ(s.readZ, &tinReadZRaw);
  // writeZ then zChanged.
  static int32_t notified = 0;
  // The static variable lets the lambda record the node without a capture.
  s.zChanged = [](TinState*, int32_t node) { return notified = node; };
  TIN_WriteZNotify(&s, 4, &five);
  EXPECT_EQ(notified, 4);
  MEM_CloseChannel(s.zChannel, 2);
}

TEST(TinRecords, HeaderItemsByType) {
  TinState s;
  TIN_InitState(&s);
  float f = -2.0f;
  TIN_SetItem(&s, 5, &f);
  float range[2] = {-10.0f, 4.0f};
  // The range is given in scaled units and kept in stored units. Dividing by -2 turns -10 and 4
  // into 5 and -2, so the ends must swap to keep zMin below zMax. Reading the item multiplies and
  // swaps back.
  TIN_SetItem(&s, 7, range);
  EXPECT_EQ(s.zMin, -2.0f);
  EXPECT_EQ(s.zMax, 5.0f);
  float got[2];
  TIN_GetItem(&s, 7, got);
  EXPECT_EQ(got[0], -10.0f);
  EXPECT_EQ(got[1], 4.0f);
  double ext[4] = {1, 2, 3, 4}, e2[4];
  TIN_SetItem(&s, 3, ext);
  TIN_GetItem(&s, 3, e2);
  EXPECT_EQ(e2[3], 4.0);
  double tol = 0.5;
  TIN_SetItem(&s, 4, &tol);
  EXPECT_EQ(s.tolerance, 0.5f);
  struct IntItem {
    int32_t type;
    int32_t TinState::*field;
  } ints[] = {{0, &TinState::nodeCount},      {1, &TinState::triangleCount},
              {2, &TinState::boundaryRecordCount}, {8, &TinState::version},
              {9, &TinState::hullNodeCount},  {10, &TinState::dataTriangleCount},
              {11, &TinState::dataNodeCount}};
  for (const auto& it : ints) {
    // Each item gets a different value, so a number mapped to the wrong field shows up.
    int32_t v = 100 + it.type, w = 0;
    EXPECT_EQ(TIN_SetItem(&s, it.type, &v), 1);
    EXPECT_EQ(s.*it.field, v);
    TIN_GetItem(&s, it.type, &w);
    EXPECT_EQ(w, v);
  }
  unsigned char buf[8];
  // The fill pattern reveals any write to the buffer by the unknown item 12, which both calls
  // still answer with 1.
  std::memset(buf, 0xAB, sizeof buf);
  EXPECT_EQ(TIN_GetItem(&s, 12, buf), 1);
  EXPECT_EQ(TIN_SetItem(&s, 12, buf), 1);
  for (unsigned char c : buf) EXPECT_EQ(c, 0xAB);
}

TEST(TinRecords, MaskBitsAndTheChangeHook) {
  TinState s;
  TIN_InitState(&s);
  s.triangleChanged = countChange;
  changedCalls = 0;
  // Without a mask channel a triangle counts as active. The first TIN_SetMask below creates the
  // channel.
  EXPECT_TRUE(TIN_TriangleActive(&s, 5));
  TIN_SetMask(&s, 1, 1);
  // Triangles 1 and 32 share record 4 as its lowest and highest bits, giving 0x80000001. Triangle
  // 33 starts record 5 at bit 0.
  TIN_SetMask(&s, 32, 1);
  TIN_SetMask(&s, 33, 1);
  TIN_SetMask(&s, 33, 1);  // already set: no change
  EXPECT_EQ(changedCalls, 3);
  ASSERT_TRUE(s.maskChannel);
  uint32_t w4 = 0, w5 = 0;
  MEM_Get(s.maskChannel, 4, &w4, 0);
  MEM_Get(s.maskChannel, 5, &w5, 0);
  EXPECT_EQ(__builtin_bswap32(w4), 0x80000001u);  // stored big-endian
  EXPECT_EQ(__builtin_bswap32(w5), 0x00000001u);
  EXPECT_FALSE(TIN_TriangleActive(&s, 32));
  EXPECT_TRUE(TIN_TriangleActive(&s, 2));
  // Clearing a set bit is a change too, so the hook runs a fourth time.
  TIN_SetMask(&s, 32, 0);
  EXPECT_EQ(changedCalls, 4);
  EXPECT_TRUE(TIN_TriangleActive(&s, 32));
  // Selections.
  EXPECT_EQ(TIN_TriangleSelected(&s, 3), 0);
  EXPECT_EQ(TIN_UnselectTriangle(&s, 3), 0);
  TIN_SelectTriangle(&s, 3);
  EXPECT_EQ(TIN_TriangleSelected(&s, 3), 1);
  TIN_UnselectTriangle(&s, 3);
  EXPECT_EQ(TIN_TriangleSelected(&s, 3), 0);
  // Pairs.
  int32_t pair[2] = {9, 9};
  // The nines show that reading a pair before one was written fills in zeros instead of leaving
  // the buffer alone.
  TIN_ReadPair(&s, 4, pair);
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 0);
  // 70000 does not fit in 16 bits, so this also checks that the second value keeps its full width.
  int32_t p2[2] = {-1, 70000};
  TIN_WritePair(&s, 4, p2);
  TIN_ReadPair(&s, 4, pair);
  EXPECT_EQ(pair[1], 70000);
  TIN_ReadPair(&s, 2, pair);  // an unwritten pair of the channel reads (0, 0)
  EXPECT_EQ(pair[0], 0);
  MEM_CloseChannel(s.maskChannel, 2);
  MEM_CloseChannel(s.selectionChannel, 2);
  MEM_CloseChannel(s.pairChannel, 2);
}
