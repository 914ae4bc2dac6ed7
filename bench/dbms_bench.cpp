// The load of a table through the database link: 100,000 rows of five columns (integer, text,
// real, integer of digits, date) defined, encoded into the insert buffers and sent in batches
// to dbserver, which inserts them into a SQLite file in one transaction. bench/dbms_sqlite3.py
// times Python's sqlite3 inserting the same rows beside it. LoadRowsPostgres loads the same rows
// into the PostgreSQL database that DBMS_BENCH_PGCONN names (a conninfo; the password from
// PGPASSFILE); bench/dbms_backends.sh runs both against a throwaway server, beside sqlite3's
// .import and psql's \copy of the same rows. ReadRows and ReadRowsPostgres load the table once
// and time reading every value of every row back through the link's queries (16-21), as the
// database store reads a table.
//
//   DBMS_BENCH_ROWS   rows to load (default 100000)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbms/dbms.h"
#include "dbms/queries.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"

namespace {
namespace fs = std::filesystem;

int rowsToLoad() {
  const char* e = std::getenv("DBMS_BENCH_ROWS");
  int n = e ? std::atoi(e) : 0;
  return n > 0 ? n : 100000;
}

void define(const char* table) {
  DBITBG(Field::of(table));
  struct Col {
    const char* name;
    int32_t type, width, decimals;
  };
  for (Col c : {Col{"ID", 5, 4, -1}, Col{"NAME", 2, 20, -1}, Col{"AREA", 6, 8, -1}, Col{"CODE", 3, 6, -1},
                Col{"DAY", 1, 8, -1}})
    DBITCO(Field::of(c.name), c.type, c.width, c.decimals, Field::of(""), Field::of(""), Field::of(""));
  DBITEN(Field::of(""));
}

// Connects "bench" in a scratch directory; false (the state skipped) when it cannot.
struct Session {
  fs::path dir = fs::temp_directory_path() / ("dbmsbench." + std::to_string(::getpid()));
  fs::path old = fs::current_path();
  bool ok = false;
  Session(benchmark::State& state, const std::string& connection) {
    fs::create_directories(dir);
    fs::current_path(dir);
    gvResetProcessState();
    MESIAM(Field::of("GAV"));
    DBMSREG();
    CALL_SetBase<kBaseDbEvent>(&CsaCheckForCallback);
    CsaInit();
    CsaRequest req;
    CsaResult r = csaMakeRequest("bench", std::string(GAV_BINARY_DIR) + "/bin/dbserver", connection, req);
    if (r.status >= 0) r = dbi_iconnectC(req);
    if (r.status < 0) state.SkipWithError(r.message);
    ok = r.status >= 0;
  }
  ~Session() {
    if (ok) CsaShutdown();
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

// Defines and loads the table with the rows (the load's own transaction, committed): false
// when it failed.
bool loadTable(const std::string& table, int rows) {
  define(table.c_str());
  int32_t st = -1, id = 0;
  DBITCR(Field::of("bench"), st);
  DBITIP(id, Field::of("bench"), st);
  if (st != 0) return false;
  std::array<int32_t, 5> item{};
  char name[32];
  for (int i = 1; i <= rows; ++i) {
    std::snprintf(name, sizeof name, "parcel %d", i);
    item = {0, 4, 5, -1, 5};
    DBITIV(id, 1, item, static_cast<double>(i), Field::of(""));
    item = {1, 20, 2, -1, 20};
    DBITIV(id, 2, item, 0.0, Field::of(name));
    item = {2, 8, 6, 5, 18};
    DBITIV(id, 3, item, i * 1.5, Field::of(""));
    item = {3, 6, 3, -1, 6};
    DBITIV(id, 4, item, static_cast<double>(i % 1000), Field::of(""));
    item = {4, 8, 1, -1, 8};
    DBITIV(id, 5, item, 20260101.0 + i % 28, Field::of(""));
    DBITIX(id, st);
  }
  DBITLE(id, st);
  return st == 0;
}

void load(benchmark::State& state, const std::string& connection) {
  Session session(state, connection);
  if (!session.ok) return;
  const int rows = rowsToLoad();
  int run = 0;
  for (auto _ : state) {
    if (!loadTable("PARCELS" + std::to_string(++run), rows)) {
      state.SkipWithError("the load failed");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows);
}
void LoadRows(benchmark::State& state) { load(state, "file=bench.sqlite"); }
BENCHMARK(LoadRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every value of every row read back through the queries, each into the item it was loaded from.
void read(benchmark::State& state, const std::string& connection) {
  Session session(state, connection);
  if (!session.ok) return;
  const int rows = rowsToLoad();
  if (!loadTable("PARCELSR", rows)) {
    state.SkipWithError("the load failed");
    return;
  }
  const std::array<std::array<int32_t, 5>, 5> items{{{0, 4, 5, -1, 5}, {1, 20, 2, -1, 20}, {2, 8, 6, 5, 18},
                                                     {3, 6, 3, -1, 6}, {4, 8, 1, -1, 8}}};
  char text[320];
  double sum = 0;
  for (auto _ : state) {
    int32_t id = 0, count = 0, st = -1;
    DBIQOP(id, Field::of("bench"), Field::of("select * from \"PARCELSR\""), count, st);
    int n = 0;
    while (st == 0 && DBIQNX(id, st) == 0) {
      for (int32_t c = 0; c < 5; ++c) {
        double v = 0;
        DBIQVL(id, c, items[static_cast<std::size_t>(c)], v, Text(text, sizeof text));
        sum += v;
      }
      ++n;
    }
    DBIQCL(id);
    if (n != rows) {
      state.SkipWithError("the rows did not all come back");
      break;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows);
}
void ReadRows(benchmark::State& state) { read(state, "file=bench.sqlite"); }
BENCHMARK(ReadRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The PostgreSQL database of DBMS_BENCH_PGCONN as a connection text, or empty after the run is
// marked skipped.
std::string postgresConnection(benchmark::State& state) {
  const char* conn = std::getenv("DBMS_BENCH_PGCONN");
  if (conn && *conn) return std::string("backend=postgresql\nconninfo=") + conn;
  state.SkipWithError("DBMS_BENCH_PGCONN names no PostgreSQL database (bench/dbms_backends.sh starts one)");
  return {};
}
void LoadRowsPostgres(benchmark::State& state) {
  if (std::string c = postgresConnection(state); !c.empty()) load(state, c);
}
BENCHMARK(LoadRowsPostgres)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadRowsPostgres(benchmark::State& state) {
  if (std::string c = postgresConnection(state); !c.empty()) read(state, c);
}
BENCHMARK(ReadRowsPostgres)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
