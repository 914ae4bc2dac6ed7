// The end of a run of the feature library: everything open is written (or, after a failure,
// dropped and the TABLO directories put back), and the reset of its process state.
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/dbstore.h"
#include "platform/gvfeat/handles.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/store.h"

using namespace gvfeat;

bool gvfeatCloseAll() {
  closeCurrent();
  closeAllFeat(true);
  tabloCloseAll();
  return !writeFailed();
}

bool gvfeatFailed() { return writeFailed(); }

namespace {
int32_t g_endStatus = 1;
}

void gvfeatEndStatus(int32_t status) { g_endStatus = status; }

bool gvfeatEnd() {
  bool ok = true;
  const bool failedRun = g_endStatus != 1;
  if (!failedRun) {
    ok = gvfeatCloseAll();
    // The tables held in databases are committed once, now that all are written, or rolled
    // back when a write failed; a failed commit fails the run.
    ok = dbStoreEnd(ok && !gvfeatFailed()) && ok;
  } else {
    dropCurrent();
    closeAllFeat(false);
    tabloReset();
    dbStoreEnd(false);
    g_endStatus = 1;
    gvJournalRestoreTablo();
  }
  // The run is over, in success or in its failure path: its journal goes, after a failure only
  // once what it names is gone. After a success the TABLO directories' earlier bytes go too; a
  // write that failed here keeps them for the failure path that follows.
  // The commit: the data the journal covers goes to disk, then the journal goes.
  if (ok && !failedRun && !gvfeatFailed() && !syncDeferred()) {
    reportWriteFailure(".", errno);
    ok = false;
  }
  if (ok && !failedRun && !gvfeatFailed()) {
    ok = gvJournalEnd() && ok;
    gvJournalForgetTablo();
  } else {
    gvJournalUndo();
  }
  return ok;
}

// Each TABLO directory's name format is read from the directory on every open, so nothing is
// kept that could outlive a conversion.
void RESETTABLO83() {}

void gvfeatReset() {
  dropCurrent();
  closeAllFeat(false);
  tabloReset();
  journalReset();
  clearWriteFailure();
  resetCoverageSettings();
  g_endStatus = 1;
}
GAV_REGISTER_RESET("feature library", gvfeatReset);
