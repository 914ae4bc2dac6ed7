// A command for the end-to-end tests of TABLO tables held in a database, driving the feature
// library as the converters do. Arguments (all texts): MODE, TABLE, ROWS. The TABLO directory
// is "tablo" of the workspace; whether its tables go to a database is its own setting.
//   load     defines TABLE with ROWS rows and ends AOK
//   bulk     the same without the long NOTE item (for tables of millions of rows)
//   error    the same, then ends ERROR after the table is closed
//   fatal    defines TABLE, puts ROWS rows and ends FATAL with the table still open
//   hold     load, then prints "written" (and makes the file "written.TABLE") and waits for
//            the file "go" before ending AOK
//   read     opens TABLE, prints its rows, waits for "go" when ROWS is "hold", ends AOK
//   linkload connects the database file TABLE through the link and loads ROWS values of
//            3000000000 into a bigint and a smallint table ("BIG", "SMALL")
//   query    connects the database file TABLE and prints the values of "select * from t"
//            received into fields of ROWS characters
//   blob     connects the database file TABLE and has the blobs of table b made in the
//            directory ROWS (BLOBLOCATION)
//   change   opens TABLE for writing, gives row ROWS the NAME "changed" and ID -ROWS, adds one
//            row (ID 0, NAME "added") and closes it, printing the time of the close beside
//            that of a close of the table opened for writing and left unchanged
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvfeat/session.h"
#include "platform/gvfeat/tablo.h"
#include "process/argsys/argsys.h"

namespace {
struct Item {
  const char* name;
  int32_t type, width, out, dec;
};
const Item kItems[] = {{"ID", kTblBin, 4, 5, -1},    {"NAME", kTblChar, 48, 48, -1}, {"COUNT", kTblInt, 12, 12, -1},
                       {"AREA", kTblNum, 10, 10, 2}, {"SIZE", kTblFloat, 8, 18, 5},  {"DAY", kTblDate, 8, 8, -1},
                       {"NOTE", kTblChar, 600, 600, -1}, {"SPARE", kTblInt, 6, 6, -1}};

void waitFor(const char* file) {
  for (int i = 0; i < 600 && access(file, F_OK) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The value of row r of item i: numbers, or the text.
void value(int r, std::size_t i, double& v, std::string& t) {
  v = 0;
  t.clear();
  switch (i) {
    case 0: v = r; break;
    case 1: t = "O'Brien \"" + std::to_string(r) + "\"; drop table gav_items; --"; break;
    case 2: v = 3000000000.0 + r; break;
    case 3: v = (r % 1000000) * 1.25; break;  // fits AREA's ten characters at any row
    case 4: v = r / 3.0; break;
    case 5: v = 20260101 + r % 28; break;
    case 6: t = std::string(590, 'x') + "end" + std::to_string(r); break;
    default: v = 12345678; break;  // SPARE: only for STAR... tables
  }
}
// SPARE of a table named STAR...: a value too big for its six digits, which TBLENC writes "*".
bool starred(const std::string& table) { return table.rfind("STAR", 0) == 0; }

int32_t define(const std::string& table, int rows, bool close, std::size_t items = 7) {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of(table), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  if (st != 0) {
    std::printf("define %d\n", st);
    return 0;
  }
  // Every table has the items up to SPARE (set only in STAR... tables); a bulk one the first few.
  for (std::size_t i = 0; i < (items >= 7 ? std::size(kItems) : items); ++i) {
    const Item& it = kItems[i];
    TBLADI(h, 0, Field::of(it.name), Field::of(""), Field::of(""), it.type, it.width, it.out, it.dec, 4, 0, -1, -1,
           -1, -1, 0, st);
  }
  std::vector<char> row(static_cast<std::size_t>(TBLINF(h, 2)));
  for (int r = 1; r <= rows; ++r) {
    TBLIBF(h, row, static_cast<int32_t>(row.size()), st);
    for (std::size_t i = 0; i < (starred(table) ? 8u : items); ++i) {
      TblItem info;
      int32_t ex = 0;
      TBLEXI(h, Field::of(kItems[i].name), info, ex);
      double v;
      std::string t;
      value(r, i, v, t);
      TBLENC(info, v, Field::of(t), static_cast<int32_t>(t.size()), static_cast<int32_t>(row.size()), row, st);
    }
    TBLPUT(h, r, row, st);
  }
  if (close) TBLCLS(h);
  return h;
}

void changeRow(const std::string& table, int row) {
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  // First opened and closed unchanged: the time of a close that writes nothing (it frees the
  // table's image), beside which the changed close's write is seen.
  TBLOPN(Field::of(table), Field::of("tablo"), Field::of("GAV"), 2, h, count, reclen, st);
  auto begun = std::chrono::steady_clock::now();
  if (st == 0) TBLCLS(h);
  std::chrono::duration<double> unchanged = std::chrono::steady_clock::now() - begun;
  TBLOPN(Field::of(table), Field::of("tablo"), Field::of("GAV"), 2, h, count, reclen, st);
  std::printf("open %d count %d\n", st, count);
  if (st != 0) return;
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)));
  auto put = [&](const char* item, double v, const std::string& t) {
    TblItem info;
    int32_t ex = 0, es = 0;
    TBLEXI(h, Field::of(item), info, ex);
    TBLENC(info, v, Field::of(t), static_cast<int32_t>(t.size()), reclen, buf, es);
  };
  TBLGET(h, row, buf, st);
  put("NAME", 0, "changed");
  put("ID", -row, "");
  TBLPUT(h, row, buf, st);
  put("NAME", 0, "added");
  put("ID", 0, "");
  TBLPUT(h, count + 1, buf, st);
  auto start = std::chrono::steady_clock::now();
  TBLCLS(h);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("put %d close %.6f s unchanged %.6f s\n", st, took.count(), unchanged.count());
}

