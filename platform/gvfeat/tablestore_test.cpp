// Table stores: a table kept by a registered store (here in memory) is defined, written, read,
// damaged and erased through the same handles and directory as the data-file tables beside it.
#include <filesystem>
#include <map>

#include "platform/gvfeat/tablestore.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {

// Keeps table images in a global map that stands in for an external store, and reaches them
// through the TBL routines next to ordinary data files. SetUp registers a kind that takes entries
// by name prefix, so the table name alone decides whether define() and rows() end in the map or in
// a .dat file. The map outlives the MemoryStore objects, which carry just a name, so what one
// handle writes a later one can read. Tests also look at the map and the write counter directly,
// to see when the handle layer reaches the store.
struct Held {
  gvfeat::TableData t;
  bool damaged = false;
};
std::map<std::string, Held> g_held;  // by table name
int g_writes = 0;

class MemoryStore final : public gvfeat::TableStore {
 public:
  explicit MemoryStore(std::string name) : name_(std::move(name)) {}
  bool read(gvfeat::TableData& t, std::string& why) override {
    auto it = g_held.find(name_);
    // The comma sets the reason first and then yields false, so an absent entry and a damaged one
    // fail alike.
    if (it == g_held.end() || it->second.damaged) return why = "not held", false;
    t = it->second.t;
    return true;
  }
  bool write(const gvfeat::TableData& t) override {
    ++g_writes;
    // Makes the entry on a first write; on a later one it replaces the image and leaves the
    // damaged flag as it was.
    g_held[name_].t = t;
    return true;
  }
  void remove() override { g_held.erase(name_); }
  std::string location() const override { return "memory:" + name_; }
  std::string anchor() const override { return "memory-" + name_; }

 private:
  std::string name_;
};

class TableStores : public FeatTest {
 protected:
  void SetUp() override {
    FeatTest::SetUp();
    g_held.clear();
    g_writes = 0;
    // With no claim function, claimNewTable takes the result as 0 and leaves the new entry
    // unmarked: holds must know it by name.
    gvfeat::registerTableStore({"memory",
                                [](const gvfeat::TabloDir&, const gvfeat::DirEntry& e) {
                                  return e.name.starts_with("MEM.");
                                },
                                [](const gvfeat::TabloDir&, const gvfeat::DirEntry& e, std::string&) {
                                  return std::make_unique<MemoryStore>(e.name);
                                },
                                nullptr});
    // Creating a directory that exists returns false, so this also demands that each test starts
    // without one.
    ASSERT_TRUE(std::filesystem::create_directory("tablo"));
  }
  void TearDown() override {
    // The registry is global to the process: without this the memory kind would still take MEM.
    // tables in later tests.
    gvfeat::tableStoresReset();
    FeatTest::TearDown();
  }
  // Defines NAME with one character item and puts the rows.
  void define(const char* name, std::initializer_list<const char*> rows) {
    int32_t h = 0, st = 0;
    TBLDEF(Field::of(name), Field::of("tablo"), Field::of("GAV"), 0, h, st);
    ASSERT_EQ(st, 0);
    TBLADI(h, 0, Field::of("WORD"), Field::of(""), Field::of(""), kTblChar, 6, 6, -1, 4, 0, -1, -1, -1, -1, 0, st);
    ASSERT_EQ(st, 0);
    int32_t r = 0;
    for (const char* row : rows) {
      // Records count from 1, so the increment comes before the put: two rows go to records 1 and
      // 2.
      TBLPUT(h, ++r, Field::of(row), st);
      ASSERT_EQ(st, 0);
    }
    TBLCLS(h);
  }
  std::vector<std::string> rows(const char* name) {
    int32_t h = 0, count = 0, reclen = 0, st = 0;
    TBLOPN(Field::of(name), Field::of("tablo"), Field::of("GAV"), 1, h, count, reclen, st);
    std::vector<std::string> out;
    // A failed open comes back as one made-up row, such as "status -2", so callers compare
    // failures and contents the same way.
    if (st != 0) return {"status " + std::to_string(st)};
    // Rows come back at full record length, blanks included, which is why expected values are
    // padded to six characters, as in "beta  ".
    std::vector<char> buf(static_cast<std::size_t>(reclen));
    for (int32_t r = 1; r <= count; ++r) {
      TBLGET(h, r, buf, st);
      out.emplace_back(buf.begin(), buf.end());
    }
    TBLCLS(h);
    return out;
  }
  static std::size_t dataFiles() {
    std::size_t n = 0;
    for (const auto& f : std::filesystem::directory_iterator("tablo"))
      n += f.path().extension() == ".dat" ? 1 : 0;
    return n;
  }
};

