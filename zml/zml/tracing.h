// Trace switches with their dumps, the source-record dump, and the timing statistics with the
// host description.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// Switch control: 0 reverses the general trace; m switches module m on, -m off; 100 all on,
// -100 all off; 101 lists the switches; m + 1000 dumps module m (2 strings, 3 source record,
// 4 variables, 7 threads).
void ZMLDBG(const int32_t& code);
// Trace dump of the current source record under the title.
void SRCDMP(CText title);

// TimerCounters: the 19 words of the timer section of the environment.
struct TimerCounters {
  double lastCpu = 0;
  double lastIo = 0;
  double savedCpu = 0;
  double savedIo = 0;
  int32_t suspend = 0;
  std::array<int32_t, 10> time{};  // OSTIME at interpreter start; [7] the last time mark
};
static_assert(sizeof(TimerCounters) == 80);  // 19 words and the padding of the doubles
TimerCounters& zmltimer();
// Takes the start clock: the ten time values and the processor and I/O readings.
void zmlTimerStart();
// The time stamp "HH:MM:SS " into the text, and the elapsed seconds (wrapping at midnight),
// processor seconds and disk I/O since the previous point; decimals is OSDIO's.
void ZMLPTV(Text text, double& elapsed, double& cpu, double& io, int32_t& decimals);
// 1 before the timer section is sent: the amounts used so far are saved; 2 after it is
// received: the reference readings are rebased on this process's counters.
void ZMLTMR(const int32_t& code);
// The statistics text: time stamp, elapsed, CPU and I/O, and its length.
void ZMLPTS(Text text, int32_t& length);
// The host description: system, release, processor and host name, blank-padded.
void zmlhstC(char* text, int32_t length);
