// Nothing to keep up on a console: output is flushed line by line.
#include "platform/gvbase/display.h"

#include <cstdio>

void CMCLOS() {}
void CMOPEN() {}
void TTDISP() { std::fflush(stdout); }
void UPDDISP() {}
void MESQIT() { std::fflush(stdout); }
void P23QIT() {}
