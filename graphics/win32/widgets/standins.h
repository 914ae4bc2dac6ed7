// Stand-ins for the parts of the display that the dialogs call but that are not built yet: the
// MDI frame. Each
// answers as its module does when it holds nothing for the dialog.
// Replace an entry here by the real module's routine when that module lands.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// MDI frame: no client window (dialogs are top-level windows).
HWND mdiClientWindow();
// Graphics frames: the driver's frame module.
#include "graphics/win32/driver/frames.h"
// Scrolled bitmap canvases: the driver's module.
#include "graphics/win32/driver/bmscrl.h"

// MDI frame menus (the menu windows' MDI mode): the client window is only kept, the frame takes
// no menu (status 0).
void mdiSetClientWindow(HWND window);
Status16 mdiFrameSetMenu(int32_t dialog, HMENU menu);
