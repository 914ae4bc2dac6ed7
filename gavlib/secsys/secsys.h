// secenv, the section-channel table of the section routines: 30 channels of four words.
#pragma once
#include <array>
#include <cstdint>

// One channel: all four words 0 while it is free.
using SectionChannel = std::array<int32_t, 4>;
std::array<SectionChannel, 30>& secenv();

// Frees every channel.
void SECBD();
