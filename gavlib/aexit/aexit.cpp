// Start-up in its fixed order and the end handler. The statuses of the start-up steps are
// not tested; only the version check can stop a command here.
#include "gavlib/aexit/aexit.h"

#include <string>

#include "base/afile/afile.h"
#include "gavlib/cpfile/cpfile.h"
#include "gavlib/dvisys/dvisys.h"
#include "gavlib/evssys/evssys.h"
#include "gavlib/evtsys/evtsys.h"
#include "gavlib/mapsys/mapsys.h"
#include "gavlib/secsys/secsys.h"
#include "gavlib/selsys/selsys.h"
#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/end.h"
#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/failpath.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/terminal.h"
#include "platform/gvbase/units.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/session.h"
#include "platform/gvres/gvres.h"
#include "process/argsys/argsys.h"

namespace {
constexpr int32_t kVersionQuery = 12;

// The link's steps of the running start-up, read by REGBCB and REGFCB.
const LinkSteps* startLink = nullptr;


// Exported files are recorded in the run's journal of the workspace (the current directory, where
// gavexec starts the command) before they are created.
bool journalExport(const std::string& path) { return gvJournalFile(path); }

void versionCheck() {
  Chars<64> libs, mine;
  int32_t st;
  BASQRY(kVersionQuery, libs, st);
  AEXVER(mine);
  if (Field::equal(libs, mine)) return;
  TTINIT();
  Chars<160> line;
  line.set("Program expects libraries for \"" + mine.str() + "\" version of GAV,");
  TTWLIN(line, static_cast<int32_t>(line.len()));
  line.set("The dynamic libraries found are for the \"" + libs.str() + "\" version of GAV.");
  TTWLIN(line, static_cast<int32_t>(line.len()));
  TTEND();
  // A stop, not an end of the command: no status file and no reply.
  gvEmitLine(Severity::Report, "Exit!");
  gvProcessEnd(0);
}

void enter(const InterpreterSteps* interpreter, const LinkSteps* link) {
  int32_t st;
  startLink = link;
  gvSignalsCatch();
  gvExportJournal(&journalExport);
  GV_DLL_LINK();
  BASEINIT(st);
  if (interpreter && interpreter->registerCallbacks) interpreter->registerCallbacks(st);
  st = REGBCB();
  REGFCB();
  versionCheck();
  argcmn().resetFlags();
  DVIBD();
  MIXINT();
  SECBD();
  EVTBD();
  EVSBD();
  if (interpreter && interpreter->tableInitialisers) interpreter->tableInitialisers();
  CPINI();
  FEATINIT(st);
}

const char* statusWord(int32_t status) {
  switch (status) {
    case 2: return "ERROR";
    case 3: return "FATAL";
    default: return "AOK";
  }
}

void writeStatusFile(int32_t status) {
  int32_t unit, st;
  ACREAT(unit, argcmn().statusFile, st);
  if (st != 0) return;  // silent: the reply is still written
  Chars<16> word(statusWord(status));
  gvUnitWrite(unit, std::string_view(word.data(), word.size()));
  ACLOSE(unit);
}

// A failure raised while the reply is written (a fatal message of the interpreter's sender)
// ends the run with that status instead of the one the reply was written for.
void statusOfNestedEnd(int32_t status) { writeStatusFile(status == 2 ? 2 : 3); }

// A command that ended before ARGEND never received the session state: it has none to hand
// back, so only its status file is written and the launcher keeps the state it had. The status
// goes last, so that it is the outcome of everything the end did.
void writeReply(int32_t status) {
  auto& a = argcmn();
  Chars<128> sfile;
  GENSFN(sfile, a.statusFile, a.baseName);
  SSETFIL(sfile);
  if (a.received != 1) {
    writeStatusFile(status);
    return;
  }
  gvSetNestedEnd(&statusOfNestedEnd);
  int32_t st;
  SCREAT(st);
  if (a.zmlState == 1) {
    ZMLSND(0);
    P23SND();
  }
  if (a.dispState) DVISND();
  if (a.relate) RELSND();
  if (a.eventSet) EVSSND();
  MESSND();
  WRKSND();
  CSND();
  PRJSND();
  ISPSND();
  LOGSND(1);
  CPGSND();
  SCLOSE();
  gvSetNestedEnd(nullptr);
  writeStatusFile(status);
}
}  // namespace

void AENTER() { enter(nullptr, nullptr); }
void AENTER(const LinkSteps& link) { enter(nullptr, &link); }
void AENTER(const InterpreterSteps& interpreter, const LinkSteps& link) { enter(&interpreter, &link); }

void AEXVER(Text version) { Field::set(version, "7.1.2"); }

int32_t REGBCB() {
  CALL_SetBase<kBaseEndHandler>(&AEXIT);
  CALL_SetBase<kBaseCommandLine>(&CLIMSG);
  if (startLink) CALL_SetFeat<kFeatTableName>(startLink->tableName);
  CALL_SetFeat<kFeatSelValue>(&VALSEL);
  CALL_SetFeat<kFeatSelState>(&SELSTA);
  CALL_SetFeat<kFeatSelSet>(&SELCB4);
  return 0;
}

void REGFCB() {
  if (startLink) startLink->registerLink();
  CALL_SetFeat<kFeatDummy3>(&DUMF63);
  CALL_SetFeat<kFeatDummy4>(&DUMF64);
  if (startLink) CALL_SetBase<kBaseDbEvent>(startLink->eventPoll);
}

void AEXNRM() {
  AEXEND(1);
  EXIT(0);
}

void AEXIT(int32_t& status) {
  gvSignalsHold();
  int32_t st = 0;
  bool ended = false;
  if (status == 1) {
    // What is still open is written before the status is: a write that fails at the last
    // flush (a full disk) fails the run instead of ending it "AOK".
    gvfeatEndStatus(1);
    FEATEND(st);
    ended = true;
    if (st != 0 || gvfeatFailed()) {
      NONFTL(Field::of("The run's feature files and tables could not all be written."));
      status = 2;
    } else if (gvInputDamaged()) {
      NONFTL(Field::of("The run's feature files and tables could not all be read."));
      status = 2;
    }
  }
  // A failed run undoes what it made before its status is written, so that whoever reads the
  // status finds the workspace as it was.
  if (status != 1) gvFailureRun();
  if (status != 1 && ended) gvJournalRestoreTablo();
  if (QIACOPEN() != 0) {
    Chars<128> who;
    int32_t len;
    MESWHO(who, len);
    if (who.view() == "GAV") GVSRVR_DISCONNECT();
  }
  if (argcmn().reply == 1) writeReply(status);
  if (status == 3) TRACEBACK();
  // After an error end the feature files still open hold only part of their features: drop them.
  if (!ended) {
    gvfeatEndStatus(status);
    FEATEND(st);
  }
  if (status != 1) EXIT(0);
}
