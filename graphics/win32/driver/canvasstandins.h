// Stand-ins for what the canvases call in modules of the driver not built yet: the scrolled
// bitmap windows. Replace an entry by the real routine when its module lands.
#pragma once
#include <cstdint>

#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/xlib/xlib.h"

// No scrolled bitmap window exists: nothing to hand the bitmap to or to refresh (0).
Status16 bmscrlSetBitmap(int16_t id, HBITMAP bitmap);
Status16 bmscrlRefresh(int16_t id);
