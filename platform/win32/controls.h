// Menus, accelerators, dialogs from the resource library's templates and the standard controls
// ("button", "static", "edit", "listbox", "scrollbar", "MDICLIENT") of the headless window
// system, with the notifications they send their parents.
#pragma once
#include "platform/win32/gdi.h"

using DLGPROC = intptr_t (*)(HWND, UINT, WPARAM, LPARAM);

struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  uintptr_t itemData = 0;
};

// Menus.
inline constexpr UINT MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_STRING = 0x0000,
                      MF_SEPARATOR = 0x0800, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001,
                      MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008,
                      MF_POPUP = 0x0010;
inline constexpr UINT TPM_LEFTALIGN = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_RETURNCMD = 0x0100;
// Messages of dialogs and controls.
inline constexpr UINT WM_GETDLGCODE = 0x0087, WM_MDITILE = 0x0226, WM_MDICASCADE = 0x0227;
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2,
                      BM_SETSTATE = 0x00F3, BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
inline constexpr UINT EM_LIMITTEXT = 0x00C5, EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
                      LB_RESETCONTENT = 0x0184, LB_SETCURSEL = 0x0186, LB_GETCURSEL = 0x0188,
                      LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
                      LB_GETTOPINDEX = 0x018E, LB_GETHORIZONTALEXTENT = 0x0193,
                      LB_SETHORIZONTALEXTENT = 0x0194, LB_SETTOPINDEX = 0x0197,
                      LB_SETCARETINDEX = 0x019E, LB_GETCARETINDEX = 0x019F,
                      LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr LRESULT LB_ERR = -1, LB_ERRSPACE = -2;
inline constexpr UINT SBM_SETPOS = 0x00E0, SBM_GETPOS = 0x00E1, SBM_SETRANGE = 0x00E2,
                      SBM_GETRANGE = 0x00E3, SBM_ENABLE_ARROWS = 0x00E4;
inline constexpr UINT ESB_ENABLE_BOTH = 0, ESB_DISABLE_BOTH = 3;
// Notifications (the high word of WM_COMMAND's wParam) and scroll codes.
inline constexpr WORD BN_CLICKED = 0, EN_CHANGE = 0x0300, LBN_SELCHANGE = 1, LBN_DBLCLK = 2;
inline constexpr WORD SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3,
                      SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7,
                      SB_ENDSCROLL = 8;
// Styles of controls and dialogs.
inline constexpr DWORD BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2,
                       BS_AUTOCHECKBOX = 3, BS_RADIOBUTTON = 4, BS_GROUPBOX = 7,
                       BS_AUTORADIOBUTTON = 9, BS_OWNERDRAW = 0xB;
inline constexpr DWORD ES_PASSWORD = 0x0020, ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_USETABSTOPS = 0x0080,
                       LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD SBS_HORZ = 0, SBS_VERT = 1;
inline constexpr DWORD DS_SETFONT = 0x40, DS_MODALFRAME = 0x80;
inline constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;
inline constexpr UINT ODT_BUTTON = 4, ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4,
                      ODS_SELECTED = 1, ODS_DISABLED = 4, ODS_FOCUS = 0x10;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;

// Menus: handles of one table; a popup item's id is its submenu's handle.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text);
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, const char* text);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
BOOL DestroyMenu(HMENU menu);
// The previous state (MF_GRAYED/MF_DISABLED, or MF_CHECKED), or (UINT)-1 for no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The item's text as it was given (with "&" and a tab part); its length, 0 when no such item.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
// Screen rectangle of a menu-bar item: items laid out by text width, wrapping at the window.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL DrawMenuBar(HWND hwnd);
// Takes the pick from the script ("popup" line); 0 when the script holds none.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
HMENU LoadMenu(HINSTANCE instance, const char* name);
HACCEL LoadAccelerators(HINSTANCE instance, const char* name);
int TranslateAccelerator(HWND target, HACCEL table, const MSG* msg);

// Dialogs from the resource library's templates.
HWND CreateDialogParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
intptr_t DialogBoxParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, intptr_t result);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
