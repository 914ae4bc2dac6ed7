// The paged report: lines of a listing written one by one; a nonzero status from P23WRT means
// the user quit the paging and the listing stops.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

void P23INI();
// Writes the first `length` characters of the text (0 or less: up to its last non-blank).
void P23WRT(CText text, int32_t length, int32_t& status);
void P23END();
// One report line: the template filled with the queued message values (MESSUB) in a
// 79-character field, written with P23WRT; false once the user quit the paging.
bool gvReportLine(const char* templ);
