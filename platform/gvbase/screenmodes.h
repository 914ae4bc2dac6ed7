// The base library's screen settings of the paged output and its small interpreter entries:
// the full-screen mode and pop-up placement, the timed prompt, the modal-thread mark and the
// device values.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// The full-screen mode of the paged output: 0 off, 1 on, 2 pop-up, 3 no paging. Status 0, or -1
// for another mode (nothing stored).
void P23MOD(int32_t mode, int32_t& status);
int32_t gvFullScreenMode();
// The pop-up window's size and position (rows, columns, first row, first column): status 0,
// or -1 when a value is negative (nothing stored).
void P23PPS(const std::array<int32_t, 4>& values, int32_t& status);
std::array<int32_t, 4> gvPopupPlacement();
// Shows the first length characters of the text (none when length is 0 or less) and waits for
// the seconds or until a line of input is waiting on standard input, whichever comes first.
void CMDTIM(CText text, int32_t length, int32_t seconds);
// Marks that the next thread created is modal; the mark is read and cleared by the creator.
void SETMODALTHREAD();
bool gvTakeModalThread();
// Device values: code 1 the graphics device (0: none in this system); other codes 0.
int32_t VALOF(int32_t code);
