// Spilled bytes against a plain vector under every kind of access, and whole coverages and
// tables written with everything spilled: the same files, byte for byte, as written in memory.
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/gvfeat/features.h"
#include "platform/gvbase/spill.h"
#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using ::SpillBytes;

// Sets the spill bound while it lives.
struct Limit {
  explicit Limit(std::size_t n) : old(SpillBytes::limit()) { SpillBytes::setLimit(n); }
  ~Limit() { SpillBytes::setLimit(old); }
  std::size_t old;
};

std::string all(const SpillBytes& s) {
  std::string out;
  s.forEachBlock([&](const char* p, std::size_t n) {
    out.append(p, n);
    return true;
  });
  return out;
}

TEST(Spill, AppendsReadsAndWritesAgreeWithMemory) {
  for (std::size_t limit : {std::size_t(0), std::size_t(100), std::size_t(1) << 30}) {
    SCOPED_TRACE(limit);
    Limit l(limit);
    SpillBytes s;
    std::string model;
    std::mt19937 rng(7);
    for (int step = 0; step < 20000; ++step) {
      int op = static_cast<int>(rng() % 4);
      if (op == 0 || model.size() < 10) {
        std::string piece(rng() % 300, static_cast<char>('a' + step % 26));
        if (rng() % 5 == 0) piece.assign(70000, 'Z');  // larger than the cached block
        s.append(piece.data(), piece.size());
        model += piece;
      } else if (op == 1) {
        std::size_t at = rng() % model.size(), n = std::min<std::size_t>(rng() % 90000, model.size() - at);
        std::string got(n, '?');
        s.read(at, got.data(), n);
        ASSERT_EQ(got, model.substr(at, n)) << "read at " << at << " step " << step;
      } else if (op == 2) {
        std::size_t at = rng() % model.size(), n = std::min<std::size_t>(rng() % 200, model.size() - at);
        std::string piece(n, static_cast<char>('0' + step % 10));
        s.write(at, piece.data(), n);
        model.replace(at, n, piece);
      } else {
        s.appendFill('.', rng() % 50);
        model.resize(s.size(), '.');
      }
      ASSERT_EQ(s.size(), model.size());
    }
    EXPECT_EQ(all(s), model);
    SpillBytes copy(s), moved(std::move(copy));
    EXPECT_EQ(all(moved), model);
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(all(moved), model);
  }
}

// Records whose index and bytes go to scratch files (or stay in memory) against a vector of
// records, under appends, replacements longer and shorter, and reads in any order.
TEST(Spill, RecordsAgreeWithMemoryWhereverTheirIndexLies) {
  for (std::size_t limit : {std::size_t(0), std::size_t(800), std::size_t(1) << 30}) {
    SCOPED_TRACE(limit);
    Limit l(limit);
    gvfeat::Records r;
    std::vector<gvfeat::Bytes> model;
    std::mt19937 rng(11);
    auto rec = [&](std::size_t n) {
      gvfeat::Bytes b(n);
      for (auto& c : b) c = static_cast<uint8_t>(rng());
      return b;
    };
    for (int step = 0; step < 30000; ++step) {
      int op = static_cast<int>(rng() % 5);
      if (op <= 1 || model.empty()) {
        model.push_back(rec(rng() % 60));
        r.push_back(model.back());
      } else if (op == 2) {
        std::size_t i = rng() % model.size();
        model[i] = rec(rng() % 90);
        r.set(i, model[i]);
      } else {
        std::size_t i = rng() % model.size();
        ASSERT_EQ(r.length(i), model[i].size()) << "record " << i << " step " << step;
        ASSERT_TRUE(r[i] == model[i]) << "record " << i << " step " << step;
      }
      ASSERT_EQ(r.size(), model.size());
    }
    std::size_t i = 0;
    for (const auto& b : r) EXPECT_TRUE(b == model[i++]) << "record " << i - 1;
    gvfeat::Records copy(r);
    r.clear();
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(copy[model.size() - 1] == model.back());
  }
}

using SpillFiles = FeatTest;

// Every file under dir with its bytes, the journal left out.
std::map<std::string, std::string> files(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() != ".jnl")  // the run journal names its directory
      out[std::filesystem::relative(e.path(), dir).string()] = fileBytes(e.path());
  return out;
}

