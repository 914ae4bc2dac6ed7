// Hash tables of the base library: records of a fixed length filed under the key in their first
// bytes. The scratch name given at the open names the table only; records are kept in memory.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Opens a table: mode 1 one record per key (a store replaces), any other mode several records
// per key in the order stored; key and record lengths in bytes; at most `entries` records.
// Status 0 with the handle, -1 on a bad argument or when no handle is free.
void HSHOPN(CText scratch, const int32_t& namelen, const int32_t& mode, const int32_t& keylen,
            const int32_t& reclen, const int32_t& entries, int32_t& handle, int32_t& status);
// Operation 0 stores the record (status -1 when the table is full); 2 fetches the first record
// of the key in the record's first bytes (found 1, status 0; found 0, status -1 when none);
// 4 fetches the next record of the same key (found 1 and status 0 while more follow, found 0
// and status -1 with the last one). The record span must hold the record length.
void HSHFUN(const int32_t& handle, std::span<char> record, const int32_t& operation,
            int32_t& found, int32_t& status);
// Closes the table and forgets its records.
void HSHCLS(const int32_t& handle);
