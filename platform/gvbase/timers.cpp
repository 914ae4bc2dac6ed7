// Timers without signals: SIGALRM belongs to the end-of-command watchdog, and a call-back
// run from a signal could not safely write messages.
#include "platform/gvbase/timers.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/gvbase/resets.h"

namespace {
using Clock = std::chrono::steady_clock;
struct Timer {
  TimerCallback callback = nullptr;
  int32_t argument = 0;
  Clock::time_point due;
  bool fired = false;
};
std::vector<Timer>& timers() {
  static std::vector<Timer> t;
  return t;
}
void fire(Timer& t) {
  if (t.fired) return;
  t.fired = true;
  if (t.callback) t.callback(t.argument);
}
void timersReset() { timers().clear(); }
}  // namespace
GAV_REGISTER_RESET("base timers", timersReset);

int32_t PushTimer(TimerCallback callback, int32_t argument, int32_t seconds) {
  timers().push_back({callback, argument, Clock::now() + std::chrono::seconds(seconds), false});
  return 0;
}

int32_t PopTimer() {
  auto& ts = timers();
  if (ts.empty()) return 0;
  Timer t = ts.back();
  ts.pop_back();
  if (!t.fired && Clock::now() >= t.due) fire(t);
  return t.fired ? 1 : 0;
}

void gvTimerPoll() {
  auto now = Clock::now();
  // A call-back may push or pop timers itself: index, never hold an iterator.
  for (std::size_t i = 0; i < timers().size(); ++i)
    if (!timers()[i].fired && now >= timers()[i].due) fire(timers()[i]);
}

void gvTimerWait() {
  if (timers().empty()) return;
  std::this_thread::sleep_until(timers().back().due);
  gvTimerPoll();
}
