// The screen-menu system: the display class and what the interpreter needs of the menus
// before they are built. Display class 1 shows output and menus without windows, 2 windowed.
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
// Starts the screen-menu system: display class 1 (the windowed layer is not built).
void SMGINI();
// Ends it: the display class stays.
void SMGEND();
// Menu-id routines of the input sources and threads. Without the windowed menus: SMGMNI
// answers -10 (no menu), SMGMNE, SMGMNA and SMGSYN do nothing, SMGQON is false and SMGMNG
// returns at once with status -1.
void SMGMNI(int32_t& menuid, CText file, CText thread, const int32_t& type, const int32_t& x,
            const int32_t& y, int32_t& status);
void SMGMNE(const int32_t& menuid, const int32_t& option);
void SMGMNA(const int32_t* position, const int32_t* size, CText title);
bool SMGQON(const int32_t& menuid);
void SMGSYN(const int32_t& menuid);
void SMGMNG(const int32_t& count, const int32_t* ids, int32_t& picked, Text line, int32_t& length,
            int32_t& status);
// Asks a question through the query form of the windowed layer; without it the answer is
// empty (length 0) with status -1.
void SMGQRY(CText question, int32_t qlen, CText deflt, int32_t dlen, Text answer,
            int32_t& length, int32_t& status);
