// Usage lines of the base library: MESCMD names the command whose usage follows, USAGE writes
// its first line ("Usage: NAME line") and USAGEC each further line, indented under the first.
#pragma once
#include "platform/gvbase/field.h"

void MESCMD(CText name);
void USAGE(CText line);
void USAGEC(CText line);
