// The paging window: a modeless dialog (template 1000) whose list receives long output one
// line at a time, with Continue, Pause and Quit. It stops for the user once per opening, when
// its 36th line has been added, and the caller waits once more at the end of a listing.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Template and control ids of the paging window.
inline constexpr int16_t kPageTemplate = 1000, kPageList = 1001, kPagePause = 1002, kPageContinue = 1003,
                         kPageQuit = 1004;
// The line whose addition makes the window wait for the user.
inline constexpr int16_t kPageWaitLine = 36;

// Opens the window: 1; 0 when another modeless dialog (the pop-up list) is open, or the window
// cannot be made; another failing status of making it topmost.
Status16 pageDlgOpen();
// Appends the line and handles at most one pending message of the window, or waits for the
// user at the 36th line: 1, or -2 when the user quit or no window is open.
int16_t pageDlgAddLine(const char* text);
// The end-of-listing wait with only Quit enabled: 1, -2 when the user quit, 0 without a window.
int16_t pageDlgWait();
// The open paging window; null when none is open.
HWND pageDlgWindow();
// The list font of the paging window and the pop-up list: the Japanese Gothic face at 12 with
// code-page class 22, else "Courier" at 8.
HFONT pageListFont(HWND window);
