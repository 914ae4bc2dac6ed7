// Inside clisys: the command line's words and the matcher over them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/tokens.h"

struct CommandWords {
  std::string line;               // the command line as read
  std::vector<LineToken> words;   // its words, the command name first
};
// Decodes argument n from the words after position pos (moved over what it takes): 0, -1 no
// word left, -2 the word does not fit.
int32_t CLIVAL(const CommandWords& words, int32_t& pos, int32_t n);
// Matches every argument: 0 all satisfied, -1 no word for a required first argument, n > 0
// argument n failed (the argument count plus 1 for words left over).
int32_t CLIMAT(const CommandWords& words);
