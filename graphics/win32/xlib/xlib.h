// The xl layer: thin wrappers of the window system that the display driver and the dialogs call.
// A reporting wrapper hands a failed call to xlApiError, which shows the "Windows API Error" box;
// the user continues (the wrapper returns the failed result) or ends the process with code 1.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/win32.h"

// Status of the Win32 layers: 1 success, 0 failure; other values are passed up unchanged.
using Status16 = int16_t;

// ---- error box (error.cpp) ----
// Shows the box for a failed call; returns only when the user answers Yes, else exits with 1.
void xlApiError(const char* source, int16_t line, const char* api, DWORD error);

// ---- memory blocks and assertions (memory.cpp) ----
// Allocates size bytes (not cleared) into *slot; 1, or 0 with a null slot.
Status16 xlAlloc(void** slot, size_t size);
// Typed form of xlAlloc.
template <class T>
Status16 xlAllocT(T** slot, size_t size) {
  void* p = nullptr;
  Status16 s = xlAlloc(slot ? &p : nullptr, size);
  if (slot) *slot = static_cast<T*>(p);
  return s;
}
// Returns a block from xlAlloc; 1.
Status16 xlFree(void* block);
// Writes "\nAssertion failed:  SOURCE, line N\n" to standard error and returns.
void xlAssertFail(const char* source, int16_t line);
// Debugging checks against the list of known blocks (which nothing fills): report only.
void xlCheckRange(const void* block, size_t size);
void xlFindBlock(const void* pointer);

// ---- window wrappers (window.cpp); Status16 1 on success, 0 after the box ----
HWND xlCreateWindow(const char* className, const char* title, DWORD style, const RECT& rect,
                    HWND parent, HMENU menuOrId);
Status16 xlAdjustWindowRect(RECT& rect, DWORD style);
Status16 xlMoveWindow(HWND hwnd, const RECT& rect);
Status16 xlGetWindowRect(HWND hwnd, RECT& rect);
Status16 xlGetChildRect(HWND hwnd, RECT& rect);
Status16 xlSetTopmost(HWND hwnd, int flag);
Status16 xlGetClientRect(HWND hwnd, RECT& rect);
Status16 xlScreenToClient(HWND hwnd, POINT& point);
Status16 xlClientToScreen(HWND hwnd, POINT& point);
BOOL xlInvalidateWindow(HWND hwnd);
BOOL xlUpdateWindow(HWND hwnd);

// ---- device-context wrappers (drawutil.cpp): 1 whatever happened, the result out ----
Status16 xlGetDC(HWND hwnd, HDC& dc);
Status16 xlReleaseDC(HWND hwnd, HDC dc);
Status16 xlSetNotMode(HDC dc, int16_t& previous);
Status16 xlSetXorMode(HDC dc, int16_t& previous);
Status16 xlSetRop2(HDC dc, int mode);
Status16 xlSelectNullBrush(HDC dc, HBRUSH& previous);
Status16 xlSelectNullPen(HDC dc, HPEN& previous);
// The select and restore wrappers answer 0 without a call for a null object.
Status16 xlSelectBrush(HDC dc, HBRUSH brush, HBRUSH& previous);
Status16 xlRestoreBrush(HDC dc, HBRUSH brush);
Status16 xlSelectPen(HDC dc, HPEN pen, HPEN& previous);
Status16 xlRestorePen(HDC dc, HPEN pen);
Status16 xlSelectBitmap(HDC memoryDc, HBITMAP bitmap);
Status16 xlCreateMemoryDC(HDC dc, HDC& memoryDc);
Status16 xlDeleteDC(HDC dc);
Status16 xlSetTextColor(HDC dc, COLORREF colour, COLORREF& previous);
Status16 xlRestoreTextColor(HDC dc, COLORREF colour);
Status16 xlSetBkColor(HDC dc, COLORREF colour, COLORREF& previous);
Status16 xlRestoreBkColor(HDC dc, COLORREF colour);

