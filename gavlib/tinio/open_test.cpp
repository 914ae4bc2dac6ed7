// Open options, saves with a z factor and a mask, old data sets and damaged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/bigendian.h"
#include "platform/gvbase/filechan.h"
#include "platform/gvbase/heap.h"
#include "platform/gvbase/vwords.h"
#include "tests/support/gavtest.h"
#include "tests/tin/tinbuild.h"

namespace fs = std::filesystem;

namespace {
// Converts the big-endian file to native floats. Bytes after the last full value are dropped, so a
// damaged length cannot overrun the vector.
std::vector<float> zFile(const std::string& dir) {
  std::string b = fileBytes(tinFile(dir, kTinCodeZ));
  std::vector<float> z(b.size() / 4);
  std::memcpy(z.data(), b.data(), b.size() - b.size() % 4);
  SWR4BN(z, static_cast<int32_t>(z.size()));
  return z;
}
// The z range is two big-endian floats at byte 28, so the header must have at least 36 bytes.
std::pair<float, float> headerRange(const std::string& dir) {
  std::string b = fileBytes(tinFile(dir, kTinCodeHeader));
  float r[2];
  std::memcpy(r, b.data() + 28, 8);
  SWR4BN(r, 2);
  return {r[0], r[1]};
}
// Index 0 is the file's word 1. For a mask file that is the length, followed by the three leading
// words and the bitmap.
std::vector<int32_t> words(const std::string& path) {
  std::string b = fileBytes(path);
  std::vector<int32_t> w(b.size() / 4);
  std::memcpy(w.data(), b.data(), w.size() * 4);
  SWI4BN(w, static_cast<int32_t>(w.size()));
  return w;
}
// The files of a data set (later generation), by code.
std::map<int32_t, std::string> dataSetFiles(const std::string& dir) {
  // Holds whole file contents, so comparing two maps compares the data sets byte for byte.
  std::map<int32_t, std::string> f;
  for (int32_t c : {51, 52, 53, 54, 55, 74, 75}) f[c] = fileBytes(tinFile(dir, c));
  return f;
}

// The z values have both signs, giving a range of -3 to 2, so a negative factor visibly exchanges
// its ends. The fourth node has no z value and must come through scaling unchanged.
TinFixture square() {
  TinFixture s;
  s.nodes = {{0, 0, 1}, {0, 1, 2}, {1, 1, -3}, {1, 0, kTinNoDataZ}};
  s.triangles = {{1, 2, 4}, {2, 3, 4}};
  return s;
}
}  // namespace

// Works on a bare state without opening files, so the outcome depends on TIN_InitState and the
// option list alone.
TEST(TinOpen, OptionsApplyInOrder) {
  TinState s;
  TIN_InitState(&s);
  TIN_ApplyOptions(&s, nullptr, 0);
  EXPECT_EQ(s.openMode, 2);
  TinOption two[] = {{0, 1}, {1, 3}};
  TIN_ApplyOptions(&s, two, 2);
  EXPECT_EQ(s.openMode, 1);
  EXPECT_EQ(s.insertInData, 1);
  struct Case {
    TinOption o;
    int32_t mode;
  } modes[] = {{{0, 0}, 0}, {{0, 2}, 4}, {{0, 7}, 4}, {{1, 0}, 0}, {{1, 1}, 4}, {{1, 2}, 3}, {{1, 9}, 3}};
  // The cases share one state, so an unlisted value shows the mode left by the case before it:
  // {0,7} keeps 4 and {1,9} keeps 3.
  for (const auto& c : modes) {
    TIN_ApplyOptions(&s, &c.o, 1);
    EXPECT_EQ(s.openMode, c.mode) << c.o.key << "," << c.o.value;
  }
  double ext[4] = {1, 2, 3, 4};
  // Keys 4 and 21 are in the list to show that ignored keys disturb nothing around them.
  TinOption more[] = {tinFloatOption(3, 1.0f), {6, 7}, {9, 60100}, tinFloatOption(10, 0.5f),
                      tinFloatOption(11, 0.25f), {12, 1}, {5, 0, "zval"}, {16, 0, ext},
                      {4, 99}, {21, 99}, tinFloatOption(2, 8.0f), {8, 3}, {14, 0, "opt"}};
  TIN_ApplyOptions(&s, more, 13);
  EXPECT_EQ(s.readZ, &tinReadZScaled);  // even a factor of 1.0 installs the scaling pair
  EXPECT_EQ(s.zFactor, 1.0f);
  EXPECT_EQ(s.batterySize, 7);
  EXPECT_EQ(s.version, 60100);
  EXPECT_EQ(s.storedTolerance, 0.5f);
  EXPECT_EQ(s.tolerance, 0.25f);
  EXPECT_EQ(s.constrained, 1);
  EXPECT_STREQ(s.zName, "zval");
  EXPECT_EQ(s.extent[3], 4.0);
  EXPECT_EQ(s.auxValue, 8.0f);
  EXPECT_EQ(s.option8Word, 3);
  EXPECT_STREQ(s.option14Text, "opt");
  // This state never reaches TIN_CloseTin, so the two text copies have to be freed by hand.
  GV_Free(s.zNameCopy);
  GV_Free(s.option14Text);
}

