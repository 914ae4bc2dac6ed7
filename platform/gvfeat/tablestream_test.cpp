// Tables made anew stream their rows into their data file: whatever is done to the rows, the
// data file written is byte for byte the one the usual write gives, the old file stays until
// the close, nothing is left behind, and a run that drops or dies leaves no trace of the stream.
// Tables opened to read read large rows from their data file in place, as they were opened.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using namespace gvfeat;
namespace fs = std::filesystem;

constexpr int32_t kRec = 100;
constexpr int32_t kRows = 20000;  // 2 MB of rows: the stream writes blocks before the close

std::vector<char> row(int i) {
  std::vector<char> r(kRec);
  for (int k = 0; k < kRec; ++k) r[static_cast<std::size_t>(k)] = static_cast<char>('!' + (i * 7 + k) % 90);
  return r;
}

std::size_t filesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The unnamed files this process holds open in a directory (streams not yet named).
int unnamedFilesIn(const fs::path& dir) {
  std::string prefix = fs::absolute(dir).lexically_normal().string() + "/";
  int n = 0;
  for (auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    std::string to = fs::read_symlink(e.path(), ec).string();
    if (!ec && to.rfind(prefix, 0) == 0 && to.ends_with("(deleted)")) ++n;
  }
  return n;
}

// Whether the file system of the test directory has unnamed files (O_TMPFILE): without them
// tables are written the usual way and there is no stream to see.
bool canStream() {
  int fd = openStreamFile("./probe");
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// ---- the data file level: the stream against writeTableData -----------------------------

TableData items() {
  TableData t;
  t.items.push_back({"KEY", "", "", kTblBin, 4, 5, -1, 1, 0});
  t.items.push_back({"TEXT", "K", "", kTblChar, kRec - 4, kRec - 4, -1, 5, 0});
  t.reclen = kRec;
  return t;
}
void fill(TableData& t) {
  for (int i = 0; i < kRows; ++i) {
    t.rows.append(row(i).data(), kRec);
    t.count++;
  }
}

struct Steps {
  const char* name;
  bool staysStreamed;  // the rows still lie in the stream as the file holds them at the close
  void (*change)(TableData&);
  int fourth = 3;  // what the fourth row holds after the change
};

const Steps kSteps[] = {
    {"appends only", true, [](TableData&) {}},
    {"rows put again in their place, early and late", true,
     [](TableData& t) {
       for (int i = 0; i < kRows; i += 997) t.rows.write(static_cast<std::size_t>(i) * kRec, row(-i).data(), kRec);
       t.rows.write(static_cast<std::size_t>(kRows - 1) * kRec, row(5).data(), kRec);
     }},
    {"an item renamed and its output width changed", true,
     [](TableData& t) {
       t.items[1].name = "WORDS";
       t.items[1].outWidth = 20;
     }},
    {"a redefined item added after the rows", false,
     [](TableData& t) { t.items.push_back({"PART", "", "", kTblChar, 8, 8, -1, 5, 1}); }},
    {"the rows rebuilt", false,
     [](TableData& t) {
       SpillBytes rows;
       for (int i = 0; i < t.count; ++i) rows.append(row(i + 3).data(), kRec);
       t.rows = std::move(rows);
     },
     6},
    {"the rows cleared and put again", false,
     [](TableData& t) {
       t.rows.clear();
       t.count = 0;
       for (int i = 0; i < 50; ++i, ++t.count) t.rows.append(row(i).data(), kRec);
     }},
};

using TableStream = FeatTest;

TEST_F(TableStream, StreamedDataFilesAreTheUsualFiles) {
  if (!canStream()) GTEST_SKIP() << "no unnamed files in this file system";
  for (std::size_t limit : {std::size_t{8} << 20, std::size_t{0}}) {
    SpillBytes::setLimit(limit);
    for (const Steps& s : kSteps) {
      SCOPED_TRACE(std::string(s.name) + (limit ? "" : ", everything spilled"));
      fs::remove_all("d");
      fs::create_directories("d");
      TableData usual = items();
      fill(usual);
      s.change(usual);
      ASSERT_TRUE(writeTableData("d/usual.dat", usual));

      fs::copy_file("d/usual.dat", "d/old.dat");
      TableData streamed = items();
      streamTableData("d/old.dat", streamed);
      ASSERT_TRUE(streamed.rows.streaming());
      fill(streamed);
      s.change(streamed);
      // The rows read back as put, and the old file is untouched until the close.
      std::vector<char> back(kRec);
      streamed.rows.read(3 * kRec, back.data(), kRec);
      EXPECT_TRUE(back == row(s.fourth));
      EXPECT_EQ(fileBytes("d/old.dat"), fileBytes("d/usual.dat"));
      fs::resize_file("d/old.dat", 10);
      int done = commitTableStream("d/old.dat", streamed);
      EXPECT_EQ(done, s.staysStreamed ? 1 : 0);
      if (done == 0) {
        ASSERT_TRUE(writeTableData("d/old.dat", streamed));
      }
      EXPECT_EQ(fileBytes("d/old.dat"), fileBytes("d/usual.dat"));
      EXPECT_EQ(filesIn("d"), 2u) << "a temporary file is left";
      TableData read;
      std::string why;
      ASSERT_TRUE(readTableData("d/old.dat", read, why)) << why;
      EXPECT_EQ(read.count, usual.count);
    }
  }
  SpillBytes::setLimit(8u << 20);
}

TEST_F(TableStream, AStreamIsNamedOnlyAsTheFileItBegan) {
  if (!canStream()) GTEST_SKIP() << "no unnamed files in this file system";
  // The rows stream for one path; a close that writes another (the table made external
  // meanwhile) writes the usual way there and leaves the first path alone.
  fs::create_directories("d");
  TableData t = items();
  streamTableData("d/a.dat", t);
  fill(t);
  EXPECT_EQ(commitTableStream("d/b.dat", t), 0);
  ASSERT_TRUE(writeTableData("d/b.dat", t));
  TableData usual = items();
  fill(usual);
  ASSERT_TRUE(writeTableData("d/usual.dat", usual));
  EXPECT_EQ(fileBytes("d/b.dat"), fileBytes("d/usual.dat"));
  EXPECT_FALSE(fs::exists("d/a.dat"));
}

// ---- through the table routines: a table defined in the run against one opened ------------

int32_t defineTable(const char* name) {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of(name), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  EXPECT_EQ(st, 0);
  TBLADI(h, 0, Field::of("KEY"), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 0, 0, 0, 0, 0, 0, 0, st);
  TBLADI(h, 0, Field::of("TEXT"), Field::of(""), Field::of(""), kTblChar, kRec - 14, kRec - 14, -1, 0, 0, 0, 0, 0,
         0, 0, st);
  TBLADI(h, 0, Field::of("VALUE"), Field::of(""), Field::of(""), kTblFloat, 8, 18, 5, 0, 0, 0, 0, 0, 0, 0, st);
  TBLADI(h, 0, Field::of("N"), Field::of(""), Field::of(""), kTblInt, 2, 2, -1, 0, 0, 0, 0, 0, 0, 0, st);
  EXPECT_EQ(st, 0);
  return h;
}

std::string dataFileOf(const char* name) {
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of(name), Field::of("tablo"), Field::of("GAV"), 1, h, count, reclen, st);
  EXPECT_EQ(st, 0) << name;
  std::string dir, n, user, path;
  tableIdentity(h, dir, n, user, path);
  TBLCLS(h);
  return path;
}

