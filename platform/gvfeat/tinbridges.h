// NUL-terminated forms of the feature library's routines that the TIN library calls.
#pragma once
#include <cstdint>

// Makes sure the TABLO directory of the data set's workspace exists (CREIFT): 0 or -1.
int32_t creiftC(const char* name);
