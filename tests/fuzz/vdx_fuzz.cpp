// Fuzzes vdxconvert's reading of a VDX file set into a new workspace: the first byte picks one
// file of a small set (header, border, layer list, arc and label files), the rest replaces it.
// With GAV_FUZZ_SEEDS set it first writes every file of the set as a seed.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/vdxconvert/vdxconvert.h"
#include "platform/gvfeat/coverage.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {
// Keeps a good copy of a small file set in memory and on disk, and for each input swaps one file
// for the fuzzed bytes, converts the set into a fresh workspace and puts the good file back. The
// text helpers build fixed-column records, so field widths and leading blanks are part of the
// data. The order of the set in gFiles fixes which first byte selects which file, both for seeds
// and for inputs.
struct Kept {
  std::string path, bytes;
};
std::vector<Kept> gFiles;

std::string fmt(const char* f, auto... v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, v...);
  return buf;
}
std::string lines(const std::vector<std::string>& ls) {
  std::string out;
  for (const auto& l : ls) out += l + "\n";
  return out;
}
// Breaks the line after ten numbers, that is five points, and starts each line with lead blanks.
// No newline ends the result, because lines() adds it: ten numbers stay on one line, twelve give a
// line of ten and a line of two.
std::string points(const std::vector<double>& xy, const char* f, int lead) {
  std::string out, line(static_cast<std::size_t>(lead), ' ');
  for (std::size_t i = 0; i < xy.size(); ++i) {
    line += fmt(f, xy[i]);
    if (i % 10 == 9 && i + 1 < xy.size()) out += line + "\n", line = std::string(static_cast<std::size_t>(lead), ' ');
  }
  return out + line;
}
// n must equal the number of points in the text that follows the arc line, and label puts "LC" in
// the column that is otherwise blank.
std::string arcLine(int id, int n, bool label) {
  return fmt("%6d%4d%5d%5d%5d%5.2f%s%10.2f", id, 1, n, 0, 0, 0.0, label ? "LC" : "  ", 0.0) +
         "  0.000  0.000  0.000  0.000  0.000  0.000";
}
// The set "in.abc": header with four control points, border, three layers.
void makeSet() {
  std::vector<std::string> h = {"VDX TEST SET", std::string(47, ' ') + fmt("%3d", 1) + std::string(11, ' ') + fmt("%3d", 0), "", ""};
  for (int i = 0; i < 3; ++i) {
    std::string l(10, ' ');
    for (int k = 0; k < 5; ++k) l += fmt("%15.4f", 0.0);
    h.push_back(l);
  }
  h.push_back(std::string(10, ' ') + fmt("%5d", 17) + std::string(10, ' ') + fmt("%5d", 2));
  h.push_back(std::string(47, ' ') + fmt("%3d", 4));
  h.insert(h.end(), {"", "", ""});
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 8}, {0, 8}}) {
    // Each control point takes two lines, the first with its sheet position and ground x, the
    // second with ground y. Point (10, 8) gives 20000 + 800 + 5000 = 25800 and -500 + 12000 + 7000
    // = 18500.
    h.push_back(std::string(7, ' ') + fmt("%8.3f%8.3f", x, y) + std::string(31, ' ') + fmt("%19.8f", 2000 * x + 100 * y + 5000));
    h.push_back(std::string(54, ' ') + fmt("%19.8f", -50 * x + 1500 * y + 7000));
  }
  // The layer files are named from the first six letters of the layer in lower case, so ROADSMAIN
  // gives roadsm. LAKES has no file at all, which covers a listed layer without data.
  gFiles = {
      {"in.abc", lines(h)},
      {"abc.border", lines({fmt("%5d", 5), points({0, 0, 10, 0, 10, 8, 0, 8, 0, 0}, "%8.3f", 0)})},
      {"abc.menus", lines({fmt("%5d", 3), "ROADSMAIN", "RIVERS", "LAKES"})},
      {"abc.roadsm.c", lines({fmt("%5d%6d%4d", 3, 0, 0), arcLine(5, 3, true), points({1, 1, 2, 1.5, 3, 4}, "%7.3f", 6),
                              "        1.50  2.25  0.12 45.00  31MAIN ST", arcLine(0, 2, false),
                              points({0, 0, 1, 1}, "%7.3f", 6), arcLine(8, 2, false), points({4, 4, 5, 5}, "%7.3f", 6)})},
      {"abc.roadsm.a", lines({fmt("%5d%6d%4d", 2, 0, 0),
                              fmt("%6d%5d%6.3f%6.3f%6.2f%6.2f%2d%1d", 11, 99, 2.0, 3.0, 0.25, 90.0, 2, 3) + "LABEL ONE",
                              fmt("%6d%5d%6.3f%6.3f%6.2f%6.2f%2d%1d", 12, 98, 7.5, 0.5, 0.1, 0.0, 1, 0) + "TWO"})},
      {"abc.rivers.l", lines({fmt("%5d%6d%4d", 1, 0, 0), arcLine(3, 2, false), points({2, 2, 6, 3}, "%7.3f", 6)})},
  };
}
void put(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // converter opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  makeSet();
  for (std::size_t i = 0; i < gFiles.size(); ++i) {
    put(gFiles[i].path, gFiles[i].bytes);
    fuzz::seed(gFiles[i].path, std::string(1, char(i)) + gFiles[i].bytes);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // With six files a first byte of 8 picks index 2, abc.menus.
  const Kept& k = gFiles[data[0] % gFiles.size()];
  put(k.path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::error_code ec;
  // The conversion is to create its workspace, so the one from the last input has to go first.
  std::filesystem::remove_all("ws", ec);
  gvfeatReset();
  fuzz::run([] {
    int32_t st = 0;
    VDXCOV(Field::of("in.abc"), Field::of("ws"), st);
  });
  gvfeatReset();
  // Without this the damage would stay in the set and later inputs would no longer differ from it
  // in one file only.
  put(k.path, k.bytes);
  return 0;
}
