/*
 * Both arc counts share one pass over the arc records, while the label count is asked of the open
 * file; outputs are zeroed first, so a failed open reads as zero.
 */
#include "platform/gvfeat/counts.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
void countArcs(CText cov, int32_t& arcs, int32_t& segments, int32_t* maxNode) {
  arcs = segments = 0;
  if (maxNode) *maxNode = 0;
  int32_t h = 0, st = 0, rec = 0;
  ARCOPN(h, cov, 1, 1, st);
  if (!h) return;
  ArcRecord a;
  // Any nonzero status ends the loop, an error like the end, keeping the counts so far.
  while (ARCRD(h, rec, a, st), st == 0) {
    ++arcs;
    // Five vertices add 4; an arc without vertices adds 0, not -1.
    segments += std::max(a.npts() - 1, 0);
    if (maxNode) *maxNode = std::max({*maxNode, std::abs(a.from), std::abs(a.to)});
  }
  ARCCLS(h);
}
}  // namespace

void CNTARC(CText cov, int32_t& arcs, int32_t& segments, int32_t& maxNode) {
  countArcs(cov, arcs, segments, &maxNode);
}
void QKCNTA(CText cov, int32_t& arcs, int32_t& segments) { countArcs(cov, arcs, segments, nullptr); }

void CNTLAB(CText cov, int32_t& labels) {
  labels = 0;
  int32_t h = 0, st = 0;
  LABOPN(h, cov, 1, 1, st);
  if (!h) return;
  LABREC(h, labels);
  LABCLS(h);
}

void MSKRD(CText, const int32_t&, int32_t& status) { status = -1; }
double MSKSIZ(CText) { return 0; }

void RXPPRL(CText cov, CText sub, int32_t& state) {
  state = 0;
  int32_t h = 0, st = 0;
  TBLOAT(h, cov, 11, sub, 1, st);
  // A table that does not open leaves state 0.
  if (st != 0) return;
  TBLCLS(h);
  state = 2;
}
