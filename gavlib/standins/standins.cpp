// The stand-ins answer as the real routines do in a command where nothing of their
// subsystem is in use: an empty command line.
#include "gavlib/standins/standins.h"

#include <string>

#include "platform/gvbase/messages.h"

void CLIMSG(Text line) { Field::blank(line); }

void xlApiError(const char* source, int32_t line, const char* api, uint32_t error) {
  std::string text = std::string("Windows API Error: ") + (api ? api : "?") + " failed in " +
                     (source ? source : "?") + " line " + std::to_string(line) + ", error " +
                     std::to_string(error);
  gvEmitLine(Severity::Nonfatal, text);
}

void DUMDBN(Text, int32_t&) {}
void DUMDBA(CText, CText) {}