TEST(TinOpen, AnEmptyListOpensReadOnlyWithoutBattery) {
  TempDir tmp;
  std::string dir = tmp.file("t");
  // A 4 by 4 grid has 9 cells of two triangles, which gives the 18 expected below.
  buildTin(dir, tinGrid(4, 4));
  TinState* s = TIN_OpenTin(dir.c_str(), nullptr, 0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->openMode, 2);
  EXPECT_EQ(s->battery, nullptr);
  EXPECT_EQ(s->locate, &TIN_LocateWalk);
  EXPECT_EQ(s->triangleCount, 18);
  // fileVersion tells which generation of file names was found, not the version in the header; the
  // two differ for a current data set.
  EXPECT_EQ(s->fileVersion, 60100);
  TinPoint p{1, 1};
  // 7, 7, 7 is a mark that no real triangle has. If closing wrote it back, the second open would
  // read it, or fail in checkDataSet.
  int32_t nodes[3] = {7, 7, 7};
  TIN_WriteTriangleNodes(s, 1, nodes);  // read-only: never written back
  TIN_CloseTin(s);
  // A battery size of 4 is above the minimum of 2, so the battery is built and replaces the
  // walking search.
  TinOption opt[] = {{6, 4}};
  s = TIN_OpenTin(dir.c_str(), opt, 1);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->battery);
  EXPECT_EQ(s->locate, &TIN_LocateBattery);
  TIN_ReadTriangleNodes(s, 1, nodes);
  EXPECT_NE(nodes[0], 7);
  EXPECT_EQ(TIN_Locate(s, p)->outside, 0);
  TIN_CloseTin(s);
}

