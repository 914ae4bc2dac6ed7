// The driver palette of an indexed display: one logical palette laid out by the colour table,
// selected and realized into every DC the driver draws on, its user entries animated in place;
// and the colour conversion of a ColorSpec into a colour value.
#pragma once
#include <cstdint>

#include "graphics/win32/driver/colorfile.h"
#include "graphics/win32/xlib/xlib.h"

// Sets the palette block up for the display of the window (again for every frame); 1.
Status16 palInit(HWND window);
// Deletes the palette and its memory when the block was set up.
void palRelease();
// Lays the palette out for the block's size; 0 below 256 entries (no palette), else 1.
Status16 palCreate();
// Bits per pixel as the driver counts them: 4, 8 or 24.
Status16 palDisplayDepth(HDC dc, int16_t& depth);
int16_t palDepthFromCaps(int bitsPerPixel, int planes);
// 1 when the display has no palette.
int32_t palIsTrueColour();
// 1 when no driver palette is in use.
int32_t palNotActive();
// Selects the driver palette into the DC (foreground) and realizes it; 0 for a null DC.
Status16 palSelectDC(HDC dc, HPALETTE& previous);
Status16 palRestoreDC(HDC dc, HPALETTE previous);
// Realizes the palette for the window; the entries realized, 1 without a palette device.
int32_t palRealizeWindow(HWND window, int background);
// Changes one user entry in place (animated); 0 without a palette device or outside the range.
Status16 palSetEntry(int32_t index, int32_t red, int32_t green, int32_t blue);
// With a palette device 1, the count and the three tables; else 0 and 0.
Status16 palTables(int32_t& count, const int32_t*& r, const int32_t*& g, const int32_t*& b);
// The colour of a colour index: the palette's, else the fixed default table.
void DefaultColour(int32_t index, int32_t& r, int32_t& g, int32_t& b);
// The palette handle (null without a palette) and the block back to its start (tests).
HPALETTE palHandle();
void palReset();

// Swaps the two halves of each of the three words in place.
void grSwapColourHalves(int32_t words[3]);
// The colour value of a spec: 0x00BBGGRR, a palette index + 0x01000000, or 0x02BBGGRR for a
// colour index; the caller's words are unchanged afterwards. Result 1.
Status16 grColourToPixel(int32_t words[3], uint32_t& value);
// The same for the crosshair colour setting.
uint32_t grColourValue(const ColorSpec& spec);

// ---- image colours ----
// The palette entry nearest the colour on a palette device, else 0.
int32_t palNearestIndex(COLORREF colour);
// Values 1 to 255 become palette-index colour values (value + 0x01000000), others -1; only with
// a palette device (without one the values stay as they are).
void palIndexColours(int32_t count, int32_t* values);
// Keeps the low 24 bits (the RGB part) of each value.
void palMaskColours(int32_t count, int32_t* values);
// Colour values of image colours: RGB without a palette device, the nearest palette entry (or
// a newly taken one) + 0x01000000 with one; -1 where neither exists.
void allocate_9999_image_colors(int32_t count, int32_t* colours, const uint8_t* red, const uint8_t* green,
                                const uint8_t* blue);
// The display's colour format: (0, greys, cube entries, user entries) below 24 bits per pixel,
// (1, 0, 0, 0x01000000) at 24 bits and more.
void colDisplayFormat(int32_t& trueColour, int32_t& greys, int32_t& cube, int32_t& user);
