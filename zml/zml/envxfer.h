// The ZML environment transfer: the interpreter's whole state written into the reply stream
// at the end of a command and read back by the next one, inside the base library's frame.
// Every count, length, handle and link read from the stream is checked before use; a section
// that ends early or holds a value past its limit is fatal "End of SFILE (<routine>)".
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

namespace zml {
// Base call-backs 36 and 37. With force 0 the sender then releases the interpreter.
void ZMLSND(int32_t& force);
void ZMLRCV();
}  // namespace zml

// Sections: 5 general state, 6 user files, 7 timer, 10 sources and threads, 11 value stacks,
// 12 description results, 14 menus. Sections 5, 6 and 10 carry their contents only when
// forced or changed (else the flag 0, and the receiver keeps its own copy).
void ZMLSN1(const int32_t& force);
void ZMLRC1();
void ZMLSN2(const int32_t& force);
void ZMLRC2();
void ZMLSN3();
void ZMLRC3();
void SRCSND(const int32_t& force);
void SRCRCV();
void STKSND();
void STKRCV();
void RPTSND();
void RPTRCV();
void SMGSND();
void SMGRCV();
// A memory channel as a record count n, the record length L and n records of L words. The
// sender refuses L above 10000; the receiver requires L to be the expected length and stores
// the records with MEMPUT (count out).
void MEMSND(const int32_t& channel, const int32_t& count, const int32_t& length);
void MEMRCV(const int32_t& channel, int32_t& count, const int32_t& length);
// A bit set as the numbers of its set bits in ascending order, then -1. The receiver clears
// the set first.
void BITSND(const int32_t& set);
void BITRCV(const int32_t& set);
// Closes the files of every source of every thread, keeping names and read positions.
void SRCCAL();
// Passes the function delimiters to the evaluator (it reads the settings themselves here).
void ZMLNFD();
// The form menus' "environment received" flag: set, clear, query.
void FMRCVS();
void FMRCVC();
int32_t FMRCVQ();
// 1 once this process's interpreter state came from a received environment.
int32_t zmlEnvironmentReceived();
// The interpreter is ending the command fatally: what it holds may be what failed (a pool
// that cannot grow, a broken stack), so its reply hands on the environment it received
// (none when it started fresh) instead of its own.
void zmlFatalEnd();