// Runs each factor through both save paths: first to another directory, then onto the data set
// itself. Factors of 2 and -2 scale these values exactly, so the floats can be compared for
// equality.
TEST(TinSave, ZFactorElsewhereAndInPlace) {
  for (float f : {2.0f, -2.0f}) {
    TempDir tmp;
    std::string dir = tmp.file("t"), other = tmp.file("other");
    buildTin(dir, square());
    TinOption opt[] = {{0, 2}, tinFloatOption(3, f)};  // update or create
    TinState* s = TIN_OpenTin(dir.c_str(), opt, 2);
    ASSERT_TRUE(s);
    ASSERT_EQ(TIN_WriteTin(s, other.c_str(), nullptr, 0), 0);
    EXPECT_EQ(s->zFactor, f);  // the TIN in memory is unchanged
    EXPECT_EQ(s->zMin, -3.0f);
    float raw;
    // The raw reader bypasses the factor and shows that the first save left the stored 2 alone.
    tinReadZRaw(s, 2, &raw);
    EXPECT_EQ(raw, 2.0f);
    EXPECT_EQ(zFile(other), (std::vector<float>{1 * f, 2 * f, -3 * f, kTinNoDataZ}));
    // The raw range -3 to 2 becomes -6 to 4 with factor 2. With -2 the products are 6 and -4, so
    // the old maximum supplies the new minimum.
    auto r = headerRange(other);
    if (f > 0) EXPECT_EQ(r, std::make_pair(-6.0f, 4.0f));
    else EXPECT_EQ(r, std::make_pair(-4.0f, 6.0f));  // a negative factor exchanges the ends
    // The source's own header must keep the raw range, although the save scaled it for a moment.
    EXPECT_EQ(headerRange(dir), std::make_pair(-3.0f, 2.0f));
    // In place: the factor is folded into the stored values.
    ASSERT_EQ(TIN_WriteTin(s, dir.c_str(), nullptr, 0), 0);
    EXPECT_EQ(s->zFactor, 1.0f);
    EXPECT_EQ(s->readZ, &tinReadZRaw);
    EXPECT_EQ(zFile(dir), zFile(other));
    EXPECT_EQ(headerRange(dir), r);
    TIN_CloseTin(s);
  }
}

TEST(TinSave, TheMaskIsCutAfterItsLastSetWordOrRemoved) {
  TempDir tmp;
  std::string dir = tmp.file("t"), other = tmp.file("o");
  buildTin(dir, tinGrid(8, 8));  // 98 triangles
  // Key 1 with value 2 is mode 3, which updates an existing data set and writes its mask at close.
  TinOption upd[] = {{1, 2}};
  TinState* s = TIN_OpenTin(dir.c_str(), upd, 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->maskChannel, nullptr);
  TIN_SetMask(s, 1, 1);
  TIN_SetMask(s, 40, 1);
  // Triangle 98 is bit 1 of the fourth bitmap word, as 97 = 3 * 32 + 1. Setting and clearing it
  // leaves a zero word at the end, which the save must cut off together with the empty third word.
  TIN_SetMask(s, 98, 1);
  TIN_SetMask(s, 98, 0);  // the bitmap's fourth word is now zero
  ASSERT_EQ(TIN_WriteTin(s, other.c_str(), nullptr, 0), 0);
  // L = 5: the bitmap word count 2, 0, the highest masked triangle 40, two bitmap words.
  EXPECT_EQ(words(tinFile(other, kTinCodeMask)), (std::vector<int32_t>{5, 2, 0, 40, 1, 1 << 7}));
  TinState* o = TIN_OpenTin(other.c_str(), nullptr, 0);
  ASSERT_TRUE(o);
  EXPECT_FALSE(TIN_TriangleActive(o, 40));
  EXPECT_TRUE(TIN_TriangleActive(o, 41));
  TIN_CloseTin(o);
  // Nothing masked: no mask file, and the one the target holds is removed.
  TIN_SetMask(s, 1, 0);
  // With the last bit cleared the channel still exists but lastMaskWord returns 0, the case in
  // which a save removes the target's mask file.
  TIN_SetMask(s, 40, 0);
  ASSERT_EQ(TIN_WriteTin(s, other.c_str(), nullptr, 0), 0);
  EXPECT_FALSE(fs::exists(tinFile(other, kTinCodeMask)));
  o = TIN_OpenTin(other.c_str(), nullptr, 0);
  EXPECT_TRUE(TIN_TriangleActive(o, 40));
  TIN_CloseTin(o);
  // Closing an update TIN writes its mask; an all-zero file-bound mask is deleted at close.
  TIN_SetMask(s, 3, 1);
  TIN_CloseTin(s);
  // Triangle 3 is bit 2 of the first bitmap word, value 4. The file holds length 4, one bitmap
  // word, 0, highest triangle 3, then the bitmap.
  EXPECT_EQ(words(tinFile(dir, kTinCodeMask)), (std::vector<int32_t>{4, 1, 0, 3, 4}));
  s = TIN_OpenTin(dir.c_str(), upd, 1);
  ASSERT_TRUE(s && s->maskChannel);
  // This time the mask came from a file, so the channel is bound to one. Clearing its only bit
  // makes the close delete that file instead of writing it.
  EXPECT_TRUE(MEM_ChannelBound(s->maskChannel));
  TIN_SetMask(s, 3, 0);
  TIN_CloseTin(s);
  EXPECT_FALSE(fs::exists(tinFile(dir, kTinCodeMask)));
}

