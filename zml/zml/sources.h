// Input-source services: the command-cache ring, the watch-file reader, the search paths and
// the terminal's command-line history.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// Appends a line to the command-cache ring (10 lines at most): status 0, or -1 when full.
void SRCWRC(CText text, const int32_t& length, int32_t& status);
// Takes the oldest line from the ring: status 0, or -1 when the ring is empty.
void SRCRDC(Text text, int32_t& length, int32_t& status);
// Releases every line of the ring, newest first, and makes it empty.
void SRCCLC();
// The next command of a watch file on the unit: "|> x <|" gives x, "|><|" and a blank command
// give "~"; with the flag set coordinate records "|>* x *<|" count too. Status -1 at the end
// of the file or on a read error.
void SRCRDW(const int32_t& unit, const int32_t& coordinates, Text text, int32_t& length,
            int32_t& status);
// Replaces search path kind 1 to 4 by the directories of the list (existing ones, each once);
// kinds 3 and 4 end with their two system directories. Status 0 or the tokenizer's status.
void SRCPTH(const int32_t& kind, CText list, int32_t& status);
// The directories of search path kind 1 to 4, in order.
std::vector<std::string> srcPathDirs(int32_t kind);
// The terminal's command history: 1 when the line was a history request that produced no
// command (read again), else 0 with the line possibly replaced by a command of the history.
int32_t SRCHST(Text line, int32_t& length);
// The source stack. Push saves the current source so that a new one can become current; pop
// ends the current one and brings back the saved one (the last source of a thread kills it).
void SRCPSH();
// The fatal end of a nesting past kZmlNestDepth: what nests ("&CALL", "input sources"), with
// the limit and the current file.
[[noreturn]] void zmlNestedTooDeep(const char* what);
void SRCSPS();
void SRCPOP(const int32_t& option);
void SRCSPP();
void SRCRLS(const int32_t& option);
// Re-establishes a restored source: its names, its menu, and with reopen 1 its file position.
void SRCRST(const int32_t& reopen);
// Returns from the current source (&RETURN, end of file, end of a menu).
void SRCRTN();
// Makes the terminal, or the command cache, the current source.
void SRCTTY();
void SRCCSH();
// Stops every source and thread and starts again at a terminal thread.
void SRCSTP();
void SRCQIT();
void SRCINI();
void SRCCLR();
// Closes the current file, keeping its name and position; reopens it at that position.
void SRCCA();
void SRCROP();
// Pops the command-cache source when its ring is empty.
void src_flush_cache_if_empty();
// After an inter-application request the source kind 40 becomes 1.
void SRCIAR();
// Makes a ZML file the current source over the present one (the shape of a &RUN; the search
// along the paths comes with the file directives): status 0, or -1 when it cannot be opened.
void srcRunFile(CText name, int32_t& status);
// Opens a watch file as the current source, sharing the current scope: status 0 or -1.
void SRCWAT(CText name, int32_t& status);
// Closes the graphics windows at the end of the screen-menu system (none here).
void ZMLGCL(int32_t& unused);
// File-type extensions by code: -2 ".emf", -1 ".ezf", 1 ".zml", 2 ".menu", 3 ".exe",
// 4 ".wat", 5 ".icon"; any other code is fatal.
std::string ZMLREX(int32_t code);
// The file a name stands for along the search path of kind 1 (ZML file), 2 (menu), 3 (tool),
// 4 (start-up file) or 5 (icon): a full path, or empty when nothing exists.
std::string SRCFND(CText name, int32_t kind);
// SRCFND into the caller's field (blank when nothing is found).
void ZMLFND(Text result, CText name, const int32_t& kind);
// Lists every thread with its sources.
void SRCTRC();
// The next raw line of the current source into the field (1024 characters), its significant
// length; status 1 with "&RETURN" when the source ended or was lost.
void SRCRDL(Text line, int32_t& length, int32_t& status);
// The common end of every line read from a source: a pending inter-application request is
// taken up (true then), a terminal or menu line is recorded in the watch file, and with quotes
// true the line's quoted strings are parked (false: the caller knows it holds no quote).
bool srcLineRead(Text line, int32_t& length, bool quotes);
// srcLineRead of a file record without quotes, for a reader that only asks whether the record
// may be taken as it is: false (nothing done) when a request waits, which the full read must
// take up; else true, with what the read leaves behind.
bool srcFileRecordQuiet();
// True once when the terminal's end was met a second time since its end-of-input text was
// delivered (the flag is cleared by asking).
bool srcTerminalReadFailed();
// The same without clearing it.
bool srcTerminalAtEndAgain();
// Stores a command that arrived from another application for the next read.
void SRCBUF(CText text);
// The no-terminal flag: set (SRCNTT) and cleared (SRCYTT).
void SRCNTT();
void SRCYTT();
