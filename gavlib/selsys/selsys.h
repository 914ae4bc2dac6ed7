// Selection sets: the current selection of the command and the selection file of saved
// selections, which the feature library asks through call-backs 2 to 4. Nothing in these
// commands makes a selection, so the feature library always learns that none is in force.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

struct SelectionState {
  Chars<128> textA;     // option 12
  Chars<128> dataSet;   // option 11: coverage or TABLO table of the current selection
  Chars<128> subclass;  // option 10
  int32_t file = 0;     // the open selection file (a virtual file), 0 when none
  int32_t saved = 0;    // option 6: saved selections in the file
  int32_t cls = 0;      // option 3: feature class, 0 for a TABLO table's own selection
  int32_t state = 0;    // option 4: the word SELSTA handed over
  int32_t value13 = 0, value2 = 0, value1 = 0, value7 = 0, value8 = 0;
  int32_t current = 0;  // bit set of the current selection
  int32_t pointer = 0;  // option 9: saved selection at which the next search starts
  bool flag5 = false;   // option 5
};
SelectionState& selState();
// Back to the start state (all zero, texts blank, no file).
void selReset();

// The value of the current selection for options 1 to 9 and 13; other options are FATAL
// "Illegal option code: %1%" naming VALSEL.
int32_t VALSEL(int32_t& option);
// The two-value form, options 1 to 13 (10 to 12 give the texts).
void VALSEL2(int32_t& option, int32_t& value, Text text);
// Stores the state word.
void SELSTA(int32_t& word);
// Feature call-back 4: the selected set of a TABLO table (SELGIB).
void SELCB4(CText table, CText directory, CText user, int32_t& bitset);
// A new bit set with the selected records of the table, or 0 when no selection applies to it;
// the caller owns the set. A bad bit-set record is FATAL naming SELGIB.
void SELGIB(CText table, CText directory, CText user, int32_t& bitset);
// Finds a saved selection by name, class (-1: a TABLO table in any class), subclass and state
// word: found 1 with the header's counts, the search pointer naming it; else found 0.
void SELSEK(CText name, const int32_t& cls, CText subclass, const int32_t& state, int32_t& first,
            int32_t& second, int32_t& found);

// The composite name of a TABLO table: "dir!user!table" (the user at most 8 characters) in a
// 128-character field, as the selection file holds it.
void selCompositeName(CText dir, CText user, CText table, Text out);

// For tests: the current selection becomes the given one and the selection file the open
// virtual file given (0 none) with its count of saved selections.
void selTestUse(const SelectionState& state);
// For tests: the given selection with the selection file opened from its name (a closed virtual
// file): status 0, or VOPEN's failure (the state is then left as it was).
void selTestOpen(const SelectionState& state, CText file, int32_t& status);
