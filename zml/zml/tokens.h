// The line tokenizer of the interpreter: runs of blanks, words and quoted strings, runs of
// commas, and the one-byte function marks (1 open, 2 close). TOKNXT gives directive handlers
// the next word of a line.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

enum TokenKind : int32_t {
  kTokBlanks = 1,
  kTokWord = 2,
  kTokCommas = 4,
  kTokOpen = 8,
  kTokClose = 16,
  kTokEnd = 32,
};
struct TokenRecord {
  int32_t kind = kTokEnd;
  std::string text;
  int32_t quoteMode = 1;  // 1 quotes are recognised, 2 ordinary characters
  int32_t position = 0;   // 0-based index of the next character
  int32_t error = 0;      // -102 an open mark at the very end
};
// Scans one token (token mode, quotes kept when keepQuotes) from the record's position; in
// unquote mode (unquote true) runs to the end of the text with quotes removed.
void tokscn(std::string_view line, TokenRecord& rec, bool keepQuotes, bool unquote);
// The next token of line(1..n) from the 1-based position pos (out: the position after it),
// blank and comma runs skipped. Status 1 end of line, 2 token, 5 token longer than the field.
void TOKNXT(CText line, const int32_t& n, int32_t& pos, Text token, int32_t& length,
            int32_t& status);
// The same without copying: a view of the token in the line, empty at the end of the line.
std::string_view toknxtView(std::string_view line, int32_t& pos);
