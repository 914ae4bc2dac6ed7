// The embedded mode: no host application starts these programs inside its window.
#include "platform/gvbase/embedded.h"

int32_t AM_I_ZEDO() { return 0; }
