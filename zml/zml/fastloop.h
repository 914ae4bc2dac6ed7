// Counted &DO loops run from the parsed record forms. When the innermost frame is a counted loop
// without &WHILE or &UNTIL, the current source is a cached ZML file read at a record of the
// loop's body, and every record of the body up to its &END is an empty record or a plain
// one-statement &SETVAR, the statement loop hands the passes to zmlFastLoopRun: each statement
// is substituted from its record's form and its handler called directly, the &END's step and
// test are done in code, and nothing else of the per-statement bookkeeping runs, because with
// the checks made first none of it would change anything. The run stops before the first
// record it cannot take exactly as the statement loop would (a value that needs the general
// substitution, a function, an expression, a waiting request, the &END that closes the loop),
// with the file, line number, read clock and statement state as the statement loop would have
// left them just before reading that record, so the statement loop goes on from there.
#pragma once
#include <cstdint>

// Runs what it can of the loop whose frame is innermost (see above); does nothing when the
// conditions do not hold. The caller reads the next statement afterwards.
void zmlFastLoopRun();
// Tests only: false makes zmlFastLoopRun do nothing, so every pass takes the statement loop.
void zmlFastLoopSwitch(bool on);
// How many statements (and &END steps) zmlFastLoopRun ran since the last reset (tests).
int64_t zmlFastLoopStatements();

