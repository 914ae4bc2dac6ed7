// ORDERT: the ordinal text of a number for prompts ("Enter the 2nd layer ..."). The teens take
// "th" whatever their last digit: 11th, 12th, 13th, 111th.
#include <cstdlib>

#include "gavlib/append/parsers.h"
#include "platform/gvbase/messages.h"

void ORDERT(int32_t n, Text text) {
  static const char* const suffix[] = {"st", "nd", "rd", "th"};
  int32_t v = static_cast<int32_t>(std::llabs(static_cast<long long>(n)) % 100);
  int32_t index = (v >= 10 && v <= 19) ? v : v % 10;
  if (index == 0 || index > 3) index = 4;
  MESINT(n);
  MESCHR(Field::of(suffix[index - 1]));
  MESSUB(Field::of("%1%%2%"), text);
}
