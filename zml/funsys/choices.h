// Choice lists of [GETCHOICE] and of form choice fields: the display texts go to the list buffer
// (LSTGET positions 1..count), the value texts, the variable name and the selection are kept
// per owner, the key pair (-1, -1) for [GETCHOICE] and (form id, field number) for a form.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// The parse and load of the choice arguments: words, -PAIRS words with values, -FILE f
// [-DISPLAY d [-VALUE v -VAR x]], -TABLO t -DISPLAY item [-VALUE item -VAR x], then -PROMPT p,
// -NONE, -OTHER, -SORT, -NOSORT. flags gets 1 -NONE, 2 -OTHER, 4 -SORT. Status 0; -2 table
// not opened; -3/-4 bad display/value column or item; -5 an invalid argument (offending names it,
// or is empty for the end of the list); -6 file not opened; -7/-8 a display/value text too long;
// 98 a table item that cannot be formatted or a record that cannot be read.
struct ChoiceLoad {
  std::vector<std::string> displays, values;
  std::string variable, prompt, offending;
  bool hasValues = false;
  int32_t flags = 0, status = 0;
};
void chcLoad(const std::vector<std::string>& args, ChoiceLoad& load);

// Builds the choice list of an owner: count and longest display length (at least 1) out, the
// placement record cleared, flags and prompt out. Status 0, or 99 after the message (unless
// SETCHOICEMSG switched messages off); the owner's node is left untouched on failure.
void GETCHOICE(const std::vector<std::string>& args, int32_t& count, int32_t& longest,
               std::array<int32_t, 4>& placement, int32_t& flags, std::string& prompt, const int32_t& key1,
               const int32_t& key2, int32_t& status);
// GETCHOICE over NUL-terminated arguments, the prompt into a buffer of promptCapacity bytes.
int32_t getchoiceC(int argc, const char* const* argv, int32_t* count, int32_t* longest, int32_t* placement,
                   int32_t* flags, char* prompt, int32_t promptCapacity, int32_t key1, int32_t key2);

// The selection: 1-based position, 0 none (CHCGSL); CHCSSL stores a 0-based index or -1.
void CHCGSL(int32_t& position, const int32_t& key1, const int32_t& key2);
void CHCSSL(const int32_t& index, const int32_t& key1, const int32_t& key2);
bool chcHasValues(int32_t key1, int32_t key2);
// The selected value and the variable name into blank-filled fields.
void GETVALSEL(const int32_t& key1, const int32_t& key2, Text text, const int32_t& length);
void GETVALVAR(const int32_t& key1, const int32_t& key2, Text text, const int32_t& length);
// Releases an owner's values (the selection stays).
void CHCFRE(const int32_t& key1, const int32_t& key2);
// Messages of GETCHOICE on (1) or off (0).
void SETCHOICEMSG(const int32_t& flag);

// Matches a typed choice against list entries 1..count: with -OTHER (flags 2 or 3) it stands as
// typed; otherwise a unique prefix (after leading blanks), an exact entry, or a case-folded match
// replaces the text by the whole entry and gives its position; status -1 none or ambiguous
// (position 0 none, -1 ambiguous).
void FUNVCH(std::string& typed, const int32_t& count, const int32_t& longest, const int32_t& flags,
            int32_t& status, int32_t& position);
