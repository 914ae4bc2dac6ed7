// Scratch files made safely: created at once, exclusively and readable by the owner only, in
// the temporary directory ($TMPDIR, else /tmp). Never "find a free name, then create it",
// which another user could race with a file or link of that name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Creates a new empty file named <stem><random part><ext> (all lower case, so that the
// system's lower-casing of file names keeps it) and gives its path. 0, or -1 when no file
// could be created.
int32_t gvCreateScratchFile(std::string_view stem, std::string_view ext, std::string& path);
// Opens a new scratch file without a name (gone when closed) in the temporary directory: a
// read-write descriptor, or -1.
int gvOpenAnonymousScratch();
