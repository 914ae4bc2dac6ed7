// Map-library names of the base library: the paths of a library's tables and data sets, the
// host form of a name, and the access test.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The path for a library directory and an item name by code: 0 the data set <library>/<name>;
// 1 the directory of the library's "layers" table (the library itself); 2 its tile-index
// coverage <library>/index; 101 the directory of the table of libraries, <GAVHOME>/tablo (the
// library and name are not used). Other codes give a blank path.
void MLNAME(CText library, CText name, Text path, const int32_t& code);
// MLNAME for NUL-terminated texts (path of size bytes, cut to fit).
void mlnameC(const char* library, const char* name, char* path, int32_t size, int32_t code);
// The host form of a name (code 0): lower case, and every character other than a letter, a
// digit, "_", ".", "/" or a blank becomes "_", so that it is a plain file name on every host.
void HSTNAM_F(CText name, Text out, const int32_t& code);
// Access test of a path: mode 0 exists, 4 readable, 2 writable (as access(2)): status 0 when
// it passes, -1 otherwise.
void EUIACC(CText path, const int32_t& mode, int32_t& status);
// For tests, which run as root: a hook that answers in place of access(2); empty: the system.
using AccessHook = int32_t (*)(const char* path, int32_t mode);
void gvSetAccessHook(AccessHook hook);

// Directory listing, path and deletion forms for NUL-terminated callers. dopenC: a handle above
// 0, or -1. dentscC: the next entry's file name (not its path) into name of namelen bytes and
// its kind (1 file, 2 directory): 0, -1 at the end. esubC: dir joined with sub.
int32_t dopenC(const char* dir);
int32_t dentscC(int32_t handle, char* name, int32_t namelen, int32_t* kind);
void dcloseC(int32_t handle);
void esubC(const char* dir, const char* sub, char* out, int32_t outlen);
// Deletes a directory with its contents: 0 or -1.
int32_t ddeletC(const char* dir);
