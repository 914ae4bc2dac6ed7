// Handles of the PIT files for the sort of the polygon build (internal to crepal).
#pragma once
#include <cstdint>

// The word-file handle of file k (0..2) of a PIT code, and forgetting it once it is closed.
int32_t pitHandle(int32_t code, int32_t k);
void pitForget(int32_t code, int32_t k);
