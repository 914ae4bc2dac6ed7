// The interpreter's stream file units: 20 open text files addressed by unit number 1 to 20,
// which the command runtime uses for usage files as well. Only reading is here so far.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Opens an existing file for reading on the lowest free unit, after environment references in
// the path are replaced: status 0 with the unit, -1 when it cannot be opened or no unit is
// free (then also the warning "zmlcop: no more units").
void zmlcop(int32_t& unit, CText path, int32_t& status);
// The next line (at most 1024 characters; a longer one comes in pieces) without its LF or
// CR LF, blank-padded into the field, and its length: status 0, -2 at the end of the file, -1
// on a read error. A unit that is not open ends the command.
void zmlcrd(const int32_t& unit, Text line, int32_t& length, int32_t& status);
// Closes the unit and frees it; a unit that is not open ends the command.
void zmlccl(const int32_t& unit);
