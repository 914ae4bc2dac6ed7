// The display's start and end as the windowed menu layer calls them, the screen size, and the
// message pumps of the form menus and of the base library's timer hook. Nothing in this system
// opens a graphics window: the start is always asked with flag 0.
#pragma once
#include <cstdint>

// Reads the nine display settings into the driver state ("GAVMAXBUFPOINTS" or
// "GAVMAXBUFARCS" of 0 or less count as unset); status 0. A nonzero flag (outside an embedded
// program) opens the map display's graphics window when none is current (grOpenFirstWindow).
void GVWININIT(const int32_t& flag, int32_t& status);
// Nonzero flag: no current graphics window, and every graphics frame is destroyed; 0: nothing.
void GVWINCLOSE(const int32_t& flag);
// Screen width and height in pixels.
void SCRSIZ(int32_t& width, int32_t& height);
// Handles every pending window message, then draws the buffered lines.
void MAKECURRENT();
// Base call-back 66: handles every pending window message; 1.
int32_t grTimerHook(int32_t unused);
