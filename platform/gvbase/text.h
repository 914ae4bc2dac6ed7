// Text utilities of the base library: packing texts into 32-bit words, case folding, numbers
// to and from text, and the environment lookup.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/gvbase/field.h"

// Packs the first `length` characters of the field into words, four to a word in order; the
// rest of the last word is blank. Words beyond what the text needs are left alone.
void CHRSTR(CText field, int32_t length, std::span<int32_t> words);
// Unpacks the first `length` characters of the words into the field (cut or blank-padded);
// never reads past the words given.
void STRCH(std::span<const int32_t> words, int32_t length, Text field);
// Turns a blank-padded field of `len` bytes into a NUL-terminated string in place (the NUL
// goes after the significant characters, at most at position len - 1).
void f772cee(char* buf, int32_t len);
// The reverse: a NUL-terminated text in a buffer of `len` bytes becomes a blank-padded field
// of that length in place.
void cee2f77(char* buf, int32_t len);
// Copies the significant characters of a blank-padded field into a NUL-terminated text of
// outlen bytes (cut to outlen - 1).
void f772c(CText field, char* out, int32_t outlen);

// Significant length of a field: up to its last character that is not blank (0 when blank).
int32_t LENCHR(CText field);

// Upper-case (CHRFCS) or lower-case (CHRLOW) a field in place.
void CHRFCS(Text field);
void CHRLOW(Text field);

// Writes a double with the given decimals into the field, left-justified.
void CHRNUM(double value, int32_t decimals, Text field);
// Reads an integer or a number from the significant part of the field; status 0 or -1.
void DECINT(CText field, int32_t& value, int32_t& status);
void DECSTR(CText field, double& value, int32_t& status);

// Environment lookup; nullopt when the variable is not set.
std::optional<std::string> QUOR_getenv(const char* name);
