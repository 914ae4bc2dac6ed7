// The base library's timers: a stack of time-outs in seconds whose call-backs run on the
// program's own thread, never from a signal. A call-back runs when its timer is removed after
// its time has passed (PopTimer), or when gvTimerPoll finds it due.
#pragma once
#include <cstdint>

using TimerCallback = void (*)(int32_t argument);

// Arms a time-out of `seconds` that calls back with the argument; status 0.
int32_t PushTimer(TimerCallback callback, int32_t argument, int32_t seconds);
// Removes the latest timer; when its time had passed and it had not fired yet, its call-back
// runs first. Answers 1 when the timer fired (now or before), else 0; 0 with no timer.
int32_t PopTimer();
// Runs the call-backs of the timers that are due (once each).
void gvTimerPoll();
// Sleeps until the latest timer is due and fires it; at once when there is none.
void gvTimerWait();
