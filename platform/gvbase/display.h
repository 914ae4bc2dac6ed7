// Terminal and display upkeep around the interpreter's line reads. The console keeps no
// command window or display list, so these have nothing to do here.
#pragma once

// Close and reopen the command window around a line request (recorded only: the console has
// no command window).
void CMCLOS();
int gvCmclosCount();
void CMOPEN();
// Bring the terminal display and the graphics display up to date.
void TTDISP();
void UPDDISP();
// End the message system and the paged writer when the interpreter quits.
void MESQIT();
void P23QIT();
