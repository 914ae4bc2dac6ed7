// File and directory tests of the base library. Status 0 means yes / done, nonzero no / failed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gvbase/field.h"

void AEXIST(CText name, int32_t& status);  // 0 when a file or directory of that name exists
// The form on a NUL-terminated name: 1 when a file or directory of that name exists, else 0.
int32_t aexistC(const char* name);
void MEXIST(CText name, int32_t& status);  // 0 when it exists
void DEXIST(CText name, int32_t& status);  // 0 when it is a directory
void ADELET(CText name, int32_t& status);  // 0 when the file was deleted
// Gives a created file its access rights (owner read and write, others read).
void SETACL(CText name, int32_t& status);

// The path with only its last component lower-cased (upper-cased); directories keep their case.
std::string gvLowerName(std::string_view path);
std::string gvUpperName(std::string_view path);
// The same for a name the user typed: the lower-cased form, unless that names nothing and the
// name as typed names a file or directory (the file system tells case apart): then as typed.
std::string gvLowerNameOrTyped(std::string_view path);
