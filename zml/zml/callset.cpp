// The call-back set. Slots whose routines come with later parts of the interactive layer
// answer "nothing there".
#include "zml/zml/callset.h"

#include <string>

#include "gavlib/append/parsers.h"
#include "gavlib/dgintf/dgintf.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/entries.h"
#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/grstart.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/display.h"
#include "platform/gvbase/messages.h"
#include "project/projectsys/zmlproj.h"
#include "zml/fmmenu/fmbar.h"
#include "zml/funsys/funsys.h"
#include "zml/pdmenu/pdmenu.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/hooks.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/iaclink.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/runfile.h"
#include "zml/zml/sources.h"
#include "zml/zml/threads.h"

namespace zml {
namespace {
// The command's services for a suspended directive. This system has no digitizer, and its
// locator routines give their fixed answers.
void serve(int32_t request) {
  // The numbered requests fetch their arguments from the suspended directive with a first argument
  // of 1 and hand results back with 2. The status goes back with the results, so a failure here
  // reaches the directive and not the caller of RDLINE.
  int32_t system = 0, source = 0, key = 0, st = 0;
  double x = 0, y = 0;
  switch (request) {
    case 1: {
      Chars<kZmlLine> keyword, answer;
      FLTTXT(1, keyword, st);
      APSHOW(answer, keyword, st);
      // When APSHOW fails, the keyword itself goes back in place of an answer, along with the
      // nonzero status.
      FLTTXT(2, st == 0 ? Text(answer) : Text(keyword), st);
      break;
    }
    case 2: {
      FLTPNT(1, system, source, x, y, key, st);
      int32_t one = 1;
      // These sources are settled before the locator is asked. Source -12 gives -27 at once, and
      // -109 gives -55 only if LOCDMG(1) answers 0. In both cases the point goes back as it was
      // fetched.
      if (source == -12) st = -27;  // a digitizer source without a digitizer
      else if (source == -109 && LOCDMG(one) == 0) st = -55;
      else LOCDMD(system, source, x, y, key, st);
      FLTPNT(2, system, source, x, y, key, st);
      break;
    }
    case 3:
      FLTPNT(1, system, source, x, y, key, st);
      PRSPSH(x, y, key, st);
      FLTPNT(2, system, source, x, y, key, st);
      break;
    case 4:
      PRSCLR();
      break;
    case 5:
      FLTPNT(1, system, source, x, y, key, st);
      // PRSLXY reports no status, so st goes back as the fetch left it, unlike request 3, where
      // PRSPSH sets it.
      PRSLXY(x, y, key);
      FLTPNT(2, system, source, x, y, key, st);
      break;
    case 6: {
      // Answered with the fixed pair 0 and -1; nothing is fetched first.
      int32_t zero = 0, none = -1;
      FLTNUM(2, zero, none);
      break;
    }
    default:
      break;
  }
}
}  // namespace

void RDLINE(Text line, int32_t& status) {
  // Starts the interpreter on demand, so a caller may read a line without having run ZMLINI.
  if (!zmlcmn().prompt.initialised) ZMLINI();
  CMCLOS();
  CMOPEN();
  int32_t request = 0;
  // A nonzero request means that ZMLRDX stopped in the middle of a directive. The next pass serves
  // it and calls ZMLRDX again so that the directive can go on. The first pass has request 0 and
  // serves nothing, and the loop ends once ZMLRDX returns with request 0.
  do {
    TTDISP();
    if (request != 0) serve(request);
    ZMLRDX(line, request);
    CMCLOS();
    CMOPEN();
  } while (request != 0);
  status = 0;
  if (srcTerminalReadFailed()) {
    Field::blank(line);
    status = 1;
  }
}
void RDLINE2(Text line, int32_t& status) { RDLINE(line, status); }

void ZMLPRM(CText text, int32_t& length) {
  auto& p = zmlcmn().prompt;
  // Capped at 128: a text of 200 significant characters reports 128. A blank text records length 0
  // but leaves the earlier prompt text in place.
  length = static_cast<int32_t>(std::min<std::size_t>(Field::len(text), 128));
  p.promptLength = length;
  if (length != 0) p.prompt.set(Field::view(text));
}

void ZMLPRG(CText name) { zmlcmn().prompt.program.set(Field::view(name)); }
void ZMLGPR(Text name) { Field::set(name, zmlcmn().prompt.program.view()); }
void ZMLCHS(int32_t& number, Text field, int32_t& length) { ZMLCHR(number, field, length); }
}  // namespace zml

void ZMLQIT() {
  ZMLQT2(1);
  MESQIT();
  P23QIT();
}

namespace {
// Adapts the argument order: the slot's callers pass name, kind, path, while ZMLFND takes path,
// name, kind.
void findFile(CText name, int32_t& kind, Text path) { ZMLFND(path, name, kind); }

// Must list the slots in the same order as the CALL_SetBase lines of ZMLREG, so a registration
// added, removed or moved there needs the same change here. For example, 42 is the 30th entry, and
// the 30th registration is SMGRST.
constexpr int32_t kOrder[] = {16, 77, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 56, 27, 28, 29, 30,
                              31, 32, 33, 34, 59, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 57, 58, 46,
                              47, 48, 49, 50, 51, 52, 53, 54, 55, 60, 61, 62, 66, 75, 73, 74, 64};
}  // namespace

