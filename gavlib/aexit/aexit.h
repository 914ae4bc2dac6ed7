// Command start-up and end: AENTER links and initialises the outside libraries and registers
// the program's call-backs; AEXIT, the end handler (base call-back 65), writes the status
// file and the reply. Every road out of a command except three named stops passes AEXIT.
#pragma once
#include <cstdint>

#include "gavlib/aexit/interpreter_steps.h"
#include "gavlib/aexit/link_steps.h"
#include "platform/gvbase/field.h"

// Start-up of a command without the interpreter, and of one that carries it. Every command
// hands in the external-database link's steps; AENTER() alone starts without the link.
void AENTER();
void AENTER(const LinkSteps& link);
void AENTER(const InterpreterSteps& interpreter, const LinkSteps& link);
// Fills the field with the program's version "7.1.2", blank-padded.
void AEXVER(Text version);
// Registers AEXIT and CLIMSG with the base library and ids 1 to 4 with the feature library
// (id 1 only when AENTER was given the link's steps); returns 0.
int32_t REGBCB();
// Registers the external-database link (the steps AENTER was given) with the feature library
// and its event poll with the base library.
void REGFCB();
// Normal end: AEXEND with 1, then EXIT with 0. Does not return.
[[noreturn]] void AEXNRM();
// The end handler: status 1 normal (returns), 2 error, 3 fatal (both end the process).
void AEXIT(int32_t& status);
