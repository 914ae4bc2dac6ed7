// The MDI application frame: with "GAVMDIAPP" on, one top-level frame "GAV/TABLO" whose client
// holds every dialog as a child window. Its menu bar (menu 115) arranges the children, shows
// help and the about box; a pulldown form may put its own bar on the frame, and the frame then
// hands every menu command to that form's dialog as an event. With the switch off the client
// window is none everywhere.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Menu and dialog templates of the frame, and its menu commands.
inline constexpr int16_t kMdiMenu = 115, kAboutTemplate = 118;
inline constexpr UINT kMdiCascade = 1001, kMdiTile = 1002, kMdiHelpContents = 4001, kMdiAbout = 4002,
                      kMdiQuit = 40013;

// Opens the frame when the switch is on and none is open: 1 (also when off or already open);
// the class registration's failing status; 0 when a window cannot be made.
Status16 mdiFrameOpen();
// Destroys the frame with everything inside it, clears the record and posts the empty event
// (0, 0, 0), which ends a running wait: 1, or 0 when the destroy failed.
Status16 mdiFrameClose();
// Puts the menu on the frame and, when that worked, makes the dialog the command target: 1, or 0
// when the frame took no menu (the target stays).
Status16 mdiFrameSetMenu(int32_t dialog, HMENU menu);
// The frame's own menu back, without a command target.
Status16 mdiFrameRestoreMenu();
HWND mdiFrameWindow();
HWND mdiClientWindow();
int32_t mdiCommandTarget();
void mdiSetFrameWindow(HWND window);
void mdiSetClientWindow(HWND window);
void mdiSetCommandTarget(int32_t dialog);
// Registers "GVMDIClass" once: 1, or 0 after reporting the failure.
Status16 mdiFrameRegisterClass();
LRESULT mdiFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts the frame command to the command target as (target, id, 1001): ids above 25000 read as
// a signed 16-bit number arrive as 25000 - id; 1.
Status16 mdiPostCommand(WPARAM command);
intptr_t aboutDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
