// Pop-up list, symbol chooser and response form of the screen-menu layer, dispatched on the
// display class. Display class 2 picks from the windowed pop-up list, answers in the response
// form and chooses symbols in the "Symbols" form.
#include "zml/smgsys/popup.h"

#include <algorithm>
#include <cstddef>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "zml/menusy/menusy.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2frm.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"

namespace {
void popStandIn(int32_t, int32_t, int32_t, const int32_t*, CText, int32_t& pick) { pick = -99; }
void symStandIn(int32_t, CText, int32_t, int32_t, const int32_t*, CText, Text answer, int32_t& pick) {
  Field::blank(answer);
  pick = -99;
}
void rspStandIn(CText, CText, int32_t, Text answer, int32_t& length, int32_t& status) {
  Field::blank(answer);
  length = 0;
  status = -1;
}
void popWindowed(int32_t count, int32_t width, int32_t flags, const int32_t* placement, CText title, int32_t& pick) {
  SM2POP(count, width, flags, placement, title, static_cast<int32_t>(title.size()), pick);
}
// The response form in a window ("Pause" for a default "*NOINPUT*"), built in the shared form
// working copy around which the current source's menu record is saved and loaded back.
void rspWindowed(CText prompt, CText deflt, int32_t echo, Text answer, int32_t& length, int32_t& status) {
  SRCMSV();
  int32_t id = 0;
  const auto plen = static_cast<int32_t>(Field::len(prompt)), dlen = static_cast<int32_t>(Field::len(deflt));
  FMRSP(prompt, plen, deflt, dlen, echo, id);
  FMLOAD(id);
  const int32_t mode = Field::view(deflt) == "*NOINPUT*" ? 3 : 1;
  SM2FRM(mode, id, answer, length);
  FMFREE(id - kFmOffset);
  SRCMRS();
  status = 0;
}
// The "Symbols" form, built in the shared form working copy like the response form.
void symWindowed(int32_t cls, CText range, int32_t number, int32_t flags, const int32_t*, CText prompt, Text answer,
                 int32_t& pick) {
  SRCMSV();
  sm2SymbolChoice(cls, range, number, flags, prompt, answer, pick);
  SRCMRS();
}
// Display class 2 picks in the forms bridge's pop-up list, answers in the response form and
// chooses symbols in the symbol form.
PopupLayer windowedLayer() { return PopupLayer{popWindowed, symWindowed, rspWindowed}; }
PopupLayer& table() {
  static PopupLayer t = windowedLayer();
  return t;
}
void tableReset() { table() = windowedLayer(); }

// True for the windowed class; false for class 1; any other class ends the program.
bool windowed(const char* routine) {
  int32_t c = smgcmn().dclass;
  if (c == 1) return false;
  if (c == 2) return true;
  mesrtnC(routine);
  MESINT(c);
  FATAL(Field::of("Invalid DCLASS %1%"));
  return false;
}
}  // namespace
GAV_REGISTER_RESET("popup layer", tableReset);

PopupLayer popupLayerStandIns() { return PopupLayer{popStandIn, symStandIn, rspStandIn}; }
PopupLayer& popupLayer() { return table(); }

void SMGPOP(const int32_t& count, const int32_t& width, const int32_t& flags, const int32_t* placement,
            CText title, const int32_t& titleLength, int32_t& pick) {
  if (!windowed("SMGPOP")) return;
  std::size_t n = std::min<std::size_t>(title.size(), static_cast<std::size_t>(std::max(titleLength, 0)));
  table().pop(count, width, flags, placement, CText(title.data(), n), pick);
}

void SM2SYM(const int32_t& cls, CText range, const int32_t& number, const int32_t& flags, const int32_t* placement,
            CText prompt, Text answer, int32_t& pick) {
  table().sym(cls, range, number, flags, placement, prompt, answer, pick);
}

void SMGRSP(CText prompt, CText deflt, const int32_t& echo, Text answer, int32_t& length, int32_t& status) {
  if (!windowed("SMGRSP")) {
    Field::blank(answer);
    length = 0;
    status = -1;
    return;
  }
  table().rsp(prompt, deflt, echo, answer, length, status);
}
