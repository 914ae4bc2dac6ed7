// Operating-system commands of the interpreter (&SYSTEM, the end of a &DATA block). TABLO and command-processor lines run as programs without a shell;
// every other line goes to the system shell.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Runs one command line (1024 characters at most) with an optional input file (blank: none),
// which becomes the command's standard input. Status 0 after the line ran; the existence
// test's nonzero status when the input file does not exist (nothing runs); -10 when the TABLO
// directory cannot be entered.
void OSEXEC(CText line, CText input, int32_t& status);
// Runs TABLO in a directory: "*" the current one, blank the default TABLO directory, else the
// directory named; input and output file blank for none. Status 0, or -10 with the message
// "TABLO directory cannot be accessed." when the directory cannot be entered.
void OSTABLO(CText directory, CText input, CText output, int32_t& status);
