// The input-source directive handlers (status out-argument of the dispatcher): &TTY, &STOP,
// &TB, &WATCH, &SYSTEM and the search paths &ZMLPATH (kind 1), &MENUPATH (2), &GTOOL (3).
#pragma once
#include <cstdint>

#include "zml/zml/directives.h"

void ADTTY(int32_t& status);
void ADSTOP(int32_t& status);
void ADTB(int32_t& status);
void ADWATC(int32_t& status);
void ADSYST(int32_t& status);
void ADPATH(int32_t kind, int32_t& status);
