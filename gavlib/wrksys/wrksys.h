// Workspaces: the directories that hold coverages and their TABLO directory. Names are expanded
// to full paths (name code 0) before they are tested.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Lists the coverages of a workspace into `names`, slots of `width` characters, at most maxn
// of them (and no more than the array holds). Entries numbered below k are passed over; k comes
// back as the number of the next entry to examine, so a caller whose slots all filled calls
// again with it. Status 0; -1 not a workspace; else the directory's open status.
void WRKCOV(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width,
            int32_t& found, int32_t& status);
// Deletes a workspace with everything in it: 0; -1 not a workspace; else the deletion's status.
void WRKDEL(CText name, int32_t& status);
// Creates a workspace (the directory when missing, and its TABLO directory): 0; -1 it is a
// workspace already; else the failing step's status.
void WRKCRE(CText name, int32_t& status);
// Makes the directory current: 0; -1 current but no workspace; -2 it could not be entered.
void WRKSET(CText name, int32_t& status);
// The current directory.
void WRKGET(Text name);
