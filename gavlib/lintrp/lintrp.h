// Line interpreter: reads a line when one is needed, splits it into typed tokens and looks
// words up in the active vocabulary by unique abbreviation. Commands call the parsers of
// gavlib/append; this module is their tokeniser, the command-file channel and rest-of-line reader.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Token kinds besides a keyword's code (vocabularies may use any other value, also negative).
constexpr int32_t kTokUnknown = 0;      // word not in the vocabulary, bad number, open quote
constexpr int32_t kTokEmpty = -1;       // a comma where a token should begin
constexpr int32_t kTokAmbiguous = -2;   // an abbreviation of several keywords
constexpr int32_t kTokQuoted = 1000;    // a quoted text (quotes removed)
constexpr int32_t kTokInteger = 1001;   // a number without a decimal point
constexpr int32_t kTokReal = 1002;      // a number with a decimal point
constexpr int32_t kTokHash = 1003;      // the lone token "#"
constexpr int32_t kTokEndOfLine = 9999;
constexpr int32_t kTokReadFailed = 10001;

// The next token. Mode units digit 1: the next token of the current line (a line is read when
// none is current); any other: read a new line and take its first token. Modes 10 to 19 pass
// over keywords coded 1000 or more (outside 8000 to 8999). The field is blanked and both values
// zeroed first; length is the characters taken (0 for -1, 9999, 10001).
void LINTRP(int32_t mode, int32_t& kind, Text text, int32_t& length, int32_t& ivalue,
            double& dvalue);

// One keyword of a vocabulary list: up to 16 characters, and its code.
struct VocWord {
  const char* word;
  int32_t code;
};
// Installs vocabulary n (1 or 2) from its first and second keyword lists; the words are
// upper-cased, cut to 16 characters and sorted. Empty lists leave the vocabulary empty.
void lntSetVocabulary(int32_t n, std::span<const VocWord> first,
                      std::span<const VocWord> second = {});
// Looks the word (upper case, at most 16 characters used) up in the active vocabulary; full 0
// passes over keywords coded 1000 or more outside 8000-8999. Status 0 found (code set), -1 not
// found (code 0), -2 ambiguous.
void FNDVOC(CText word, int32_t full, int32_t& code, int32_t& status);
// Selects the active vocabulary: -1 restores the saved one (or 1 when none is saved), below -1
// saves the active one and selects |n|, 0 or more selects n (0: every lookup fails).
void LNTVOC(int32_t n);
// Words in the first list of the active vocabulary; 0 unless it is 1 or 2.
int32_t NVW();
// The number of the active vocabulary.
int32_t lntActiveVocabulary();

// The end-of-line flag: set when a line is used up or a read failed, cleared by a new line.
bool lntEndOfLine();
void lntClearEndOfLine();

// The line source that replaces RDLINE and RDLINE2 for every new line of LINTRP and LINRST
// (dlgconvert's own reader of its input file); nullptr gives the base library's entries back.
using LineReader = void (*)(Text line, int32_t& status);
void lntSetLineReader(LineReader reader);
// The line reader that stands in place of RDLINE now (nullptr: the base library's entries).
LineReader lntLineReader();

// Makes the text (1024 characters at most) the current line, its length the text's without
// trailing blanks, scanned next from its start (dlgconvert hands a line back this way).
void lntSetLine(CText text);
// The current line (cut or blank-padded to the field).
void lntCurrentLine(Text text);

// Tokeniser twin over a line given by the caller: DINLIN loads it (1024 characters at most,
// position 1) and returns its length; DINTRP gives its next token as LINTRP does ('...' quoted,
// '' for one quote inside, full vocabulary); DINRST the rest of it (status 1 when used up).
int32_t DINLIN(CText text);
void DINTRP(int32_t& kind, Text text, int32_t& length, int32_t& ivalue, double& dvalue);
void DINRST(Text text, int32_t& length, int32_t& status);

// Command-file channel: while a command file is open every new line of LINTRP comes from it.
// LNTOPN: status 0, or the open's failure after "Unable to open command file.".
void LNTOPN(CText name, int32_t& status);
// The next line of the command file; status 0 (at its end the word END, once, after a
// message), 1 when no line can be read.
void LNTRDL(Text line, int32_t& status);
void LNTCLS();
// open 1 while a command file is open (its name in the field), else 0 and a blank name.
void LNTINQ(int32_t& open, Text name);
// Switch the channel off without closing its file (LNTOFF keeps the unit, LNTFGT forgets it).
void LNTOFF();
void LNTFGT();

// The rest of the current line (mode 1: from the scan position; mode 2: from the start of the
// last token) or a new line (mode 0, or no current line: read through RDLINE with
// continuation; end of input ends the command with "END OF COMMAND FILE (LINRST)"). The line is
// then used up. length: last non-blank of the field; status 0, or 1 when there is no rest.
void LINRST(int32_t mode, Text text, int32_t& length, int32_t& status);

// Back to the start-up state: no line, vocabulary 1 active and both vocabularies empty, no
// saved vocabulary, channel closed, base line source (start-up and tests).
void lntReset();
