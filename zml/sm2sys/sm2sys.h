// The windowed menu layer: its 44-word block, the displayed-menu sets, the page-window
// routines that the interpreter's display-class hooks pass on to in display class 2, the key
// menus served at the terminal in both classes, and the windowed state sent between commands.
// Pulldown, sidebar, block-format and matrix menus are windows of the forms bridge, disabled
// except during a pick wait; forms are booked as displayed for the form engine.
#pragma once
#include <array>
#include <cstdint>

#include "graphics/win32/widgets/grstart.h"
#include "platform/gvbase/field.h"

// Words of the block, counted from 1 as the layer names them.
enum : int32_t {
  kSm2Rows = 1, kSm2Columns = 2, kSm2PageLines = 3, kSm2KeyHelp = 9, kSm2Current = 10, kSm2TitleLength = 11,
  kSm2Position = 12, kSm2Size = 19, kSm2Managed = 22, kSm2ManagedIds = 23, kSm2Width = 43, kSm2Height = 44
};

struct Sm2Common {
  std::array<int32_t, 6> state{};
  int32_t counter = 0;
  std::array<int32_t, 44> block{};
  Chars<128> title;  // the next window's title
  char key = ' ';    // the pending menu key
  std::array<int32_t, 3> shown{};   // displayed sets: pulldown, matrix, form (0 until SM2INI)
  std::array<int32_t, 3> counts{};  // displayed counts
  int32_t lastPicked = 0;
  // The thread that showed each form (by record number 1..20) when it was last begun, then
  // when it was last picked.
  std::array<int32_t, 40> formThreads{};
  int32_t& word(int32_t n) { return block[static_cast<std::size_t>(n - 1)]; }
  void reset() { *this = Sm2Common(); }
};
Sm2Common& sm2cmn();

// Start-up initialiser: the six state words and the counter become 0.
void SM2BD();
// Starts the layer: rows 0, lines per page 23, key help on, displayed sets created empty.
void SM2INI();
// Opens the window of the menu that the dispatch loaded into its kind's working copy (types 1,
// 2, 8, 9 and 3) and books it as displayed (forms, type 7, too); a key menu, type 4, needs
// nothing. Status 0, or the forms bridge's status when the window could not be made.
void SM2MNI(const int32_t& menuid, const int32_t& type, CText title, int32_t& status);
// Ends a displayed menu: its record is freed, its window closed and its displayed bit cleared.
void SM2MNE(const int32_t& menuid, const int32_t& flag);
// Waits for a pick: a key menu first in the list reads a key at the terminal (status 0, or -99
// when the terminal input has ended); otherwise the managed windows are enabled for one pick,
// whose command line comes back (status 0), or -99 when a managed window was closed.
void SM2MNG(const int32_t& count, const int32_t* ids, int32_t& picked, Text line, int32_t& length,
            int32_t& status);
// The menu windows: pulldown and sidebar (types 1, 2), block-format (8, 9) and matrix menus,
// from the working copy with the next window's title, position and size; disabled at once.
void PD2INI(const int32_t& type, int32_t& status);
void PD2INI2(const int32_t& type, int32_t& status);
void MX2INI(int32_t& status);
// Key menus are read at the terminal: nothing to open.
void KY2INI(int32_t& status);
// True when the menu has a window of the forms bridge.
bool sm2HasWindow(int32_t menuid);
// The command text of a pick: pulldown -k header k's action, k choice k's, 0 nothing; matrix
// item k's line. Status 0.
void PD2MNG(const int32_t& pick, Text text, int32_t& length, int32_t& status);
void MX2MNG(const int32_t& pick, Text text, int32_t& length, int32_t& status);
// Reads keys at the terminal until a bound key comes; its line into text. Status 0, or -99 at
// the end of terminal input.
void KY2GET(Text text, int32_t& length, const int32_t& help, int32_t& status);
// Code 0 gives the pending menu key, 1 stores the first character of key; others are fatal.
void SM2MKY(const int32_t& code, Text key);
void SM2GIN(int32_t& device, int32_t& status);
// Only a terminal whose name begins "9999" is known; the display is then started and the
// screen size in pixels kept as the terminal size words.
void SM2DEV(CText name, int32_t& status);
void SM2MCL(const int32_t& menuid);
void SM2LOC(int32_t& a, int32_t& b, int32_t& c, int32_t& status);
// The next window's attributes; the title's length is returned.
int32_t SM2MNA(const int32_t* position, const int32_t* size, CText title);
// True when the menu is on the display (any key menu counts as displayed).
bool SM2QON(const int32_t& menuid);
void SM2SYN(const int32_t& menuid);
void SM2DAL(const int32_t& lines);
// The windowed state of display class 2 into the stream and out of it.
void SM2SND();
void SM2RCV();
// Tests put another display start in place of GVWININIT (nullptr: GVWININIT again).
void sm2SetWinInit(void (*start)(const int32_t& flag, int32_t& status));
// Page-window routines (arguments as the hooks of the same name with SMG get them).
void SM2CHK(int32_t& rows, int32_t& columns, int32_t& firstRow, int32_t& firstColumn,
            int32_t& status);
// A display setting by code: 1 lines per page, 2 the constant 1, 3 screen rows, 4 screen
// columns, 5 the constant 3, 7 to 11 the constant 0, 12 and 13 the screen size in pixels;
// any other code is fatal "Invalid CODE".
int32_t VALSM2(int32_t code);
void SM2TXI();
int32_t SM2BIG();
void SM2WEE(int32_t& lines);
void SM2LOW();
void SM2HIH();
void SM2TXE(int32_t& status);
// The line, cut to 130 characters without trailing blanks, into the paging window: status 1
// once the user has quit, else 0.
void SM2TXT(CText line, int32_t& status);
// Pages a text file, from the unit when it is not 0 (rewound), else opened by name: status 0, the
// open's failing status, or -4 after a record that could not be read.
void SM2FIL(CText file, const int32_t& unit, int32_t& status);
// The pop-up choice list of the [GET...] functions in a window: count list-buffer entries under
// the title, "_none_" (option 1) and "_other_" (option 2) offered; position (y, x) on the screen.
// The pick: k the k-th entry, 0 "_none_", -1 "_other_", -99 the window closed.
void SM2POP(const int32_t& count, const int32_t& width, const int32_t& flags, const int32_t* position, CText title,
            const int32_t& titleLength, int32_t& pick);

// Records the thread that shows a form at its begin (picked 0) or at a pick in it (picked 1).
void sm2RecordFormThread(const int32_t& menuid, const int32_t& picked);
// True when the thread that showed the form at its last begin is the one of its last pick.
bool sm2FormThreadsAgree(const int32_t& menuid);

// &ENABLE: switch (1 enables, else disables) the controls named by the upper-cased name in the
// loaded form record (bar headers, items, the first field of that name) or pulldown record
// (headers, items). Status 0 when something matched, else -1.
void FMENABLE(const int32_t& menuid, Text name, const int32_t& sw, int32_t& status);
void PDENABLE(const int32_t& menuid, Text name, const int32_t& sw, int32_t& status);
