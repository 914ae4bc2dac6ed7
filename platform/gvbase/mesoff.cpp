#include "platform/gvbase/mesoff.h"

#include "platform/gvbase/messwitch.h"

void mesoffC(int32_t code) { MESONF(code == 0 ? 1 : 0, 0, 0); }
