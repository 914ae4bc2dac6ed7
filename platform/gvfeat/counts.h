// Feature counts of a coverage for its description: arcs with their segments (and the highest
// node number in the full count), label points, and the edit-mask queries (the substitute
// keeps no edit masks, so those always answer "none").
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"
#include "platform/gvfeat/coverage.h"

// Arcs, segments (vertices less one per arc) and the highest from- or to-node number.
void CNTARC(CText cov, int32_t& arcs, int32_t& segments, int32_t& maxNode);
// The same counts without the node numbers.
void QKCNTA(CText cov, int32_t& arcs, int32_t& segments);
// Label points.
void CNTLAB(CText cov, int32_t& labels);
// The edit mask of a code: status 0 when the coverage has one; -1 here, always.
void MSKRD(CText cov, const int32_t& code, int32_t& status);
// The area the edit mask covers: 0 here.
double MSKSIZ(CText cov);
// The topology state of a region subclass: 0 no regions, 1 preliminary, 2 built. Regions of
// the substitute are kept with their topology, so a subclass with an attribute table is 2.
void RXPPRL(CText cov, CText sub, int32_t& state);