// Opens an old data set, checks the upgraded records in memory, then saves it twice in a row.
// Equal files after the second save show that the upgrade is not applied again.
TEST(TinSave, AVersion60000DataSetUpgradesOnceAndSavesStably) {
  TempDir tmp;
  std::string dir = tmp.file("old"), a = tmp.file("a"), b = tmp.file("b");
  TinFixture fixture = tinGrid(4, 4);  // triangles 1-18
  fixture.version = 60000;
  fixture.masked = {8, 9};               // neighbours across one edge; 8's others unmasked
  fixture.hardInsideMask = true;         // the old hard form between the two masked triangles
  fixture.hardEdges = {{2, 6}};          // a hard edge far from the mask
  // The second node of triangle 1 and the third of triangle 5 are stored negative, the old form
  // that TIN_UpgradeNodes turns positive.
  fixture.negated = {{1, 2}, {5, 3}};
  TinBuilt built = buildTin(dir, fixture);
  ASSERT_TRUE(fs::exists(tinFile(dir, kTinOldHeader)));
  ASSERT_FALSE(fs::exists(tinFile(dir, kTinCodeHeader)));
  TinState* s = TIN_OpenTin(dir.c_str(), nullptr, 0);  // read-only: upgraded in memory only
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fileVersion, 60000);
  EXPECT_EQ(s->version, 60000);
  int32_t n[3], e[3];
  TIN_ReadTriangleNodes(s, 1, n);
  EXPECT_GT(n[1], 0);
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    TIN_ReadTriangleEdges(s, t, e);
    for (int k = 1; k <= 3; ++k) {
      TinEdge nb = TIN_DecodeEdgeRef(e[k - 1]);
      if (nb.triangle == 0) continue;
      // The expected kind depends on how many of the edge's two triangles are masked. Edges
      // between active triangles must equal the references as built, as the upgrade may touch an
      // active triangle only on its side of the mask boundary.
      bool m1 = !TIN_TriangleActive(s, t), m2 = !TIN_TriangleActive(s, nb.triangle);
      int32_t kind = TIN_EdgeRefKind(e[k - 1]);
      if (m1 != m2) EXPECT_EQ(kind, 4) << t << "/" << k;  // the mask boundary is soft
      else if (m1 && m2) EXPECT_EQ(kind, 1) << t << "/" << k;  // inside the mask: plain
      else EXPECT_EQ(e[k - 1], built.edges[t - 1][k - 1]) << t << "/" << k;  // hard stays hard
    }
  }
  // The edge file of the old generation keeps its 18 records of 12 bytes.
  EXPECT_EQ(fileBytes(tinFile(dir, kTinOldTriEdges)).size(), 18u * 12);
  ASSERT_EQ(TIN_WriteTin(s, a.c_str(), nullptr, 0), 0);
  TIN_CloseTin(s);
  // Index 1 is the second node of triangle 1, still negative in the old file although memory held
  // it positive.
  EXPECT_EQ(words(tinFile(dir, kTinOldTriNodes))[1], -fixture.triangles[0][1]);  // unchanged on disk
  s = TIN_OpenTin(a.c_str(), nullptr, 0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->version, 70001);  // saved as the current version: not upgraded again
  // A repeated edge upgrade would change the soft references on the mask boundary, and the files
  // of a and b would differ.
  ASSERT_EQ(TIN_WriteTin(s, b.c_str(), nullptr, 0), 0);
  TIN_CloseTin(s);
  EXPECT_EQ(dataSetFiles(a), dataSetFiles(b));
  // Saved under its own name: the later files beside the old ones, and the next open uses them.
  s = TIN_OpenTin(dir.c_str(), nullptr, 0);
  ASSERT_EQ(TIN_WriteTin(s, dir.c_str(), nullptr, 0), 0);
  TIN_CloseTin(s);
  EXPECT_TRUE(fs::exists(tinFile(dir, kTinOldHeader)));
  s = TIN_OpenTin(dir.c_str(), nullptr, 0);
  ASSERT_TRUE(s);
  // With both generations in one directory the probe picks the later one.
  EXPECT_EQ(s->fileVersion, 60100);
  EXPECT_EQ(s->version, 70001);
  TIN_CloseTin(s);
  EXPECT_EQ(dataSetFiles(dir), dataSetFiles(a));
}

