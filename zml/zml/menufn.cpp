// [MENU menu {options}]: a screen menu shown once as a choice; the text of the chosen entry is
// the result. The function's menu takes the place of the menu of a screen-menu source while it
// is shown, and that menu is set up again afterwards; -NOCLEAR keeps it for the next call.
#include "zml/zml/linelimit.h"
#include "zml/zml/menufn.h"

#include <algorithm>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "zml/funsys/funsys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/handlers.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Shows a menu once and returns the text of the chosen entry as the function's result. FUNMNU
// checks the arguments, ends the menu of the current source, starts its own, waits for the pick
// and leaves the clearing up to finish(). The menu's id lives in one static record, and
// menuPending with pendingMenu in the common block remembers a menu kept by -NOCLEAR, so that the
// next call can reuse it or -CLEAR can end it. The threadMenu flag is raised around calls on the
// function's own menu and must be lowered before the source's menu is touched.
struct MenuFunction {
  int32_t menuid = 0;  // the function's own menu
};
MenuFunction& fn() {
  static MenuFunction f;
  return f;
}
// Forgets the id only; it does not end a menu that is still shown.
void fnReset() { fn() = MenuFunction(); }
}  // namespace
int32_t menuFunctionMenuId() { return fn().menuid; }
namespace {

// The switch and comparisons in FUNMNU use the place in this list, so the order is fixed. The
// first four places equal the menu kinds, but -FORM is eighth and has to be turned into kind 7.
constexpr const char* kOptions = "-PULLDOWN -SIDEBAR  -MATRIX   -KEY      -FORCE    -NOCLEAR  -CLEAR    -FORM     -POSITION ";
int32_t option(const std::string& a) {
  if (a.empty()) return 0;
  int32_t e = 0;
  FNDLST(Field::of(a), static_cast<int32_t>(a.size()), Field::of(kOptions), 10, 9, 10, e);
  return e;
}
std::string unquoted(CText a) {
  Chars<kZmlLine> u;
  int32_t n = kZmlLine, st = 0;
  FUNUNQ(a, static_cast<int32_t>(a.size()), u, n, st);
  // If the quoting cannot be removed the argument is used as it came, so a bad quote shows up
  // later as an unknown file or option.
  if (st != 0) return std::string(Field::view(a));
  return std::string(u.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine)));
}
bool screenMenu(int32_t kind) { return (kind >= 21 && kind <= 24) || (kind >= 27 && kind <= 29); }

// Step 8: the function's menu ended (or kept), the source's own menu set up again.
void finish(bool noClear, const std::string& name) {
  auto& c = zmlcmn();
  auto& s = srcrec();
  bool menu = screenMenu(s.i.filtyp);
  // A menu can be kept only when the source is not itself a screen menu. Otherwise -NOCLEAR has no
  // effect, because the source's menu must come back.
  if (noClear && !menu) {
    c.ints.menuPending = 1;
    c.prompt.pendingMenu.set(name);
    return;
  }
  c.prompt.threadMenu = 1;
  SMGMNE(fn().menuid, 0);
  c.prompt.threadMenu = 0;
  c.ints.menuPending = 0;
  c.prompt.pendingMenu.set("");
  if (!menu) {
    // There is no source menu to set up again, so only the depth is noted.
    s.i.mendsp = s.i.srcdep;
    return;
  }
  // Position, size and stripe are set before SMGMNI builds the menu. The kind is the source type
  // less 20, so a type 23 source is set up again as kind 3.
  SMGMNA(s.m.posary.data(), s.m.sizary.data(), s.m.stripe);
  int32_t st = 0, kind = s.i.filtyp - 20, zero = 0;
  SMGMNI(s.i.menuid, s.t.filnam, Field::of(currentThreadName()), kind, zero, zero, st);
  // The failure is reported but not returned, so the pick already made still stands as the result.
  if (st != 0) {
    MESCHR(s.t.filnam);
    zmlmsgC(kZmlError, "Unable to re-initialize menu %1%");
  }
}
}  // namespace
GAV_REGISTER_RESET("menu function", fnReset);

