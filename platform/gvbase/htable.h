// Keyed record tables of the base library: fixed-length records filed under the key in their
// first bytes, kept in memory up to a process-wide limit and beyond it in the table's scratch
// file. Also the prime sizing helper and the free space of a directory.
#pragma once
#include <cstdint>

// Opens a table named by a scratch file (created only when records spill); mode 1 or 5 keep
// one record per key (a store replaces). Handle >= 0, or -1 on a bad argument.
int32_t htopen(const char* scratch, int32_t mode, int32_t keylen, int32_t reclen, int32_t expected);
// Mode 0 stores the record in buf (1, or -1 on failure); 1 tests the key (1 found, 0 not);
// 2 copies the record of the key into buf (1 found, 0 not); 4 copies the record that follows
// the key in buf in key order (1, or -2 at the end). -1 for a bad handle or mode.
int32_t htsearch(int32_t handle, char* buf, int32_t mode);
// In-memory bytes allowed over all tables before records go to the scratch files.
void htlimit(int64_t bytes);
// Closes the table, removing its scratch file.
void htclose(int32_t handle);
// The least prime not below n (2 for n below 2).
int32_t prime(int32_t n);
// Free space of the file system holding dir, in kilobytes; -1 when it cannot be asked.
int64_t kbavailable(const char* dir);
