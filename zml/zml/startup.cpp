// The interpreter's start-up steps: its call-back registration and the eleven table
// initialisers in the order start-up runs them. Each initialiser lives with its module.
#include "zml/zml/startup.h"

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/prjcall.h"
#include "project/projectsys/projectsys.h"
#include "zml/fmmenu/fmmenu.h"
#include "zml/kymenu/kymenu.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/callset.h"

namespace {
struct Initialiser {
  const char* name;
  void (*run)();
};
// In the order the commands with the interpreter have always run them.
constexpr Initialiser kInitialisers[] = {
    {"SMGBD", &SMGBD}, {"SM2BD", &SM2BD},   {"FMBD", &FMBD},     {"ZMLBD", &ZMLBD},
    {"KYBD", &KYBD},   {"DIRBD", &DIRBD},   {"FUNBD", &FUNBD},   {"KFILBD", &KFILBD},
    {"PGTBD", &PGTBD}, {"SRCBD", &SRCBD},   {"UFLBD", &UFLBD},
};
void tableInitialisers() {
  for (const auto& i : kInitialisers) i.run();
}
}  // namespace

std::vector<std::string> interpreterInitialiserNames() {
  std::vector<std::string> names;
  for (const auto& i : kInitialisers) names.emplace_back(i.name);
  return names;
}

void ZMLRGS(int32_t& status) {
  status = ZMLREG();
  // &DESCRIBE sets the current projection from a data set's projection file, so these
  // commands read projection files with the projection definitions' reader and its keyword
  // vocabulary (they write none).
  CALL_SetProject<kProjectReader>(&PRJRDR);
  CALL_SetProject<kProjectReader2>(&PRJRDR);
  PRJVOC();
}

const InterpreterSteps& interpreterSteps() {
  static const InterpreterSteps steps{&ZMLRGS, &tableInitialisers};
  return steps;
}