TEST(TinOpen, CreateAndScratchTins) {
  TempDir tmp;
  std::string dir = tmp.file("New");
  // Key 0 sets mode 4 first and key 1 then sets mode 1, so the list ends in creating.
  TinOption create[] = {{0, 2}, {1, 3}};
  TinState* s = TIN_OpenTin(dir.c_str(), create, 2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->openMode, 1);
  EXPECT_EQ(s->version, 70001);
  EXPECT_STREQ(s->path, tmp.file("new").c_str());  // a new data set's name is lower-cased
  TinPoint p{0, 0};
  float z = 4;
  // The record writes do not raise the node count, so it is set by hand. TIN_CloseTin writes it to
  // the header, and the reopen finds one node and no triangles.
  TIN_WriteNode(s, 1, &p);
  TIN_WriteZ(s, 1, &z);
  s->nodeCount = 1;
  TIN_CloseTin(s);
  EXPECT_TRUE(fs::exists(tinFile(tmp.file("new"), kTinCodeHeader)));
  s = TIN_OpenTin(dir.c_str(), nullptr, 0);  // the name as typed finds the lower-cased set
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nodeCount, 1);
  EXPECT_EQ(s->triangleCount, 0);
  TIN_CloseTin(s);
  // Creating over an existing data set replaces all of it.
  TinFixture masked = tinGrid(3, 3);
  masked.masked = {2};
  buildTin(tmp.file("again"), masked);
  s = TIN_OpenTin(tmp.file("again").c_str(), create, 2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->triangleCount, 0);
  TIN_CloseTin(s);
  EXPECT_EQ(fileBytes(tinFile(tmp.file("again"), kTinCodeTriNodes)), "");
  EXPECT_FALSE(fs::exists(tinFile(tmp.file("again"), kTinCodeMask)));
  s = TIN_OpenTin(tmp.file("again").c_str(), nullptr, 0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->maskChannel, nullptr);
  TIN_CloseTin(s);
  // Both keys map 0 to mode 0. Such a TIN has a mask channel at once, but with no bit set, so
  // triangle 1 counts as active.
  TinOption scratch[] = {{0, 0}, {1, 0}};
  s = TIN_OpenTin(tmp.file("scratch").c_str(), scratch, 2);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->maskChannel);
  EXPECT_TRUE(TIN_TriangleActive(s, 1));
  TIN_CloseTin(s);
  // Closing a scratch TIN must not leave a directory or files.
  EXPECT_FALSE(fs::exists(tmp.file("scratch")));
  // Without a TIN the call makes the directory and returns before any file is saved.
  EXPECT_EQ(TIN_WriteTin(nullptr, tmp.file("dironly").c_str(), nullptr, 0), 0);
  EXPECT_TRUE(fs::is_directory(tmp.file("dironly")));
}

