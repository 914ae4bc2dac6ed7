// Fill patterns: the numbered pattern table that the tile entry takes its patterns from, and the
// readers of the four pattern file formats (X-bitmap text, character art, icon text, 1-bit BMP).
// Pattern bits are rows from the top, leftmost pixel in the highest bit, 1 for a set pixel, each
// row filled with zero bytes to a multiple of 4 bytes (unless tight rows are asked for).
#pragma once
#include <cstdint>
#include <span>

// The largest pattern is 256 x 256 pixels: its bits take this many bytes.
inline constexpr int32_t kPatternBytes = 8192;
inline constexpr int32_t kPatternMaxSide = 256;

// Frees an existing table, then makes count empty slots numbered from 1; 0.
int32_t patTableInit(int32_t count);
// Frees every stored pattern and the table; 0.
int32_t patTableFree();
// Stores height rows of the width's 4-byte-filled stride from bits in slot index. 0; 1 without
// a table; 2 when the index is outside the table, the raster cannot be made or bits is short.
int32_t patStore(int32_t index, int32_t width, int32_t height, std::span<const uint8_t> bits);

// patGetBits flags: tight rows ((width + 7) / 8 bytes), and least-significant-bit-first bytes.
inline constexpr int32_t kPatTight = 1, kPatReversed = 2;
// Copies pattern index into bits, scaled to width x height when both are given; with both 0 the
// stored size is reported through them. 0; 1 no table; 2 empty slot or index outside the table;
// 3 only one of width and height given; 4 the scaling failed; 5 the bits do not fit the buffer.
int32_t patGetBits(int32_t index, int32_t flags, int32_t& width, int32_t& height, std::span<uint8_t> bits);

// Reads a pattern file into bits (at least kPatternBytes). 0 with the size and byte count;
// 1 cannot be opened; 2 not a pattern file or a short or too small header; 3 width or height
// above 256; 4 bad pixel data; 5 more than one bit per pixel (or more than two colours).
int32_t patReadFile(const char* path, int32_t& height, int32_t& width, int32_t& byteCount, std::span<uint8_t> bits);
// A hex token: newline, blank, "x", ",", "}", ";" and tab are ignored anywhere in it. 0 with the
// value (kept to its low 32 bits), -1 without a digit, 1 for any other character.
int32_t patParseHex(const char* token, int32_t& value);
// The byte with its eight bits in reverse order.
uint8_t patReverseBits(uint8_t byte);
