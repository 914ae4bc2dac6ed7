// Display start and end, screen size and message pumps.
#include "graphics/win32/widgets/grstart.h"

#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/entries.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/settings.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/mdiframe.h"

namespace {
constexpr int kDefaultPoints = 12000, kDefaultArcs = 1500;
}  // namespace

void GVWININIT(const int32_t& flag, int32_t& status) {
  sysSetCanvasBlack(grEnvCanvasColor());
  sysSetBackingStore(grEnvBackingStore());
  sysSetUseDrawBuffer(grEnvUseDrawBuffer());
  // A buffer of no points (or fewer) could never be filled and flushed.
  int points = grEnvMaxBufPoints(), arcs = grEnvMaxBufArcs();
  sysSetMaxBufPoints(points > 0 ? points : kDefaultPoints);
  sysSetMaxBufArcs(arcs > 0 ? arcs : kDefaultArcs);
  sysSetMdiApp(grEnvMdiApp());
  sysSetPen(grEnvPen());
  sysSetDynamicPan(grEnvDynamicPan());
  sysSetDrawPixel(static_cast<uint32_t>(grEnvCrosshairColor()));
  // With "GAVMDIAPP" on, the frame that holds every dialog and canvas opens once.
  mdiFrameOpen();
  if (flag == 0 || grEnvIsEmbedded()) {
    status = 0;
    return;
  }
  grOpenFirstWindow(flag, status);
}

void GVWINCLOSE(const int32_t& flag) { grCloseWindows(flag); }

void SCRSIZ(int32_t& width, int32_t& height) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
}

void MAKECURRENT() {
  grPumpMessages();
  lineFlush();
}

int32_t grTimerHook(int32_t) { return grTimerPump(); }
