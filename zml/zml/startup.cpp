// The interpreter's start-up steps: its call-back registration and the eleven table
// initialisers in the order start-up runs them. Each initialiser lives with its module.
#include "zml/zml/startup.h"

#include "zml/fmmenu/fmmenu.h"
#include "zml/kymenu/kymenu.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/callset.h"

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

void ZMLRGS(int32_t& status) { status = ZMLREG(); }

const InterpreterSteps& interpreterSteps() {
  static const InterpreterSteps steps{&ZMLRGS, &tableInitialisers};
  return steps;
}
