// Line input of the base library: RDLINE and RDLINE2 hand the next input line to the caller,
// through the interpreter's call-backs (base ids 16 and 77) when registered, else from the
// terminal after showing the current prompt. Before each read the database event poll (base
// call-back 78) runs when registered. Tests script the terminal: queued lines, then end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// The next line into the field (cut or blank-padded; a CR at its end is kept, the line
// interpreter drops it). Status 0 read; nonzero no line: 1 end of input, or the call-back's own.
void RDLINE(Text line, int32_t& status);
// The twin for the second vocabulary of the line interpreter (call-back 77).
void RDLINE2(Text line, int32_t& status);
// The terminal (or the scripted line source) itself, never a call-back: shows the current
// prompt and reads a line. Status 0, or 1 at the end of input. The interpreter reads its own
// terminal source through this.
void gvTerminalRead(Text line, int32_t& status);
// The same read with the answer hidden: a terminal does not echo it and an answer piped in is
// not written after the prompt. Status as gvTerminalRead.
void gvTerminalReadHidden(Text line, int32_t& status);
// One key after the prompt: from a terminal the first key pressed (up to 4 bytes, without
// waiting for Enter); from a pipe or the script the first character of the next line, or a
// line feed for an empty line. Status 0, or 1 at the end of input (key empty).
void gvTerminalKey(std::string& key, int32_t& status);

// Sets the prompt shown before the next terminal line: the first `length` characters of the
// text (trailing blanks kept), or its significant part when length is negative; 128 at most.
// With the interpreter registered it also becomes the interpreter's prompt (call-back 17).
void PRMSTR(CText text, int32_t length = -1);
// Sets only the text shown before the next terminal read (the interpreter's prompt display).
void gvSetShownPrompt(CText text, int32_t length);
// The prompt entry (call-back 17 when registered): length becomes the significant length of
// the text, and when it is above 0 the text is kept as the prompt (128 characters at most).
void ZMLPRM(CText text, int32_t& length);
// The character-variable entry (call-back 35 when registered). Without the interpreter only
// variable 5003, the prompt text, is known: copied into the field, length its significant
// length; any other number gives a blank field and length 0.
void ZMLCHS(int32_t& variable, Text field, int32_t& length);
// Asks a yes-or-no question with the prompt "<question> (Y/N)? " until an answer begins with
// Y or N (either case); yes 1 or 0, status 0. At the end of input yes is 0 and the status is
// the read's nonzero status. The caller's prompt is kept.
void YESNO(CText question, int32_t& yes, int32_t& status);

// The prompt as the next terminal read shows it.
std::string gvPrompt();

// Scripted line source (tests): terminal reads take these lines in order, then report the end
// of input (status 1) on every further read; stdin is never touched while scripted.
void gvLineQueue(std::vector<std::string> lines);
// Adds lines to the end of the script (starting one when none is active).
void gvLineAppend(const std::string& line);
// Back to the real terminal (stdin), and the prompt to blank.
void gvLinesReset();
// The prompts shown by scripted reads, in order (tests).
const std::vector<std::string>& gvPromptsShown();
