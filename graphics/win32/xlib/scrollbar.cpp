// Scroll bars of sliders and scrolled canvases: the range and position of a scroll-bar control
// or of a window's own bar, each redrawn at once, and the arrows of a control.
#include "graphics/win32/xlib/report.h"

namespace {
constexpr const char* kSource = "graphics/win32/xlib/scrollbar.cpp";

int barOf(int bar) { return bar == 1 ? SB_VERT : SB_HORZ; }
}  // namespace

BOOL xlSetCtlScrollRange(HWND bar, int32_t minimum, int32_t maximum) {
  BOOL ok = SetScrollRange(bar, SB_CTL, minimum, maximum, TRUE);
  if (!ok) XL_REPORT("SetScrollRange");
  return ok;
}

Status16 xlSetCtlScrollPos(HWND bar, int32_t position) {
  SetScrollPos(bar, SB_CTL, position, TRUE);
  return 1;
}

Status16 xlSetScrollRange(HWND window, int bar, int16_t minimum, int16_t maximum) {
  if (!SetScrollRange(window, barOf(bar), minimum, maximum, TRUE)) XL_REPORT("SetScrollRange");
  return 1;
}

Status16 xlSetScrollPos(HWND window, int bar, int16_t position) {
  SetScrollPos(window, barOf(bar), position, TRUE);
  return 1;
}

void xlEnableScrollArrows(HWND bar, int flag) {
  PostMessage(bar, SBM_ENABLE_ARROWS, flag == 1 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH, 0);
}
