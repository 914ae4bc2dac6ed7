// Map libraries: the table "LIBRARIES" lists each library's directory; a library's "layers"
// table names its layers' coverages. One walk over a layers table at a time.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

constexpr int32_t kMllMaxWanted = 500;

// The directory of the library (name compared in upper case): 0; -1 "LIBRARIES" cannot be
// opened (reported); -2 no such library.
void LDREAD(CText library, Text path, int32_t& status);
// Opens the library's tile-index attribute table (code 1) or its "layers" table (code 2) for
// reading: the status of TBLOPN. Any other code is FATAL "Illegal code".
void MLOPEN(CText library, const int32_t& code, int32_t& channel, int32_t& count, int32_t& third,
            int32_t& status);
// Starts a walk for the wanted layer names (each `width` characters, count of them; more than
// 500 are cut with a message): 0, or -1 when the layers table cannot be opened. A walk still
// open is closed first.
void MLLSTA(CText library, CText wanted, const int32_t& width, const int32_t& count, int32_t& status);
// The next wanted layer: its name, coverage and feature-class code; end 1 when none is left.
void MLLNXT(Text layer, Text coverage, int32_t& code, int32_t& end);
// Closes the walk's table.
void MLLEND();
// The directory of an archive library "database.library" (one leading dot ignored): 0; -1 no
// dot, or a library part that is empty, absolute or holds ".."; -2 unknown database.
int32_t vx_library_path(const char* name, char* path, int32_t pathlen);
void VXLBPT(CText name, Text path, int32_t& status);
// Sets the integer to 0.
void ZERINT(int32_t& value);

// The feature-class code of a coverage from its classes 1, 2 and 3 (CFCEXI answering 2).
int32_t mllClassCode(CText coverage);
// Whether a part of an archive name can be used as a path component below a location.
bool mllSafePart(const char* part, std::size_t len);
