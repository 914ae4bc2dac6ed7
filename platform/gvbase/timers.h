// Timers of the base library: a stack of armed timers, each calling its routine once when its
// time has come while the process waits in pause.
#pragma once
#include <cstdint>

using TimerRoutine = void (*)(int32_t argument);
// Arms a timer that calls routine(argument) after `seconds` (0 or less: at once); 0, or -1
// when 16 timers are armed already.
int32_t PushTimer(TimerRoutine routine, int32_t argument, int32_t seconds);
// Waits until the innermost timer has fired (at once when it has, or when none is armed);
// status 0. An overload of the C library's pause, which takes no argument.
void pause(int32_t& status);
// Removes the innermost timer: 1 when it had fired, 0 when it had not, -1 when none is armed.
int32_t PopTimer();
