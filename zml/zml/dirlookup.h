// The directive table lookup of the statement loop, memoised: a statement's first word is looked
// up once per distinct spelling, not once per statement.
#pragma once
#include <cstdint>
#include <string_view>

// The DIRTAB entry (1 to 85) the word selects as FNDLST finds it: 0 none, -1 ambiguous.
int32_t zmlDirectiveEntry(std::string_view word);
// The directive code of the word: 1 to 67, 0 none, -1 ambiguous.
int32_t zmlDirectiveCode(std::string_view word);
