// Wild-card matching of names: "*" any run of characters, "?" one character.
// Case is ignored, so callers need not upper-case either side first.
#pragma once
#include <string>

// True when the name matches the pattern.
bool gvWildMatch(const std::string& pattern, const std::string& name);

// The base library's NUL-terminated forms: chrmwdC answers 0 when the name matches the
// pattern, else 1; chrvwdC answers 0 when the text holds a wild-card character ("*" or "?"),
// else 1.
int32_t chrmwdC(const char* pattern, const char* name);
int32_t chrvwdC(const char* text);
