// The stand-ins answer as the real routines do in a command where nothing of their
// subsystem is in use: no selection, an empty command line.
#include "gavlib/standins/standins.h"

#include <string>

#include "platform/gvbase/messages.h"

int32_t VALSEL(int32_t&) { return 0; }
void SELSTA(int32_t&) {}
void SELCB4(CText, CText, CText, int32_t& bitset) { bitset = 0; }
void CLIMSG(Text line) { Field::blank(line); }
void DUMF63(int32_t&, int32_t&, int32_t&) {}
void DUMF64(int32_t&, int32_t&, int32_t&, int32_t&) {}

void xlApiError(const char* source, int32_t line, const char* api, uint32_t error) {
  std::string text = std::string("Windows API Error: ") + (api ? api : "?") + " failed in " +
                     (source ? source : "?") + " line " + std::to_string(line) + ", error " +
                     std::to_string(error);
  gvEmitLine(Severity::Nonfatal, text);
}

void DUMDBN(Text, int32_t&) {}
void DUMDBA(CText, CText) {}
