// Action 2, DLG to coverage.
#include "app/dlgconvert/dlgconvert.h"
#include "platform/gvbase/messages.h"

void DLGCOV(int32_t, CText, CText, CText, CText, int32_t, double, double, CText) {
  ERROR(Field::of("DLG to coverage is not available yet."));
}
