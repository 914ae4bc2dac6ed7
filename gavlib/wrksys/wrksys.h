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
// The same protocol for TINs (in any existing directory), stacks (in a workspace) and images
// (files or directories the image library identifies, with their format names).
void WRKTIN(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width,
            int32_t& found, int32_t& status);
void WRKSTK(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width,
            int32_t& found, int32_t& status);
void WRKIMG(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width, Text formats,
            const int32_t& fwidth, int32_t& found, int32_t& status);
// Deletes a workspace with everything in it: 0; -1 not a workspace; else the deletion's status.
void WRKDEL(CText name, int32_t& status);
// Creates a workspace (the directory when missing, and its TABLO directory): 0; -1 it is a
// workspace already; else the failing step's status.
void WRKCRE(CText name, int32_t& status);
// Makes the directory current: 0; -1 current but no workspace; -2 it could not be entered.
void WRKSET(CText name, int32_t& status);
// The current directory.
void WRKGET(Text name);
// Copies a workspace and settles the copy's file-name format against the 8.3 switch: 0; -1 the
// source is no workspace; -2 the target is a workspace or an existing directory; -3 the copy
// failed; -4 the externalling or the format conversion failed (or the conversion was refused).
void WRKCPY(CText from, CText to, int32_t& status);
// Renames a workspace: 0; -1 a refusal or a failed rename; else the externalling's status.
void WRKRNM(CText from, CText to, int32_t& status);
// Externals one coverage with the command text logged: 0; -1 no such data set; -10 the TABLO
// registration failed.
void EXTCMD(CText name, CText command, int32_t& status);
// EXTCMD with the command text "external " and the name.
void EXTERNL(CText name, int32_t& status);
// Externals every data set of the workspace (depth first, coverage directories not searched),
// in batches of at most 199; the status of the last one externalled at the end, 0 for none.
void externalAll(CText workspace, int32_t& status);
