// Nothing to keep up on a console: output is flushed line by line.
#include "platform/gvbase/display.h"

#include <cstdio>

namespace {
int g_cmclos = 0;
}
void CMCLOS() { ++g_cmclos; }
int gvCmclosCount() { return g_cmclos; }
void CMOPEN() {}
void TTDISP() { std::fflush(stdout); }
void UPDDISP() {}
void MESQIT() { std::fflush(stdout); }
void P23QIT() {}
