// Switching the base library's messages off and on around work whose messages the user should
// not see (a listing that opens many coverages).
#pragma once
#include <cstdint>

// Code 0 switches messages back on; any other code switches informational, warning and
// non-fatal messages off (errors still show).
void mesoffC(int32_t code);
