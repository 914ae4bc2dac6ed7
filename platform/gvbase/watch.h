// The watch file: while one is open, the interpreter records the commands and answers of a
// session in it (ECHLIN), and may take back the command line it wrote last (ECHBAK).
#pragma once
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// Writes the first `length` characters of the text as one line of the watch file (0 or less:
// up to its last non-blank character); nothing when no watch file is open.
void ECHLIN(CText text, int32_t length);
// Removes the line that the last ECHLIN wrote; once only, nothing when there is none.
void ECHBAK();

// The watch file as the message system keeps it: mode 1 closes it, 2 creates the named file,
// 3 appends to it; status 0, or -1 when the file cannot be opened.
void MESWAT(int32_t mode, CText name, int32_t& status);

// Opens the watch file, replacing or appending to what it holds: 0, or -1 when it cannot be
// written. An open watch file is closed first.
int gvWatchOpen(const std::string& path, bool append);
// Closes the watch file (nothing when none is open).
void gvWatchClose();
bool gvWatchActive();
const std::string& gvWatchName();
