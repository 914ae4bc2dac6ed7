// Workspaces limited to short (8.3) file names, which some file systems of the system's home
// platform impose. Linux file systems have no such limit.
#pragma once
#include <cstdint>

// 1 when the path lies in a workspace of 8.3 names; always 0 here.
int32_t is83workspaceC(const char* path);
