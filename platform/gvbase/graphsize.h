// The size of the graphics window the base library plots into, as the display driver reports
// it whenever a canvas becomes the current drawing surface.
#pragma once
#include <cstdint>

// Records the client width and height in pixels and the external window id.
void IGLRESIZE(int32_t& width, int32_t& height, int32_t& window);
// The last size recorded (0, 0 and -1 before any).
void gvGraphicsWindowSize(int32_t& width, int32_t& height, int32_t& window);
