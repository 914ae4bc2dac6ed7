// Directory reading and deletion of the base library. Entries come back as full paths with a
// kind (1 a file, 2 a directory), sorted by name so that listings are the same on every run.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Opens a directory for reading its entries: handle out, status 0 or -1.
void DOPEN(CText dir, int32_t& handle, int32_t& status);
// The next entry: its path (the directory joined with the entry) and kind; status 0, -1 at
// the end of the directory, -2 for a handle that is not open.
void DENTRY(const int32_t& handle, Text path, int32_t& kind, int32_t& status);
// The scanning form of DENTRY: the same entries and statuses (-2 also for a read error).
void DENTSC(const int32_t& handle, Text path, int32_t& kind, int32_t& status);
void DCLOSE(const int32_t& handle);
// Deletes a directory with everything in it (links are removed, not followed): 0 or -1.
void DDELET(CText dir, int32_t& status);
