// The locator routines that the interpreter's line reader calls. This system has no locator or
// digitizer cursor, so every one gives its fixed answer and reads nothing.
#include "gavlib/append/parsers.h"

void PRSLXY(double&, double&, int32_t& key) { key = 9999; }
void PRSCLR() {}
void PRSPSH(double&, double&, int32_t&, int32_t& status) { status = 9997; }
void LOCDMD(int32_t&, int32_t&, double&, double&, int32_t&, int32_t& status) { status = 9997; }
int32_t LOCDMG(int32_t&) { return 99; }
void LOCDME(int32_t&, int32_t&, int32_t&, int32_t& result) { result = 0; }
int32_t LOCDMF(int32_t&) { return 0; }
int32_t LOCDMH(int32_t& a) { return a; }
