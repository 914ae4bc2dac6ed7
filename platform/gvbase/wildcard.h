// Wild-card matching of names: "*" any run of characters, "?" one character.
// Case is ignored, so callers need not upper-case either side first.
#pragma once
#include <string>

// True when the name matches the pattern.
bool gvWildMatch(const std::string& pattern, const std::string& name);
