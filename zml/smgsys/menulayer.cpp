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
const char* kindName(int32_t k) {
  static const char* kNames[] = {"", "pulldown", "sidebar", "matrix", "key", "tablet", "digitizer", "form", "pulldown"};
  return k >= 1 && k <= 8 ? kNames[k] : "";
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

void MNOPEN(CText file, int32_t& unit, int32_t& status) {
  int32_t u = 0;
  AOPEN(u, file, status);
  if (status != 0) {
    MESCHR(file);
    NONFTL(Field::of("Cannot open menu file %1%"));
    status = -1;
    return;
  }
  int32_t kind = 0, st = 0;
  ENCOPN(file, 2, u, kind, st);
  if (st != 0) {
    if (gvUnitIsOpen(u)) ACLOSE(u);
    MESCHR(file);
    NONFTL(Field::of("Cannot read encoded menu file %1%"));
    status = -1;
    return;
  }
  unit = kind > 0 ? -(1000 * kind + u) : u;
  status = 0;
}

void MNCLOS(int32_t& unit) {
  int32_t u = unit < 0 ? (-unit) % 1000 : unit;
  if (u > 0 && gvUnitIsOpen(u)) ACLOSE(u);
  unit = 0;
}

void MNVLID(int32_t& unit, CText file, int32_t kind, int32_t& status) {
  int32_t u = unit < 0 ? (-unit) % 1000 : unit;
  int32_t enc = unit < 0 ? (-unit) / 1000 : 0;
  std::string line;
  auto fail = [&](int32_t st) {
    MNCLOS(unit);
    status = st;
  };
  if (gvUnitRead(u, line) != 0) {
    MESCHR(file);
    NONFTL(Field::of("Menu file %1% is empty"));
    return fail(-10);
  }
  encDecodeLine(enc, line);
  std::size_t b = line.find_first_not_of(' ');
  std::size_t e = b == std::string::npos ? b : line.find(' ', b);
  std::string word = b == std::string::npos ? std::string() : line.substr(b, e == std::string::npos ? e : e - b);
  int32_t type = 0, st = -1;
  if (!word.empty()) DECINT(Field::of(word), type, st);
  if (st != 0) {
    MESCHR(file);
    NONFTL(Field::of("Invalid menu header in file %1%"));
    return fail(-10);
  }
  if (type < 1 || type > 8) {
    MESINT(type);
    MESCHR(file);
    NONFTL(Field::of("Menu header type code %1% is not a valid menu type (menu %2%)"));
    return fail(-10);
  }
  if (kind == 0) {
    status = type;
    return;
  }
  auto group = [](int32_t k) { return k == 2 ? 1 : k == 6 ? 5 : k; };
  if (group(type) == group(kind)) {
    status = 0;
    return;
  }
  MESCHR(file);
  meschrC(kindName(type));
  meschrC(kindName(kind));
  NONFTL(Field::of("Menu file %1% contains a %2% menu./&It does not contain a %3% menu."));
  fail(-3);
}
