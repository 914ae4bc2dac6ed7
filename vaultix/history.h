// History-enabled coverages of Vaultix libraries: history turned on and off for a coverage and
// its feature classes, and the history state of a coverage, a library layer and a library.
// A class keeps history when its attribute table has the item "create__id" and a history
// table; the coverage's historical feature files lie in its history counterpart.
// States: 1 history-enabled, 0 not, -97 mixed, another negative value an error.
#pragma once
#include <cstdint>
#include <string>

int32_t vx_history_enable(const char* coverage);
int32_t vx_history_enable_class(const char* coverage, int32_t cls, const char* subclass);
int32_t vx_history_disable(const char* coverage);
int32_t vx_history_drop(const char* coverage, int32_t dropItem);
int32_t vx_history_disable_class(const char* coverage, int32_t cls, const char* subclass);
int32_t vx_history_drop_class(const char* coverage, int32_t cls, const char* subclass, int32_t dropItem);
// Class 0: the path names a plain TABLO table.
int32_t vx_history_class_state(const char* path, int32_t cls, const char* subclass);
int32_t vx_history_state(const char* coverage);
int32_t vx_history_layer_state(const char* location, const char* library, const char* coverage);
int32_t vx_history_library_state(const char* location, const char* library);
int32_t vx_history_seed_polygons(const char* coverage, const char* history);
