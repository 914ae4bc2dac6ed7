// Inside the region module: what REGREP records for the table routines and the rebuild.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

struct RegionState {
  int32_t action = 2;
  bool promoteInput = false, promoteOverlay = false;
  Chars<128> componentName;  // blank: no subclass is rebuilt in component mode
};
RegionState& regionState();
