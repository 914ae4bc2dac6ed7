// NUL-terminated forms of the file and directory tests, and the folding of a path into the
// form in which the environment compares names.
#pragma once
#include <cstdint>

// 1 when the path is a directory, else 0.
int32_t dexistC(const char* path);
// Creates the directory (its parent must exist): 0, or -1 on failure.
int32_t dcreatC(const char* path);
// 1 when a file (of any kind) of that path exists, else 0.
int32_t mexistC(const char* path);
// Folds the path in place: its last component lower-cased, as data sets are named; directories
// keep their case, and a path that exists as typed is left as typed.
void chrflwC(char* path);