// A coverage of many arcs and points and a table of many rows, some rows and arcs replaced.
void build(const std::string& ws) {
  std::filesystem::create_directories(ws);
  InDir in(ws);
  int32_t st = 0;
  COVCRE(Field::of("BIG"), st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 3000; ++i) {
    std::vector<double> xy{i * 1.0, 0.5, i + 0.25, 1.5 + (i % 7)};
    PUTLIN(i + 1, 2, xy);
    std::array<double, 2> p{i * 2.0, -1.0};
    PUTPNT(i + 1, p);
  }
  COVCLS(Field::of("BIG"));
  int32_t h = 0;
  TBLDEF(Field::of("BIG.ROWS"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("TEXT"), Field::of(""), Field::of(""), kTblChar, 24, 24, -1, 4, 0, -1, -1, -1,
         -1, 0, st);
  for (int r = 1; r <= 5000; ++r) {
    std::string row = "row " + std::to_string(r);
    row.resize(24, ' ');
    TBLPUT(h, r, row, st);
  }
  std::string again(24, '#');
  for (int r = 1; r <= 5000; r += 97) TBLPUT(h, r, again, st);
  TBLPUT(h, 5100, again, st);  // beyond the end: blank rows before it
  TBLCLS(h);
  ASSERT_TRUE(gvfeatCloseAll());
}

// A feature file beyond an eighth of the bound is read where it lies: its records read as a file read into
// memory gives them, a replacement leaves the file as it was until the write, and the file
// then written is the one the in-memory records write.
TEST_F(SpillFiles, FilesBeyondTheBoundAreReadInPlace) {
  std::filesystem::create_directories("d");
  gvfeat::FeatFile made{"d/arc.adf", "ARC ", 2, {}};
  for (int i = 0; i < 4000; ++i) made.recs.push_back(gvfeat::Bytes(static_cast<std::size_t>(i % 37), static_cast<uint8_t>(i)));
  ASSERT_TRUE(gvfeat::saveFeatFile(made));
  std::string before = fileBytes("d/arc.adf"), why;
  gvfeat::FeatFile mem, viewed;
  ASSERT_TRUE(gvfeat::loadFeatFile("d/arc.adf", "ARC ", mem, why)) << why;
  {
    Limit l(100);
    ASSERT_TRUE(gvfeat::loadFeatFile("d/arc.adf", "ARC ", viewed, why)) << why;
  }
  ASSERT_EQ(viewed.recs.size(), mem.recs.size());
  for (std::size_t i = 0; i < mem.recs.size(); i += 7) EXPECT_TRUE(viewed.recs[i] == mem.recs[i]) << i;
  for (gvfeat::FeatFile* f : {&mem, &viewed}) {
    f->recs.set(10, gvfeat::Bytes(90, 'x'));
    f->recs.set(3999, gvfeat::Bytes(2, 'y'));
  }
  EXPECT_EQ(fileBytes("d/arc.adf"), before);
  EXPECT_TRUE(viewed.recs[10] == mem.recs[10]);
  mem.path = "d/mem.adf";
  ASSERT_TRUE(gvfeat::saveFeatFile(mem));
  ASSERT_TRUE(gvfeat::saveFeatFile(viewed));
  EXPECT_EQ(fileBytes("d/arc.adf"), fileBytes("d/mem.adf"));
  // A damaged file read in place is refused as one read into memory is.
  std::filesystem::resize_file("d/mem.adf", std::filesystem::file_size("d/mem.adf") - 3);
  Limit l(100);
  gvfeat::FeatFile cut;
  EXPECT_FALSE(gvfeat::loadFeatFile("d/mem.adf", "ARC ", cut, why));
  EXPECT_TRUE(cut.recs.empty());
}

// A file read in place and cut short meanwhile by another program: the records beyond the cut
// read as zeros and the read is reported with its reason (the file ended early), not with
// whatever error an unrelated call left behind.
TEST_F(SpillFiles, AFileCutShortWhileReadInPlaceIsReportedWithItsReason) {
  std::filesystem::create_directories("d");
  gvfeat::FeatFile made{"d/arc.adf", "ARC ", 2, {}};
  for (int i = 0; i < 4000; ++i) made.recs.push_back(gvfeat::Bytes(40, static_cast<uint8_t>(i)));
  ASSERT_TRUE(gvfeat::saveFeatFile(made));
  Limit l(100);
  gvfeat::FeatFile viewed;
  std::string why;
  ASSERT_TRUE(gvfeat::loadFeatFile("d/arc.adf", "ARC ", viewed, why)) << why;
  std::filesystem::resize_file("d/arc.adf", 200);
  MessageCapture cap;
  errno = ENOENT;
  gvfeat::Bytes late = viewed.recs[3900];
  EXPECT_TRUE(cap.has("Unable to read")) << cap.text();
  EXPECT_FALSE(cap.has(std::strerror(ENOENT))) << cap.text();
  EXPECT_TRUE(cap.has(std::strerror(ENODATA))) << cap.text();
}

TEST_F(SpillFiles, EverythingSpilledWritesTheSameFiles) {
  build("mem");
  {
    Limit l(0);
    build("spilled");
  }
  auto a = files("mem"), b = files("spilled");
  ASSERT_GE(a.size(), 5u);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) EXPECT_TRUE(b[name] == bytes) << name << " differs";
  // Read back through a spilled open: the replaced rows and the blank ones.
  Limit l(0);
  InDir in("spilled");
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of("BIG.ROWS"), Field::of("tablo"), Field::of("GAV"), 1, h, count, reclen, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 5100);
  std::vector<char> buf(24);
  TBLGET(h, 98, buf, st);
  EXPECT_EQ(std::string(buf.data(), 24), std::string(24, '#'));
  TBLGET(h, 99, buf, st);
  EXPECT_EQ(std::string(buf.data(), 7), "row 99 ");
  TBLGET(h, 5050, buf, st);
  EXPECT_EQ(std::string(buf.data(), 24), std::string(24, ' '));
  TBLCLS(h);
}

}  // namespace
