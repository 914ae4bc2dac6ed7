// The 8.3 switch: whether data sets are created with the NEW (8.3) file names. It is a setting:
// GAV_NAMES83=0 turns it off (PRE-7.0 names); on by default.
#pragma once
#include <string>

#include "platform/gvbase/field.h"

bool YES83ISON();
void gvSetNames83(bool on);
// True when the workspace of the probe path (a name inside the workspace) keeps its tables in
// the NEW format: its TABLO directory holds "gav.dir", or holds no directory file and the switch
// is on.
bool IS83WORKSPACE(const std::string& probe);
// Forgets what was learnt about workspaces' formats; the switch returns to its setting.
void RESET83();