void FUNMNU(const char* args, const int32_t& width, const int32_t* lengths, const int32_t& count, Text result,
            int32_t& length, int32_t& status) {
  auto& c = zmlcmn();
  auto& s = srcrec();
  // On entry length holds the capacity of the result; it has to be read before the next line
  // clears it for the early returns.
  int32_t capacity = std::min<int32_t>(length, static_cast<int32_t>(result.size()));
  length = 0;
  int32_t tst = 0;
  if (!ZMLOKT(tst)) {
    status = 99;
    return;
  }
  if (count < 1 || count > 4) {
    status = -2;
    return;
  }
  auto arg = [&](int32_t i) {
    // Arguments lie one after another in fields of equal width, so argument 2 of width 80 starts
    // at 160. The given length is held between 0 and the width, so a view never reaches into the
    // next field.
    auto w = static_cast<std::size_t>(std::max(width, 1));
    CText a(args + static_cast<std::size_t>(i) * w, std::min<std::size_t>(static_cast<std::size_t>(std::max(lengths[i], 0)), w));
    return unquoted(a);
  };
  std::string name = arg(0);
  int32_t type = 0, force = 0;
  bool noClear = false;
  status = 0;
  // A lone -CLEAR is tested before any file search, so it is not taken for a menu name. It ends
  // the kept menu and answers "0", or gives status 1 when none is kept.
  if (count == 1 && option(name) == 7) {
    if (!c.ints.menuPending) {
      status = 1;
      return;
    }
    finish(false, name);
    Field::set(result, "0");
    length = 1;
    return;
  }
  if (count >= 2) {
    int32_t o = option(arg(1));
    bool position = o == 9;
    switch (o) {
      case 1: case 2: case 3: case 4: type = o; break;
      case 7: case 8: type = 7; break;
      case 5: force = 1; break;
      case 6: noClear = true; break;
      case 9: {
        for (int32_t i = 2; i <= 3; ++i) {
          int32_t v = 0, st = -1;
          if (i < count) DECINT(Field::of(arg(i)), v, st);
          if (st != 0) {
            status = st == 0 ? -1 : st;
            return;
          }
        }
        static const int32_t kPlace[7] = {5, 0, 0, 0, 0, 0, 0};
        static const int32_t kSize[3] = {1, 0, 0};
        SMGMNA(kPlace, kSize, Field::of(" "));
        break;
      }
      default:
        status = 2;
        return;
    }
    if (!position && count == 3) {
      int32_t third = option(arg(2));
      // With three arguments the last must be -FORCE or -NOCLEAR and the second must name a kind:
      // "-PULLDOWN -NOCLEAR" passes, "-FORCE -NOCLEAR" gives status 3.
      if ((third != 5 && third != 6) || type == 0) {
        status = 3;
        return;
      }
      if (third == 5) force = 1;
      else noClear = true;
    } else if (!position && count == 4) {
      // With four arguments the last two have a fixed order, -FORCE and then -NOCLEAR; the status
      // tells which of them was wrong.
      if (option(arg(2)) != 5) {
        status = 3;
        return;
      }
      if (option(arg(3)) != 6) {
        status = 4;
        return;
      }
      force = 1;
      noClear = true;
    }
  }
  std::string path = SRCFND(Field::of(name), 2);
  if (path.empty()) {
    status = 1;
    return;
  }
  // The name is compared as given, not as the path found, so the same file under another spelling
  // ends the kept menu and builds a new one.
  bool keptShown = c.ints.menuPending && c.prompt.pendingMenu.view() == name;
  if (!keptShown) {
    // The source's menu goes first, as the function's menu takes its place; finish() brings it
    // back.
    if (s.i.srcdep >= s.i.menlvl && s.i.menuid != 0) SMGMNE(s.i.menuid, 0);
    if (c.ints.menuPending) {
      SMGMNE(fn().menuid, 0);
      c.ints.menuPending = 0;
    }
    SMGMNA(s.m.posary.data(), s.m.sizary.data(), Field::of(" gav "));
    c.prompt.threadMenu = 1;
    int32_t st = 0, zero = 0;
    SMGMNI(fn().menuid, Field::of(path), Field::of("FUNCTION"), type, zero, force, st);
    c.prompt.threadMenu = 0;
    if (st == -10) {
      zmlmsgC(kZmlError, "Terminal type has not been set with the &TERMINAL directive");
    } else if (st != 0) {
      // Status 2 blames the second argument, which is possible only when there was one and the
      // layer's answer was neither -1 nor -2.
      status = (count == 1 || st == -1 || st == -2) ? 1 : 2;
      return;
    }
  }
  // The level is remembered so that messages are turned on while the menu waits and put back to
  // the same level afterwards, before the pick's status is looked at.
  int32_t level = VALMES();
  if (level != 0) MESON();
  int32_t picked = 0, st = 0, n = 0;
  Chars<kZmlLine> line;
  c.prompt.threadMenu = 1;
  SMGMNG(1, &fn().menuid, picked, line, n, st);
  c.prompt.threadMenu = 0;
  // The user closed the menu's window: asking again would wait on a window that is gone, so
  // the call ends with an empty result.
  if (st == -99) {
    st = 0;
    n = 0;
  }
  if (level != 0) MESOFF(level);
  if (st != 0) {
    status = 1;
    return;
  }
  // Text longer than the result area is cut to the capacity instead of failing.
  n = std::clamp<int32_t>(n, 0, capacity);
  Field::set(result, std::string_view(line.data(), static_cast<std::size_t>(n)));
  length = n;
  // This comes last, when the text has already been copied. A window closed by the user passes
  // through here too, so the source's menu is restored in that case as well.
  finish(noClear, name);
}
