// The stand-ins of the screen-menu layer and the menu-file opener with its header check.
#include "zml/smgsys/menulayer.h"

#include <cctype>
#include <string>

#include "base/afile/afile.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/units.h"
#include "zml/encsys/encsys.h"
#include "zml/smgsys/smgsys.h"

namespace {
void devStandIn(CText, int32_t& status) {
  mesrtnC("SMGDEV");
  NONFTL(Field::of("Terminal file not found"));
  status = -1;
}
// Display class 2 takes every device; class 1 does nothing.
void dclassCheck(const char* routine) {
  int32_t c = smgcmn().dclass;
  if (c == 1 || c == 2) return;
  mesrtnC(routine);
  MESINT(c);
  FATAL(Field::of("Invalid DCLASS %1%"));
}
void ginStandIn(int32_t& device, int32_t& status) {
  dclassCheck("SMGGIN");
  if (smgcmn().dclass == 2) {
    device = 1;
    status = 0;
  }
}
void dalStandIn(int32_t) { dclassCheck("SMGDAL"); }
void timStandIn(CText, int32_t, int32_t, int32_t) {
  int32_t c = smgcmn().dclass;
  if (c != 1 && c != 2) FATAL(Field::of("Bad DCLASS value in SMGTIM."));
}
void srcmenStandIn(const MenuRequest& r, int32_t& status) {
  MESCHR(r.file);
  NONFTL(Field::of("Cannot initialize alpha menu %1%"));
  status = -1;
}
struct DialogOption {
  int32_t value = 0;
};
DialogOption& dialog() {
  static DialogOption d;
  return d;
}
void dialogStandIn(int32_t option) { dialog().value = option; }
// Without the windowed menus no menu id is made (-10: no terminal type), ends and attributes do
// nothing, and a wait for a pick returns at once.
void mniStandIn(int32_t&, CText, CText, int32_t, int32_t, int32_t& status) { status = -10; }
void mneStandIn(int32_t, int32_t) {}
void mnaStandIn(const int32_t*, const int32_t*, CText) {}
void mngStandIn(int32_t, const int32_t*, int32_t& picked, Text line, int32_t& length, int32_t& status) {
  picked = 0;
  Field::blank(line);
  length = 0;
  status = -1;
}

MenuLayer& table() {
  static MenuLayer t = menuLayerStandIns();
  return t;
}
void tableReset() {
  table() = menuLayerStandIns();
  dialog() = DialogOption();
}
}  // namespace
GAV_REGISTER_RESET("menu layer", tableReset);

MenuLayer menuLayerStandIns() {
  return MenuLayer{devStandIn, ginStandIn,    dalStandIn, timStandIn, srcmenStandIn,
                   dialogStandIn, mniStandIn, mneStandIn, mnaStandIn, mngStandIn};
}
MenuLayer& menuLayer() { return table(); }

void SMGDEV(CText name, int32_t& status) { table().dev(name, status); }
void SMGGIN(int32_t& device, int32_t& status) { table().gin(device, status); }
void SMGDAL(int32_t lines) { table().dal(lines); }
void SMGTIM(CText text, int32_t length, int32_t seconds, int32_t popup) { table().tim(text, length, seconds, popup); }
void SRCMEN(const MenuRequest& request, int32_t& status) { table().srcmen(request, status); }
void fmDialogOption(int32_t option) { table().dialogOption(option); }
int32_t fmDialogOptionValue() { return dialog().value; }
