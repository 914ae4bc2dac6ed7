// dxfdescribe: reports the layers, entity counts, longest texts and layer-table colours and
// line types of a DXF drawing. One argument: the drawing.
#include "app/dxfdescribe/describe.h"
#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/session.h"
#include "process/argsys/argsys.h"
#include "zml/zml/startup.h"

int main() {
  AENTER(interpreterSteps(), databaseLinkSteps());
  DXINIT();
  MESIAM(Field::of("DXFDESCRIBE"));
  ARGRCV();
  ARGRML();
  Chars<128> file;
  ARGRCH(file);
  ARGEND();
  DXFDSC(file);
  AEXNRM();
}
