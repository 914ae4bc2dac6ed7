// &MENU's switch of the input source to a menu: display menus through the screen-menu system,
// tablet and digitizer menus read into the cell grid (not read again while they were the last
// read, unless forced).
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/termecho.h"
#include "zml/encsys/encsys.h"
#include "zml/menusy/menusy.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/smgsys/menulayer.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/hooks.h"
#include "zml/zml/menufn.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/threads.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Pushes the current input source and fills the source record for the requested menu, by option
// number. Options 11 and 12 go through MENURD into the shared cell grid and take their corners
// from two picks or from the request; options 21 to 24 and 27 to 29 start a display menu through
// SMGMNA and SMGMNI. A refusal handled by failed() pops the pushed source again. SRCMSV and SRCMRS
// later use the type and id left in the record to choose the save or load routine.
struct LastRead {
  std::string name;  // the tablet or digitizer menu file read last, lower case
};
LastRead& last() {
  static LastRead l;
  return l;
}
// The cell grid has a reset of its own; forgetting the name along with it makes the next request
// read the file instead of reusing cleared cells.
void lastReset() { last() = LastRead(); }
GAV_REGISTER_RESET("tablet menu read last", lastReset);

bool tracing() { return zmltrc()(kTrMenu) || zmltrc()(kTrSrc); }

// Call this only after SRCPSH, since it pops one source. The name fills %1% in the template, and
// the -1 returned is for the caller's status.
int32_t failed(const char* templ, CText name) {
  MESCHR(name);
  zmlmsgC(kZmlError, templ);
  SRCPOP(0);
  if (tracing()) zmlmsgC(kZmlLeave, "srcmen");
  return -1;
}
}  // namespace

