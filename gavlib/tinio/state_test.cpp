// The header's bytes and versions, the state defaults and the version probe.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "tests/support/gavtest.h"
#include "tests/tin/tinbuild.h"

namespace {
// "name" followed by the number (built in two steps: GCC 12 warns falsely on "literal" + string).
std::string numbered(const char* name, long n) {
  std::string s = name;
  s += std::to_string(n);
  return s;
}

std::string headerBytes(const std::string& dir) { return fileBytes(tinFile(dir, kTinCodeHeader)); }

// The unit square with corners numbered clockwise from the origin and z equal to the node number,
// cut along the diagonal 2-4. The header checks rest on it: 4 nodes, 2 triangles, 4 hull nodes, z
// from 1 to 4.
TinFixture square() {
  TinFixture s;
  s.nodes = {{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {1, 0, 4}};
  s.triangles = {{1, 2, 4}, {2, 3, 4}};
  return s;
}
}  // namespace

TEST(TinHeader, VersionWordsHaveTheirBytes) {
  // A row with empty bytes checks only the version read back, not the stored word.
  struct Case {
    int32_t version;
    std::array<uint8_t, 4> bytes;
    int32_t readBack;
  } cases[] = {
      {70001, {0x00, 0x01, 0x11, 0x71}, 70001},
      {60100, {0x40, 0xC3, 0x33, 0x33}, 60100},
      {60000, {0x40, 0xC0, 0x00, 0x00}, 60000},
      {60109, {}, 60109},  // float 6.19
      {60110, {}, 60200},  // float 6.2: one digit of minor and one of patch
  };
  for (const auto& c : cases) {
    TempDir tmp;
    std::string dir = tmp.file("t");
    TinFixture fixture = square();
    fixture.version = c.version;
    buildTin(dir, fixture);
    // Rewrite the header through the library, in a channel over the later file name.
    ChannelTin tin(dir, c.version == 60000, 3);
    ASSERT_TRUE(tin->headerChannel);
    EXPECT_EQ(tin->version, c.readBack) << c.version;
    // The constructor's header read has already replaced the version (60110 came back as 60200),
    // so the case's own value is put back before the library encodes it.
    tin->version = c.version;
    ASSERT_EQ(TINHDW(tin.get()), 0);
    ASSERT_EQ(TIN_ReadHeader(tin.get()), 0);
    EXPECT_EQ(tin->version, c.readBack) << c.version;
    if (c.bytes != std::array<uint8_t, 4>{}) {
      int32_t w = TIN_VersionWord(c.version);
      EXPECT_EQ(tinVersionBytes(c.version), c.bytes);
      EXPECT_EQ(TIN_WordVersion(w), c.readBack);
    }
  }
}

TEST(TinHeader, FieldsRoundTripAndAnEmptyHeaderTakesOnlyCounts) {
  TempDir tmp;
  std::string dir = tmp.file("t");
  TinFixture fixture = square();
  // 0.25 and 3.5 are exact in a float, so the equality checks below hold after narrowing.
  fixture.tolerance = 0.25;
  fixture.auxValue = 3.5;
  fixture.auxWord = 77;
  buildTin(dir, fixture);
  {
    // The inner block makes the destructor close these channels before the same directory is built
    // again.
    ChannelTin tin(dir, false, 3);
    EXPECT_EQ(tin->nodeCount, 4);
    EXPECT_EQ(tin->triangleCount, 2);
    EXPECT_EQ(tin->hullNodeCount, 4);
    EXPECT_EQ(tin->auxWord, 77);
    EXPECT_EQ(tin->zMin, 1.0f);
    EXPECT_EQ(tin->zMax, 4.0f);
    EXPECT_EQ(tin->extent[2], 1.0);
    EXPECT_EQ(tin->tolerance, 0.25f);
    EXPECT_EQ(tin->storedTolerance, 0.25f);
    EXPECT_EQ(tin->auxValue, 3.5f);
    // Taken before the rewrite, so the comparison is between the builder's file and the one saved
    // from the library's record.
    std::string before = headerBytes(dir);
    TINHDW(tin.get());
    MEM_SaveChannel(tin->headerChannel, tinFile(dir, kTinCodeHeader).c_str(), 4);
    EXPECT_EQ(headerBytes(dir), before);  // the library writes the builder's bytes
  }
  // With a node count of 0 the read still takes the triangle and hull counts and auxWord, while z
  // range, extent, tolerance, auxValue and version keep what the state held.
  fixture.headerNodes = 0;
  buildTin(dir, fixture);
  TinState s;
  TIN_InitState(&s);
  s.version = 60100;  // as an open option would have set it
  // Opened by hand because ChannelTin reads the header in its constructor, before a version could
  // be set.
  s.headerChannel = MEM_OpenChannel(tinFile(dir, kTinCodeHeader).c_str(), 2, 96);
  ASSERT_TRUE(s.headerChannel);
  TIN_ReadHeader(&s);
  EXPECT_EQ(s.nodeCount, 0);
  EXPECT_EQ(s.triangleCount, 2);
  EXPECT_EQ(s.hullNodeCount, 4);
  EXPECT_EQ(s.auxWord, 77);
  EXPECT_EQ(s.zMax, 0.0f);
  EXPECT_EQ(s.extent[2], 0.0);
  EXPECT_EQ(s.tolerance, 0.0f);
  EXPECT_EQ(s.auxValue, 0.0f);
  EXPECT_EQ(s.version, 60100);
  MEM_CloseChannel(s.headerChannel, 2);
}

TEST(TinState, DefaultsOfANewState) {
  TinState s;
  TIN_InitState(&s);
  EXPECT_EQ(s.noDataZ, -3.4028235e38f);
  EXPECT_EQ(s.zFactor, 1.0f);
  EXPECT_EQ(s.batterySize, 1);
  EXPECT_EQ(s.version, 70001);
  EXPECT_EQ(s.openMode, 2);
  EXPECT_STREQ(s.zName, "nodz");
  EXPECT_EQ(s.readZ, &tinReadZRaw);
  EXPECT_EQ(s.writeNode, &tinWriteNodePlain);
  EXPECT_EQ(s.maskChannel, nullptr);
}

TEST(TinState, ProbeChoosesTheNamingGeneration) {
  TempDir tmp;
  MessageCapture cap;
  // The probe tells file naming apart, not exact versions: a 70001 data set gives 60100. With both
  // headers present the later name wins, and mode 4 on an existing data set does not count as new.
  struct Case {
    int32_t version;
    bool both;
    int32_t mode;
    int32_t probe;
  } cases[] = {{70001, false, 2, 60100}, {60100, false, 3, 60100}, {60000, false, 2, 60000},
               {60000, true, 2, 60100}, {70001, false, 4, 60100}};
  int i = 0;
  for (const auto& c : cases) {
    std::string dir = tmp.file(numbered("t", i++));
    TinFixture fixture = square();
    fixture.version = c.version;
    fixture.bothHeaders = c.both;
    buildTin(dir, fixture);
    TinState s;
    TIN_InitState(&s);
    s.openMode = c.mode;
    // The state only borrows the string, which is declared before it in the loop body and so
    // outlives it.
    s.path = const_cast<char*>(dir.c_str());
    EXPECT_EQ(TIN_ProbeVersion(&s), c.probe) << dir;
    EXPECT_EQ(s.fileVersion, c.probe);
  }
  EXPECT_TRUE(cap.lines().empty());
  TinState s;
  TIN_InitState(&s);
  std::string missing = tmp.file("none");
  s.path = missing.data();
  EXPECT_EQ(TIN_ProbeVersion(&s), -1);
  EXPECT_TRUE(cap.has("Tin " + missing + " doesn't exist."));
  std::filesystem::create_directory(missing);  // a directory without a header
  // Without this the message from the first probe would satisfy the next check.
  cap.clear();
  EXPECT_EQ(TIN_ProbeVersion(&s), -1);
  EXPECT_TRUE(cap.has("doesn't exist."));
  // The same headerless directory now passes, since mode 0 asks for no existing data set.
  s.openMode = 0;
  EXPECT_EQ(TIN_ProbeVersion(&s), 70001);
  std::string fresh = tmp.file("fresh");
  s.path = fresh.data();
  // On a path that does not exist, mode 4 makes the directory and reports a new data set.
  s.openMode = 4;
  EXPECT_EQ(TIN_ProbeVersion(&s), 70001);
  EXPECT_TRUE(std::filesystem::is_directory(fresh));
  // The parent directories are missing too, so creating the last one fails and the probe gives -1.
  std::string deep = tmp.file("no/such/dir");
  s.path = deep.data();
  s.openMode = 1;
  cap.clear();
  EXPECT_EQ(TIN_ProbeVersion(&s), -1);
  EXPECT_TRUE(cap.has("Unable to create directory " + deep));
}
