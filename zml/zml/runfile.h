// Running ZML files: opening one as the current source and the base library's entries for the
// start-up file and for tools found along the &GTOOL path.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Opens the ZML file at the path (no search) as the current source over the present one:
// through the file cache when it takes the file, else directly, recognising an encoded file by
// its extension and header. Status 0; the open's status; or -1 after "Cannot read encoded ZML
// file %1%".
void srcOpenZmlFile(CText path, int32_t& status);
// SRCFIL for the base library (call-back 59).
void ZMLFIL(CText name, CText args, int32_t& status);
// Runs the start-up file of that name found along the start-up path; nothing when there is
// none; "Unable to read ZML startup file %1%" when it cannot be run (call-back 18).
void ZMLSTU(CText name);
// A command line whose first word is a tool along the &GTOOL path becomes the pending
// statement "&RUN <path> <rest of the line>": status 0; -1 when the word is no tool or names a
// directory (call-back 20).
void ZMLATL(CText line, int32_t& status);
// Lists the tools of the &GTOOL path whose names start with the prefix, four to a line of the
// paged output (call-back 29).
void ZMLLAT(CText prefix);
