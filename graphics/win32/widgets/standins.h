// What the dialogs call of the display modules: the driver's graphics frames and scrolled
// bitmap canvases.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Graphics frames: the driver's frame module.
#include "graphics/win32/driver/frames.h"
// Scrolled bitmap canvases: the driver's module.
#include "graphics/win32/driver/bmscrl.h"
