// Pulldown and sidebar menu files: the indented format (header types 1 and 2) and the
// &BEGIN_MENU block format (types 8 and 9), read into the pulldown working copy, and the
// iterators that hand a stored menu's headers and choices to the menu builder.
#pragma once
#include <cstdint>

#include "graphics/win32/widgets/menurecords.h"
#include "platform/gvbase/field.h"

// Reads the rest of the open menu file (after its header line) into the pulldown working copy
// and closes the file. Type 8 or 9 selects the block format. Status 0, -2 (read or syntax
// error) or -3 (layout error or a limit), each after its message.
void PDREAD(const int32_t& unit, const int32_t& type, int32_t& status);

// Where the block-format parser puts headers and choices (the pulldown working copy, or a
// form's menu bar).
struct MenuBarSink {
  void (*header)(CText text, CText reference, const int32_t& kind, int32_t& firstChoice, int32_t& status);
  void (*choice)(CText text, CText reference, CText command, const int32_t& kind, int32_t& firstChoice,
                 int32_t& status);
};
// Parses the block format from the current line on into the sink. Status 0; -1 read error or
// end of file inside the menu (eof then 1); -2 no &BEGIN_MENU; -4 an unexpected line; -6 no
// quoted text; -9 &REF without "%"; -3 a limit reached (the sink's message issued).
void pdParseMenu(const int32_t& unit, int32_t& counter, const MenuBarSink& sink, int32_t& error, int32_t& eof,
                 Text line, int32_t& status);
// The sink of the pulldown working copy.
const MenuBarSink& pdSink();
// Appends one header (kind -5: the end mark) / one choice entry to the latest header.
void PDRDBH(CText text, CText reference, const int32_t& kind, int32_t& firstChoice, int32_t& status);
void PDRDCH(CText text, CText reference, CText command, const int32_t& kind, int32_t& firstChoice,
            int32_t& status);

// The header at index (advanced): kind 0 an ordinary header with its text, else its mark.
void PDNXBH(int32_t& index, int32_t& kind, Text text, int32_t& length, int32_t& enabled);
// The choice at index (advanced): kind 0 an item, else -2, -3 or -4.
void PDNXCH(int32_t& index, int32_t& kind, Text text, int32_t& length, int32_t& enabled);

// The iterators for the C side of the menu builder: the text goes into a blank-padded buffer of
// size characters (the caller cuts it at the returned length).
void pdNextHeaderC(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled, int32_t size);
void pdNextChoiceC(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled, int32_t size);
