// The end of a command. Every road out goes through gvProcessEnd: a program exits there; a unit
// test switches it to throwing ProcessEnd, so an ending can be checked without a child process.
#pragma once
#include <cstdint>

struct ProcessEnd {
  int code;
};

// In programs: flush and exit with the code. In tests (gvSetEndThrows(true)): throw ProcessEnd.
[[noreturn]] void gvProcessEnd(int code);
void gvSetEndThrows(bool on);

// Runs the registered end handler (base call-back 65) with the status; 1 returns to the caller,
// 2 (error) and 3 (fatal) end the process. Without a handler only status 1 returns.
void AEXEND(int32_t status);
// The routine that records the end of a command raised inside its end handler (a fatal message
// while the reply is written): it is given the status (2 or 3) before the process ends, so that
// the command's status says the run failed. Null: none.
void gvSetNestedEnd(void (*record)(int32_t status));
// Ends the process with the code (the commands always pass 0).
[[noreturn]] void EXIT(int32_t code);
// Prints the trail of routines that issued messages, most recent first.
void TRACEBACK();
// What ERROR and FATAL do after the message: AEXEND with 2 or 3, then EXIT 0.
[[noreturn]] void gvEndCommand(int32_t status);