const int32_t* zmlSlotOrder(int32_t& count) {
  count = static_cast<int32_t>(sizeof kOrder / sizeof kOrder[0]);
  return kOrder;
}

void zmlRegisterLayerCalls() {
  // These tables are static because their addresses are handed to other layers: they stay valid
  // after the return, and a repeated call passes the same objects again.
  static const GrLinkCalls canvasLink{iacRunReply, iacIsActive, iacPollInput};
  static const DlgLinkCalls dialogLink{iacRunReply, iacIsActive, iacPollInput};
  static const MenuReaders menus{{pdNextHeaderC, pdNextChoiceC}, {fmNextHeaderC, fmNextChoiceC}};
  static const DgFeedbackCalls positions{STARTPOSITION, UPDATEPOSITION, ENDPOSITION};
  grSetLinkCalls(&canvasLink);
  dlgSetLinkCalls(&dialogLink);
  pdSetMenuReaders(&menus);
  dgSetFeedbackCalls(&positions);
}

int32_t ZMLREG() {
  CALL_SetBase<kBaseRdline>(&zml::RDLINE);
  CALL_SetBase<kBaseRdline2>(&zml::RDLINE2);
  CALL_SetBase<kBaseZmlPrompt>(&zml::ZMLPRM);
  CALL_SetBase<kBaseZmlStartup>(&ZMLSTU);
  CALL_SetBase<kBaseZmlCacheLine>(&ZMLLIN);
  CALL_SetBase<kBaseZmlTool>(&ZMLATL);
  CALL_SetBase<kBaseZmlCheck>(&ZMLCHK);
  CALL_SetBase<kBaseZmlTtyPush>(&ZMLTTD);
  CALL_SetBase<kBaseZmlTtyPop>(&ZMLTTX);
  CALL_SetBase<kBaseZmlNoTty>(&ZMLNTT);
  CALL_SetBase<kBaseZmlQuit>(&ZMLQIT);
  CALL_SetBase<kBaseZmlInit>(&ZMLINI);
  CALL_SetBase<kBaseZmlShowPrompt>(&ZMLDPR);
  CALL_SetBase<kBaseZmlSetProgram>(&zml::ZMLPRG);
  CALL_SetBase<kBaseZmlGetProgram>(&zml::ZMLGPR);
  CALL_SetBase<kBaseZmlListTools>(&ZMLLAT);
  CALL_SetBase<kBaseZmlPushPrompt>(&ZMLSPR);
  CALL_SetBase<kBaseZmlPopPrompt>(&ZMLRPR);
  CALL_SetBase<kBaseZmlEofText>(&ZMLEOF);
  CALL_SetBase<kBaseFindFile>(&findFile);
  CALL_SetBase<kBaseThreadId>(&THRID);
  CALL_SetBase<kBaseZmlFile>(&ZMLFIL);
  CALL_SetBase<kBaseZmlChs>(&zml::ZMLCHS);
  CALL_SetBase<kBaseZmlSend>(&zml::ZMLSND);
  CALL_SetBase<kBaseZmlReceive>(&zml::ZMLRCV);
  CALL_SetBase<kBaseSpjSet>(&SPJSET);
  CALL_SetBase<kBaseZmlReset>(&ZMLRST);
  CALL_SetBase<kBaseZmlMsgRestore>(&ZMLMRS);
  CALL_SetBase<kBaseZmlMsgOff>(&ZMLMOF);
  CALL_SetBase<kBaseSmgReset>(&SMGRST);
  CALL_SetBase<kBaseSmgFile>(&SMGFIL);
  CALL_SetBase<kBaseSmgText>(&SMGTXT);
  CALL_SetBase<kBaseSmgTextEnd>(&SMGTXE);
  CALL_SetBase<kBaseSmgHigh>(&SMGHIH);
  CALL_SetBase<kBaseSmgLow>(&SMGLOW);
  CALL_SetBase<kBaseSmgSetPage>(&SMGWEE);
  CALL_SetBase<kBaseSmgPage>(&SMGBIG);
  CALL_SetBase<kBaseSmgTextOpen>(&SMGTXI);
  CALL_SetBase<kBaseZmlValSmg>(&ZML_VALSMG);
  CALL_SetBase<kBaseSmgCheck>(&SMGCHK);
  CALL_SetBase<kBaseZmlEnd>(&ZMLEND);
  CALL_SetBase<kBaseZmlTty>(&ZMLTTY);
  CALL_SetBase<kBaseZmlInt>(&ZML_ZMLINT);
  CALL_SetBase<kBaseZmlLog>(&ZML_ZMLLOG);
  CALL_SetBase<kBaseQuery>(&FUNQRY);
  CALL_SetBase<kBaseListGet>(&lstgetC);
  CALL_SetBase<kBaseListClear>(&LSTCLR);
  CALL_SetBase<kBasePause>(&PAUSET);
  CALL_SetBase<kBaseTimerHook>(&grTimerHook);
  CALL_SetBase<kBaseKeyStroke>(&GetXKeyStroke);
  CALL_SetBase<kBaseIacOpen>(&iacIsOpen);
  CALL_SetBase<kBaseIacDisconnect>(&iacDisconnect);
  CALL_SetBase<kBaseWatchCoord>(&ZMLWCO);
  zmlRegisterLayerCalls();
  return 0;
}
