// [SHOW]: the current value of an interpreter setting, named by the directive that sets it or
// by a plain word (PROGRAM, VERSION ...). Used by the function evaluator and by &SHOW.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// text: the [SHOW] argument (a list of words). result: capacity in `length` on entry, the
// used length on exit. Status 0; 1 to 4 word n missing, surplus or unknown (1 also for an item
// this routine does not answer: the running command's SHOW hook may); 11 the argument cannot
// be split; -1 the answer does not fit.
void ZMLSHO(CText text, Text result, int32_t& length, int32_t& status);
// The same for the evaluator: the answer as a string; when ZMLSHO answers 1 the running
// command's own SHOW hook is asked (status 1 when it does not know the item either).
int32_t zmlShowValue(const std::string& argument, std::string& answer);
// The reply that &IACRETURN set for the request being served (the inter-application client
// sends it; until that client exists it is only kept).
void iacSetReply(CText text, int32_t length);
const std::string& iacReplyText();
