// Test helper: a TinState over the channels of a data set's files, opened without the open
// routine so that record access can be tested on its own.
#pragma once
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "gavlib/tinio/tin.h"
#include "platform/gvbase/filechan.h"
#include "platform/gvbase/heap.h"

// A scratch TIN (no files) from explicit records, edge references included, so that damaged
// and contradictory TINs can be made.
struct ScratchTin {
  TinState s;
  ScratchTin(const std::vector<TinPoint>& nodes, const std::vector<std::array<int32_t, 3>>& tri,
             const std::vector<std::array<int32_t, 3>>& edges) {
    TIN_InitState(&s);
    s.openMode = 0;
    s.nodeChannel = MEM_OpenChannel("", 0, 16);
    s.zChannel = MEM_OpenChannel("", 0, 4);
    s.triangleNodeChannel = MEM_OpenChannel("", 0, 12);
    s.triangleEdgeChannel = MEM_OpenChannel("", 0, 12);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      TinPoint p = nodes[i];
      float z = static_cast<float>(i + 1);
      TIN_WriteNode(&s, static_cast<int32_t>(i + 1), &p);
      TIN_WriteZ(&s, static_cast<int32_t>(i + 1), &z);
    }
    for (std::size_t t = 0; t < tri.size(); ++t) {
      std::array<int32_t, 3> n = tri[t], e = edges[t];
      TIN_WriteTriangleNodes(&s, static_cast<int32_t>(t + 1), n.data());
      TIN_WriteTriangleEdges(&s, static_cast<int32_t>(t + 1), e.data());
    }
    s.nodeCount = static_cast<int32_t>(nodes.size());
    s.triangleCount = static_cast<int32_t>(tri.size());
    s.locateCursor = TIN_NewCursor(&s);
    s.traceCursor = TIN_NewCursor(&s);
  }
  ~ScratchTin() {
    for (MemChannel* c : {s.nodeChannel, s.zChannel, s.triangleNodeChannel, s.triangleEdgeChannel,
                          s.maskChannel})
      if (c) MEM_CloseChannel(c, 2);
    TIN_FreeCursor(s.locateCursor);
    TIN_FreeCursor(s.traceCursor);
  }
  TinState* get() { return &s; }
};

// Edge references of clockwise triangles from their shared node pairs (0 on the hull).
inline std::vector<std::array<int32_t, 3>> edgesOf(const std::vector<std::array<int32_t, 3>>& tri) {
  std::map<std::pair<int32_t, int32_t>, int32_t> edge;
  for (std::size_t t = 0; t < tri.size(); ++t)
    for (int32_t k = 1; k <= 3; ++k)
      edge[{tri[t][(k + 1) % 3], tri[t][k - 1]}] = int32_t(3 * t + k);
  std::vector<std::array<int32_t, 3>> out(tri.size());
  for (std::size_t t = 0; t < tri.size(); ++t)
    for (int32_t k = 1; k <= 3; ++k) {
      auto it = edge.find({tri[t][k - 1], tri[t][(k + 1) % 3]});
      out[t][k - 1] = it == edge.end() ? 0 : it->second;
    }
  return out;
}

struct ChannelTin {
  TinState s;
  explicit ChannelTin(const std::string& dir, bool old = false, int32_t mode = 2) {
    TIN_InitState(&s);
    s.path = GV_StrDup(dir.c_str());
    s.openMode = mode;
    auto open = [&](int32_t later, int32_t older, int32_t size) {
      char p[4096];
      TIN_FilePath(dir.c_str(), old ? older : later, p, sizeof p);
      return MEM_OpenChannel(p, mode, size);
    };
    s.headerChannel = open(kTinCodeHeader, kTinOldHeader, 96);
    s.nodeChannel = open(kTinCodeNodes, kTinOldNodes, 16);
    s.zChannel = open(kTinCodeZ, kTinOldZ, 4);
    s.triangleNodeChannel = open(kTinCodeTriNodes, kTinOldTriNodes, 12);
    s.triangleEdgeChannel = open(kTinCodeTriEdges, kTinOldTriEdges, 12);
    s.hullChannel = open(kTinCodeHull, kTinOldHull, 4);
    if (s.headerChannel) TIN_ReadHeader(&s);
    s.locateCursor = TIN_NewCursor(&s);
    s.traceCursor = TIN_NewCursor(&s);
  }
  ~ChannelTin() {
    int32_t m = s.openMode == 2 ? 2 : 3;
    for (MemChannel* c : {s.headerChannel, s.nodeChannel, s.zChannel, s.triangleNodeChannel,
                          s.triangleEdgeChannel, s.hullChannel, s.maskChannel, s.selectionChannel,
                          s.pairChannel})
      if (c) MEM_CloseChannel(c, m);
    GV_Free(s.path);
    TIN_FreeBattery(s.battery);
    TIN_FreeCursor(s.locateCursor);
    TIN_FreeCursor(s.traceCursor);
  }
  TinState* operator->() { return &s; }
  TinState* get() { return &s; }
};

// The first two triangles of a TIN over the box (x0, y0)-(x1, y1), written through the record
// routines with the counts, extent and z range set: nodes 1-4 are its corners from (x0, y0)
// clockwise, with the z values given; insertion starts from there.
inline void tinWriteStartSquare(TinState* s, double x0, double y0, double x1, double y1, const float (&z)[4]) {
  TinPoint pts[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  for (int32_t n = 1; n <= 4; ++n) {
    TIN_WriteNode(s, n, &pts[n - 1]);
    float zn = z[n - 1];
    TIN_WriteZ(s, n, &zn);
  }
  int32_t t1[3] = {1, 2, 4}, t2[3] = {2, 3, 4}, e1[3] = {0, 0, 4}, e2[3] = {3, 0, 0};
  TIN_WriteTriangleNodes(s, 1, t1);
  TIN_WriteTriangleNodes(s, 2, t2);
  TIN_WriteTriangleEdges(s, 1, e1);
  TIN_WriteTriangleEdges(s, 2, e2);
  s->nodeCount = s->dataNodeCount = 4;
  s->triangleCount = s->dataTriangleCount = 2;
  s->extent[0] = x0, s->extent[1] = y0;
  s->extent[2] = x1, s->extent[3] = y1;
  s->zMin = std::min(std::min(z[0], z[1]), std::min(z[2], z[3]));
  s->zMax = std::max(std::max(z[0], z[1]), std::max(z[2], z[3]));
}