void menuSourcePush(const MenuRequest& q, int32_t& status) {
  if (tracing()) zmlmsgC(kZmlEnter, "srcmen");
  auto& s = srcrec();
  // Taken before the push, because the record's level and id are overwritten for the new menu
  // further down.
  const int32_t prevStart = s.i.menlvl, prevId = s.i.menuid;
  SRCPSH();
  int32_t share = -1;
  symscp(share);
  const int32_t depth = s.i.srcdep;
  // Must be worked out before mendsp is set to depth below, or depth > mendsp would be false. With
  // prevStart 3, mendsp 3 and depth 4 it is true; with mendsp already 4 it is false.
  const bool qprev = depth >= prevStart && depth > s.i.mendsp && !(s.i.mendsp > prevStart);

  s.i.filtyp = q.option;
  s.t.filnam = q.file;
  if (q.file.len() == 0) {
    if (q.unit != 0) MNCLOS(q.unit);
    status = failed("Alpha menu %1% does not exist", q.file);
    return;
  }
  s.i.fillen = static_cast<int32_t>(q.file.len());
  s.t.filnam.set(gvLowerNameOrTyped(q.file.str()));
  EFILE(s.t.filshr, s.t.filnam);
  s.i.filshl = static_cast<int32_t>(s.t.filshr.len());
  int32_t version = 0, st = 0, two = 2;
  ENCOPN(s.t.filnam, two, q.unit, version, st);
  if (st != 0) {
    status = failed("Cannot read encrypted menu file %1%", q.file);
    return;
  }
  s.i.filenc = version;
  s.i.filstr = strcre(s.t.filnam);

  if (q.option == 11 || q.option == 12) {
    const int32_t kind = q.option == 11 ? 1 : 2;
    // The name as opened: two files whose names differ only in case are two menus.
    std::string name = s.t.filnam.str();
    if (name == last().name && q.force == 0) {
      // The grid and its corners are still in memory, so a file the caller already opened is only
      // closed, and MENUOT below hands back the earlier corners.
      if (q.unit != 0) MNCLOS(q.unit);
    } else {
      int32_t unused = 0;
      MENURD(s.t.filnam, kind, q.unit, unused, st);
      if (st == -1) return void(status = failed("Cannot open menu file %1%", q.file));
      if (st == -99) return void(status = failed("Digitizer type must be specified", q.file));
      if (st != 0) return void(status = failed("Error in file format, menu %1%", q.file));
      if (q.extremesGiven == 0) {
        PRMLIN(Field::of("Enter the extremes of the menu ..."), 0);
        MENUPO(st);
        if (st != 0) {
          return void(status = failed("Cannot read position of the menu from the %1%",
                                      Field::of(kind == 1 ? "digitizer" : "tablet")));
        }
      } else {
        const auto& e = q.extremes;
        MENUIN(e[0], e[1], e[2], e[3]);
      }
      // Noted after the cells and the corners are both in place, since a later match on this name
      // skips both steps.
      last().name = name;
    }
    auto& d = s.m.dmenxy;
    MENUOT(d[0], d[1], d[2], d[3]);
    s.i.qmenu = 1;
    int32_t zero = 0;
    thrtyp(s.i.filtyp, zero);
  } else if ((q.option >= 21 && q.option <= 24) || (q.option >= 27 && q.option <= 29)) {
    if (tracing()) {
      MESINT(qprev ? 1 : 0);
      zmlmsgC(kZmlTrace, "*** qprev: %1%");
    }
    auto& z = zmlcmn();
    if (qprev) SMGMNE(prevId, 0);
    if (z.ints.menuPending) SMGMNE(menuFunctionMenuId(), 0);
    s.i.mendsp = depth;
    z.ints.menuPending = 0;
    z.prompt.pendingMenu.set("");
    SMGMNA(q.position.data(), q.size.data(), q.title);
    int32_t type = q.option - 20, id = 0;
    SMGMNI(id, s.t.filnam, Field::of(currentThreadName()), type, q.unit, q.force, st);
    if (st != 0) {
      status = failed("Cannot initialize alpha menu %1%", q.file);
      return;
    }
    s.i.menuid = id;
    if (tracing()) {
      MESINT(id);
      zmlmsgC(kZmlTrace, "*** menuid: %1%");
    }
    s.i.qalpha = 1;
    s.i.menlvl = s.i.mendsp = depth;
    s.m.mentyp = q.option - 20;
    s.m.mnothr = q.reference;
    s.m.stripe = q.title;
    s.m.pinact = q.pinAction;
    s.m.sizary = q.size;
    // A window placed by the stagger keeps the place it was given: shown again, it comes back
    // there. Without windows the position words stay as given.
    std::array<int32_t, 7> position = q.position;
    int32_t zero = 0;
    // Key menus (option 24) keep the given position, and so does a menu whose window lookup
    // returns a nonzero status. A window found at x 40, y 60 is stored as {0, 40, 60, 0, 0, 0, 0},
    // which replaces the leading -1.
    if (position[0] == -1 && ZML_VALSMG(zero) == 2 && q.option != 24) {
      int32_t x = 0, y = 0, height = 0, width = 0, wst = 0;
      fmWindowRect(id, x, y, height, width, wst);
      if (wst == 0) position = {0, x, y, 0, 0, 0, 0};
    }
    s.m.posary = position;
    thrtyp(s.i.filtyp, s.i.menuid);
  } else {
    FATAL(Field::of("Invalid IOPT (SRCMEN)"));
  }
  thrfnd();
  status = 0;
  if (tracing()) {
    SRCDMP(Field::of("srcmen"));
    zmlmsgC(kZmlLeave, "srcmen");
  }
}

// Does nothing unless qalpha is set, which menuSourcePush does for display menus and not for
// tablet or digitizer ones. The cases here and in SRCMRS must pair up, so that a copy is loaded by
// the counterpart of the routine that saved it.
void SRCMSV() {
  const auto& s = srcrec();
  if (!s.i.qalpha) return;
  switch (s.i.filtyp) {
    case 21: case 22: case 28: case 29: PDSAVE(s.i.menuid); break;
    case 23: MXSAVE(s.i.menuid); break;
    case 24: KYSAVE(s.i.menuid); break;
    case 27: FMSAVE(s.i.menuid); break;
    default: break;
  }
}

void SRCMRS() {
  const auto& s = srcrec();
  if (!s.i.qalpha) return;
  switch (s.i.filtyp) {
    case 21: case 22: case 28: case 29: PDLOAD(s.i.menuid); break;
    case 23: MXLOAD(s.i.menuid); break;
    case 24: KYLOAD(s.i.menuid); break;
    case 27: FMLOAD(s.i.menuid); break;
    default: break;
  }
}
