// ZMLMSG, the one way the interpreter reports: levels 0 to 3 get the "ZML" prefixes and go to
// the base library's severity routines; trace levels get the indented "***" prefix.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Message levels.
enum ZmlLevel : int32_t {
  kZmlMessage = 0,
  kZmlWarning = 1,
  kZmlError = 2,
  kZmlFatal = 3,  // reports, then ends the command with FATAL
  kZmlTrace = 4,
  kZmlEnter = -1,  // trace line that enters a level (indent grows by 3)
  kZmlLeave = -2,  // trace line that leaves a level (indent shrinks by 3)
};

// Issues the template (placeholders queued before the call) at the level.
void ZMLMSG(const int32_t& level, CText text);
void zmlmsgC(int32_t level, const char* text);
// Trace through ZMLMSG at level 4 (or -1/-2) when the module's trace switch is on.
void zmlTrace(int32_t module, int32_t level, const char* text);
