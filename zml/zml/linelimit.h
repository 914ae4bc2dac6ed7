// The longest ZML line: statements, expanded lines, tokens and variable values hold at most
// this many characters.
#pragma once
#include <cstdint>

inline constexpr int32_t kZmlLine = 1024;
// The deepest nesting of input sources (a &RUN inside a &RUN ...) and of &CALLs open in one
// source: a program that recurses without end stops here, not when memory runs out. A file that
// runs itself with a line growing by a character a level meets the line's limit first.
inline constexpr int32_t kZmlNestDepth = 1024;
