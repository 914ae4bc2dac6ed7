// The defaults of the call-backs that live with the cursor.
#include "gavlib/tinio/tinopen.h"

void tinInstallDefaultCallbacks(TinState* s) {
  s->locate = TIN_LocateWalk;
  s->planeZ = TIN_CursorPlaneZ;
  s->edgeIsLegal = TIN_EdgeIsLegal;
}
