// The load of a table through the database link: 100,000 rows of five columns (integer, text,
// real, integer of digits, date) defined, encoded into the insert buffers and sent in batches
// to dbserver, which inserts them into a SQLite file in one transaction. bench/dbms_sqlite3.py
// times Python's sqlite3 inserting the same rows beside it.
//
//   DBMS_BENCH_ROWS   rows to load (default 100000)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbms/dbms.h"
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

void LoadRows(benchmark::State& state) {
  fs::path dir = fs::temp_directory_path() / ("dbmsbench." + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path old = fs::current_path();
  fs::current_path(dir);
  gvResetProcessState();
  MESIAM(Field::of("GAV"));
  DBMSREG();
  CALL_SetBase<kBaseDbEvent>(&CsaCheckForCallback);
  CsaInit();
  CsaRequest req;
  CsaResult r = csaMakeRequest("bench", std::string(GAV_BINARY_DIR) + "/bin/dbserver", "file=bench.sqlite", req);
  if (r.status >= 0) r = dbi_iconnectC(req);
  if (r.status < 0) {
    state.SkipWithError(r.message);
    return;
  }
  const int rows = rowsToLoad();
  int run = 0;
  for (auto _ : state) {
    std::string table = "PARCELS" + std::to_string(++run);
    define(table.c_str());
    int32_t st = -1, id = 0;
    DBITCR(Field::of("bench"), st);
    DBITIP(id, Field::of("bench"), st);
    if (st != 0) {
      state.SkipWithError("the insert cannot be prepared");
      break;
    }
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
    if (st != 0) state.SkipWithError("the load failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows);
  CsaShutdown();
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(LoadRows)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
