// The node and triangle list of a TIN for the scipy comparison of the check programs
// (tinio_review, tinio_review2): "n x y" for every node relative to node 1 (qhull loses its
// precision on coordinates far from the origin), then "t a b c" for every triangle.
// Included by its own name beside the programs, so that a program compiled against another
// tree's headers (bench/tincheck.sh) takes this one.
#pragma once
#include <fstream>
#include <string>

#include "gavlib/tinio/tin.h"

inline void writeTinList(TinState* s, const std::string& path) {
  std::ofstream f(path);
  f.precision(17);
  TinPoint o;
  TIN_ReadNode(s, 1, &o);
  for (int32_t v = 1; v <= s->nodeCount; ++v) {
    TinPoint p;
    TIN_ReadNode(s, v, &p);
    f << "n " << p.x - o.x << " " << p.y - o.y << "\n";
  }
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    int32_t n[3];
    TIN_ReadTriangleNodes(s, t, n);
    f << "t " << n[0] << " " << n[1] << " " << n[2] << "\n";
  }
}
