// The start-up link of the resource library: nothing to do here.
#include "platform/gvres/gvres.h"

void GV_DLL_LINK() {}
