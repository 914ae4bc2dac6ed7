// Messages: routine name, queued placeholder values, templates and the severity routines.
// A template holds "%1%", "%2%" ... (with a width, as in "%1,-5%": negative left-justified,
// positive right-justified); "/&" starts a new line. ERROR and FATAL end the command.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

enum class Severity : int { Report = 0, Inform = 1, Warn = 2, Nonfatal = 3, Error = 4, Fatal = 5 };

// Names the routine that issues the next message (shown in tracebacks).
void MESRTN(CText routine);
// Queue a placeholder value: an integer; a text (its first n characters, 0 for the text up to
// its last non-blank); a double with the given number of decimals; a real with 3 decimals.
void MESINT(int32_t value);
void MESCHR(CText text, int32_t n = 0);
void MESDBL(double value, int32_t decimals);
void MESRL(float value);
// Fill a template with the queued values into a field (the queue is emptied).
void MESSUB(CText templ, Text out);
void MESFUL(CText templ, Text out);
// Empties the placeholder queue without issuing anything and forgets the last message.
void MESCLR();
// The last message filled since MESCLR, whether it was shown or held back by MESOFF: its
// text into the field and its length (0 when there is none).
void MESLST(Text text, int32_t& length);
// Writes a plain line (the first `count` characters, 0 for the significant part) after any
// text that MESSTR left in front of it.
void MESLIN(CText text, int32_t count);
// Switch informational messages off (level 1: INFORM; 2: INFORM and WARN and NONFTL) and on again.
void MESOFF(int32_t level);
void MESON();
int32_t VALMES();
// A message setting by code: 2 one while messages are on, 3 one while messages show in windows
// (as the registered window query says), 4 the off level, 9 -1 without a watch file, else 1;
// 0 for other codes.
int32_t VALMES(int32_t code);
// The severity of the messages since the last reset (0 none, 1 warning, 2 error) and its reset.
void MESSEV(int32_t& severity);
void MESSET(int32_t severity);
// Back to the start state: nothing queued, messages on, severity 0.
void MESINI();
// Text written in front of the next message line, without a line end of its own (the first
// `length` characters, 0 for the significant part).
void MESSTR(CText text, int32_t length);
// Flushes message output still buffered on its way to the terminal.
void MESFSH();

// The severity routines issue the template with the queued values. ERROR and FATAL then end the
// command through the end handler with status 2 and 3 and do not return.
void INFORM(CText templ);
void WARN(CText templ);
void NONFTL(CText templ);
[[noreturn]] void ERROR(CText templ);
[[noreturn]] void FATAL(CText templ);

// Forms for callers that pass NUL-terminated texts.
void mesrtnC(const char* routine);
void mesintC(int32_t value);
void meschrC(const char* text);
void mesdblC(double value, int32_t decimals);
void mesrlC(float value, int32_t decimals);
void messubC(const char* templ, char* out, int32_t outlen);
void informC(const char* templ);
void warnC(const char* templ);
void nonftlC(const char* templ);
[[noreturn]] void errorC(const char* templ);
// fatalC ends the command like FATAL, except after gvSetFatalReturns(true) (unit tests of
// callers that must go on when a fatal report comes back), when it returns after the message.
void fatalC(const char* templ);
void gvSetFatalReturns(bool on);

// The reason that a command's closing failure line ("Conversion failed", "ERRORS during
// conversion.", which name no cause) ends with: the failure deep in the conversion holds it,
// the main program takes it (empty when none was held) and shows it last.
void gvHoldReason(const std::string& reason);
std::string gvTakeReason();

// The filled template (without issuing it); "/&" is kept as it stands.
std::string gvFillTemplate(std::string_view templ);
// The last routine names given to MESRTN, most recent last.
const std::vector<std::string>& gvRoutineTrail();

// Every line a command shows (messages, terminal lines, reports) goes to one sink: the
// terminal unless another is installed. The interpreter (echo, watch files, &MESSAGES), the
// paging window, the display class and tests take lines over by installing a sink; the one
// installed before is returned, so the taker can pass lines on to it and put it back.
using LineSink = std::function<void(Severity, const std::string&)>;
// Installs the sink (an empty one means the terminal) and returns the one it replaces.
LineSink gvSetLineSink(LineSink sink);
// The terminal sink: the severity's prefix ("Warning: ", "Error: ", "Fatal: ") and the line on
// standard output.
void gvTerminalLine(Severity sev, const std::string& line);
// The line as the terminal shows it: with its severity's prefix (none when it has its own word).
std::string gvLineText(Severity sev, const std::string& line);
// Sends one line to the installed sink.
void gvEmitLine(Severity sev, const std::string& line);

// Form engine: the display layer tells whether messages show in windows (VALMES 3); null: never.
void gvSetMessageWindowQuery(bool (*windowed)());
