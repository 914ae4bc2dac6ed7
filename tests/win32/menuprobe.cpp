// menuprobe: a windowed command for the end-to-end tests of menus. It reads the pulldown file
// "probe.menu" of its directory, describes it as the windowed menu layer does (items numbered
// from 0) and shows it twice: as the menu bar of "Menu bar" (dialog 7) and as the button column
// of "Buttons" (dialog 8); a form "Fitted" (dialog 9) is fitted around two controls. It prints
// the buttons' screen rectangles and the fitted window's size, then every event of the modal
// wait as "event DIALOG VALUE ACTION" and every pop-up menu shown as "popup at X Y".
#include <cstdio>
#include <string>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/messages.h"
#include "platform/win32/winhost.h"
#include "process/argsys/argsys.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/pdmenu/pdmenu.h"
#include "zml/zml/strpool.h"

namespace {
bool readMenu(const char* path) {
  int32_t unit = 0, st = 0, type = 0;
  MNOPEN(Chars<128>(path), unit, st);
  if (st != 0) return false;
  MNVLID(unit, Chars<128>(path), 0, type);
  if (type != 1 && type != 2) return false;
  PDREAD(unit, type, st);
  return st == 0;
}

// The working copy as the menu layer hands it to the forms bridge.
void describe() {
  const PdRecord& r = pdmenu().rec;
  for (int h = 0; h < r.headers; ++h) {
    int32_t f = r.hdrFirst[h], n = r.hdrCount[h];
    menuDescAddHeader(strtext(r.hdrText[h]).c_str(), 1, static_cast<int16_t>(f - 1), static_cast<int16_t>(f + n - 2));
    for (int32_t c = f; c < f + n; ++c)
      menuDescAddItem(static_cast<int16_t>(c - 1), strtext(r.chText[c - 1]).c_str(), 0, nullptr, nullptr, 1, 0, -1);
  }
}

void fittedForm() {
  dlgCreate(9, "Fitted", "Courier New", 10, WS_VISIBLE, RECT{0, 0, 40, 40});
  HFONT font;
  int16_t cw = 0, ch = 0;
  dlgGetFont(9, font, cw, ch);
  HWND w;
  ctlCreate(6, 9, 1, "Name", 0, 0, 0, 10, 10);
  ctlWindow(9, 1, w);
  fitTextControl(w, cw, ch, 1, 1, 5, "Name");
  ctlTableAdd(w, kFitText, 1, 1);
  ctlCreate(7, 9, 2, "", 0, 0, 0, 10, 10);
  ctlWindow(9, 2, w);
  fitEditControl(w, cw, ch, 1, 7, 30);
  ctlTableAdd(w, kFitEdit, 2, 2);
  dlgFitToControls(9);
  dlgWindow(9, w);
  RECT r;
  GetWindowRect(w, &r);
  std::printf("fitted %d %d\n", static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  ARGRCV();
  ARGEND();
  MESINI();
  strini();
  PDINI();
  if (!readMenu("probe.menu")) {
    std::printf("menu not read\n");
    return 1;
  }
  dlgCreate(7, "Menu bar", nullptr, 0, WS_VISIBLE, RECT{0, 0, 200, 60});
  describe();
  std::printf("bar %d\n", dlgAttachMenu(7, 0));
  dlgCreate(8, "Buttons", "MS Sans Serif", 8, WS_VISIBLE, RECT{220, 0, 300, 100});
  describe();
  std::printf("buttons %d\n", dlgAttachMenu(8, 1));
  for (int16_t number : {int16_t{20000}, int16_t{25002}, int16_t{20002}}) {
    HWND b;
    RECT r{};
    if (ctlWindow(8, number, b) == 1) GetWindowRect(b, &r);
    std::printf("button %d at %d %d %d %d\n", number, static_cast<int>(r.left), static_cast<int>(r.top),
                static_cast<int>(r.right), static_cast<int>(r.bottom));
  }
  fittedForm();
  std::fflush(stdout);
  size_t shown = 0;
  for (;;) {
    int32_t dialog = 0;
    int16_t value = 0, action = 0;
    dlgWaitEvent(dialog, value, action);
    for (; shown < winPopupPoints().size(); ++shown)
      std::printf("popup at %d %d\n", static_cast<int>(winPopupPoints()[shown].x),
                  static_cast<int>(winPopupPoints()[shown].y));
    std::printf("event %d %d %d\n", dialog, value, action);
    std::fflush(stdout);
  }
}