void printRows(const std::string& table) {
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of(table), Field::of("tablo"), Field::of("GAV"), 1, h, count, reclen, st);
  std::printf("open %d count %d\n", st, count);
  std::vector<char> row(static_cast<std::size_t>(std::max(reclen, 1)));
  std::vector<char> text(700);
  for (int r = 1; r <= count && st == 0; ++r) {
    TBLGET(h, r, row, st);
    std::string line = "row " + std::to_string(r);
    for (const Item& it : kItems) {
      TblItem info;
      int32_t ex = 0, ds = 0;
      double v = 0;
      TBLEXI(h, Field::of(it.name), info, ex);
      TBLDEC(row, reclen, info, v, text, ds);
      std::string t(text.data(), static_cast<std::size_t>(std::max(info.outWidth, 1)));
      while (!t.empty() && t.back() == ' ') t.pop_back();
      while (!t.empty() && t.front() == ' ') t.erase(0, 1);
      line += " " + std::string(it.name) + "=" + (it.width > 100 ? std::to_string(t.size()) + ":" + t.substr(t.size() - 6) : t);
    }
    std::printf("%s\n", line.c_str());
  }
  if (h) TBLCLS(h);
}

// Connects the database file through the link as "t" (feature call-back 8); a name
// "postgresql:CONNINFO" connects that PostgreSQL database.
bool connectFile(const std::string& file) {
  std::string server = std::string(GAV_BIN_DIR) + "/dbserver";
  std::string texts;
  std::vector<std::string> lines{"t", server, "file=" + file};
  if (file.rfind("postgresql:", 0) == 0) lines = {"t", server, "backend=postgresql", "conninfo=" + file.substr(11)};
  for (std::string t : lines) {
    t.resize(320, ' ');
    texts += t;
  }
  int32_t count = static_cast<int32_t>(lines.size()), st = -1;
  CALL_GetFeat<kFeatDbConnect>()(Field::of(texts), count, st);
  std::printf("connect %d\n", st);
  return st == 0;
}

void linkLoad(const std::string& file, int rows) {
  if (!connectFile(file)) return;
  struct Table {
    const char* name;
    int32_t width;
  };
  for (Table tb : {Table{"BIG", 10}, Table{"SMALL", 4}}) {
    CALL_GetFeat<kFeatDbTableBegin>()(Field::of(tb.name));
    CALL_GetFeat<kFeatDbTableColumn>()(Field::of("N"), kTblInt, tb.width, -1, Field::of(""), Field::of(""),
                                        Field::of(""));
    CALL_GetFeat<kFeatDbTableEnd>()(Field::of(""));
    int32_t st = -1, id = 0;
    CALL_GetFeat<kFeatDbTableCreate>()(Field::of("t"), st);
    CALL_GetFeat<kFeatDbInsertPrepare>()(id, Field::of("t"), st);
    for (int r = 0; r < rows; ++r) {
      std::array<int32_t, 5> item{0, tb.width, kTblInt, -1, tb.width};
      CALL_GetFeat<kFeatDbInsertValue>()(id, 1, item, 3000000000.0 + r, Field::of(""));
      CALL_GetFeat<kFeatDbInsertRow>()(id, st);
    }
    CALL_GetFeat<kFeatDbLoadEnd>()(id, st);
    std::printf("load %s %d\n", tb.name, st);
  }
}

