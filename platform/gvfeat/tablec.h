// The TABLO routines for callers that pass NUL-terminated texts: each one adapts the call to the
// padded-text routine of the same name and gives its status (or code) as the result. Output
// texts are NUL-terminated and cut to their buffer's size.
#pragma once
#include <cstdint>

#include "platform/gvfeat/tablo.h"

// TBLPTH: the TABLO directory, user and table of a path: 0, or -1 (a bad path or a null buffer).
int32_t tblpthC(const char* path, char* dir, int32_t dirSize, char* user, int32_t userSize, char* table,
                int32_t tableSize);
// TBLOPN: the handle, record count and record length out; TBLOPN's status.
int32_t tblopnC(const char* table, const char* dir, const char* user, int32_t mode, int32_t* h, int32_t* count,
                int32_t* reclen);
// TBLEX2: the item's description into info; its code (0 absent, 1 an item, 2 a redefined item,
// 100 more for an indexed item).
int32_t tblex2C(int32_t h, const char* item, TblItem* info);
// TBLGET into a buffer of size bytes: TBLGET's status.
int32_t tblgetC(int32_t h, int32_t rec, char* buf, int32_t size);
// TBLDEC of the item in a record: the value, and the text (characters, or the number in the
// output width) into a buffer of textSize bytes: TBLDEC's status, -1 for a buffer too short.
int32_t tbldecC(const char* buf, int32_t buflen, const TblItem* item, double* value, char* text,
                int32_t textSize);
// An item's decoded value as the text a list shows: characters without trailing blanks, numbers
// and dates without leading blanks, binary and float values with the item's decimals (binary
// none), never cut. 0, or -1 when it does not fit the buffer or the type is unknown.
int32_t sprint_tablo(char* out, int32_t size, const TblItem* item, double value, const char* text);