// Covers failures at each stage of an open: the version probe, the opening of channels, the header
// test and checkDataSet. Each must return null and leave its own message.
TEST(TinOpen, MissingAndDamagedDataSetsFailWithAMessage) {
  TempDir tmp;
  MessageCapture cap;
  std::string missing = tmp.file("none");
  EXPECT_EQ(TIN_OpenTin(missing.c_str(), nullptr, 0), nullptr);
  EXPECT_TRUE(cap.has("Tin " + missing + " doesn't exist."));
  EXPECT_TRUE(cap.has("Cannot open Tin " + missing));
  // A node file cut at a record boundary opens and fails in the count check, with 3 records where
  // 9 are needed. Cut 5 bytes further on, it is no whole number of 16-byte records and already
  // fails as a channel.
  struct Case {
    const char* what;
    void (*damage)(const std::string& dir);
    const char* message;
  } cases[] = {
      {"short node file",
       [](const std::string& d) { fs::resize_file(tinFile(d, kTinCodeNodes), 16 * 3); },
       "node file holds 3 records where 9 are needed"},
      {"node file cut inside a record",
       [](const std::string& d) { fs::resize_file(tinFile(d, kTinCodeNodes), 16 * 3 + 5); },
       "Can not initialize Tin Environment"},
      {"short header", [](const std::string& d) { fs::resize_file(tinFile(d, kTinCodeHeader), 40); },
       "Can not initialize Tin Environment"},
      {"empty header", [](const std::string& d) { fs::resize_file(tinFile(d, kTinCodeHeader), 0); },
       "header is missing or short"},
      {"no z file", [](const std::string& d) { fs::remove(tinFile(d, kTinCodeZ)); },
       "Can not initialize Tin Environment"},
  };
  for (const auto& c : cases) {
    std::string dir = tmp.file(c.what);
    buildTin(dir, tinGrid(3, 3));
    c.damage(dir);
    // Cleared after the damage and before the open, so a message from an earlier case cannot
    // satisfy this one.
    cap.clear();
    EXPECT_EQ(TIN_OpenTin(dir.c_str(), nullptr, 0), nullptr) << c.what;
    EXPECT_TRUE(cap.has(c.message)) << c.what << ": " << cap.text();
  }
  // Header counts beyond the files, node numbers and edge references beyond the counts.
  TinFixture big = tinGrid(3, 3);
  // A 3 by 3 grid has 9 nodes and 8 triangles, so a header count of 9 is one more than the
  // triangle node file holds.
  big.headerTriangles = 9;
  buildTin(tmp.file("counts"), big);
  cap.clear();
  EXPECT_EQ(TIN_OpenTin(tmp.file("counts").c_str(), nullptr, 0), nullptr);
  EXPECT_TRUE(cap.has("triangle node file holds 8 records where 9 are needed")) << cap.text();
  TinFixture badNode = tinGrid(3, 3);
  // Node 10 is one past the last of the 9 nodes. The record counts still agree, so only the check
  // of each triangle can find it.
  badNode.triangles[2][1] = 10;
  buildTin(tmp.file("node"), badNode);
  cap.clear();
  EXPECT_EQ(TIN_OpenTin(tmp.file("node").c_str(), nullptr, 0), nullptr);
  EXPECT_TRUE(cap.has("a triangle's node number")) << cap.text();
  std::string edges = tmp.file("edges");
  buildTin(edges, tinGrid(3, 3));
  {
    std::string b = fileBytes(tinFile(edges, kTinCodeTriEdges));
    // Twelve bytes of triangle 1 come first, and the offset of 3 selects the low byte of a
    // big-endian word.
    b[4 * 3 + 3] = 40;  // triangle 2's first reference: edge 40, triangle 14 of 8
    std::ofstream(tinFile(edges, kTinCodeTriEdges), std::ios::binary) << b;
  }
  cap.clear();
  EXPECT_EQ(TIN_OpenTin(edges.c_str(), nullptr, 0), nullptr);
  EXPECT_TRUE(cap.has("an edge reference")) << cap.text();
}
