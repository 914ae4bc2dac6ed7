// vdxconvert: between a VDX file set and a workspace of coverages. Arguments, in stream order:
// the direction word ("VDX": VDX file, then workspace; "COVER": workspace, then VDX file; in
// any case, and any other word is refused).
#include "app/vdxconvert/vdxconvert.h"

#include <filesystem>
#include <string>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/failpath.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvfeat/journal.h"
#include "process/argsys/argsys.h"
#include "project/projectsys/prjdesc.h"
#include "project/projectsys/projectsys.h"

namespace {
// The workspace this run created, removed when the command ends in an error or fatal message
// (the coverage transformation ends it from inside), so that no half-built workspace is left.
struct Cleanup {
  bool armed = false;
  Chars<128> workspace, initial;
} cleanup;

void removeWorkspace() {
  if (!cleanup.armed) return;
  cleanup.armed = false;
  int32_t st = 0;
  WRKSET(cleanup.initial, st);
  WRKDEL(cleanup.workspace, st);
}

void vdxEnd(int32_t& status) {
  if (status != 1) removeWorkspace();
  AEXIT(status);
}

void VDXCONVERT() {
  AENTER(databaseLinkSteps());
  CALL_SetBase<kBaseEndHandler>(&vdxEnd);
  // The feature library writes and reads coverage projection files through these call-backs.
  int32_t registered = 0;
  PRJRGS(registered);
  prjSetShowHook(&prjShowAnswer);
  ARGRCV();
  Chars<128> direction, first, second;
  ARGRCH(direction);
  ARGRCH(first);
  ARGRCH(second);
  ARGEND();
  int32_t status = 0;
  VdxDirection way = vdxDirection(direction);
  if (way == VdxDirection::None) {
    MESCHR(direction);
    ERROR(Field::of("Unknown direction %1%: the direction is VDX (a VDX file set to coverages) or COVER (coverages to a VDX file set)."));
  }
  if (way == VdxDirection::ToCoverages) {
    // The new workspace must not exist in any form: building inside a plain directory or a
    // coverage would mix the conversion with the user's files, and a failure would remove them.
    ANAME(second, cleanup.workspace, 0);
    WRKGET(cleanup.initial);
    // A killed run's half-built workspace goes first (its parent's journal names it), so that
    // the rerun is not refused for what that run left.
    std::string parent = std::filesystem::path(cleanup.workspace.str()).parent_path().string();
    gvJournalRecover(parent.empty() ? "." : parent);
    int32_t missing = 0, noFile = 0;
    DEXIST(cleanup.workspace, missing);
    MEXIST(cleanup.workspace, noFile);
    if (missing == 0 || noFile == 0) {
      vdxWorkspaceTaken(second, cleanup.workspace.str(), 0);
      ERROR(Field::of("ERRORS during conversion."));
    }
    // Armed once this run has made the directory (never for another run's), until the end: a
    // table that cannot be written at the end fails the run too.
    gvOnFailure(&removeWorkspace);
    VDXCOV(first, second, status, [] { cleanup.armed = true; });
  } else {
    COVVDX(first, second, status);
  }
  if (status == 0) {
    INFORM(Field::of("Conversion was successful."));
  } else {
    removeWorkspace();
    std::string why = gvTakeReason();
    MESCHR(Field::of(why));
    ERROR(Field::of(why.empty() ? "ERRORS during conversion." : "ERRORS during conversion./&%1%"));
  }
  AEXNRM();
}
}  // namespace

int main() { VDXCONVERT(); }
