// Running another program: with an argument vector (never through a shell), its standard
// input and output taken from and given to files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// Runs argv[0] with the arguments argv; stdin from `input` and stdout to `output` when they
// are not empty. 0 when the program ran and exited 0; the exit status when it exited
// otherwise; -1 when it could not be started. Sets the command status SCSTAT reports.
int32_t gvRunProgram(const std::vector<std::string>& argv, const std::string& input,
                     const std::string& output);
// Runs the program with the input file as its standard input and the output file as its
// standard output: status as gvRunProgram.
void TSKEXE(CText program, CText input, CText output, int32_t& status);
// The status of the last program run: 0 it ran and ended well, 1 it failed or did not run.
int32_t SCSTAT();
