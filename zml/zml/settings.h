// Directive handlers of the language and format settings (&SETCHAR, &LISTCHAR, &FORMAT,
// &DATE_FORMAT, &CODEPAGE, &TRANSLATE, &TEST), of the workspace, station and reply directives
// (&WORKSPACE, &STATION, &DELVAR, &LISTFILES, &SHOW, &IACRETURN) and of the file conversions
// (&ENCODE, &CONV_WATCH_TO_ZML). Each takes the dispatcher's status out-argument.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"
#include "zml/zml/directives.h"

void ADSETC(int32_t& status);
void ADLSTC(int32_t& status);
void ADFMT(int32_t& status);
void ADDFMT(int32_t& status);
void ADSETCPG(int32_t& status);
void ADTRAN(int32_t& status);
void ADTEST(int32_t& status);
void ADWORK(int32_t& status);
void ADSTAT(int32_t& status);
void ADDELV(int32_t& status);
void ADLSTF(int32_t& status);
void ADSHOW(int32_t& status);
void ADIACRET(int32_t& status);
void ADENCO(int32_t& status);
void ADCWTZ(int32_t& status);
// Reads the two strings of a &SETCHAR pair (unquoted): status 0, -1 missing or empty, -2 equal
// when upper-cased.
void ZMLGT2(Text begin, int32_t& beginLength, Text end, int32_t& endLength, int32_t& status);
// Reads one &SETCHAR string: status 0 or -1.
void ZMLGT1(Text text, int32_t& length, int32_t& status);
// Finds the station file of the name (name code -13) and runs it with the argument text:
// status 0, -1 when there is none, or the opener's status.
void SRCSTA(CText name, CText args, int32_t& status);
