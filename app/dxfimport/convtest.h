// Test support of the conversion tests: a fresh workspace per test, drawings written from
// (code, value) pairs, the conversion run in-process with scripted layer answers, and the
// coverage and table dumps parsed back.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/dxfimport/dxfimport.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/dump.h"
#include "tests/support/gavtest.h"

namespace dxftest {

namespace fs = std::filesystem;

// A drawing from (code, value) pairs, one group per pair.
inline std::string drawing(const std::vector<std::pair<int, std::string>>& groups) {
  std::string out;
  for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
  return out;
}

class ConvTest : public ::testing::Test {
 protected:
  // Also called inside a test for a fresh start: the earlier workspace goes, the way back stays.
  void SetUp() override {
    if (!dir_) old_ = fs::current_path();
    dir_.reset();
    dir_.emplace();
    fs::current_path(dir_->path());
    gvResetProcessState();
    DXINIT();
    dxfLayersClose();
    DXFLYT.reset();
    dxfVocabulary();
  }
  void TearDown() override {
    gvResetProcessState();
    fs::current_path(old_);
    dir_.reset();
  }
  // Converts the drawing text with the layer answers; the code the command ended with, or -1.
  int convert(const std::string& text, std::vector<std::string> answers, int32_t textWidth = 40,
              int32_t attribWidth = 20) {
    std::ofstream("drawing.dxf", std::ios::binary) << text;
    gvLineQueue(std::move(answers));
    return endCode([&] {
      DXFCOV(Field::of("drawing.dxf"), Field::of("cover"), textWidth, attribWidth);
    });
  }
  std::string dump() {
    std::string out;
    gvDumpCoverage("cover", out);
    return out;
  }
  std::string table(const char* name) {
    std::string out;
    gvDumpTable("tablo", name, out);
    return out;
  }
  MessageCapture cap;
  std::optional<TempDir> dir_;
  fs::path old_;
};


// The arcs of a coverage dump: id and vertices of each, in record order.
struct DumpArc {
  int id = 0;
  std::vector<std::pair<double, double>> pts;
};
inline std::vector<DumpArc> arcsOf(const std::string& dump) {
  std::vector<DumpArc> out;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    int rec = 0, id = 0, n = 0, a, b, c, d;
    if (std::sscanf(line.c_str(), "  arc %d id %d nodes %d %d polygons %d %d points %d", &rec, &id,
                    &a, &b, &c, &d, &n) != 7)
      continue;
    DumpArc arc;
    arc.id = id;
    for (int k = 0; k < n && std::getline(in, line); ++k) {
      double x = 0, y = 0;
      std::sscanf(line.c_str(), "%lf %lf", &x, &y);
      arc.pts.push_back({x, y});
    }
    out.push_back(arc);
  }
  return out;
}

}  // namespace dxftest
