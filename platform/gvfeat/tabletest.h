// Test helpers: a TABLO table of character columns filled with rows, and a coverage with its
// feature attribute tables, made through the table and coverage routines themselves.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"

// Creates table `name` of `user` in TABLO directory `dir` with the given columns (name, width)
// and appends the rows, each a value per column.
inline void addRows(const std::string& dir, const char* name, const char* user,
             const std::vector<std::pair<const char*, int32_t>>& cols,
             const std::vector<std::vector<std::string>>& rows) {
  std::filesystem::create_directories(dir);
  int32_t h = 0, st = 0;
  TBLDEF(Field::of(name), Field::of(dir), Field::of(user), 0, h, st);
  ASSERT_EQ(st, 0) << dir;
  for (const auto& [col, width] : cols)
    TBLADI(h, 0, Field::of(col), Field::of(""), Field::of(""), kTblChar, width, width, -1, 4, 0, -1, -1, -1, -1, 0, st);
  int32_t reclen = TBLINF(h, 2);
  std::vector<char> row(static_cast<std::size_t>(reclen));
  int32_t rec = 0;
  for (const auto& r : rows) {
    TBLIBF(h, row, reclen, st);
    for (std::size_t k = 0; k < cols.size(); ++k) {
      TblItem it;
      int32_t ex = 0;
      TBLEXI(h, Field::of(cols[k].first), it, ex);
      TBLENC(it, 0, Field::of(r[k]), static_cast<int32_t>(r[k].size()), reclen, row, st);
    }
    TBLPUT(h, ++rec, CText(row.data(), row.size()), st);
  }
  TBLCLS(h);
}

// Creates coverage `path` with the given feature classes (1 label, 2 arc, 3 polygon) present,
// each with its attribute table holding an AREA column.
inline void coverageWith(const std::string& path, std::initializer_list<int32_t> classes) {
  int32_t st = 0;
  CCREAT(Field::of(path), st);
  ASSERT_EQ(st, 0) << path;
  for (int32_t cls : classes) {
    std::ofstream(gvCoverageFile(path, cls == 1 ? "lab" : cls == 2 ? "arc" : "pal")) << "";
    int32_t h = 0;
    TBLCAT(h, Field::of(path), cls, Field::of(" "), 0, st);
    if (st == 0) {
      TBLADI(h, 0, Field::of("AREA"), Field::of(""), Field::of(""), kTblFloat, 8, 12, 3, 4, 0, -1, -1, -1, -1, 0, st);
      TBLCLS(h);
    }
  }
}
