// Facts of tables and coverages for callers with NUL-terminated texts: a table's files, the
// tables of a TABLO directory for one user, coverage tolerances, and box comparisons.
#pragma once
#include <cstdint>
#include <string>

// Code 6: the path of the open table's data file into path (size bytes): 0, or -1 for a bad
// handle or another code.
int32_t tblgf0C(int32_t table, int32_t code, char* path, int32_t size);
// A scan of the tables of a TABLO directory that belong to the user ("GAV" when empty), in
// name order: tblscn_oC opens it (a handle above 0, or -1 when the directory cannot be read),
// tblscn_nC gives the next name (0, or -1 at the end), tblscn_cC closes it.
int32_t tblscn_oC(const char* dir, const char* user);
int32_t tblscn_nC(int32_t scan, char* name, int32_t size);
void tblscn_cC(int32_t scan);
// The value of tolerance code `code` of the coverage: 0 with the value (0 when not stored), or
// the TOLGET status.
int32_t tolgetC(const char* coverage, int32_t code, double& value);
// 0 when box a contains box b, 2 when they are disjoint, 1 otherwise; empties a box.
int32_t boxcmpC(const double a[4], const double b[4]);
void boxempC(double box[4]);
