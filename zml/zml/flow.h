// Control flow inside ZML files: repositioning, the routine and label search, routine calls
// and returns, and &DO loops.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"
#include "zml/zml/dirlookup.h"

// The next line read from the current ZML file becomes line: status 0, or -1 when the source
// is no ZML file or the file ends before it.
void SRCMOV(const int32_t& line, int32_t& status);
// Searches the current ZML file for the &ROUTINE (kind 20) or &LABEL (kind 13) line of the
// name; on success (status 0) the next line read is the one after it, else status -1.
void ZMLLOC(int32_t kind, CText name, int32_t& status);
// Opens a &CALL frame that returns to line back; handler 1 for a &SEVERITY routine.
void zmlPushCall(int32_t back, int32_t handler);
// &RETURN inside a routine: closes the frames the routine opened and goes back to its caller's
// line; false when no routine is running.
bool zmlReturnFromRoutine();
// Evaluates a &WHILE or &UNTIL expression: result, status 0 or -1 after the message.
void ADDOEX(CText expression, bool& result, int32_t& status);
// The end of the innermost &DO frame at its &END: runs the body again or closes the frame.
void zmlLoopEnd(int32_t& status);
// The store the innermost loop's index is written through (while its index name stays).
struct IndexStore;
IndexStore& zmlLoopIndexStore();
// zmlLoopEnd of a counted loop without &WHILE or &UNTIL when the loop runs again: the index
// stepped and written (through store, zmlLoopIndexStore's), true; false, with nothing done,
// when this &END would close the loop.
bool zmlLoopStepFast(IndexStore& store);

void ADCALL(int32_t& status);
void ADROUT(int32_t& status);
void ADLABE(int32_t& status);
void ADDO(int32_t& status);
