// The show list: the list texts stay in the interpreter's list buffer, reached through the
// base call-back that the interpreter registers.
#include "platform/gvbase/showlist.h"

#include "platform/gvbase/callslots.h"
#include "platform/gvbase/calltab.h"

void SHWFRE() {}

void shwrdrC(char* text, int32_t n, int32_t length) {
  if (!text || length < 0) return;
  text[0] = '\0';
  auto get = CALL_GetBase<kBaseListGet>();
  if (!get) return;
  // The call-back trims and ends the text itself, at text[length] at the latest.
  get(text, n, length);
}
