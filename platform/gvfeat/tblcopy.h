// Copying and renaming TABLO tables and the full name of a table, for the interpreter's
// [COPY], [RENAME], [PATHNAME] and [SCRATCHNAME].
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Copies a table, both named as TABLO paths ("dir!user!table", "dir!table", "table"): its
// items and every row. 0; -1 no such source; -2 the target exists; -3 the copy failed.
void CPYINF(CText source, CText target, int32_t& status);
// Renames a table within its TABLO directory and user: 0; -1 no such table; -2 a table of the
// new name exists or the directory cannot be written.
void TBLRNF(CText oldName, CText newName, CText dir, CText user, int32_t& status);
// The full name of a table: "<TABLO directory>!<user>!<table>".
void TBLFUL(CText dir, CText user, CText table, Text full);
