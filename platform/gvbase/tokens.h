// Word-level text routines of the base library: the quote scanner, the line tokeniser, quote
// removal and the angle reader. Quotes are ' and "; inside a quoted text a doubled quote
// character stands for one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// The quote scanner, fed one character at a time. Mode 0 resets it (answer 0). Mode 9 answers
// 1 while a quoted text is open, else 0. Mode 1 asks whether c opens a quoted text: 2 when it
// does (it is a quote character, skip it), else 1. Any other mode feeds the next character:
// 1 an ordinary character (take it), 2 a quote character that opens or closes (skip it), and
// 0 for the first character after a closing quote: the quoted text ended before it.
int32_t AQUOTE(char c, int32_t mode);

// One word of a split line: its text as written (quotes kept) and its 1-based columns.
struct LineToken {
  std::string text;
  int32_t start = 0;
  int32_t end = 0;
};
// Splits the significant part of the line into words separated by blanks and commas; a word
// that begins with a quote runs to its closing quote (an unclosed one to the end of the line).
// At most maxTokens words; a negative limit -n splits at blanks alone and gives quotes no
// meaning. Status 0; -1 when the line holds more words than the limit (the first ones given).
void CHRTKN(CText line, int32_t maxTokens, std::vector<LineToken>& tokens, int32_t& status);
// As CHRTKN with blanks alone as separators (commas belong to words); more words than the limit
// gives status -2.
void CHRTKN_NOCOMMA(CText line, int32_t maxTokens, std::vector<LineToken>& tokens,
                    int32_t& status);

// Removes the quotes of a quoted word (its significant part), undoubling doubled quotes; an
// unclosed quote loses only its opening quote; other words are copied. length: the characters
// of the result kept in the field.
void CHRUNQ(CText text, Text out, int32_t& length);

// Reads an angle in degrees: decimal ("-12.5"), or degrees, minutes and seconds written
// "12:30:15" or "12d30m15s" (minutes and seconds may be left out). length: the characters of
// the text to read (0 or less: its significant part). unit 1 gives degrees, any other value
// radians; format is not used. Status 0, or -1 when the text is not an angle.
void CHRSAN(CText text, int32_t length, int32_t unit, int32_t format, double& angle,
            int32_t& status);
// Reads a distance written as a number and its unit ("12.5M", "3FT", "2.5km"; units M, CM, MM,
// KM, IN, FT, YD, MI, either case) into metres. length as for CHRSAN. Status 0, or -1.
void CHRSDI(CText text, int32_t length, double& metres, int32_t& status);
