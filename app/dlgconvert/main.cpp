// dlgconvert: action 1 writes a DLG file from a coverage, action 2 reads a DLG file into a
// coverage. The action code is the first word of the stream; each action's arguments follow.
#include "app/dlgconvert/dlgconvert.h"
#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "platform/gvbase/messages.h"
#include "process/argsys/argsys.h"
#include "project/projectsys/prjdesc.h"
#include "project/projectsys/projectsys.h"

namespace {
void DLGCONVERT() {
  AENTER(databaseLinkSteps());
  int32_t registered = 0;
  PRJRGS(registered);
  prjSetShowHook(&prjShowAnswer);
  DLGVOC();
  ARGRCV();
  int32_t action = 0;
  ARGRIN(action);
  if (action == 1) {
    Chars<128> dlgFile, cover, pointCover, prjFile, hifFile;
    double xshift = 0, yshift = 0;
    int32_t scale = 0;
    ARGRCH(dlgFile);
    ARGRCH(cover);
    ARGRCH(pointCover);
    ARGRDB(xshift);
    ARGRDB(yshift);
    ARGRCH(prjFile);
    ARGRCH(hifFile);
    ARGRIN(scale);
    ARGEND();
    int32_t status = 0;
    COVDLG(cover, pointCover, xshift, yshift, prjFile, hifFile, scale == 1 ? 1 : 0, dlgFile,
           status);
  } else if (action == 2) {
    int32_t format = 0, areaOption = 0;
    Chars<128> dlgFile, cover, pointCover, nodeCover;
    double xshift = 0, yshift = 0;
    Chars<20> category;
    ARGRIN(format);
    ARGRCH(dlgFile);
    ARGRCH(cover);
    ARGRCH(pointCover);
    ARGRCH(nodeCover);
    ARGRIN(areaOption);
    ARGRDB(xshift);
    ARGRDB(yshift);
    ARGRCH(category);
    ARGEND();
    DLGCOV(format, dlgFile, cover, pointCover, nodeCover, areaOption, xshift, yshift, category);
  } else {
    ERROR(Field::of("Invalid action code (DLGCONVERT)"));
  }
  AEXNRM();
}
}  // namespace

int main() { DLGCONVERT(); }