void put(int32_t h, int32_t rec, int i) {
  int32_t st = 0;
  TBLPUT(h, rec, row(i), st);
  ASSERT_EQ(st, 0) << rec;
}
void putRows(int32_t h, int from, int to) {
  for (int r = from; r <= to; ++r) put(h, r, r);
}

struct Pattern {
  const char* name;
  bool streamsWhilePut;  // an unnamed file of the TABLO directory holds the rows before the close
  void (*apply)(int32_t h);
};

const Pattern kPatterns[] = {
    {"rows in order", true, [](int32_t h) { putRows(h, 1, kRows); }},
    {"rows put beyond the end over blank rows", true,
     [](int32_t h) {
       put(h, 5, 5);
       putRows(h, 6, kRows);
       put(h, kRows + 300, 1);
     }},
    {"rows put again in their place and read back", true,
     [](int32_t h) {
       putRows(h, 1, kRows);
       for (int r = 1; r <= kRows; r += 1013) put(h, r, -r);
       put(h, kRows, 7);
       std::vector<char> got(kRec);
       int32_t st = 0;
       TBLGET(h, 1014, got, st);
       EXPECT_EQ(st, 0);
       EXPECT_TRUE(got == row(-1014));
     }},
    {"an item added after the first rows", false,
     [](int32_t h) {
       putRows(h, 1, kRows / 2);
       int32_t st = 0;
       TBLADI(h, 0, Field::of("MORE"), Field::of(""), Field::of(""), kTblChar, 3, 3, -1, 0, 0, 0, 0, 0, 0, 0, st);
       EXPECT_EQ(st, 0);
       std::vector<char> r = row(1);
       r.resize(kRec + 3, 'm');
       int32_t at = kRows / 2 + 1;
       TBLPUT(h, at, r, st);
       EXPECT_EQ(st, 0);
     }},
    {"a redefined item added after the first rows", true,
     [](int32_t h) {
       putRows(h, 1, kRows);
       int32_t st = 0;
       TBLADI(h, 1, Field::of("HEAD"), Field::of(""), Field::of(""), kTblChar, 6, 6, -1, 0, 0, 0, 0, 0, 0, 5, st);
       EXPECT_EQ(st, 0);
     }},
    {"no rows", false, [](int32_t) {}},
};

