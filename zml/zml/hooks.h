// The small routines the base library calls back: display-class hooks of the message system
// (class 1 leaves output to the base library, class 2 passes it to the windowed menu layer),
// message on/off and reset, interpreter values by number, the yes/no question, the SHOW hook,
// the prompt push and pop, and the watch echo of coordinates.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

void SMGCHK(int32_t& rows, int32_t& columns, int32_t& firstRow, int32_t& firstColumn,
            int32_t& status);
void SMGTXI();
int32_t SMGBIG();
void SMGWEE(int32_t& lines);
void SMGLOW();
void SMGHIH();
void SMGTXE();
void SMGTXT(CText line, int32_t& status);
void SMGFIL(CText file, int32_t& zero, int32_t& rows, int32_t& columns, int32_t& firstRow,
            int32_t& firstColumn, int32_t& status);
// Code 0: the display class; otherwise the windowed layer's value for the code.
int32_t ZML_VALSMG(int32_t& code);
// Screen-menu reset: no effect.
void SMGRST();
// Message output off at the level; restore the &MESSAGES state.
void ZMLMOF(int32_t& level);
void ZMLMRS();
// Reinitialises the input source and message environment.
void ZMLRST();
// The interpreter's logical (2001 to 2008) and integer (1001 to 1006, 6001, 6002) values.
int32_t ZML_ZMLLOG(int32_t& number);
int32_t ZML_ZMLINT(int32_t& number);
// Asks a yes/no question: answer ".TRUE.", ".FALSE." or the default; length in: the longest
// answer taken, out: the answer's length; status 0, -1 when the default is too long, or the
// status of a failing step.
void FUNQRY(CText question, CText deflt, Text answer, int32_t& length, int32_t& status);
// The application's SHOW hook: status 0 answered, 1 not a keyword of the application.
void APSHOW(Text answer, CText keyword, int32_t& status);
void SHOWS(CText keyword, Text answer, int32_t& status);
// Saves the prompt and sets a new one (the length as given, untrimmed); restores it.
void ZMLSPR(CText text, int32_t& length);
void ZMLRPR();
// Makes the terminal the current source; returns from the current source.
void ZMLTTY();
void ZMLEND();
// The watch echo of a coordinate line.
void ZMLWCO(CText text);
