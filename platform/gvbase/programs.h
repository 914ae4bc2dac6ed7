// Starting other programs: PRGEXE runs a program with its words as arguments and no shell;
// OPRSYS hands a command line to the system shell (sh -c). Standard output is flushed first,
// so that lines already shown stay before the program's own.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gvbase/field.h"

// Runs the program named by the first word of the line, the other words its arguments
// (quotes ' and " group a word and are removed). mode 1 starts it and waits for its end, 3
// starts it without waiting. A non-blank input file becomes its standard input, a non-blank
// output file its standard output (created or emptied). Status 0 when it was started, -1 when
// it could not be (no word, a file that cannot be opened, no such program).
void PRGEXE(CText line, int32_t mode, CText input, CText output, int32_t& status);
// Runs the command line through the system shell and waits; a blank line starts the user's
// own shell ($SHELL, else /bin/sh) on the terminal.
void OPRSYS(CText command);
// OPRSYS with the file as the command's standard input, opened here, so that its name never
// becomes part of the shell text. Status 0 when the shell ran, -1 when the file or the shell
// could not be opened.
void gvShellWithInput(std::string_view command, std::string_view input, int32_t& status);
// The exit status of the last program that PRGEXE or OPRSYS waited for (-1 when it ended by
// a signal or could not start).
int32_t gvLastExitStatus();
// The words of a program line as PRGEXE splits them.
std::vector<std::string> gvCommandWords(std::string_view line);
