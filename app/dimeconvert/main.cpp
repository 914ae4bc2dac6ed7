// dimeconvert: between DIME files and coverages. Arguments, in stream order: action code
// (1 coverage to DIME, 2 DIME to coverage), coverage, DIME file, coordinate mode (1 geographic).
#include "app/dimeconvert/dimeconvert.h"
#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "platform/gvbase/messages.h"
#include "process/argsys/argsys.h"

int main() {
  AENTER(databaseLinkSteps());
  ARGRCV();
  int32_t action = 0, mode = 0;
  Chars<128> cover, dimefile;
  ARGRIN(action);
  ARGRCH(cover);
  ARGRCH(dimefile);
  ARGRIN(mode);
  ARGEND();
  if (action == 1) COVDIM(dimefile, cover, mode);
  else if (action == 2) DIMCOV(dimefile, cover, mode);
  else ERROR("Invalid action code (DIMECONVERT)");
  AEXNRM();
}
