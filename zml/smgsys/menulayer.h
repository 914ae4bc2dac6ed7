// The screen-menu layer's entries that the terminal, menu and thread directives call, behind one
// replaceable table. The table holds the screen-menu system's own routines (menuLayerOwn
// gives them back); tests install a double.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// What &MENU hands to SRCMEN.
struct MenuRequest {
  Chars<128> file;
  int32_t option = 0;  // input-source kind: 21-24, 27, 28 screen menus, 12 tablet, 11 digitizer
  int32_t unit = 0;
  int32_t force = 0;
  std::array<int32_t, 3> size{};
  std::array<int32_t, 7> position{};
  Chars<128> reference;
  Chars<128> title;
  Chars<1024> pinAction;
  int32_t extremesGiven = 0;
  std::array<float, 4> extremes{};
};

struct MenuLayer {
  void (*dev)(CText name, int32_t& status);                           // SMGDEV
  void (*gin)(int32_t& device, int32_t& status);                      // SMGGIN
  void (*dal)(int32_t lines);                                         // SMGDAL
  void (*tim)(CText text, int32_t length, int32_t seconds, int32_t popup);  // SMGTIM
  void (*srcmen)(const MenuRequest& request, int32_t& status);       // SRCMEN
  void (*dialogOption)(int32_t option);                               // fmDialogOption
  void (*mni)(int32_t& menuid, CText file, CText owner, int32_t& type, int32_t unit, int32_t& status);  // SMGMNI
  void (*mne)(int32_t menuid, int32_t option);                        // SMGMNE
  void (*mna)(const int32_t* position, const int32_t* size, CText title);  // SMGMNA
  void (*mng)(int32_t count, const int32_t* ids, int32_t& picked, Text line, int32_t& length, int32_t& status);  // SMGMNG
};
// The table in use; menuLayerOwn() gives the screen-menu system's own routines back.
MenuLayer& menuLayer();
MenuLayer menuLayerOwn();

void SMGDEV(CText name, int32_t& status);
void SMGGIN(int32_t& device, int32_t& status);
void SMGDAL(int32_t lines);
void SMGTIM(CText text, int32_t length, int32_t seconds, int32_t popup);
void SRCMEN(const MenuRequest& request, int32_t& status);
void fmDialogOption(int32_t option);
// The last dialog option handed over (1 keep the next dialog on top, 0 none).
int32_t fmDialogOptionValue();

// The routines the table starts with.
void smgDevice(CText name, int32_t& status);
void smgMenuInit(int32_t& menuid, CText file, CText owner, int32_t& type, int32_t unit, int32_t& status);
void smgMenuEnd(int32_t menuid, int32_t option);
void smgMenuAttributes(const int32_t* position, const int32_t* size, CText title);
void smgMenuWait(int32_t count, const int32_t* ids, int32_t& picked, Text line, int32_t& length, int32_t& status);

// The menu files themselves (MNOPEN, MNVLID, MNCLOS) are read by zml/mnmenu/menufile.h.
