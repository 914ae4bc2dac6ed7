// Directive handlers: block control (&IF, &ELSE, &SELECT, &WHEN, &OTHERWISE, &END), the
// variable, echo and message directives, and the usage texts. Each takes the status out-argument
// of the dispatcher; the statement line and its position are those of ZMLCMN.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"
#include "zml/zml/directives.h"

// True when the current source is a ZML file, or (mode 1) a terminal line being run statement
// by statement; otherwise "<directive> is valid in ZML files only" / "... or between line
// delimiters only" and status -1.
bool ZMLOKD(int32_t mode, int32_t& status);
// Scans line(1..n) from pos to the separator outside quotes. kind 1 end of line, 2 a token,
// 4 nothing before the separator, 5 longer than the token field.
void SCNCHR(char separator, CText line, int32_t n, int32_t& pos, Text token, int32_t& length,
            int32_t& kind);
// Skips one unexecuted statement or construct of the current source.
void ZMLSKP();
// The post-statement steps of &IF/&ELSE and &SELECT frames.
void ZMLIFU();
void ZMLSLU();
// Writes the usage text of a directive code (1-67) or a function code plus 100 (101-200).
void ZMLUSG(int32_t code);
// True after &TERMINAL has set a terminal type; else "A terminal type has not been set" and
// status -1.
bool ZMLOKT(int32_t& status);

void ADIF(int32_t& status);
void ADELSE(int32_t& status);
void ADSELE(int32_t& status);
void ADWHEN(int32_t& status);
void ADOTHE(int32_t& status);
void ADEND(int32_t& status);
void ADGOTO(int32_t& status);
void ADSET(int32_t& status);
void ADTYPE(int32_t& status);
void ADECHO(int32_t& status);
void ADABBR(int32_t& status);
void ADPT(int32_t& status);
void ADMESS(int32_t& status);
void ADLSTV(int32_t kind, int32_t& status);
void ADSEVE(int32_t& status);
// Pushes the current source and runs the ZML file found along the ZML path with its argument
// text (a single blank when none); status 0 or -1 when it cannot be found or opened.
void SRCFIL(CText name, CText args, int32_t& status);
void ADRUN(int32_t& status);
void ADARGS(int32_t& status);
void ADRETU(int32_t& status);
void ADRUNW(int32_t& status);
void ADUSAG(int32_t& status);
void ADCOMM(int32_t& status);
// &DESCRIBE <geo_dataset> (describe.cpp).
void ADDESC(int32_t& status);
// &GETPOINT, &PUSHPOINT, &GETLASTPOINT, &FLUSHPOINTS (through the request block).
void ADGETP(int32_t& status);
void ADPUSH(int32_t& status);
void ADGETL(int32_t& status);
void ADFLUS(int32_t& status);
// &DATA opens a block whose lines go to a scratch file; ZMLDTX ends it: mode 1 runs its
// command on the file (at &END), 0 abandons it (its source ended first).
void ADDATA(int32_t& status);
void ZMLDTX(int32_t mode);
void ADSYST(int32_t& status);

