// The interpreter's part of command start-up: registering its base-library call-backs and
// running its eleven table initialisers, each of which clears its module's tables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gavlib/aexit/interpreter_steps.h"

// Registers the interpreter's base-library call-backs; status 0.
void ZMLRGS(int32_t& status);
// The table initialisers, in the order start-up calls them.
void SMGBD();
void SM2BD();
void FMBD();
void ZMLBD();
void KYBD();
void DIRBD();
void FUNBD();
void KFILBD();
void PGTBD();
void SRCBD();
void UFLBD();
// The initialisers' names in the order start-up runs them.
std::vector<std::string> interpreterInitialiserNames();
// ZMLRGS and the eleven initialisers, for AENTER of the commands that carry the interpreter.
const InterpreterSteps& interpreterSteps();
