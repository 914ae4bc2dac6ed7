// Run control of the interpreter: start and release, the prompt display, the end-of-input
// text, the terminal push and pop, the command-cache entry, character settings by number, the
// test display, the special characters, and the request block through which a suspended
// directive asks the command for a service.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"
#include "zml/zml/linelimit.h"

// FLTSTK: the request block and fault state.
struct FaultBlock {
  Chars<kZmlLine> text;  // keyword of a SHOW request, replaced by its answer
  double x = 0, y = 0;
  int32_t fault = 0;
  int32_t request = 0;
  int32_t resume = 0;
  int32_t subState = 0;
  int32_t control = 0;  // value stack of (sub-state, state) pairs
  int32_t status = 0;
  int32_t system = 0;
  int32_t source = 0;
  int32_t key = 0;
  int32_t number = 0;
  void reset() { *this = FaultBlock(); }
};
FaultBlock& fltstk();
// Request-block exchange, operation 1 get, 2 put.
void FLTTXT(const int32_t& op, Text text, int32_t& status);
void FLTPNT(const int32_t& op, int32_t& system, int32_t& source, double& x, double& y,
            int32_t& key, int32_t& status);
void FLTNUM(const int32_t& op, int32_t& number, int32_t& status);

// Starts the interpreter: clock, pool, stacks, variables, sources, switches, flags, menus and
// the standard special characters.
void ZMLINI();
// Releases the interpreter's state; with flag 1 an open watch file is closed too.
void ZMLQT2(const int32_t& closeWatch);
// Shows the prompt: statistics when &PT is on, "(&DATA) " or "(&TEST) " in front, the prompt
// followed by ": " (without it while a prompt is pushed).
void ZMLDPR();
// Sets the end-of-input text and its trimmed length.
void ZMLEOF(CText text, int32_t& length);
// Pushes the terminal while the TTY-push switch is on; pops it at the same depth.
void ZMLTTD();
void ZMLTTX();
// Own TTY-pushed flag := the current source is a menu.
void ZMLCHK();
void ZMLNTT();
// Queues a line in the command cache, which becomes the current source.
void ZMLLIN(CText text, int32_t& length);
// Character setting by number (5001 to 5009) into the field; fatal for other numbers.
void ZMLCHR(const int32_t& number, Text field, int32_t& length);
// Shows a line as if it had been typed at the prompt (echo off, file not encoded).
void ZMLTST(CText text, const int32_t& length);
// Lists (code 0) or sets the special characters: 1 the standard set, 2 the alternative one,
// 3 the function delimiters, 4 the in-line expansion pair, 5 the repetition pair (text1, text2),
// 6 suppression, 7 continuation, 8 separation, 9 substitution (text1). Other codes are fatal.
void ZMLENV(const int32_t& code, CText text1, const int32_t& len1, CText text2,
            const int32_t& len2);
void ZMLENV(const int32_t& code);
// The own TTY-pushed flag of the environment transfer.
int32_t& zmlOwnTtyPushed();
