// Switching the base library's messages off and on around work whose messages the user should
// not see (a listing that opens many coverages).
#pragma once
#include <cstdint>

// Code 0 switches messages back on; 1 switches informational messages off, 2 also warnings and
// non-fatal messages (errors always show).
void mesoffC(int32_t code);
