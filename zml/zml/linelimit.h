// The longest ZML line: statements, expanded lines, tokens and variable values hold at most
// this many characters.
#pragma once
#include <cstdint>

inline constexpr int32_t kZmlLine = 1024;
