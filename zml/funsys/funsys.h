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

// Numeric functions. The upper-case handlers write into the result field and its length;
// the lower camel case ones into a kFunResultSize buffer and return the status.
// [CALC]: the expression's value as a number text, or ".TRUE." / ".FALSE."; status 1 when the
// translator rejects it, it is a character expression, or the value cannot be written; -1
// when the text does not fit the result.
void FUNCLC(CText expression, Text result, int32_t& length, int32_t& status);
// [MOD]: the remainder, with the dividend's sign; status 1 or 2 that argument is not a whole
// number, 2 also for a divisor of 0.
void FUNMOD(CText a, CText b, Text result, int32_t& length, int32_t& status);
// [ROUND] (halves away from zero) and [TRUNCATE]: status 1 not a number, 2 outside the
// 32-bit range.
void FUNRND(CText a, Text result, int32_t& length, int32_t& status);
void FUNTCT(CText a, Text result, int32_t& length, int32_t& status);
// [ATAN2] (code 1), [MIN] (2), [MAX] (3): status 1 or 2 that argument is not a number.
void FUNMT2(int32_t code, CText a, CText b, Text result, int32_t& length, int32_t& status);
// [SIN] 1 [COS] 2 [TAN] 3 [ASIN] 4 [ACOS] 5 [ATAN] 6 [SQRT] 7 [ABS] 8 [EXP] 9 [LOG] 10
// [LOG10] 11: status 1 not a number or outside the domain, -6 range error, -1 too long.
int32_t funMath(int32_t code, const char* arg, char* result, int32_t capacity);
// [ANGRAD]: the angle in radians; status 1 not an angle.
void FUNANR(CText a, Text result, int32_t& length, int32_t& status);
// [INVDISTANCE] (code 1) and [INVANGLE] (2) of x1 y1 x2 y2; status n for invalid argument n.
void FUNXY2(int32_t code, CText x1, CText y1, CText x2, CText y2, Text result, int32_t& length,
            int32_t& status);
// [RANDOM] with 0 to 3 arguments (seed; low high; seed low high); status n for argument n.
int32_t funRandom(int argc, const char* const* argv, char* result, int32_t capacity);
// The seed store: RNDGET gives the stored seed, or one derived from the clock (derived 1)
// when none is stored; RNDSET stores one (0: none).
void RNDGET(int32_t& seed, int32_t& derived);
void RNDSET(int32_t seed);
// One generator step on the state: the next fraction in [0, 1).
double rndStep(uint32_t& state);
// Called when a seed is stored, so that the interpreter writes its environment back.
void funSetSeedHook(void (*hook)());
