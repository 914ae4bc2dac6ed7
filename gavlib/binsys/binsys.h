// Spatial index files of a coverage, one a feature class: 1 points, 2 arcs, 3 polygons,
// 4 an annotation subclass, 5 a region subclass. Writing features makes an index stale, so
// code that adds features asks whether the index exists and deletes it.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// exists 1 when the index of the class (and subclass) is there, else 0. Status 0; -1 the
// coverage has no readable boundary ("Coverage ... does not exist."); -2 class not 1 to 5.
void BINEX2(CText cover, CText subclass, int32_t cls, int32_t& exists, int32_t& status);
// BINEX2 for a class without subclass.
void BINEXI(CText cover, int32_t cls, int32_t& exists, int32_t& status);
// Deletes the index of the class, or of every class for 0 (all subclasses of 4 and 5).
// Status 0; -1 the boundary is unreadable; -2 an index could not be deleted; -3 a subclass
// list could not be opened. Each failure is reported as a non-fatal message.
void BINDEL(CText cover, int32_t cls, int32_t& status);
