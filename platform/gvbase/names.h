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
// The installation root: $GAVHOME, else the share directory of the build.
std::string gvHome();
// The installation directory ($GAVHOME, as gvHome gives it) into the field.
void GETEXE(Text dir);
