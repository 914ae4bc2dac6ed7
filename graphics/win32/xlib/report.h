// Hands a failed call to the error box with this source file and line.
#pragma once
#include "graphics/win32/xlib/xlib.h"

#define XL_REPORT(api) xlApiError(kSource, static_cast<int16_t>(__LINE__), api, GetLastError())
