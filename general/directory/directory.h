// Directory listings of the environment on the paged output: the data sets of a workspace, the
// tables of a TABLO directory, the classes of a coverage and the archive's databases, libraries
// and layers.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Kinds: 1 coverages, 2 TINs, 3 grids, 4 TABLO tables, 5 classes of a coverage, 6 stacks,
// 7 images, 8 archive databases, 9 libraries of a database, 10 layers of a library. A name
// ending in "*" lists its directory filtered by the file part. Status 0; -1 the place does
// not exist; else the status of the listing routine.
void DIRFEA(CText name, const int32_t& kind, int32_t& status);
// Called once at the end of a coverage's class listing; does nothing.
void DRFEA2(CText name);
