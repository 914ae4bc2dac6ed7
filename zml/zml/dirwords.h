#include "zml/zml/linelimit.h"
// Reading the words of the current directive line, shared by the directive handlers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dirword {
// The current line as it stands (at most its 1024 characters).
std::string_view lineView();
// The next word of the line from pos into tok; false at the end of the line.
bool nextWord(int32_t& pos, std::string& tok);
// The next word into a field of `size` characters: 1 end of line, 2 a word, 5 a word longer
// than the field (tok holds what fits).
int32_t fieldWord(int32_t& pos, std::string& tok, std::size_t size = kZmlLine);
// The entry of word in a keyword list of `count` entries of `width` characters (abbreviations
// allowed), 0 when none; findKeyword upper-cases the word first.
int32_t findWord(std::string_view word, const char* list, int32_t width, int32_t count);
int32_t findKeyword(std::string_view word, const char* list, int32_t width, int32_t count);
}  // namespace dirword