TEST_F(TableStream, TablesDefinedInTheRunWriteWhatOpenedTablesWrite) {
  if (!canStream()) GTEST_SKIP() << "no unnamed files in this file system";
  int32_t st = 0;
  CCREAT(Field::of("cov"), st);
  CREIFT(Field::of("cov"), st);
  ASSERT_EQ(st, 0);
  for (std::size_t limit : {std::size_t{8} << 20, std::size_t{0}}) {
    SpillBytes::setLimit(limit);
    for (const Pattern& p : kPatterns) {
      SCOPED_TRACE(std::string(p.name) + (limit ? "" : ", everything spilled"));
      MessageCapture cap;
      // The usual write: a table defined and closed empty, then opened and changed.
      int32_t h = defineTable("COV.USUAL");
      TBLCLS(h);
      int32_t count = 0, reclen = 0;
      TBLOPN(Field::of("COV.USUAL"), Field::of("tablo"), Field::of("GAV"), 2, h, count, reclen, st);
      ASSERT_EQ(st, 0);
      p.apply(h);
      EXPECT_EQ(unnamedFilesIn("tablo"), 0);
      TBLCLS(h);

      // The same done to a table defined in the run: its data file is written at the close only.
      std::size_t files = filesIn("tablo");
      h = defineTable("COV.NEW");
      std::string path = dataFileOf("COV.NEW");
      EXPECT_FALSE(fs::exists(path)) << "the empty table was written at its definition";
      p.apply(h);
      EXPECT_EQ(unnamedFilesIn("tablo"), p.streamsWhilePut ? 1 : 0);
      EXPECT_FALSE(fs::exists(path)) << "the data file was written before the close";
      TBLCLS(h);
      EXPECT_EQ(unnamedFilesIn("tablo"), 0);
      EXPECT_EQ(filesIn("tablo"), files + 1) << "a temporary file is left";
      EXPECT_EQ(fileBytes(path), fileBytes(dataFileOf("COV.USUAL")));
      EXPECT_TRUE(cap.lines().empty()) << cap.text();
      EXPECT_FALSE(gvfeatFailed());

      TBLERS(Field::of("COV.USUAL"), Field::of("tablo"), Field::of("GAV"), 0, st);
      TBLERS(Field::of("COV.NEW"), Field::of("tablo"), Field::of("GAV"), 0, st);
    }
  }
  SpillBytes::setLimit(8u << 20);
}

