// The coverage TRANSFORM: every feature class of an input coverage moved into an output
// coverage (which already holds the target tics) by a transformation fitted on the tics both
// share. It completes or ends the command.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// type 1 affine, 2 projective, 3 similarity; the work array (size words) serves the polygon build.
void TRNCOV(CText in, CText out, const int32_t& type, const int32_t& size, std::span<int32_t> work);
// The tic match table: ids and input and output points of the tics both coverages have, at
// most lp of them. Status 0; -1 input tics cannot be opened; -2 output tics.
void TICMCH(CText in, CText out, std::span<int32_t> ids, std::span<double> inPts, std::span<double> outPts,
            const int32_t& lp, int32_t& n, int32_t& status);
