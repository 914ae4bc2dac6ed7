// NUL-terminated forms of the text and path utilities, for the lower-case routine family:
// case changes in place, field conversion, full paths, environment references and path joins.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// Upper-case (chrcasC) or lower-case (chrlowC) a NUL-terminated text in place; chrfcsC is in
// casefold.h.
void chrcasC(char* text);
void chrlowC(char* text);
// The full path of a name: relative names are taken from the current directory. The result is
// cut to outlen - 1 characters; returns the length written, -1 when it did not fit.
int32_t part2full(const char* name, char* out, int32_t outlen);
// Replaces environment references "$NAME", "${NAME}" and "%NAME%" in place by their values;
// a reference to an unset variable stays as written. Returns -1 when the result did not fit
// into len characters (the text is then left unchanged), else 0.
int32_t sub_env(char* text, int32_t len);
std::string gvSubEnv(const std::string& text);
// dir + "/" + name into out (name alone when dir is empty); -1 when it does not fit.
int32_t ejoinC(const char* dir, const char* name, char* out, int32_t outlen);
// Prints a text as a terminal line (a trailing newline ends the line); returns 0.
int32_t prmstrC(const char* text, int32_t flag);
