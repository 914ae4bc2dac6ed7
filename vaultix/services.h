// Services of the Vaultix client: workspace tests and listings, the sorted feature-class list
// of a coverage, its network-index test, a map library's tables and datetime texts. Texts are
// NUL-terminated; the command runtime's blank-padded routines are converted at this boundary.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "vaultix/archives.h"  // VxResult

// One feature class of a coverage: class code (1 point, 2 arc, 3 polygon, 4 node,
// 6 annotation, 7 section, 8 route, 11 region) and its subclass (empty for the others).
struct VxFeatureClass {
  int32_t code = 0;
  std::string subclass;
};

int32_t vx_is_workspace(const char* name);
// The current workspace (at most 128 characters) into buffer (129 bytes); the buffer.
char* vx_current_workspace(char* buffer);
int32_t vx_create_workspace(const char* name);
// Up to max coverage names (full paths) of the workspace; running is the number of the next
// directory entry to examine (1 to start) and comes back advanced.
int32_t vx_list_coverages(const char* workspace, int32_t max, int32_t& running, std::vector<std::string>& names,
                          int32_t& count);
// 1 when both network-index files of the coverage exist, else 0.
int32_t vx_network_indexed(const char* coverage);
// The coverage's feature classes, the highest class code first: status 0; -17 "Invalid
// coverage name."; -38 "Unable to access coverage %1%." (not reported; in the result).
VxResult vx_get_fclass_list(const char* coverage, std::vector<VxFeatureClass>* list, int32_t& count);
void vx_free_fclass_list(std::vector<VxFeatureClass>* list, int32_t count);
// MLOPEN of the library directory (code 2: its layers table).
int32_t vx_open_library_table(const char* library, int32_t code, int32_t& table, int32_t& count, int32_t& third);
// 0 with the time in seconds since 1970 ("", blank, "#" and "NOW" in any case: now), or -17
// with 0.
int32_t vx_parse_datetime(const char* text, std::time_t& time);
