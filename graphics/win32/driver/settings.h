// The display switches, one reader a variable, read from the environment without trimming; a
// value "begins with" a word when its first letters are the word's, ignoring case.
#pragma once
#include <cstdint>

#include "graphics/win32/driver/colorfile.h"

int grEnvCanvasColor();      // "CANVASCOLOR": 0 white, 1 black (default)
int grEnvBackingStore();     // "USEBACKINGSTORE": off gives 0, else 1
int grEnvUseDrawBuffer();    // "GAVUSEDRAWBUFFER": off gives 0, else 1
int grEnvMaxBufPoints();     // "GAVMAXBUFPOINTS": a decimal integer, default 12000
int grEnvMaxBufArcs();       // "GAVMAXBUFARCS": a decimal integer, default 1500
int grEnvMdiApp();           // "GAVMDIAPP": on gives 1, else 0
int grEnvPen();              // "GVPEN": off gives 0, else 1
int grEnvDynamicPan();       // "GAVDYNAMICPAN": on in the program "GAVEDIT" only
int grEnvCrosshairColor();   // "CROSSHAIRCOLOR": a colour-file name as a colour value, default white
int grEnvPanZoom();          // "GAVPANZOOM": off gives 0, else 1
int grEnvWindowStats();      // "GAVWINDOWSTATS": off gives 0, else 1
// The canvas colour reported in embedded mode; returns it.
int grEnvSetEmbeddedCanvasColor(int colour);
// Marks the display as embedded in a host, whose canvas colour then holds (off by default).
void grEnvSetEmbedded(bool on);
// Whether the display is marked embedded (the display start then opens no graphics window).
bool grEnvIsEmbedded();
