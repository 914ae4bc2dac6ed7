// The interpreter's start-up steps. Empty until the interpreter's tables exist.
#include "zml/zml/startup.h"

namespace {
void tableInitialisers() {
  SMGBD();
  SM2BD();
  FMBD();
  ZMLBD();
  KYBD();
  DIRBD();
  FUNBD();
  KFILBD();
  PGTBD();
  SRCBD();
  UFLBD();
}
}  // namespace

void ZMLRGS(int32_t& status) { status = 0; }
void SMGBD() {}
void SM2BD() {}
void FMBD() {}
void ZMLBD() {}
void KYBD() {}
void DIRBD() {}
void FUNBD() {}
void KFILBD() {}
void PGTBD() {}
void SRCBD() {}
void UFLBD() {}

const InterpreterSteps& interpreterSteps() {
  static const InterpreterSteps steps{&ZMLRGS, &tableInitialisers};
  return steps;
}
