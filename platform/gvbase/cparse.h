// NUL-terminated forms of the base library's readers and of the user name, for the
// lower-case interpreter code. Each returns 0 on success and -1 when the text is not a value.
#pragma once
#include <cstdint>

// A number (decimal, with an optional exponent).
int32_t decstrC(const char* text, double& value);
// A distance with an optional unit, in metres (option not used).
int32_t chrsdiC(const char* text, int32_t option, double& metres);
// An angle in degrees (unit 1) or radians (another unit); format not used.
int32_t chrsanC(const char* text, int32_t unit, int32_t format, double& angle);
// The user's login name into a buffer of capacity bytes (at most 1024 characters); blank
// when it cannot be found.
void chrusrC(char* name, int32_t capacity);
