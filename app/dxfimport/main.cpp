// dxfimport: converts a DXF drawing into a new coverage with its ACODE and XCODE tables.
// Arguments, in stream order: drawing, coverage, width of DXF-TEXT, width of DXF-ATTRIB.
#include "app/dxfimport/dxfimport.h"
#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/session.h"
#include "process/argsys/argsys.h"
#include "zml/zml/startup.h"

int main() {
  AENTER(interpreterSteps(), databaseLinkSteps());
  DXINIT();
  MESIAM(Field::of("DXFIMPORT"));
  ARGRCV();
  ARGRML();
  Chars<128> file, cover;
  int32_t textWidth = 0, attribWidth = 0;
  ARGRCH(file);
  ARGRCH(cover);
  ARGRIN(textWidth);
  ARGRIN(attribWidth);
  ARGEND();
  dxfVocabulary();
  DXFCOV(file, cover, textWidth, attribWidth);
  AEXNRM();
}
