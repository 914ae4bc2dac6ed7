// Word files of the lower-case family (VcreatC, VopenC, ...): a plain file of 32-bit words with
// no framing, word n (from 1) at byte 4(n - 1), stored as the caller gives them. A unit holds
// the words in memory while open; a changed file is replaced whole when it is closed.
#pragma once
#include <cstdint>
#include <string>

// Creates a new word file (the layout words are accepted for the callers' sake): unit > 0, or
// -1 no free unit, -2 the file cannot be created.
int32_t VcreatC(const char* path, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
// Opens an existing word file, access 1 reading or 2 update (refused without write access to
// the file): unit > 0, words out its length in words; 0 no such file, -2 refused or damaged
// (a length that is not whole words).
int32_t VopenC(const char* path, int32_t& words, int32_t access, int32_t kind, int32_t& flags);
// Writes count words at word number word (from 1; the file grows with zero words as needed):
// 0, -1 bad unit, -3 bad position or count, -5 a unit opened for reading.
int32_t VwritrC(int32_t unit, int32_t word, const int32_t* buffer, int32_t count);
// Reads count words from word number word: the number of words read (fewer at the end of the
// file), or -1 bad unit, -3 bad position or count.
int32_t VreadrC(int32_t unit, int32_t word, int32_t* buffer, int32_t count);
// Number of words of the unit (-1 bad unit).
int32_t VnwrdC(int32_t unit);
// Cuts the unit's file after word count (count ≥ 0): 0 or -1.
int32_t VtruncC(int32_t unit, int32_t count);
// Closes the unit, writing a changed file: 0, -1 bad unit, -6 the file could not be written.
int32_t VcloseC(int32_t unit);
// Deletes a word file (not open): 0, or -1 when there is none.
int32_t VdeletC(const char* path);
// 1 when a regular file of that path exists, else 0.
int32_t VexistC(const char* path);
// The path of an open unit (empty for a bad unit).
std::string gvWordUnitPath(int32_t unit);
// Closes every unit without writing (start-up and tests).
void vwordReset();
