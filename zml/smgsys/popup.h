// The screen-menu layer's pop-up choice list, symbol chooser and response form, behind one
// replaceable table. In display class 1 nothing is shown and the pick is left as it is; display
// class 2 hands the request to the windowed layer (tests install a double there).
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

struct PopupLayer {
  // Shows the first count list-buffer entries; the pick: n entry n, 0 "_none_", -1 "_other_",
  // -99 closed without a choice.
  void (*pop)(int32_t count, int32_t width, int32_t flags, const int32_t* placement, CText title,
              int32_t& pick);
  // The "Symbols" chooser: pick -99 NONE, -1 OTHER, 1 with the symbol number in the answer.
  void (*sym)(int32_t cls, CText range, int32_t number, int32_t flags, const int32_t* placement, CText prompt,
              Text answer, int32_t& pick);
  // The response form of a [RESPONSE] question: the answer with its length; status 0 or -1.
  void (*rsp)(CText prompt, CText deflt, int32_t echo, Text answer, int32_t& length, int32_t& status);
};
// The table in use; popupLayerStandIns() gives the stand-ins back (no window: every list is
// closed without a choice, every question unanswered).
PopupLayer& popupLayer();
PopupLayer popupLayerStandIns();

// SMGPOP: count entries of the list buffer shown under the title (titleLength characters) with
// the option flags (1 "_none_", 2 "_other_") and the four-word placement record. Display class
// 1 leaves the pick unchanged; another class than 1 or 2 is fatal.
void SMGPOP(const int32_t& count, const int32_t& width, const int32_t& flags, const int32_t* placement,
            CText title, const int32_t& titleLength, int32_t& pick);
// SM2SYM: the windowed symbol chooser (answer of 128 characters).
void SM2SYM(const int32_t& cls, CText range, const int32_t& number, const int32_t& flags, const int32_t* placement,
            CText prompt, Text answer, int32_t& pick);
// SMGRSP: a question through the response form; display class 1 answers nothing (status -1).
void SMGRSP(CText prompt, CText deflt, const int32_t& echo, Text answer, int32_t& length, int32_t& status);
