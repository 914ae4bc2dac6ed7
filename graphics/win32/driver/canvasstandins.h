// What the canvases call of the scrolled bitmap windows: the driver's bmscrl module.
#pragma once
#include <cstdint>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/xlib/xlib.h"
