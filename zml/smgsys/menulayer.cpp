// The table of the screen-menu layer's entries, the terminal selection and the class-dispatched
// device, page and timed-message calls.
#include "zml/smgsys/menulayer.h"

#include <cctype>
#include <string>

#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "zml/menusy/menusy.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/dclass.h"
#include "zml/smgsys/smgsys.h"

// The routine name and the class value for %1% are handed over before FATAL, which uses them;
// class 3 would read "Invalid DCLASS 3". The [[noreturn]] promise rests on FATAL not coming back.
[[noreturn]] void smgBadClass(const char* routine) {
  mesrtnC(routine);
  MESINT(smgcmn().dclass);
  FATAL(Field::of("Invalid DCLASS %1%"));
}
bool smgWindowed(const char* routine) {
  int32_t c = smgcmn().dclass;
  if (c == 2) return true;
  if (c == 1) return false;
  smgBadClass(routine);
}

namespace {
void gin(int32_t& device, int32_t& status) {
  // In class 1 both outputs keep the values the caller put in them.
  if (smgWindowed("SMGGIN")) SM2GIN(device, status);
}
void dal(int32_t lines) {
  if (smgWindowed("SMGDAL")) SM2DAL(lines);
}
// The timed message window belongs to the forms bridge; class 1 leaves the pause to the caller.
void tim(CText text, int32_t, int32_t seconds, int32_t popup) {
  // The class is tested here and not through smgWindowed because a bad class has its own message
  // text. The length argument is ignored, and the whole text is passed on.
  int32_t c = smgcmn().dclass;
  if (c == 1) return;
  if (c != 2) FATAL(Field::of("Bad DCLASS value in SMGTIM."));
  fmTimedMessage(text, seconds, popup);
}
struct DialogOption {
  int32_t value = 0;
};
DialogOption& dialog() {
  static DialogOption d;
  return d;
}
void dialogOption(int32_t option) { dialog().value = option; }

MenuLayer& table() {
  static MenuLayer t = menuLayerOwn();
  return t;
}
void tableReset() {
  table() = menuLayerOwn();
  dialog() = DialogOption();
}
}  // namespace
GAV_REGISTER_RESET("menu layer", tableReset);

// The name is cut to 128 characters and upper-cased before the windowed layer sees it. Only status
// 0 stores the terminal name and switches to class 2. Status -1 passes unchanged, and any other
// failure is lowered by 10, so -3 becomes -13.
void smgDevice(CText name, int32_t& status) {
  std::string n(Field::view(name.first(std::min<std::size_t>(name.size(), 128))));
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Chars<128> upper(n);
  SM2DEV(upper, status);
  if (status == 0) {
    smgcmn().terminal = upper;
    smgcmn().dclass = 2;
  } else if (status != -1) {
    status -= 10;
  }
}

MenuLayer menuLayerOwn() {
  // The initialisers are positional, so their order must follow the fields of MenuLayer.
  return MenuLayer{smgDevice, gin,         dal,           tim, menuSourcePush, dialogOption, smgMenuInit, smgMenuEnd,
                   smgMenuAttributes, smgMenuWait};
}
MenuLayer& menuLayer() { return table(); }

void SMGDEV(CText name, int32_t& status) { table().dev(name, status); }
void SMGGIN(int32_t& device, int32_t& status) { table().gin(device, status); }
void SMGDAL(int32_t lines) { table().dal(lines); }
void SMGTIM(CText text, int32_t length, int32_t seconds, int32_t popup) { table().tim(text, length, seconds, popup); }
void SRCMEN(const MenuRequest& request, int32_t& status) { table().srcmen(request, status); }
void fmDialogOption(int32_t option) { table().dialogOption(option); }
// This reads the value kept by the table's own routine; a double installed for dialogOption leaves
// it unchanged.
int32_t fmDialogOptionValue() { return dialog().value; }