// ---- messages, focus and window procedures (message.cpp) ----
BOOL xlPostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT xlSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WNDPROC xlSetWindowProc(HWND hwnd, WNDPROC proc);
BOOL xlEnableDlgItem(HWND dialog, int16_t id, BOOL enable);
BOOL xlEnableWindow(HWND hwnd, BOOL enable);
int xlGetDlgItemText(HWND dialog, int16_t id, char* buffer, int16_t size);
int xlGetWindowText(HWND hwnd, char* buffer, int16_t size);
void xlFocusDlgItem(HWND dialog, int16_t id);
HWND xlSetFocus(HWND hwnd);
Status16 xlGetFocus(HWND& hwnd);
Status16 xlGetActiveWindow(HWND& hwnd);

// ---- window text, windows, menu items, dialogs, cursors (settext.cpp, menu.cpp, dialog.cpp) ----
void xlSetDlgItemText(HWND dialog, int16_t id, const char* text);
BOOL xlSetWindowText(HWND hwnd, const char* text);
LRESULT xlLimitText(HWND edit, int16_t count);
BOOL xlShowWindow(HWND hwnd, int flag);
HWND xlGetParent(HWND hwnd);

DWORD xlCheckMenuItem(HWND hwnd, UINT id, int flag);
void xlEnableMenuItem(HWND hwnd, UINT id, int flag);
void xlEnableMenuPos(HWND hwnd, UINT position, int flag);
void xlSetMenuItemText(HWND hwnd, UINT id, const char* text);
void xlSetMenuPosText(HWND hwnd, UINT position, const char* text);
// 1 only when the item's state is the check mark alone.
int xlIsMenuItemChecked(HWND hwnd, UINT id);
BOOL xlSetMenu(HWND hwnd, HMENU menu);
BOOL xlDestroyMenu(HMENU menu);
BOOL xlDeleteMenuItem(HWND hwnd, UINT id);
Status16 xlEnableSysClose(HWND hwnd, int flag);

intptr_t xlDialogBox(HWND owner, int16_t templateId, DLGPROC proc);
HWND xlCreateDialog(HWND owner, int16_t templateId, DLGPROC proc);
BOOL xlEndDialog(HWND dialog, int16_t result);
BOOL xlDestroyWindow(HWND hwnd);

HCURSOR xlArrowCursor();
HCURSOR xlWaitCursor();
Status16 xlLoadCursor(int16_t id, HCURSOR& cursor);
Status16 xlSetCursor(HCURSOR cursor);
BOOL xlGetCursorPos(POINT& point);
BOOL xlSetCursorPos(int16_t x, int16_t y);
// 1 on the Windows 95 family or on NT 4, else 0.
int osIsWin4();

// ---- centring (center.cpp) ----
// Centres the window over its owner (the desktop when it has none), or on the screen when that
// would put it partly off the screen.
void centerWindow(HWND hwnd);

// ---- fonts and dialog units (font.cpp) ----
// A bold font of the face and size in points; null when the system does not have the face.
HFONT fontCreate(HWND window, const char* face, int16_t points);
// DeleteObject of the font: non-zero on success.
BOOL fontDelete(HFONT& font);
// Sends WM_SETFONT without redraw; 1.
Status16 xlSetFont(HWND window, HFONT font);
// The character cell of the font (null: the device context's default) on the window's DC; 1.
Status16 fontCharSize(HWND window, HFONT font, int16_t& width, int16_t& height);
// Rectangles between dialog units (4 a character width, 8 a height) and pixels, corner by corner.
void unitsToPixels(int16_t charWidth, int16_t charHeight, const RECT& in, RECT& out);
void pixelsToUnits(int16_t charWidth, int16_t charHeight, const RECT& in, RECT& out);

// ---- string routines (string.cpp) ----
// A blank-padded field of length characters into a new trimmed string in *slot; 1, or 0.
Status16 strFromFixed(const char* fixed, char** slot, int16_t length);
// The string into a field of length, blank-padded without terminator; only what fits is copied.
Status16 strCopyPad(const char* string, char* destination, int16_t length);
Status16 strCopyTrim(const char* string, char* destination);
void strCopyChecked(char* destination, const char* string);
Status16 strAllocBuffer(char** slot, int16_t length);
Status16 strFreeBuffer(char** slot);
int16_t strBlanks(char* destination, int16_t width);
int16_t strTrimmedLength(const char* string);
int16_t strTrimBlanks(char* string);
// Cuts at length, then -1 pads left-justified, 0 centres, 1 right-justifies (length <= 255).
void strJustify(char* string, int mode, int16_t length);
