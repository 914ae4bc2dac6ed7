// The vertex writers and the design-file routines on real files: exact element words, the
// cutting of line strings and curves, 3-D elements, status -42 and the element reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/igdsexport/igdsexport.h"
#include "app/igdscore/igdscore.h"
#include "platform/gvbase/wordfile.h"
#include "tests/igds/dgnbuild.h"
#include "tests/support/gavtest.h"

using namespace dgnfix;

namespace {
// The elements of a file up to its end word (damaged lengths stop the walk).
std::vector<Words> elements(const Words& w, bool& endWord) {
  // A complete element is copied out whole. The caller learns through endWord whether the walk met
  // 0xFFFF or gave up early.
  std::vector<Words> out;
  endWord = false;
  std::size_t i = 0;
  while (i < w.size()) {
    if (w[i] == 0xFFFF) {
      endWord = true;
      break;
    }
    if (i + 1 >= w.size()) break;
    // Word 2 counts the words that follow it, so a 2-D line with 24 there takes 26 words in the
    // file.
    std::size_t len = std::size_t(w[i + 1]) + 2;
    // A length that runs past the file ends the walk with endWord still false, which finish()
    // reports as a test failure.
    if (i + len > w.size()) break;
    out.emplace_back(w.begin() + long(i), w.begin() + long(i + len));
    i += len;
  }
  return out;
}

// n is the 1-based word number used by igx.eb, so e[n - 1] is word n. The high half comes first:
// words 0, 1000 give 1000.
int32_t at32(const Words& e, int n) { return int32_t((uint32_t(e[n - 1]) << 16) | e[n]); }
// Range words are coordinates shifted by 0x80000000, so unsigned order matches signed order. The
// value stays unsigned here; tests flip the top bit to get the coordinate back, 0x800003E8 giving
// 1000.
uint32_t range(const Words& e, int n) { return (uint32_t(e[n - 1]) << 16) | e[n]; }

// 10 times 100 makes 1000 design units per master unit, so a vertex at 4.25 is stored as 4250.
Units units1000() {
  Units u;
  u.subPerMaster = 10;
  u.uorPerSub = 100;
  return u;
}

// An output design file started from a seed of one header; elements are written into it.
class Output {
 public:
  Output(const std::string& name, bool dim3, const Units& u = units1000()) {
    // igx is shared by the writers and outlives a test. The reset clears counters and attributes,
    // so a test must construct its Output before it sets igx.es, igx.rng or the vertex list.
    igx.reset();
    igx.dim3 = dim3;
    dir_ = scratchDir(name);
    DesignFile seed(dim3);
    // The units are handed over only inside the seed's header; SEDXFR below must run before a
    // writer converts coordinates.
    seed.add(seed.header(u));
    std::string seedPath = seed.write(dir_ + "/seed.dgn");
    path_ = dir_ + "/out.dgn";
    int32_t status = 0;
    IGDCRE(unit_, Field::of(path_), status);
    EXPECT_EQ(status, 0);
    MessageCapture quiet;
    int32_t hp = 0;
    SEDXFR(unit_, Field::of(seedPath), hp, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(hp, 1);
    // Attributes are set after the seed transfer, from a fresh state, so the expected header words
    // depend on these values alone.
    igx.es = ElementState{};
    igx.es.type = 4;
    igx.es.level = 7;
    igx.es.colour = 3;
    igx.es.weight = 2;
    igx.es.style = 1;
  }
  ~Output() {
    // finish() sets unit_ to -1, so this closes the file just for tests that leave early, such as
    // after a failed ASSERT.
    if (unit_ >= 0) MCLOSE(unit_);
  }
  int32_t unit() const { return unit_; }
  const std::string& path() const { return path_; }
  // Vertices in master units.
  void vertices(const std::vector<std::pair<double, double>>& v) {
    // The list is filled from index 0 and older entries beyond n stay in place. The caller keeps v
    // within the capacity of igx.vl.
    igx.vl.n = int32_t(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      igx.vl.x[i] = v[i].first;
      igx.vl.y[i] = v[i].second;
    }
  }
  void run(void (*writer)(int32_t, int32_t&), int32_t type, int32_t& status) {
    igx.es.type = type;
    // The header has to be built first: the vertex writers save its 18 words on entry and put them
    // back before each piece. The type must be set before ENCHDR for the same reason.
    ENCHDR(0);
    writer(unit_, status);
  }
  // Ends the file and returns its elements after the seed's header.
  std::vector<Words> finish() {
    WRTEOD(unit_);
    // The file is closed before it is read back, and unit_ is cleared so that the destructor does
    // not close it again.
    MCLOSE(unit_);
    unit_ = -1;
    bool end = false;
    auto all = elements(readWords(path_), end);
    EXPECT_TRUE(end);
    EXPECT_FALSE(all.empty());
    // The first element is the header copied from the seed. The check is needed because a failed
    // EXPECT does not stop the function.
    if (!all.empty()) all.erase(all.begin());
    return all;
  }

 private:
  std::string dir_, path_;
  // -1 means that no file is open.
  int32_t unit_ = -1;
};

// Vertex i lies at (i, i / 2), so a stored point tells its own number: vertex 7 becomes 7000, 3500
// at 1000 units per master unit.
std::vector<std::pair<double, double>> ramp(int n) {
  std::vector<std::pair<double, double>> v;
  for (int i = 1; i <= n; ++i) v.emplace_back(i, 0.5 * i);
  return v;
}
}  // namespace

TEST(VertexWriters, LineWordsExactly) {
  Output out("enclin", false);
  igx.es.ggroup = 12;
  igx.es.props.set("00000100");
  out.vertices({{1, 2}, {3, 4.25}, {-1, 0}});
  // The start value 99 shows that the writer sets the status itself.
  int32_t status = 99;
  out.run(ENCLIN, 3, status);
  EXPECT_EQ(status, 0);
  auto el = out.finish();
  ASSERT_EQ(el.size(), 2u);
  // Word 1 is type 3 in the high byte and level 7. Word 16 is the distance to the end, 26 - 16 =
  // 10. Word 18 packs colour 3, weight 2 and style 1 as 3 * 256 + 2 * 8 + 1 = 0x0311.
  Words want = {0x0307, 24,     0x8000, 1000,   0x8000, 2000,   0x8000, 0,      0x8000,
                3000,   0x8000, 4250,   0x8000, 0,      12,     10,     0x0400, 0x0311,
                0,      1000,   0,      2000,   0,      3000,   0,      4250};
  EXPECT_EQ(el[0], want);
  EXPECT_EQ(at32(el[1], 19), 3000);
  EXPECT_EQ(at32(el[1], 23), -1000);
  EXPECT_EQ(range(el[1], 3), 0x7FFFFC18u);  // x low -1000
  // Counter slots do not follow the type number: type 3 counts in slot 2, type 4 in 6, type 11 in
  // 7 and type 12 in 4.
  EXPECT_EQ(igx.counters[2], 2);
}

TEST(VertexWriters, LineStringsCutAtOneHundredVertices) {
  // Neighbouring pieces share a vertex, so a piece after the first adds at most 99 new ones. 199
  // vertices fill two pieces exactly, 200 leave a third with two vertices, and a single vertex
  // writes nothing with status 0.
  struct Case {
    int n;
    std::vector<std::pair<int, int>> pieces;  // first and last vertex of each element
  } cases[] = {
      {1, {}},
      {2, {{1, 2}}},
      {100, {{1, 100}}},
      {101, {{1, 100}, {100, 101}}},
      {199, {{1, 100}, {100, 199}}},
      {200, {{1, 100}, {100, 199}, {199, 200}}},
      {500, {{1, 100}, {100, 199}, {199, 298}, {298, 397}, {397, 496}, {496, 500}}},
  };
  for (const auto& c : cases) {
    Output out("enclst", false);
    out.vertices(ramp(c.n));
    int32_t status = 99;
    out.run(ENCLST, 4, status);
    EXPECT_EQ(status, 0);
    auto el = out.finish();
    ASSERT_EQ(el.size(), c.pieces.size()) << c.n;
    for (std::size_t p = 0; p < el.size(); ++p) {
      auto [first, last] = c.pieces[p];
      int count = last - first + 1;
      const Words& e = el[p];
      EXPECT_EQ(e[18], count) << c.n;
      // 18 header words, the vertex count in word 19 and four words a vertex: 419 words for a full
      // piece.
      EXPECT_EQ(e.size(), std::size_t(19 + 4 * count)) << c.n;
      EXPECT_EQ(at32(e, 20), first * 1000) << c.n;
      EXPECT_EQ(at32(e, 22), first * 500) << c.n;
      EXPECT_EQ(at32(e, 20 + 4 * (count - 1)), last * 1000) << c.n;
      EXPECT_EQ(range(e, 3) ^ 0x80000000u, uint32_t(first * 1000));
      EXPECT_EQ(range(e, 9) ^ 0x80000000u, uint32_t(last * 1000));
      EXPECT_EQ(e[0], 0x0407);
    }
    EXPECT_EQ(igx.counters[6], int32_t(c.pieces.size()));
    // ENCLST converts copies of the coordinates, unlike ENCLIN, which converts the list in place.
    EXPECT_EQ(igx.vl.x[0], 1.0) << "the vertex list keeps master units";
  }
}

TEST(VertexWriters, CurvesCutAtNinetySixVerticesWithEndPoints) {
  // A piece needs three vertices for its end points. With 97 the second piece would hold just 96
  // and 97, so its start moves back to 95 and the two pieces overlap by two vertices.
  struct Case {
    int n;
    std::vector<std::pair<int, int>> pieces;
  } cases[] = {
      {3, {{1, 3}}},
      {96, {{1, 96}}},
      {97, {{1, 96}, {95, 97}}},
      {192, {{1, 96}, {96, 191}, {190, 192}}},
  };
  for (const auto& c : cases) {
    Output out("enccrv", false);
    std::vector<std::pair<double, double>> v;
    // The uneven y values make a wrong neighbour in the end point formula visible, and whole
    // numbers keep the stored results exact.
    for (int i = 1; i <= c.n; ++i) v.emplace_back(i, double(i * i % 17));
    out.vertices(v);
    int32_t status = 99;
    out.run(ENCCRV, 11, status);
    EXPECT_EQ(status, 0);
    auto el = out.finish();
    ASSERT_EQ(el.size(), c.pieces.size()) << c.n;
    for (std::size_t p = 0; p < el.size(); ++p) {
      auto [s, e] = c.pieces[p];
      int k = e - s + 1;
      const Words& w = el[p];
      // Two extra points at either end join the k vertices, so a full piece of 96 has 100 points
      // and 419 words.
      ASSERT_EQ(w.size(), std::size_t(19 + 4 * (k + 4))) << c.n;
      EXPECT_EQ(w[18], k + 4);
      auto X = [&](int i) { return v[std::size_t(i - 1)].first * 1000; };
      auto Y = [&](int i) { return v[std::size_t(i - 1)].second * 1000; };
      // A1 = P(s) + P(s+1) - P(s+2), A2 = A1 + P(s) - P(s+1); written A2, A1.
      double a1x = X(s) + X(s + 1) - X(s + 2), a1y = Y(s) + Y(s + 1) - Y(s + 2);
      EXPECT_EQ(at32(w, 20), a1x + X(s) - X(s + 1));
      EXPECT_EQ(at32(w, 22), a1y + Y(s) - Y(s + 1));
      EXPECT_EQ(at32(w, 24), a1x);
      EXPECT_EQ(at32(w, 26), a1y);
      for (int i = 0; i < k; ++i) {
        // The two leading points take words 20 to 27, so the piece's first vertex starts at word
        // 28.
        EXPECT_EQ(at32(w, 28 + 4 * i), X(s + i));
        EXPECT_EQ(at32(w, 30 + 4 * i), Y(s + i));
      }
      // The trailing points mirror the leading ones but are written nearest first. For (1,1),
      // (2,4), (3,9) they are (4,12) and then (5,17) in master units.
      double b1x = X(e) + X(e - 1) - X(e - 2), b1y = Y(e) + Y(e - 1) - Y(e - 2);
      int b = 28 + 4 * k;
      EXPECT_EQ(at32(w, b), b1x);
      EXPECT_EQ(at32(w, b + 2), b1y);
      EXPECT_EQ(at32(w, b + 4), b1x + X(e) - X(e - 1));
      EXPECT_EQ(at32(w, b + 6), b1y + Y(e) - Y(e - 1));
      // The range covers the piece's own vertices only.
      EXPECT_EQ(range(w, 3) ^ 0x80000000u, uint32_t(X(s)));
      EXPECT_EQ(range(w, 9) ^ 0x80000000u, uint32_t(X(e)));
    }
    EXPECT_EQ(igx.counters[7], int32_t(c.pieces.size()));
  }
}

TEST(VertexWriters, ThreeDimensionalElementsCarryTheFeatureZ) {
  Units u = units1000();
  u.originZ = 500;
  Output out("enc3d", true, u);
  // With the origin at 500 the stored z is 2.5 * 1000 + 500 = 3000, or 0xBB8, in both the points
  // and the range.
  igx.es.z = 2.5;
  out.vertices({{1, 2}, {3, 4}});
  int32_t status = 99;
  out.run(ENCLIN, 3, status);
  ASSERT_EQ(status, 0);
  // The vertices are set again because ENCLIN has turned the list into design units; a second
  // writer would scale them twice.
  out.vertices({{1, 2}, {3, 4}, {5, 6}});
  out.run(ENCLST, 4, status);
  ASSERT_EQ(status, 0);
  auto el = out.finish();
  ASSERT_EQ(el.size(), 2u);
  const Words& line = el[0];
  ASSERT_EQ(line.size(), 30u);
  EXPECT_EQ(at32(line, 19), 1000);
  EXPECT_EQ(at32(line, 21), 2000);
  EXPECT_EQ(at32(line, 23), 3000);
  EXPECT_EQ(at32(line, 29), 3000);
  EXPECT_EQ(range(line, 7), 0x80000BB8u);
  EXPECT_EQ(range(line, 13), 0x80000BB8u);
  const Words& ls = el[1];
  ASSERT_EQ(ls.size(), std::size_t(19 + 6 * 3));
  // Word 20 starts the points, 12 words skip two 3-D vertices and 4 more skip x and y.
  EXPECT_EQ(at32(ls, 20 + 12 + 4), 3000);  // z of vertex 3
}

TEST(VertexWriters, OutOfRangeStopsTheFeatureWithNothingOfItWritten) {
  {
    Output out("range1", false);
    auto v = ramp(150);
    // Index 120 is vertex 121, which falls in the second piece, vertices 100 to 150.
    v[120].first = 2147484.0;  // 2147484000 design units
    out.vertices(v);
    int32_t status = 0;
    out.run(ENCLST, 4, status);
    EXPECT_EQ(status, kOutOfRange);
    auto el = out.finish();
    ASSERT_EQ(el.size(), 1u) << "the first piece stays, the second is not written";
    EXPECT_EQ(el[0][18], 100);
  }
  {
    Output out("range2", false);
    out.vertices({{-2147484.0, 0}, {1, 1}});
    int32_t status = 0;
    out.run(ENCLIN, 3, status);
    EXPECT_EQ(status, kOutOfRange);
    // The failed conversion shows in the list itself because ENCLIN passes its entries to UORXY
    // directly.
    EXPECT_EQ(igx.vl.x[0], 0.0);
    EXPECT_EQ(igx.vl.y[0], 0.0) << "both coordinates of the point read 0";
    EXPECT_TRUE(out.finish().empty());
    EXPECT_EQ(igx.counters[2], 0);
  }
  {
    Output out("range3", true);
    // 1e7 master units are 1e10 design units. The z is converted before the curve's points, so
    // nothing is written.
    igx.es.z = 1e7;
    out.vertices({{1, 1}, {2, 2}, {3, 3}});
    int32_t status = 0;
    out.run(ENCCRV, 11, status);
    EXPECT_EQ(status, kOutOfRange);
    EXPECT_TRUE(out.finish().empty());
  }
  {
    // Exactly the largest design coordinate passes.
    Units u;
    u.subPerMaster = 1;
    u.uorPerSub = 1;
    Output out("range4", false, u);
    out.vertices({{2147483647.0, -2147483648.0}, {0, 0}});
    int32_t status = 0;
    out.run(ENCLST, 4, status);
    EXPECT_EQ(status, 0);
    auto el = out.finish();
    ASSERT_EQ(el.size(), 1u);
    EXPECT_EQ(at32(el[0], 20), 2147483647);
    // Written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(at32(el[0], 22), int32_t(-2147483647 - 1));
  }
}

TEST(VertexWriters, RangeHoldsFractionalVertices) {
  Units u;
  u.subPerMaster = 1;
  u.uorPerSub = 1;
  Output out("fraction", false, u);
  // The low x tells the two methods apart: 10.7 is stored as 11, and a range taken from the
  // unrounded value would start at 10.
  out.vertices({{10.7, -3.5}, {20.2, -1.2}});
  int32_t status = 0;
  out.run(ENCLST, 4, status);
  auto el = out.finish();
  ASSERT_EQ(el.size(), 1u);
  // Each vertex goes to the nearest design unit; the range is that of the stored vertices.
  EXPECT_EQ(at32(el[0], 20), 11);
  EXPECT_EQ(at32(el[0], 22), -4);
  EXPECT_EQ(at32(el[0], 24), 20);
  EXPECT_EQ(at32(el[0], 26), -1);
  EXPECT_EQ(range(el[0], 3) ^ 0x80000000u, 11u);
  EXPECT_EQ(int32_t(range(el[0], 5) ^ 0x80000000u), -4);
  EXPECT_EQ(range(el[0], 9) ^ 0x80000000u, 20u);
  EXPECT_EQ(int32_t(range(el[0], 11) ^ 0x80000000u), -1);
}

TEST(VertexWriters, ComplexHeaders) {
  Output out("enccpx", false);
  igx.es.type = 12;
  igx.es.level = 9;
  ENCHDR(0);
  igx.rng = {1, 2, 3, 4, 0, 0};
  igx.cpxWords = 96;
  igx.cpxCount = 2;
  int32_t status = 99;
  MessageCapture cap;
  // Type 20 is written as type 12, and the level comes from the header already in place.
  ENCCPX(out.unit(), 20, status);
  EXPECT_EQ(status, 0);
  // The first call left igx.rng in design units, so this one scales it again; 4000 becomes
  // 4000000, which still fits.
  ENCCPX(out.unit(), 3, status);
  EXPECT_EQ(cap.lines().size(), 1u);
  EXPECT_TRUE(cap.has(" Try to encode complex element type 3, not supported."));
  // The range is set afresh in master units; 3e7 becomes 3e10 and stops the header before it is
  // written or counted.
  igx.rng = {1, 2, 3e7, 4, 0, 0};
  ENCCPX(out.unit(), 14, status);
  EXPECT_EQ(status, kOutOfRange);
  auto el = out.finish();
  ASSERT_EQ(el.size(), 2u);
  EXPECT_EQ(el[0][0], 0x0C09);
  EXPECT_EQ(el[0].size(), 24u);
  EXPECT_EQ(el[0][15], 8);
  EXPECT_EQ(el[0][16] & 0x0800, 0x0800);
  EXPECT_EQ(el[0][18], 96);
  EXPECT_EQ(el[0][19], 2);
  for (int i = 20; i < 24; ++i) EXPECT_EQ(el[0][std::size_t(i)], 0);
  EXPECT_EQ(range(el[0], 9), 0x80000BB8u);
  EXPECT_EQ(el[1][0], 0x0309) << "written with type 3 all the same";
  EXPECT_EQ(igx.counters[4], 1);
  EXPECT_EQ(igx.counters[2], 1);
}

TEST(DesignFiles, ReaderSkipsDeletedAndStopsAtBadCounts) {
  std::string dir = scratchDir("igdrde");
  DesignFile f;
  // Build by hand: a line, a deleted element of 900 words, a line string, a bad count.
  Words file = f.encode(f.line({0, 0}, {1, 1}).lv(1));
  // 900 words follow word 2, hence 902 in total. The top bit of word 1 marks the element as
  // deleted, and its length is beyond what a live element may have.
  Words del(902, 0x0101);
  del[0] = 0x8000 | (4 << 8);
  del[1] = 900;
  file.insert(file.end(), del.begin(), del.end());
  Words ls = f.encode(f.lineString({{1, 1}, {2, 2}, {3, 3}}).lv(2));
  file.insert(file.end(), ls.begin(), ls.end());
  file.push_back(0xFFFF);
  writeWords(dir + "/a.dgn", file);
  int32_t unit = 0, status = 0;
  IGDOPN(unit, Field::of(dir + "/a.dgn"), 1, status);
  ASSERT_EQ(status, 0);
  int32_t pos = 1;
  IGDRDE(unit, pos, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(igx.curType, 3);
  // Positions are 1-based words: the line takes words 1 to 26.
  EXPECT_EQ(pos, 27);
  IGDRDE(unit, pos, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(igx.curType, 4);
  EXPECT_EQ(igx.eb(19), 3);
  EXPECT_EQ(igx.eb(32), 0) << "words past the element are cleared";
  IGDRDE(unit, pos, status);
  EXPECT_EQ(status, 0);
  // The end word is reported as type -1 with status 0, so a caller must test the type as well as
  // the status.
  EXPECT_EQ(igx.curType, -1);
  MCLOSE(unit);

  Words bad = f.encode(f.line({0, 0}, {1, 1}));
  bad.push_back((3 << 8) | 1);
  // 767 + 2 = 769 words, one more than the 768 an element may hold.
  bad.push_back(767);
  writeWords(dir + "/b.dgn", bad);
  IGDOPN(unit, Field::of(dir + "/b.dgn"), 1, status);
  pos = 1;
  IGDRDE(unit, pos, status);
  IGDRDE(unit, pos, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(pos, 29) << "left behind word 2";
  MCLOSE(unit);

  // A file that ends without an end word gives the read failure.
  writeWords(dir + "/c.dgn", f.encode(f.line({0, 0}, {1, 1})));
  IGDOPN(unit, Field::of(dir + "/c.dgn"), 1, status);
  pos = 1;
  IGDRDE(unit, pos, status);
  IGDRDE(unit, pos, status);
  // A negative status sets a failed read apart from the 1 of a bad count.
  EXPECT_LT(status, 0);
  MCLOSE(unit);

  writeWords(dir + "/empty.dgn", {});
  IGDOPN(unit, Field::of(dir + "/empty.dgn"), 1, status);
  EXPECT_EQ(status, 1);
  // The unit is closed even though the open gave status 1, and before the file is deleted.
  IGDCLS(unit);
  IGDDEL(Field::of(dir + "/empty.dgn"), status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/empty.dgn"));
}

TEST(DesignFiles, AFailedWriteIsFatal) {
  std::string dir = scratchDir("igdsw");
  writeWords(dir + "/ro.dgn", {0xFFFF});
  int32_t unit = 0, status = 0;
  MOPEN(unit, Field::of(dir + "/ro.dgn"), 1, status);
  ASSERT_EQ(status, 0);
  igx.reset();
  igx.es.type = 3;
  ENCHDR(0);
  MessageCapture cap;
  // The failure is fatal and does not return normally, so the call runs inside endCode, which
  // hands the end code to the test.
  EXPECT_EQ(endCode([&] { IGDSW(unit, 26, 0, status); }), 0);
  EXPECT_TRUE(cap.has("Cannot write element to output IGDS file (IGDSW)"));
  EXPECT_EQ(cap.lines().back().first, Severity::Fatal);
  MCLOSE(unit);
}

TEST(VaxFloat, RoundTripsThroughTheReader) {
  for (double v : {1.0, -1.0, 0.1, 123456.789, -9.87654321e-5, 2147483647.0, 1e30, 3e-30}) {
    std::array<uint16_t, 4> w{};
    DBLVAX(v, w);
    double back = 0;
    VAXDBL(w, back);
    // The tolerance is relative because the values span some sixty powers of ten; a fixed one
    // would pass 3e-30 whatever came back.
    EXPECT_NEAR(back, v, std::abs(v) * 1e-15) << v;
  }
}
