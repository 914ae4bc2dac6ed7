// Stand-ins for the parts of the display that the dialogs call but that are not built yet: the
// scrolled bitmap canvases. Each
// answers as its module does when it holds nothing for the dialog.
// Replace an entry here by the real module's routine when that module lands.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Graphics frames: the driver's frame module.
#include "graphics/win32/driver/frames.h"
// Scrolled bitmap canvases: a plain child window of "BITMAPSCROLLCLASS" stands for one.
HWND bmscrlCreate(HWND parent, int16_t number, const RECT& rect, int32_t scrolling);
Status16 bmscrlDestroyAll(HWND parent);
