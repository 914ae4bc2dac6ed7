// The statement pipeline: the statement reader SRCGET over the current source, the statement
// loop ZMLRDL (parking, substitution, [function] expansion, directive dispatch), and the
// read-execute loop ZMLRDX that delivers one plain command line per request with its in-line
// expansions and command repetitions.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The next statement into the line buffer: status 0 (length 0 an empty statement), -1 error
// reported, -2 the source is exhausted.
void SRCGET(int32_t& status);
// Runs statements until a plain line is in the line buffer or a directive suspended.
void ZMLRDL();
// One request for a command line: request 0 in for a new one (or the code just served);
// 0 out with the line, else a request code to serve first.
void ZMLRDX(Text line, int32_t& request);
// Splits the deferred text off an &IF, &ELSE or &DO statement (after &THEN, &ELSE, &WHILE,
// &UNTIL or &REPEAT), to be substituted only when it runs; status 0 or -1.
void ZMLTCN(int32_t& status);
// Variable substitution in the line buffer; status 0 or -1.
void ZMLVAR(int32_t& status);
// Abbreviation expansion of the first word of the line.
void ZMLABB(Text line, int32_t& n, int32_t& status);
// [function] expansion of line(1..n) within nmax characters; status 0, -1 or 2 (reported).
void ZMLFUN(int32_t& status, Text line, int32_t& n, const int32_t& nmax);
// Strips a "/*" comment: the length becomes the trimmed length of the text before it.
void SRCUNC(Text line, int32_t& length);
// Echo of the statement when &ECHO is on.
void ZMLECX();
// Applies the &SEVERITY action of the condition the last statement or command raised, if any.
void ZMLSEV();
// Shows an executed line under &ECHO &ON or &BRIEF with its thread, source and line number
// (never for an encoded file).
void ZMLECO(CText line);
