// Stand-ins for the scrolled bitmap windows (see canvasstandins.h): each does the least the
// canvases need of it.
#include "graphics/win32/driver/canvasstandins.h"

Status16 bmscrlSetBitmap(int16_t, HBITMAP) { return 0; }
Status16 bmscrlRefresh(int16_t) { return 0; }
