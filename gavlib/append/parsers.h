// Token parsers: what commands call to read an integer, keyword, text or number from the line
// interpreter, with the system's messages for a wrong kind. A peeked token stays pending until a
// parser consumes it. Status 0 success, -1 wrong kind (message written), -10001 no line read.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Parser modes: 0 first token of a new line, 1 next token of the current line; 2 and 3 the
// same, with a default (0, 0.0 or one blank) for an empty field.
constexpr int32_t kPrsReadFailed = -10001;

// An integer; a real is truncated after "Integer value expected -- truncating".
void PRSINT(int32_t mode, int32_t& value, int32_t& status);
// A keyword or other token, answered by its kind; a number gives "Literal token expected."
// (kind 0, status -1), an ambiguous abbreviation "%1% is ambiguous" (kind 0, status 0).
void PRSTOK(int32_t mode, int32_t& kind, int32_t& status);
// The kind of the next token, which stays pending (9999 without reading at the end of a line).
void PRSPEK(int32_t mode, int32_t& kind, int32_t& status);
// The next token's text whatever its kind; length min(token length, field length).
void PRSSTR(int32_t mode, Text text, int32_t& length, int32_t& status);
// A double-precision or single-precision number.
void PRSDBL(int32_t mode, double& value, int32_t& status);
void PRSRL(int32_t mode, float& value, int32_t& status);
// Clear the pending flag (the next parser takes a new token) / set it (the last token again).
void PRSCLK();
void PRSBAK();
// Peeks that also recognise locator tokens (kinds 1004 to 1006) / also return the text; the
// status is always 0 (a read failure comes back as kind 10001).
void PRSLOK(int32_t mode, int32_t& kind, int32_t& status);
void PRSLK2(int32_t mode, int32_t& kind, Text text, int32_t& length, int32_t& status);
// The rest of the current line as one text (mode 1, from a pending token on), or a new line
// (mode 0). maxlen is not used. Status 0, or -1 after "End of line encountered.".
void PRSRST(int32_t mode, Text text, const int32_t& maxlen, int32_t& length, int32_t& status);

// The ordinal text of n: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 111th, 0th.
void ORDERT(int32_t n, Text text);

// Locator routines of the interpreter's line reader; this system has no locator, so each gives
// a fixed answer.
void PRSLXY(double& x, double& y, int32_t& key);  // key 9999: no point
void PRSCLR();                                      // nothing to flush
void PRSPSH(double& x, double& y, int32_t& key, int32_t& status);  // status 9997
void LOCDMD(int32_t& system, int32_t& source, double& x, double& y, int32_t& key,
            int32_t& status);  // status 9997: no locator
int32_t LOCDMG(int32_t& code);  // 99
void LOCDME(int32_t& a, int32_t& b, int32_t& c, int32_t& result);  // result 0
int32_t LOCDMF(int32_t& a);  // 0
int32_t LOCDMH(int32_t& a);  // a

// Clears the parsers' shared token (start-up and tests).
void prsReset();
