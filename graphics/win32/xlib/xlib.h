// The xl layer: thin wrappers of the window system that the display driver and the dialogs call.
// A reporting wrapper hands a failed call to xlApiError, which shows the "Windows API Error" box;
// the user continues (the wrapper returns the failed result) or ends the process with code 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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
HFONT fontCreate(HWND window, const char* face, int16_t points, BYTE charSet = ANSI_CHARSET);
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

// ---- bitmaps, blits and button faces (bitmap.cpp); rectangles are {left, top, right, bottom} ----
// Reads a BMP file (1, 4, 8, 24 or 32 bits, uncompressed) into a bitmap compatible with the DC:
// 1, or 0 without a box when the file cannot be opened or holds less than its headers ask for.
Status16 xlLoadBitmapFile(HDC dc, const char* path, HBITMAP& bitmap, int32_t& width, int32_t& height);
// Copies the bitmap's top-left part of the rectangle's size into the rectangle; 1.
Status16 xlBlitBitmap(HDC dc, HBITMAP bitmap, const RECT& rect);
// The same with the source taken from the point of the bitmap; 1.
Status16 xlBlitBitmapFrom(HDC dc, HBITMAP bitmap, const RECT& rect, POINT source);
// The DC's area of the rectangle's size from (0, 0) into the bitmap at the rectangle; 1.
Status16 xlCopyDCToBitmap(HDC dc, HBITMAP bitmap, const RECT& rect);
// The rectangle of the source bitmap to (0, 0) of the target; 1.
Status16 xlCopyBitmapOut(HDC dc, HBITMAP source, HBITMAP target, const RECT& rect);
// The source bitmap from (0, 0) into the rectangle of the target; 1.
Status16 xlCopyBitmapIn(HDC dc, HBITMAP source, HBITMAP target, const RECT& rect);
// A new bitmap of the rectangle's size with the whole source stretched into it; StretchBlt's result.
Status16 xlStretchBitmap(HDC dc, int32_t sourceWidth, int32_t sourceHeight, const RECT& rect, HBITMAP source,
                         HBITMAP& stretched);
// 0 for a null bitmap, else 1 with its size.
Status16 xlGetBitmapSize(HBITMAP bitmap, int16_t& height, int16_t& width);
// One plane of one bit a pixel from the bits (rows of whole 16-bit words); 0 on failure.
Status16 xlCreateMonoBitmap(int32_t width, int32_t height, const void* bits, HBITMAP& bitmap);
Status16 xlCreateCompatibleBitmap(int32_t width, int32_t height, HDC dc, HBITMAP& bitmap);
// Fills the rectangle with the colour (an opaque ExtTextOut without text); its result.
BOOL xlFillRect(HDC dc, const RECT& rect, COLORREF colour);
// The bitmap embossed as a disabled picture: light-grey pixels are background, the others show
// in the highlight colour one pixel down and right and in the shadow colour on top; 0 for a null
// bitmap or when a DC or the mask cannot be made.
Status16 xlDrawDisabledBitmap(HDC dc, HBITMAP bitmap, const RECT& rect);
// A button face: state 1 pressed (two shadow edges), else raised (two highlight, two shadow); 1.
Status16 xlDraw3dFrame(HDC dc, const RECT& rect, int32_t state);
// DrawFocusRect of the rectangle inset by 5 pixels on every side; its result.
BOOL xlDrawFocusRect(HDC dc, const RECT& rect);

// ---- check buttons and list boxes of dialogs (setbtn.cpp, listbox.cpp) ----
BOOL xlIntersectRect(const RECT& a, const RECT& b, RECT& out);
void xlCheckDlgButton(HWND dialog, int16_t item, UINT state);
LRESULT xlSetCheck(HWND button, WPARAM state);
// 1 checked, 0 not, 2 indeterminate.
UINT xlIsDlgButtonChecked(HWND dialog, int16_t item);
LRESULT xlListReset(HWND dialog, int16_t item);
// Selects the first entry whose whole text is the text, ignoring case: 1, or 0 when none has it.
Status16 xlListSelectExact(HWND dialog, int16_t item, const char* text);
// Selected index from 0, or LB_ERR.
LRESULT xlListGetSel(HWND dialog, int16_t item);
// The caret entry's text, at most n characters, terminated at n (the buffer holds n + 1):
// 0, or -1 when the entry has no text.
int16_t xlListGetCaretText(HWND dialog, int16_t item, char* buffer, int16_t n);
LRESULT xlListSetSel(HWND dialog, int16_t item, int16_t index);
// 1, or 0 after the "System Error" box when the list refuses the text.
Status16 xlListAddString(HWND dialog, int16_t item, const char* text);
LRESULT xlListSetExtent(HWND dialog, int16_t item, int16_t pixels);

// ---- bitmap text files and icons (bmtext.cpp) ----
// A monochrome bitmap from an X bitmap ("#" first line) or word-list ("/" first line) file; set
// bits of the file become black. 1, or 0 without a bitmap on any failure.
Status16 bitmapTextRead(const char* path, HBITMAP& bitmap, int32_t& width, int32_t& height);
// The word-list form alone.
Status16 bitmapWordTextRead(const char* path, HBITMAP& bitmap, int32_t& width, int32_t& height);
// The bytes of either form as CreateBitmap takes them (rows of whole 16-bit words): 1, else 0.
Status16 bitmapTextBits(const char* path, std::vector<uint8_t>& bits, int32_t& width, int32_t& height);
// The first icon of a program or icon file: 1, or 0 with a null icon.
Status16 iconExtract(HWND window, const char* path, HICON& icon);
// DrawIcon at the client point of the window; 1.
Status16 iconDraw(HWND window, HICON icon, POINT point);

// ---- scroll bars (scrollbar.cpp); every change redraws the bar ----
// The range of a scroll-bar control; a failure goes to the error box. SetScrollRange's result.
BOOL xlSetCtlScrollRange(HWND bar, int32_t minimum, int32_t maximum);
Status16 xlSetCtlScrollPos(HWND bar, int32_t position);
// The window's own bar: 1 the vertical one, any other the horizontal one. 1 (a failed range
// after the error box).
Status16 xlSetScrollRange(HWND window, int bar, int16_t minimum, int16_t maximum);
Status16 xlSetScrollPos(HWND window, int bar, int16_t position);
// Posts the arrows' state: flag 1 both enabled, any other both disabled.
void xlEnableScrollArrows(HWND bar, int flag);
