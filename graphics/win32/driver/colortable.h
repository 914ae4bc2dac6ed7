// The colour table: the driver's copy of the logical palette of an indexed display, in segments
// (fixed, user, grey ramp, colour cube), each entry with its RGB and HSV, and the matching of
// an asked colour to the nearest entry by one of four distance measures.
#pragma once
#include <cstdint>

inline constexpr int32_t kColorTableMax = 8192;

// Builds the table; 1, or -1 when memory runs out (the table then stays inactive). Counts are
// adjusted as they are laid out and go back through the references.
int32_t colorTableInit(int32_t fixed, int32_t& greys, int32_t& cube, int32_t& total, int32_t trailing,
                       int32_t deviceMax);
int32_t colorTableInitNoGreys(int32_t fixed, int32_t& cube, int32_t& total, int32_t trailing,
                              int32_t deviceMax);
// Sets an entry of the fixed or user segments; 1, or -1 outside them.
int32_t colorSet(int32_t index, int32_t r, int32_t g, int32_t b);
int32_t colorSetBackground(int32_t r, int32_t g, int32_t b);
// The entry's RGB; before the table exists default colours 0 to 7, else black.
void colorGet(int32_t index, int32_t& r, int32_t& g, int32_t& b);
void colorGetRef(const int32_t& index, int32_t& r, int32_t& g, int32_t& b);
// Index of the nearest used entry by the current match space (-1 when none), its distance out.
int32_t colorNearest(int32_t r, int32_t g, int32_t b, float& distance);
// As colorNearest, but an entry closer than 0.0001 is answered at once (distance not written).
int32_t colorExact(int32_t r, int32_t g, int32_t b, float& distance);
// The first free user entry set to the colour, or -1.
int32_t colorAllocate(int32_t r, int32_t g, int32_t b);
// Free user entries set to the colours in order; how many were set.
int32_t colorAllocateMany(int32_t count, int32_t* indices, const uint8_t* r, const uint8_t* g, const uint8_t* b);
void colorReleaseUnkept();
void colorReleaseAll();
// Marks a user entry to survive colorReleaseUnkept.
void colorKeep(int32_t index, int32_t keep);
int32_t colorCubeCount();
int32_t colorUserCount();
// The grey entries plus the cube's diagonal.
int32_t colorGreyCount();
int32_t colorCubeIndex(int32_t r, int32_t g, int32_t b);
// The three RGB arrays (null before the table exists).
void colorTableArrays(const int32_t*& r, const int32_t*& g, const int32_t*& b);
// 0 2HSV (default), 1 HSV, 2 RGB, 3 HUE.
void colorSetMatchSpace(int32_t space);
// Asks the match space at the console; nothing in the system calls it.
void colorAskMatchSpace();
int32_t colorTableActive();
// Forgets the table (tests, start-up).
void colorTableReset();

// Distances of the four match spaces between two colours given as RGB and HSV.
struct ColorHsv {
  int32_t r, g, b;
  float h, s, v;
};
ColorHsv colorHsvOf(int32_t r, int32_t g, int32_t b);
float colorDist2Hsv(const ColorHsv& q, const ColorHsv& e);
float colorDistHsv(const ColorHsv& q, const ColorHsv& e);
float colorDistRgb(const ColorHsv& q, const ColorHsv& e);
float colorDistHue(const ColorHsv& q, const ColorHsv& e);

// The hexcone model: H in [0, 1) or -1 without hue.
void rgbToHsv(int32_t r, int32_t g, int32_t b, float& h, float& s, float& v);
// Ink amounts (0 to 32000 for 0 to 100 percent) to RGB.
void cmykToRgb(int32_t c, int32_t m, int32_t y, int32_t k, int32_t& r, int32_t& g, int32_t& b);
// The same conversion as the colour table's own call, and the nearest used entry by the match
// space as an output (-1 when none is in use).
void colorCmykToRgb(int32_t c, int32_t m, int32_t y, int32_t k, int32_t& r, int32_t& g, int32_t& b);
void colorMatch(int32_t r, int32_t g, int32_t b, int32_t& index);
int32_t cubeRoot(int32_t n);
int32_t log2Floor(int32_t n);
void colorComplement(const float in[3], float out[3]);

// What the table can hold at a depth: (0, greys, cube entries, user entries) below 24 bits per
// pixel, (1, 0, 0, 0x01000000) at 24 bits and more.
void colorCapacity(int32_t depth, int32_t& trueColour, int32_t& greys, int32_t& cube, int32_t& user);
