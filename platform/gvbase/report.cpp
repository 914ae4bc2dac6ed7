// Paged report lines go out as report-class lines; a console listing never asks to stop.
#include "platform/gvbase/report.h"

#include <algorithm>
#include <string>

#include "platform/gvbase/messages.h"

void P23INI() {}

void P23WRT(CText text, int32_t length, int32_t& status) {
  std::size_t n = length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), text.size())
                             : Field::len(text);
  gvEmitLine(Severity::Report, std::string(text.data(), n));
  status = 0;
}

void P23END() {}

bool gvReportLine(const char* templ) {
  Chars<79> out;
  MESSUB(Field::of(templ), out);
  int32_t status = 0;
  P23WRT(out, 0, status);
  return status == 0;
}