TEST_F(TableStores, ARegisteredStoreHoldsItsTablesBehindTheSameHandles) {
  define("MEM.T", {"alpha ", "beta  "});
  define("FILE.T", {"gamma "});
  // The directory lists both; only the file table has a data file.
  EXPECT_EQ(gvTableList("tablo"), (std::vector<std::string>{"FILE.T", "MEM.T"}));
  EXPECT_EQ(dataFiles(), 1u);
  ASSERT_EQ(g_held.count("MEM.T"), 1u);
  EXPECT_EQ(g_held["MEM.T"].t.count, 2);
  EXPECT_EQ(rows("MEM.T"), (std::vector<std::string>{"alpha ", "beta  "}));
  EXPECT_EQ(rows("FILE.T"), (std::vector<std::string>{"gamma "}));

  // Read and write: a change reaches the store when the handle closes, and only when changed.
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of("MEM.T"), Field::of("tablo"), Field::of("GAV"), 2, h, count, reclen, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 2);
  // define() has already written to the store, so the checks below count from here and not from
  // zero.
  int32_t before = g_writes;
  TBLPUT(h, 3, Field::of("delta "), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(g_writes, before);
  Chars<256> item;
  int32_t second = 0, chan = 0, n = 0;
  TBLFTI(h, item, second, chan, n, item, st);
  EXPECT_EQ(Field::str(item), "memory:MEM.T");
  TBLXNM(h, item, st);
  EXPECT_EQ(Field::str(item), "memory-MEM.T.ndx");
  // A store that keeps no files cannot make the table external.
  TBLXTN(h, Field::of("elsewhere.dat"), st);
  EXPECT_EQ(st, -2);
  EXPECT_FALSE(std::filesystem::exists("elsewhere.dat"));
  TBLCLS(h);
  EXPECT_EQ(g_writes, before + 1);
  EXPECT_EQ(rows("MEM.T"), (std::vector<std::string>{"alpha ", "beta  ", "delta "}));
  // rows() opened and closed the table without changing it, which must add no write.
  EXPECT_EQ(g_writes, before + 1);

  // Damage in the store is a damaged table; erasing removes it from the store and the directory.
  g_held["MEM.T"].damaged = true;
  EXPECT_EQ(rows("MEM.T"), (std::vector<std::string>{"status -2"}));
  // Erasing has to work on a table that can't be read, since remove() drops the map entry whatever
  // its damaged flag.
  TBLERS(Field::of("MEM.T"), Field::of("tablo"), Field::of("GAV"), 1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(g_held.count("MEM.T"), 0u);
  EXPECT_EQ(gvTableList("tablo"), (std::vector<std::string>{"FILE.T"}));
  EXPECT_EQ(rows("FILE.T"), (std::vector<std::string>{"gamma "}));
}

TEST_F(TableStores, ACoverageCopyMovesTablesBetweenStores) {
  int32_t st = 0;
  CCREAT(Field::of("MEM"), st);
  ASSERT_EQ(st, 0);
  define("MEM.PAT", {"one   ", "two   "});
  // The copy's table is DISK.PAT, which lacks the MEM. prefix, so storeOf falls through to the
  // data file store.
  CCOPY(Field::of("MEM"), Field::of("DISK"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(rows("DISK.PAT"), (std::vector<std::string>{"one   ", "two   "}));
  EXPECT_EQ(dataFiles(), 1u);
  CDELET(Field::of("MEM"), st);
  EXPECT_EQ(g_held.count("MEM.PAT"), 0u);
  EXPECT_EQ(rows("DISK.PAT"), (std::vector<std::string>{"one   ", "two   "}));
}

}  // namespace
