// The base library's date text from the local clock.
#include "platform/gvbase/dates.h"

#include <ctime>

void CHRDAY(Text field) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S ", &tm);
  Field::set(field, buf);
}
