// Virtual files of the lower-case family (VcreatC, VopenC, ...), of two kinds chosen by the type
// code given at creation:
// - type code 0: a word file, a plain file of 32-bit words with no framing, word n (from 1) at
//   byte 4(n - 1) (the TIN mask); VwritrC and VreadrC address words;
// - any other type code: a record file with a typed header (docs/recordfiles.md): header words
//   (VheadwC, VheadrC) and numbered records of any number of words; VwritrC and VreadrC address
//   records, VnrecC counts them.
// Words are stored as the caller gives them. A unit holds the file in memory while open; a
// changed file is replaced whole when it is closed. VopenC tells the kinds apart by the record
// file's checked header.
#pragma once
#include <cstdint>
#include <string>

// Creates a new file of the type code (0 a word file; the other layout words are accepted for
// the callers' sake): unit > 0, or -1 no free unit, -2 the file cannot be created.
int32_t VcreatC(const char* path, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
// Opens an existing file, access 1 reading or 2 update (refused without write access to the
// file): unit > 0, words out its length in words (a record file: its number of records); 0 no
// such file, -2 refused or damaged (a length that is not whole words).
int32_t VopenC(const char* path, int32_t& words, int32_t access, int32_t kind, int32_t& flags);
// Writes count words at word number word (from 1; the file grows with zero words as needed);
// in a record file, makes them record number word (records not written are empty): 0, -1 bad
// unit, -3 bad position or count, -5 a unit opened for reading.
int32_t VwritrC(int32_t unit, int32_t word, const int32_t* buffer, int32_t count);
// Reads count words from word number word: the number of words read (fewer at the end of the
// file), or -1 bad unit, -3 bad position or count. In a record file it reads record number word:
// its words up to count, the number copied (0 for an empty record), -4 no such record.
int32_t VreadrC(int32_t unit, int32_t word, int32_t* buffer, int32_t count);
// Number of words of the unit (-1 bad unit).
int32_t VnwrdC(int32_t unit);
// Record files: the header words written (count at most 256): 0, -1 bad unit or a word file,
// -3 bad count, -5 read only. The header read: up to count words into buffer and the file's
// type code; the number of header words copied, -1 bad unit or a word file.
int32_t VheadwC(int32_t unit, const int32_t* buffer, int32_t count);
int32_t VheadrC(int32_t unit, int32_t* buffer, int32_t count, int32_t& type);
// Number of records (the highest record number written), -1 bad unit or a word file.
int32_t VnrecC(int32_t unit);
// Words of record rec (-1 bad unit or no such record).
int32_t VreclC(int32_t unit, int32_t rec);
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
