// Directive dispatch: the first token of a statement that begins with "&" is looked up in
// DIRTAB and the handler of its code runs; every directive has its own handler (tests may put
// another in place). "&TRACE&" and "&KFILE&" are hidden words.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"
#include "zml/zml/vocabulary.h"

// Runs the directive whose token is in the token field: status 0 when a directive ran, -1 for
// an unrecognised or ambiguous one.
void ZMLDIR(int32_t& status);
// ZMLDIR for a statement whose first word's table entry (as the directive lookup gives it) the
// caller knows already; no fault may be pending (fault is fltstk()).
struct FaultBlock;
void zmlDirectiveKnown(int32_t entry, int32_t& status, FaultBlock& fault);
// The "&TRACE&" directive: module switches from the rest of the statement.
void ZMLTRC();
// Switches ZML file caching off (0) or on, with its information message.
void KSET(const int32_t& on);
// Calls recorded for tests, oldest first ("ADSET", "ADLSTV 3", ...); no built-in handler
// records one, so the list stays empty unless a test's handler adds to it.
std::vector<std::string>& zmlHandlerCalls();
// A handler that suspends: called with the fault flag clear it sets the flag, the request code
// and its resume state; called again (with the flag set) it clears the flag. Tests install one
// under a directive code to follow the fault protocol.
void zmlSetHandler(int32_t code, DirectiveHandler handler);
// Whether a handler installed by zmlSetHandler runs instead of the built-in one.
bool zmlHandlerReplaced(int32_t code);