void query(const std::string& file, int width) {
  if (!connectFile(file)) return;
  int32_t id = 0, count = 0, st = -1;
  CALL_GetFeat<kFeatDbQueryOpen>()(id, Field::of("t"), Field::of("select * from t"), count, st);
  std::printf("query %d columns %d\n", st, count);
  std::vector<char> text(static_cast<std::size_t>(width));
  while (st == 0 && CALL_GetFeat<kFeatDbQueryNext>()(id, st) == 0) {
    std::string line = "row";
    for (int32_t c = 0; c < count; ++c) {
      std::array<int32_t, 5> item{c, width, kTblChar, -1, width};
      double v = 0;
      CALL_GetFeat<kFeatDbQueryValue>()(id, c, item, v, Text(text.data(), text.size()));
      std::string t(text.data(), text.size());
      while (!t.empty() && t.back() == ' ') t.pop_back();
      char num[64];
      std::snprintf(num, sizeof num, "%.0f", v);
      line += " " + std::string(num) + "/" + std::to_string(t.size());
    }
    std::printf("%s\n", line.c_str());
  }
  CALL_GetFeat<kFeatDbQueryClose>()(id);
}
// The blob files of "select ID, PHOTO from b" made in the directory given (BLOBLOCATION).
void blobs(const std::string& file, const std::string& dir) {
  if (!connectFile(file)) return;
  int32_t id = 0, count = 0, st = -1;
  CALL_GetFeat<kFeatDbQueryOpen>()(id, Field::of("t"), Field::of("select ID, PHOTO from b"), count, st);
  int32_t unused = 0;
  CALL_GetFeat<kFeatDbQueryBlob>()(id, 1, unused, Field::of("BLOBLOCATION " + dir + "/"), st);
  std::printf("blob location %d\n", st);
  std::vector<char> text(133);
  while (st == 0 && CALL_GetFeat<kFeatDbQueryNext>()(id, st) == 0) {
    std::array<int32_t, 5> item{1, 132, kTblChar, -1, 132};
    double v = 0;
    CALL_GetFeat<kFeatDbQueryValue>()(id, 1, item, v, Text(text.data(), text.size()));
    std::string t(text.data(), text.size());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    std::printf("blob %s %s\n", t.c_str(), access(t.c_str(), R_OK) == 0 ? "made" : "missing");
  }
  CALL_GetFeat<kFeatDbQueryClose>()(id);
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  MESIAM(Field::of("DBTABLES"));
  ARGRCV();
  Chars<320> mode, table, rows;
  ARGRCH(mode);
  ARGRCH(table);
  ARGRCH(rows);
  ARGEND();
  std::string m = mode.str(), t = table.str();
  int n = std::atoi(rows.str().c_str());
  if (m == "bulk") {
    define(t, n, true, 6);
  } else if (m == "load" || m == "error" || m == "hold") {
    define(t, n, true);
    if (m == "error") ERROR(Field::of("Stopping on purpose"));
    if (m == "hold") {
      std::printf("written\n");
      std::fflush(stdout);
      if (FILE* f = std::fopen(("written." + t).c_str(), "w")) std::fclose(f);
      waitFor("go");
    }
  } else if (m == "fatal") {
    define(t, n, false);
    FATAL(Field::of("Stopping on purpose"));
  } else if (m == "read") {
    printRows(t);
    if (rows.str() == "hold") {
      std::printf("read\n");
      std::fflush(stdout);
      waitFor("go");
      printRows(t);
    }
  } else if (m == "linkload") {
    linkLoad(t, n);
  } else if (m == "query") {
    query(t, n);
  } else if (m == "change") {
    changeRow(t, n);
  } else if (m == "blob") {
    blobs(t, rows.str());
  }
  std::fflush(stdout);
  AEXNRM();
}
