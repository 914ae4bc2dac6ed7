// igdsimport: converts an IGDS design file into a new coverage with its attribute tables and
// linkage word file. Arguments, in stream order: design file, coverage, dimension flag, the
// extraction box (four doubles), box flag, text width.
#include "app/igdsimport/igdsimport.h"
#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "gavlib/aplib/annsys/annsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvfeat/tablo.h"
#include "process/argsys/argsys.h"
#include "zml/zml/startup.h"

int main() {
  AENTER(interpreterSteps(), databaseLinkSteps());
  ANNINI();
  igdsReset();
  MESIAM(Field::of("IGDSIMPORT"));
  ARGRCV();
  ARGRML();
  Chars<128> design, cover;
  int32_t dim = 0, boxFlag = 0, width = 0;
  std::array<double, 4> box{};
  ARGRCH(design);
  ARGRCH(cover);
  ARGRIN(dim);
  for (double& v : box) ARGRDB(v);
  ARGRIN(boxFlag);
  ARGRIN(width);
  ARGEND();
  igdsarg.dim2 = dim == 1 ? 1 : 0;
  igdsarg.box = box;
  igdsarg.boxCross = boxFlag == 1 ? 1 : 0;
  // No IGDS text holds more than 255 characters; a wider item would only make rows longer
  // than the record buffer of the attribute table, which then could not be stored.
  if (width > 255) {
    MESINT(width);
    WARN("Text width %1% reduced to 255, the longest text of a design file");
    width = 255;
  }
  igdsarg.textWidth = width;
  igdsarg.design = design;
  MESRTN("IGDSIMPORT");
  if (!(box[0] < box[2] && box[1] < box[3]))
    FATAL("Invalid box: enter lower left x, lower left y, upper right x, upper right y");
  igdsVocabulary();
  int32_t status = 0;
  GETLAY(status);
  if (status == -2) {
    INFORM(" ");
    ERROR("End of input at the layer prompt; nothing was converted.");
  }
  if (status == -1) {
    INFORM(" ");
    WARN("No features, killing coverage...");
    MESCHR(cover);
    ERROR("The layer list was declined; coverage %1% was not created.");
  } else {
    IGDSCOV(design, cover);
  }
  TBLEND();
  AEXNRM();
}
