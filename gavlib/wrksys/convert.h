// Conversion of a workspace between the "PRE-7.0" file names (no extensions, TABLO files like
// gav007dat) and the "NEW" names (8.3: coverage files end in ".adf", gav0007.dat). Every file of
// the workspace is renamed and the TABLO directory files are rewritten; no data changes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gvbase/field.h"

// Code 1 converts NEW to PRE-7.0, code 2 PRE-7.0 to NEW. -1 when the directory does not exist
// or the user interrupted (during this or an earlier conversion of the process), else 0; the
// outcome of a conversion that was tried is told by its messages.
int CONVERTWORKSPACE(int32_t code, const char* path);
// The same for a blank-padded path; status is CONVERTWORKSPACE's result.
void CVTWRK(const int32_t& code, CText path, int32_t& status);

// The name a file of a coverage, grid or stack directory takes in the other format; empty
// when it keeps its name.
std::string cvwNameToNew(const std::string& name);
std::string cvwNameToOld(const std::string& name);
// The same for a file of a TIN directory.
std::string cvwTinName(bool toNew, const std::string& name);

// The interrupt of a conversion: what the interrupt handler does (tests call it directly).
void cvwOnBreak(int);
bool cvwBroken();
// Whether the last CONVERTWORKSPACE was eligible and converted the workspace completely (it
// answers 0 for a refused or failed conversion too).
bool cvwLastConverted();
void cvwResetBreakForTests();
