// igdsexport: converts a coverage into an IGDS design file. Arguments, in stream order:
// coverage, design file, N-ARC default, symbology mode, seed file, dimension, cell library,
// property map, conversion keywords. A failed conversion ends with status ERROR.
#include <cctype>
#include <string>

#include "app/igdsexport/igdsexport.h"
#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "gavlib/aplib/annsys/annsys.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvfeat/tablo.h"
#include "process/argsys/argsys.h"

namespace {
void upper(Text t) {
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());  // igdsexport does not carry the interpreter
  ANNINI();
  ARGRCV();
  Chars<128> cover, design, seed, cellLib, propmap, text;
  int32_t narc = 0, mode = 0, dim = 0;
  ARGRCH(cover);
  ARGRCH(design);
  ARGRIN(narc);
  ARGRIN(mode);
  ARGRCH(seed);
  ARGRIN(dim);
  ARGRCH(cellLib);
  ARGRCH(propmap);
  ARGRCH(text);
  ARGEND();
  MESIAM(Field::of("IGDSEXPORT"));
  igx.reset();
  igs.reset();
  igx.convOn = true;
  igx.cpxNarc = narc == 1;
  igx.propMapMode = mode == 1;
  igx.acodeMode = mode == 2;
  igx.sourceMode = mode == 3;
  igx.dim3 = dim == 3;
  upper(propmap);
  igx.propMap = propmap.len() >= 1 && propmap.view().substr(0, 4) != "NONE";
  // The cell library is upper-cased as the command always has; on a case-sensitive file
  // system a name that does not exist upper-cased is opened as typed.
  Chars<128> typed = cellLib;
  upper(cellLib);
  int32_t ex = 0;
  MEXIST(cellLib, ex);
  if (ex != 0) cellLib = typed;
  igx.cellLib = cellLib.len() != 0;
  if (igx.sourceMode) {
    if (igx.cellLib) {
      MESCHR(cellLib);
      NONFTL(Field::of("SOURCE option in affect - ignoring cell library %1%"));
      igx.cellLib = false;
    }
    if (igx.propMap) {
      MESCHR(propmap);
      NONFTL(Field::of("SOURCE option in affect - ignoring property map %1%"));
      igx.propMap = false;
    }
  }
  if (igx.dim3 && (igx.cellLib || igx.propMap || igx.sourceMode || igx.propMapMode)) {
    INFORM(Field::of("Invalid arguments for 3D options. "));
    TBLEND();
    AEXNRM();
  }
  int32_t status = 0;
  COVIGDS(cover, design, seed, cellLib, propmap, text, status);
  TBLEND();
  // A failed conversion is reported as a failed command, not as a normal end.
  if (status != 0) {
    std::string why = gvTakeReason();
    MESCHR(Field::of(why));
    ERROR(Field::of(why.empty() ? "Conversion failed" : "Conversion failed/&%1%"));
  }
  AEXNRM();
}
