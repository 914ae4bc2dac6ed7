#include "gavlib/tinio/tinopen.h"
void tinInstallDefaultCallbacks(TinState*) {}
