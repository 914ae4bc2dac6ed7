// The timed pause the base library asks for (call-back 62): an optional message, then a wait
// on a base-library timer.
#include <algorithm>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/timers.h"
#include "zml/funsys/funsys.h"

void pauseTick(int32_t) {}

int32_t PAUSET(CText message, int32_t& seconds) {
  std::string m(Field::view(message.first(std::min<std::size_t>(message.size(), 83))));
  if (!m.empty()) informC(m.c_str());
  PushTimer(&pauseTick, 0, seconds);
  // The base library's wait: sleeps until the timer is due and fires it.
  gvTimerWait();
  return PopTimer();
}
