// Waiting is a sleep to the due time: the interpreter is single-threaded, so nothing else can
// fire a timer while the process waits.
#include "platform/gvbase/timers.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/gvbase/resets.h"

namespace {
struct Timer {
  TimerRoutine routine;
  int32_t argument;
  std::chrono::steady_clock::time_point due;
  bool fired;
};
std::vector<Timer>& timers() {
  static std::vector<Timer> t;
  return t;
}
void timersReset() { timers().clear(); }
}  // namespace
GAV_REGISTER_RESET("timers", timersReset);

int32_t PushTimer(TimerRoutine routine, int32_t argument, int32_t seconds) {
  if (timers().size() >= 16) return -1;
  auto due = std::chrono::steady_clock::now() + std::chrono::seconds(seconds > 0 ? seconds : 0);
  timers().push_back({routine, argument, due, false});
  return 0;
}

void pause(int32_t& status) {
  status = 0;
  if (timers().empty()) return;
  Timer& t = timers().back();
  if (t.fired) return;
  std::this_thread::sleep_until(t.due);
  t.fired = true;
  if (t.routine) t.routine(t.argument);
}

int32_t PopTimer() {
  if (timers().empty()) return -1;
  bool fired = timers().back().fired;
  timers().pop_back();
  return fired ? 1 : 0;
}
