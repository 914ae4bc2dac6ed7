// The colour file: named colours by their process ink percentages (cyan, magenta, yellow,
// black), read afresh for every lookup, and the text forms of a ColorSpec.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Six 16-bit values {kind, cyan, magenta, yellow, black, tint} held as three words, the first
// value of each pair in the high half. A negative kind is an ink colour (inks 0 to 32000 for
// 0 to 100 percent), else a device colour index.
struct ColorSpec {
  int32_t w[3] = {0, 0, 0};
};
struct ColorValues {
  int16_t kind, cyan, magenta, yellow, black, tint;
};
ColorValues colorSpecValues(const ColorSpec& spec);
ColorSpec colorSpecFrom(const ColorValues& v);

// The colour file named by "GVCOLORFILE", else the installation's "colorfile"; null when it
// cannot be opened.
std::FILE* colorFileOpen();
// 0 found (spec written), 1 colour file not available, 2 name not in the file.
int32_t colorFindByName(const char* name, double tintPercent, ColorSpec& spec);
// 0 with the name of the first line within 0.01 of each percentage, 1 otherwise.
int32_t colorFindByValues(const float percent[4], char* name, size_t size);
// 0 for a colour line (percentages and name out), 1 for a line to ignore.
int32_t colorParseLine(const char* line, float percent[4], char* name, size_t size);
// 0 when the names are equal ignoring blanks, underscores, hyphens and the case of a to z.
int32_t colorNameDiffers(const char* a, const char* b);
void colorNameKey(const char* name, char* key, size_t size);
// Text forms of a spec; each returns 0.
int32_t colorSpecShortName(const ColorSpec& spec, char* text, size_t size, float& tint);
int32_t colorSpecString(const ColorSpec& spec, char* text, size_t size);
int32_t colorSpecDescription(const ColorSpec& spec, char* text, size_t size);
