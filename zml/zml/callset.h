// The interpreter's call-back set: the routines the base library reaches by slot number, and
// ZMLREG, which registers them. The interpreter's own line, prompt, program-name and
// character entries share their names with the base library's entries, so they live in the
// namespace zml.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

namespace zml {
// Runs ZML input until a plain line results, serving the command's requests meanwhile.
// Status 0, or 1 when the terminal's end was met again after its end-of-input text.
void RDLINE(Text line, int32_t& status);
void RDLINE2(Text line, int32_t& status);
// The prompt: the length becomes the trimmed length; the text is kept when that is not 0.
void ZMLPRM(CText text, int32_t& length);
void ZMLPRG(CText name);
void ZMLGPR(Text name);
void ZMLCHS(int32_t& number, Text field, int32_t& length);
}  // namespace zml

// Ends the interpreter for good.
void ZMLQIT();
// Registers the set in its order; result 0.
int32_t ZMLREG();
// Hands the layers below the interpreter what they reach of it: the display's waits the
// inter-application link, the menu builder the menu store's readers, the digitizer the
// display's position feedback. ZMLREG and ZMLINI run it (it may run more than once).
void zmlRegisterLayerCalls();
// The slots ZMLREG fills, in registration order.
const int32_t* zmlSlotOrder(int32_t& count);
