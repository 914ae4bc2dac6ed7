// Builds TINs from fixed point sets the way the insertion benchmark does and saves each into
// a data set under the given directory, so that two builds of the library can be compared
// file by file (md5sum -b DIR/*/*): random points as drawn and in Hilbert order, a lattice
// with every point twice and one in row order, concentric circles, pairs 1e-9 apart and two
// lines of slope 0.7 and 1.3.
// Usage: tinio_files DIR [--large]   (--large adds 1,000,000 points as drawn)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench/tinio_points.h"

using namespace tinbench;

namespace {
std::vector<TinLinePoint> shuffled(std::vector<TinLinePoint> pts, uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (std::size_t i = pts.size(); i > 1; --i) {
    std::size_t j = static_cast<std::size_t>(rng() % i);
    std::swap(pts[i - 1], pts[j]);
  }
  return pts;
}

std::vector<TinLinePoint> lattice(int32_t side, double step, int32_t copies) {
  std::vector<TinLinePoint> pts;
  for (int32_t j = 0; j < side; ++j)
    for (int32_t i = 0; i < side; ++i)
      for (int32_t k = 0; k < copies; ++k)
        pts.push_back({10 + i * step, 10 + j * step, static_cast<float>(i + j)});
  return pts;
}

std::vector<TinLinePoint> circles() {
  std::vector<TinLinePoint> pts{{500, 500, 0}};
  const double pi = std::acos(-1.0);
  for (int32_t r = 1; r <= 40; ++r)
    for (int32_t k = 0; k < 90; ++k) {
      double a = 2 * pi * k / 90;
      pts.push_back({500 + 10.0 * r * std::cos(a), 500 + 10.0 * r * std::sin(a), float(r)});
    }
  return shuffled(pts, 4);
}

std::vector<TinLinePoint> nearPairs() {
  std::vector<TinLinePoint> pts;
  for (const TinLinePoint& p : randomPoints(5000, 8)) {
    pts.push_back(p);
    pts.push_back({p.x + 1e-9, p.y - 1e-9, p.z});
  }
  return shuffled(pts, 6);
}

std::vector<TinLinePoint> twoLines() {
  std::vector<TinLinePoint> pts;
  for (int32_t i = 0; i < 1500; ++i) {
    double x = 20 + i * 0.6;
    pts.push_back({x, 30 + 0.7 * x, 1});
    pts.push_back({x, 1.3 * x - 10, 2});
  }
  return shuffled(pts, 2);
}

void save(const std::string& dir, const char* name, const std::vector<TinLinePoint>& pts) {
  TinState* s = squareTin(true);
  insertAll(s, pts);
  std::string path = dir + "/" + name;
  int32_t status = TIN_WriteTin(s, path.c_str(), nullptr, 0);
  std::printf("%-16s %8zu points: %8d nodes %8d triangles, saved %s (%d)\n", name, pts.size(),
              s->nodeCount, s->triangleCount, path.c_str(), status);
  TIN_CloseTin(s);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tinio_files DIR [--large]\n");
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0777);
  std::vector<TinLinePoint> drawn = randomPoints(100000, 5), sorted = drawn;
  hilbertSort(sorted);
  save(dir, "drawn-100000", drawn);
  save(dir, "hilbert-100000", sorted);
  save(dir, "lattice-twice", shuffled(lattice(120, 8, 2), 3));
  save(dir, "lattice-rows", lattice(120, 8, 1));
  save(dir, "circles", circles());
  save(dir, "pairs-1e-9", nearPairs());
  save(dir, "two-lines", twoLines());
  if (argc > 2 && std::strcmp(argv[2], "--large") == 0)
    save(dir, "drawn-1000000", randomPoints(1000000, 5));
  return 0;
}
