// What the files of the widgets module share among themselves and no other module calls.
#pragma once
#include "graphics/win32/widgets/widgets.h"

inline constexpr const char* kDialogClass = "DialogClass";

// The state of each file back to its start (widgetsReset).
void widgetsResetEvents();
void widgetsResetDialogs();
void widgetsResetControls();
// Default processing of a dialog window: the MDI child's in MDI mode.
LRESULT dlgDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Stores the window's rectangle in dialog units as the dialog's geometry (after a move or size).
void dlgStoreWindowRect(HWND window);
// Removes a dialog from the table with everything it owns; its window is left alone.
Status16 dlgTableRemove(DialogRecord* record);
