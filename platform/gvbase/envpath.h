// Environment references and full paths of file specifications. sub_env expands "$NAME",
// "${NAME}" and "%NAME%" in place from the environment (an unset name expands to nothing);
// part2full makes a relative path absolute against the current directory and removes "."
// components and empty ones. Both keep the result in the buffer of `size` bytes and give
// 0, or -1 when it would not fit (the buffer is then unchanged).
#pragma once
#include <cstddef>
#include <cstdint>

int32_t sub_env(char* text, std::size_t size);
int32_t part2full(const char* path, char* full, std::size_t size);
