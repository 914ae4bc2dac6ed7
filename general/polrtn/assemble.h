// The two ring assemblers of ARCPAL behind one entry, so that tests can hold them side by side.
#pragma once
#include <cstdint>

// channels false: the in-memory assembler (no slot limit here); true: the channel assembler.
void arcpalAssemble(bool channels, int32_t poly, int32_t n, int32_t arcChannel, int32_t& count,
                    int32_t entryChannel);
