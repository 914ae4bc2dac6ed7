// A form's own menu bar (FORMOPT MENU): the block-format parser's sink over the bar of the form
// working copy, and the iterator that hands the bar's items to the menu builder.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"
#include "zml/pdmenu/pdmenu.h"

// Appends one header (kind -5: the end mark) / one item to the latest header of the form's bar.
void FMRDBH(CText text, CText reference, const int32_t& kind, int32_t& firstChoice, int32_t& status);
void FMRDCH(CText text, CText reference, CText command, const int32_t& kind, int32_t& firstChoice,
            int32_t& status);
const MenuBarSink& fmSink();
// The bar item at index (advanced): kind 0 an item with its text, else -2, -3 or -4.
void FMNXCH(int32_t& index, int32_t& kind, Text text, int32_t& length, int32_t& enabled);
// The bar header at index (advanced): kind 0 a header with its text, else its mark (0 without
// text, -5 the end of the bar).
void FMNXBH(int32_t& index, int32_t& kind, Text text, int32_t& length, int32_t& enabled);
// The two iterators for the C side of the menu builder, as pdNextHeaderC and pdNextChoiceC.
void fmNextHeaderC(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled, int32_t size);
void fmNextChoiceC(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled, int32_t size);
