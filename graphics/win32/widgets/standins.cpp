// Stand-ins for modules of the display that are not built yet (see standins.h): each answers
// as its module does when it holds nothing for the dialog asked about.
#include "graphics/win32/widgets/standins.h"

HWND mdiClientWindow() { return HWND{}; }


// MDI frame menus: without a frame there is no client window to keep and no bar to take.
void mdiSetClientWindow(HWND) {}
Status16 mdiFrameSetMenu(int32_t, HMENU) { return 0; }
