// ZML functions on plain text and ZML quoting. A quoted string is enclosed in single quotes
// with every inner quote doubled; an empty or blank result is the quoted blank "' '".
// Handlers write at most 1024 characters into the evaluator's 1025-byte result buffer.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

constexpr int kFunResultSize = 1025;

// Puts ZML quoting on the first textLength characters of text. length in: the capacity k;
// out: the result's length. Status -2 when k is 2 or less (no result), -1 when the quoted
// text does not fit (only its first k - quotes - 2 characters are quoted), else 0.
void FUNQUO(CText text, const int32_t& textLength, Text out, int32_t& length, int32_t& status);
// Takes ZML quoting off. length in: the longest result accepted; out: the result's length.
// Status -1 when the result is longer (it is cut), else 0.
void FUNUNQ(CText text, const int32_t& textLength, Text out, int32_t& length, int32_t& status);
// The unquoting worker: the unquoted form of text.
void FUNUN2(CText text, const int32_t& textLength, Text out, int32_t& length);
// FUNUNQ for NUL-terminated texts: result into a buffer of capacity bytes; the status.
int32_t fununqC(const char* text, char* result, int32_t capacity);

// [TOKEN]: words, then one option (-COUNT -FIND -MOVE -INSERT -DELETE -REPLACE -SWITCH)
// with its arguments. Status -2 no option or too few option arguments, -7 a position that
// is not an integer, -1 result over 1024 characters.
int32_t funToken(int argc, const char* const* argv, char* result);
// [QUOTEEXISTS] on the whole argument text: ".TRUE." or ".FALSE."; status 0.
int32_t funQuoteExists(const char* text, char* result);
// [ACCESS]: a path and one of -READ/-R, -WRITE/-W, -EXECUTE/-E in either order; status -2
// when no argument is an access option or two arguments are paths.
int32_t funAccess(int argc, const char* const* argv, char* result);
// [LOCASE] and [UPCASE]: status -1 when the argument does not fit the result field.
void FUNLCS(CText arg, Text result, int32_t& length, int32_t& status);
void FUNUCS(CText arg, Text result, int32_t& length, int32_t& status);
// [TYPE]: "2" logical, "-1" integer, "-2" real, "1" character.
void FUNTYP(CText arg, Text result, int32_t& length, int32_t& status);

// Character positions under a multibyte code-page class (ceucchk 1 or more); positions count
// characters from 1, 0 when absent.
int32_t funLength(const char* text, int32_t cls);
int32_t funIndex(const char* text, const char* target, int32_t cls);
int32_t funSearch(const char* text, const char* set, int32_t cls);
// count characters from character start (0-based) into out (kFunResultSize bytes).
void funSubstr(char* out, const char* text, int32_t start, int32_t count, int32_t cls);
// Bridges for blank-padded fields: funLength of the significant text, the significant length,
// and funIndex.
int32_t funLengthField(CText text);
int32_t funTrimmedLength(CText text);
int32_t funIndexField(CText text, CText target);
