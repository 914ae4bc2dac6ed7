/*
 * Fills or copies text into a fixed 79-character field and hands it to the report writer, turning
 * the writer's status into a bool so that callers can stop at the first failure.
 */
#include "general/rptcov/rptsteps.h"

#include <cstdint>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"

namespace rptcov {
bool line(const char* templ) {
  Chars<79> out;
  // Callers queue their values first, in the order of the placeholders.
  MESSUB(Field::of(templ), out);
  int32_t status = 0;
  P23WRT(out, 0, status);
  return status == 0;
}

bool centred(const std::string& text) {
  Chars<79> out;
  out.set(text);
  CHRJST(out, 79, 0);
  int32_t status = 0;
  P23WRT(out, 0, status);
  return status == 0;
}

void badCode(const char* routine) {
  mesrtnC(routine);
  std::string t = std::string("Invalid CODE (") + routine + ")";
  FATAL(Field::of(t.c_str()));
}
}  // namespace rptcov
