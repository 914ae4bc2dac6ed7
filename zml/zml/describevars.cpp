// Computed description variables: none until the DESCRIBE reports exist.
#include "zml/zml/describevars.h"

void ZMLGCM(CText, Text value, int32_t& length, int32_t& found) {
  Field::blank(value);
  length = 0;
  found = 0;
}
