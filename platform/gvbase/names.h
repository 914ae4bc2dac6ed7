// Product file names: ANAME expands a name by its name code into a path. Every code the system
// uses is one row of the table in names.cpp.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// Expands the name by the code into the path field (blank when the code is unknown).
void ANAME(CText name, Text path, int32_t code);
void anameC(const char* name, char* path, int32_t pathlen, int32_t code);
// The same as a string.
std::string gvExpandName(std::string_view name, int32_t code);
// Expands a coverage and subclass name by the code into the path of a subclass file (blank
// when the code is unknown).
void FNAME(CText cover, CText subclass, Text path, int32_t code);
std::string gvExpandSubclassName(std::string_view cover, std::string_view subclass, int32_t code);
// The absolute form of a path with "." and ".." taken as the file system takes them: ".." leaves
// the directory that the path before it leads to (through links), so "a/.." is the current
// directory only when a is a directory there. Where the file system could not go on (a ".."
// after a name that does not exist) the rest stays as typed, so that every use of the path fails
// as the file system fails it, instead of making something elsewhere.
std::string gvResolvedPath(std::string_view path);
// The installation root: $GAVHOME, else the share directory of the build.
std::string gvHome();
// The installation directory ($GAVHOME, as gvHome gives it) into the field.
void GETEXE(Text dir);
