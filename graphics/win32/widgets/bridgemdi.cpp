// Forms bridge: measuring the window of a menu bar, for the bars that go onto the MDI frame.
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/formplace.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/mdiframe.h"

namespace {
constexpr int32_t kMeasureDialog = 56;
constexpr int32_t kWidestFit = 3000;

int clientHeight(HWND window) {
  RECT c{};
  if (xlGetClientRect(window, c) != 1) return 0;
  return c.bottom - c.top;
}

// Removes the measuring dialog without the events and enabling of a user's close.
void dropDialog(int32_t id) {
  DialogRecord* r = nullptr;
  if (dlgFind(id, r) != 1) return;
  HWND w = r->window;
  if (w) xlSetMenu(w, HMENU{});
  dlgTableRemove(r);
  if (w && IsWindow(w)) xlDestroyWindow(w);
}
}  // namespace

Status16 frmFitToMenuBar(int32_t dialog) {
  HWND w{};
  Status16 s = dlgWindow(dialog, w);
  if (s != 1) return s;
  RECT rect{};
  if ((s = dlgGetRect(dialog, rect)) != 1) return s;
  while (clientHeight(w) <= 0 && rect.right - rect.left <= kWidestFit) {
    rect.right += 2;
    if ((s = dlgSetRect(dialog, rect)) != 1) return s;
  }
  while (clientHeight(w) > 0 && rect.bottom > rect.top) {
    rect.bottom -= 1;
    if ((s = dlgSetRect(dialog, rect)) != 1) return s;
  }
  return 1;
}

Status16 frmMeasureMenuWindow(HMENU menu, const WindowAnchor& anchor, const WindowSize& size, RECT& rect) {
  HWND client = mdiClientWindow();
  mdiSetClientWindow(HWND{});
  Status16 made = dlgCreate(kMeasureDialog, "Dummy", nullptr, -1, 0, RECT{0, 0, 0, 0});
  if (made != 1) {
    mdiSetClientWindow(client);
    return 0;
  }
  HWND w{};
  HFONT font{};
  int16_t cw = 0, ch = 0, caption = 0, fx = 0, fy = 0;
  dlgWindow(kMeasureDialog, w);
  dlgGetFont(kMeasureDialog, font, cw, ch);
  xlGetCaptionHeight(caption);
  xlGetFrameSize(fx, fy);
  // Narrow, and one unit taller than caption, frame and one row of the bar: the widening then
  // ends where the bar fits one row and leaves a client area.
  RECT start{};
  pixelsToUnits(cw, ch, RECT{0, 0, 2, caption + 2 * fy + GetSystemMetrics(SM_CYMENU)}, start);
  start.right = 2;
  start.bottom += 1;
  dlgSetRect(kMeasureDialog, start);
  xlSetMenu(w, menu);
  WindowSize sized = size;
  bool given = size.width != 0 || size.height != 0;
  frmPlacement(kMeasureDialog, anchor, sized, rect);
  dlgSetRect(kMeasureDialog, rect);
  if (!given) {
    frmFitToMenuBar(kMeasureDialog);
    dlgGetRect(kMeasureDialog, rect);
  }
  dropDialog(kMeasureDialog);
  mdiSetClientWindow(client);
  return 1;
}
