// The screen-menu system's front door: every entry looks at the display class and does nothing
// (class 1: no windows), hands the call to the windowed layer (class 2) or stops the command.
// Key menus are served by the windowed layer in both classes.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// smgcmn: the display class and the terminal name of the screen-menu module.
struct SmgCommon {
  int32_t dclass = 1;  // DCLASS
  Chars<128> terminal;
  void reset() { *this = SmgCommon(); }
};
SmgCommon& smgcmn();

// Start-up initialiser: the terminal name becomes blank.
void SMGBD();
// Starts the screen-menu system: class 1, the windowed layer and the four menu stores.
void SMGINI();
// Ends it: the graphics are closed and the four menu stores released.
void SMGEND();
// A menu id from a menu file: found stored (a copy when the stored one is in use) or read
// and stored. Type 0 takes the kind from the file (and, when a stored menu is found at once,
// is set to its kind). unit is an open menu unit or 0; the word after it is not read. Status
// 0; -1 the file did not open; -3 or -10 the header was refused; -4 "menu file %1% does not
// contain a screen menu"; a reader's status otherwise.
void SMGMNI(int32_t& menuid, CText file, CText owner, int32_t& type, const int32_t& unit,
            const int32_t& unused, int32_t& status);
void SMGMNE(const int32_t& menuid, const int32_t& option);
void SMGMNA(const int32_t* position, const int32_t* size, CText title);
// Whether the menu is on the display: true for key menus, false for others in class 1.
bool SMGQON(const int32_t& menuid);
void SMGSYN(const int32_t& menuid);
// Waits for a pick in the menus; in class 1 only key menus answer, other lists return with
// the outputs untouched.
void SMGMNG(const int32_t& count, const int32_t* ids, int32_t& picked, Text line, int32_t& length,
            int32_t& status);
// The screen-menu locator: three words and a status (class 1 leaves them untouched).
void SMGLOC(int32_t& code, int32_t& x, int32_t& y, int32_t& status);
void SMGMCL(const int32_t& menuid);
// Code 1: the terminal name; any other code is fatal "Invalid CODE".
void VALSMC(Text result, const int32_t& code);
// Asks a question through the query form of the windowed layer; without it the answer is
// empty (length 0) with status -1.
void SMGQRY(CText question, int32_t qlen, CText deflt, int32_t dlen, Text answer,
            int32_t& length, int32_t& status);
