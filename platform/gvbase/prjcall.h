// The base library's projection services: the ids and signature of the projection call table
// (the coverage projection-file reader and writer) and the datum-set selector.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Projection call ids: 0 and 2 the projection-file reader, 1 and 3 the writer.
constexpr int32_t kProjectReader = 0;
constexpr int32_t kProjectWriter = 1;
constexpr int32_t kProjectReader2 = 2;
constexpr int32_t kProjectWriter2 = 3;

// Reader and writer share one argument list; the reader fills the values, the writer takes them.
using ProjectFileCall = void (*)(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift,
                                 double& yshift, int32_t& quadrant, int32_t& projection,
                                 int32_t& zone, int32_t& units, double& unitsFactor,
                                 int32_t& zunits, double& zunitsFactor, Text zunitsName,
                                 int32_t& spheroid, std::span<double> parameters, Text format,
                                 int32_t& densifyFlag, double& densifyDistance,
                                 int32_t& generalizeFlag, double& generalizeDistance,
                                 int32_t& datum, int32_t& status);

// The datum-set selector (1: the first datum set, anything else the second); starts at 0.
int32_t PRJ_GET_CMD1();
void PRJ_SET_CMD1(int32_t selector);
