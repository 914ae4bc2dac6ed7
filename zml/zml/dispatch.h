// The function dispatcher: where a ZML function code becomes work. It checks each function's
// argument count, prepares the arguments, computes a result itself or calls the function's
// handler, and applies the common result rules (quoting a result with blanks, "' '" for an
// empty one) where the function asks for them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs function `code` (1 to 100) on its arguments, which it may change in place. True with
// the result (at most 1025 characters) and status 0; false with a function status: -2 wrong
// argument count, 1 to 4 that argument invalid, -11 for code -1, -9 for code 0, and the
// others of the function call protocol.
bool fundsp(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status);
