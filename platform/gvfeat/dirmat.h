// The TABLO table listing of a directory, written to the paged output.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Writes the names of the live tables of the TABLO directory whose name matches the pattern
// (blank or "*": all; case folded) and whose user is the user given (blank: any), sorted, one
// a line: 0; -1 no TABLO directory there; -2 its directory file is damaged; 1 the user quit the
// paging.
void DIRMAT(CText dir, CText user, CText pattern, int32_t& status);