TEST_F(TableStream, ADefinedTableIsWrittenAtItsCloseAndReadsEmptyUntilThen) {
  int32_t st = 0;
  CCREAT(Field::of("cov"), st);
  CREIFT(Field::of("cov"), st);
  ASSERT_EQ(st, 0);
  std::size_t files = filesIn("tablo");
  int32_t h = defineTable("COV.LATE");
  put(h, 1, 1);
  // Until its close the entry has no data file; while the run's journal names the table it
  // reads as the empty table.
  int32_t r = 0, count = -1, reclen = -1;
  TBLOPN(Field::of("COV.LATE"), Field::of("tablo"), Field::of("GAV"), 1, r, count, reclen, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(gvTableItems(r).empty());
  std::string dir, n, user, path;
  tableIdentity(r, dir, n, user, path);
  TBLCLS(r);
  EXPECT_FALSE(fs::exists(path));
  TBLCLS(h);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(filesIn("tablo"), files + 1);
  gvfeatEnd();
  // Once no journal names it, a table without its data file is damaged.
  fs::remove(path);
  MessageCapture cap;
  TBLOPN(Field::of("COV.LATE"), Field::of("tablo"), Field::of("GAV"), 1, r, count, reclen, st);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(cap.has("damaged")) << cap.text();
}

TEST_F(TableStream, ADroppedFailedOrKilledRunLeavesNoStream) {
  if (!canStream()) GTEST_SKIP() << "no unnamed files in this file system";
  int32_t st = 0;
  CCREAT(Field::of("cov"), st);
  CREIFT(Field::of("cov"), st);
  ASSERT_EQ(st, 0);
  auto tabloFiles = [] {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator("tablo")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };

  // Dropped without a close: the table stays as it was defined, and no stream stays open.
  int32_t h = defineTable("COV.DROP");
  std::string path = dataFileOf("COV.DROP"), empty = fileBytes(path);
  std::size_t files = filesIn("tablo");
  putRows(h, 1, kRows);
  ASSERT_EQ(unnamedFilesIn("tablo"), 1);
  gvfeatReset();
  EXPECT_EQ(unnamedFilesIn("tablo"), 0);
  EXPECT_EQ(fileBytes(path), empty);
  EXPECT_EQ(filesIn("tablo"), files);
  gvfeatEnd();

  // A failed run drops its open tables, and the one it defined goes with what else it made.
  files = filesIn("tablo");
  h = defineTable("COV.FAIL");
  path = dataFileOf("COV.FAIL");
  putRows(h, 1, kRows);
  gvfeatEndStatus(3);
  gvfeatEnd();
  EXPECT_EQ(unnamedFilesIn("tablo"), 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(filesIn("tablo"), files);
  TBLEXF(Field::of("COV.FAIL"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_NE(st, 0);

  const std::vector<std::string> before = tabloFiles();
  const std::string dirBefore = fileBytes("tablo/gav.dir");
  // A run killed while its rows stream: the next run removes its table, and nothing else is left.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    gvfeatReset();
    int32_t k = defineTable("COV.KILLED");
    for (int r = 1; r <= kRows; ++r) {
      int32_t s = 0;
      TBLPUT(k, r, row(r), s);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_NE(fileBytes("tablo/gav.dir"), dirBefore) << "the killed run left no entry";
  MessageCapture cap;
  gvJournalRecover(".");
  EXPECT_TRUE(cap.has("COV.KILLED")) << cap.text();
  EXPECT_EQ(tabloFiles(), before);
  EXPECT_TRUE(fileBytes("tablo/gav.dir") == dirBefore);
}

// ---- rows read in place ------------------------------------------------------------------

TEST_F(TableStream, AViewReadsTheFileAndCopiesItBeforeAnyChange) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
  { std::ofstream("f", std::ios::binary) << "HEAD" << bytes; }
  struct Change {
    const char* name;
    void (*apply)(SpillBytes&, std::string&);
  };
  const Change changes[] = {
      {"read only", [](SpillBytes&, std::string&) {}},
      {"a write inside", [](SpillBytes& v, std::string& want) {
         v.write(70000, "XYZ", 3);
         want.replace(70000, 3, "XYZ");
       }},
      {"an append", [](SpillBytes& v, std::string& want) {
         v.append("tail", 4);
         want += "tail";
       }},
      {"a fill", [](SpillBytes& v, std::string& want) {
         v.appendFill(' ', 5);
         want += "     ";
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    SpillBytes v;
    ASSERT_TRUE(v.viewFile(::open("f", O_RDONLY | O_CLOEXEC), 4, bytes.size()));
    std::string want = bytes;
    c.apply(v, want);
    ASSERT_EQ(v.size(), want.size());
    std::string got(want.size(), '\0');
    for (std::size_t at = 0; at < got.size(); at += 4093)
      v.read(at, got.data() + at, std::min<std::size_t>(4093, got.size() - at));
    EXPECT_TRUE(got == want);
    EXPECT_EQ(v.viewing(), c.apply == changes[0].apply);
    EXPECT_TRUE(fileBytes("f") == "HEAD" + bytes) << "the viewed file changed";
  }
}

TEST_F(TableStream, ATableOpenedToReadReadsItsRowsInPlaceAsOpened) {
  int32_t st = 0;
  CCREAT(Field::of("cov"), st);
  CREIFT(Field::of("cov"), st);
  ASSERT_EQ(st, 0);
  int32_t h = defineTable("COV.READ");
  putRows(h, 1, kRows);
  TBLCLS(h);
  for (std::size_t limit : {std::size_t{64} << 20, std::size_t{0}}) {  // in place beyond an eighth
    SCOPED_TRACE(limit ? "rows in memory" : "rows read in place");
    SpillBytes::setLimit(limit);
    int32_t r = 0, count = 0, reclen = 0;
    TBLOPN(Field::of("COV.READ"), Field::of("tablo"), Field::of("GAV"), 1, r, count, reclen, st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(count, kRows);
    EXPECT_EQ(tableDataOf(r)->rows.viewing(), limit == 0);
    // The table is put again meanwhile: the handle keeps the rows it opened.
    int32_t w = 0;
    TBLOPN(Field::of("COV.READ"), Field::of("tablo"), Field::of("GAV"), 2, w, count, reclen, st);
    ASSERT_EQ(st, 0);
    for (int i = 1; i <= kRows; i += 7) put(w, i, -i);
    TBLCLS(w);
    std::vector<char> got(kRec);
    for (int i = kRows; i >= 1; i -= 3) {
      TBLGET(r, i, got, st);
      ASSERT_EQ(st, 0);
      ASSERT_TRUE(got == row(i)) << i;
    }
    // Copied from, into a new table, as any table.
    int32_t c = defineTable("COV.COPY");
    TBLCPY(r, c, st);
    EXPECT_EQ(st, 0);
    TBLCLS(c);
    TBLCLS(r);
    TBLOPN(Field::of("COV.COPY"), Field::of("tablo"), Field::of("GAV"), 1, c, count, reclen, st);
    ASSERT_EQ(count, kRows);
    TBLGET(c, 8, got, st);
    EXPECT_TRUE(got == row(8));
    TBLCLS(c);
    TBLERS(Field::of("COV.COPY"), Field::of("tablo"), Field::of("GAV"), 0, st);
    // Back as it was for the next round.
    TBLOPN(Field::of("COV.READ"), Field::of("tablo"), Field::of("GAV"), 2, w, count, reclen, st);
    putRows(w, 1, kRows);
    TBLCLS(w);
  }
  SpillBytes::setLimit(8u << 20);
}

}  // namespace
