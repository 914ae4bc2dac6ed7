// Item indexes of TABLO tables: which items are indexed and where an item's index file lies.
// TBLEX2 answers 100 more than its code for an item that the table's index list names.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The item's position among the table's items (ordinary ones first, then the redefined ones,
// from 1); 0 for an unknown item or a bad handle.
void TBLORD(const int32_t& h, CText item, int32_t& ordinal);
// The path of the table's index file for an item position: 0, or -1 for a bad handle, a table
// not opened from its directory, a position out of range or a field too short.
void TBLCNM(const int32_t& h, const int32_t& ordinal, Text name, int32_t& status);
// The item-lookup switch (1 at start): kept for the callers that set and restore it around a
// lookup; no lookup of these tables depends on it, since an item has only its one name form.
void TBLXTD(const int32_t& flag);
int32_t tblxtdState();
