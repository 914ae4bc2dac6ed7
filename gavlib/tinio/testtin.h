// Test helper: a TinState over the channels of a data set's files, opened without the open
// routine so that record access can be tested on its own.
#pragma once
#include <string>

#include "gavlib/tinio/tin.h"
#include "platform/gvbase/filechan.h"
#include "platform/gvbase/heap.h"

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
  }
  ~ChannelTin() {
    int32_t m = s.openMode == 2 ? 2 : 3;
    for (MemChannel* c : {s.headerChannel, s.nodeChannel, s.zChannel, s.triangleNodeChannel,
                          s.triangleEdgeChannel, s.hullChannel, s.maskChannel, s.selectionChannel,
                          s.pairChannel})
      if (c) MEM_CloseChannel(c, m);
    GV_Free(s.path);
  }
  TinState* operator->() { return &s; }
  TinState* get() { return &s; }
};
