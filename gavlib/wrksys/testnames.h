// Test helper: numbered names for the workspace tests.
#pragma once
#include <cstdio>
#include <string>

// A name with a number (formatted, not concatenated: GCC 12 warns falsely on the latter).
inline std::string numbered(const char* prefix, int i) {
  char b[32];
  std::snprintf(b, sizeof b, "%s%d", prefix, i);
  return b;
}
