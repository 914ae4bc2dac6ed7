// Copies of unchanged parts of the ZML environment. The interpreter sends a part that did not
// change since it was received as "unchanged", and its receiver keeps its own copy. Between
// commands the receiver is a new process, so the base library keeps the copy for it: the words
// a command received for the part go out again in its reply in place of the "unchanged" mark.
#pragma once
#include <cstdint>
#include <vector>

// Receiver side: the words received for a part (its flag word and what follows it).
void gvFrameKeep(int32_t part, std::vector<int32_t> words);
// Sender side: writes the kept words of the part into the stream; false when none are kept.
bool gvFrameResend(int32_t part);
// Drops every kept copy (start-up and tests).
void gvFrameKeepReset();
