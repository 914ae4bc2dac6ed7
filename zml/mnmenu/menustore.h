// The menu stores: one per menu kind (pulldown, matrix, key, form), each a memory channel of
// fixed-length word records with a stored set and an in-use set, and the kind's working copy,
// the one menu of that kind in memory. A menu is known by its id, record number + offset.
// The record images are laid out in docs/menustore.md; they travel in the argument stream.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/gvbase/field.h"

// Id offsets of the kinds.
enum : int32_t { kPdOffset = 1000000, kMxOffset = 3000000, kKyOffset = 4000000, kFmOffset = 7000000 };

// The head every record starts with: the file date, the owner and the menu file name.
struct MenuHead {
  int32_t date;
  char owner[16];
  char file[128];
};
static_assert(sizeof(MenuHead) == 37 * 4);

// Pulldown and sidebar menus (header types 1, 2, 8, 9).
struct PdRecord {
  MenuHead head;
  int32_t title;          // string-pool handle of the window title (0 none); first spare word
  int32_t spare[27];
  int32_t hdrText[20], hdrAction[20], hdrRef[20], hdrWidth[20], hdrEnabled[20], hdrCount[20], hdrFirst[20],
      hdrWidest[20];
  int32_t chText[400], chWidth[400], chAction[400], chRef[400], chEnabled[400];
  int32_t headers, choices, type;
};
static_assert(sizeof(PdRecord) == 2228 * 4);

// Matrix menus (header type 3).
struct MxRecord {
  MenuHead head;
  int32_t title;  // string-pool handle of the window title (0 none); first spare word
  int32_t spare[27];
  int32_t values[100];
  int32_t items, side, widest, layout, titleLength;
  char labels[100][32];
  char menuTitle[128];
  int32_t unused;
};
static_assert(sizeof(MxRecord) == 1003 * 4);

// Key menus (header type 4).
struct KyRecord {
  MenuHead head;
  int32_t helpLength;
  int32_t keys[127];  // handle of the line of the key with code i + 1; 0 unbound
  char help[2048];
};
static_assert(sizeof(KyRecord) == 677 * 4);

// Form menus (header type 7): the record image of the form working copy, whose fields the
// form record defines.
struct FmRecord {
  MenuHead head;
  int32_t words[8651 - 37];
};
static_assert(sizeof(FmRecord) == 8651 * 4);

// The words of one kind's store.
struct MenuStore {
  int32_t channel = 0;
  int32_t highest = 0;
  int32_t stored = 0;   // bit-set handle
  int32_t inUse = 0;    // bit-set handle
  int32_t current = 0;  // record held in the working copy, 0 none
};

// The working copies. A window title lives beside the record (pulldown and matrix).
struct PdMenu {
  MenuStore store;
  PdRecord rec{};
  Chars<128> title;
};
struct MxMenu {
  MenuStore store;
  MxRecord rec{};
  Chars<128> title;
};
struct KyMenu {
  MenuStore store;
  KyRecord rec{};
};
struct FmStore {
  MenuStore store;
  FmRecord rec{};
};
PdMenu& pdmenu();
MxMenu& mxmenu();
KyMenu& kymenu();
FmStore& fmstore();

// A kind's working record: its image of words, which begins with the head.
struct WorkRecord {
  void* data;
  int32_t words;
  MenuHead& head() const { return *static_cast<MenuHead*>(data); }
};
template <class R>
WorkRecord work(R& rec) {
  static_assert(sizeof(R) % 4 == 0);
  return {&rec, int32_t(sizeof(R) / 4)};
}

// ---- Generic routines over a kind's store and working record ----
void MNINI(const int32_t& length, MenuStore& s);
void MNQIT(MenuStore& s);
void MNSTOR(CText file, CText owner, int32_t& record, MenuStore& s, const WorkRecord& w);
void MNLOAD(const int32_t& record, MenuStore& s, const WorkRecord& w);
void MNSAVE(const int32_t& record, MenuStore& s, const WorkRecord& w);
void MNCOPY(CText file, CText owner, int32_t& record, MenuStore& s, const WorkRecord& w);
// Code 1 sets, -1 clears (result 0); 0 queries: 1 in use, -1 not. Other codes are fatal.
void MNUSED(const int32_t& code, const int32_t& record, int32_t& result, MenuStore& s);
// The record of a stored menu read from that file and not changed since; 0 when none. An
// outdated record that is not in use is freed with the release routine.
void MNQLOA(CText file, int32_t& result, MenuStore& s, const WorkRecord& w, void (*release)(const int32_t&));

// ---- Per kind ----
void PDINI();
void PDQIT();
void PDSTOR(CText file, CText owner, int32_t& id);
void PDLOAD(const int32_t& id);
void PDSAVE(const int32_t& id);
void PDCOPY(CText file, CText owner, int32_t& id);
void PDUSED(const int32_t& code, const int32_t& id, int32_t& result);
void PDFREE(const int32_t& record);
void PDQLOA(CText file, int32_t& id);
void PDNAME(Text name);
// The header type of a stored pulldown (1, 2, 8 or 9), loading it unless it is current.
void PDKIND(const int32_t& id, int32_t& type);

void MXINI();
void MXQIT();
void MXSTOR(CText file, CText owner, int32_t& id);
void MXLOAD(const int32_t& id);
void MXSAVE(const int32_t& id);
void MXCOPY(CText file, CText owner, int32_t& id);
void MXUSED(const int32_t& code, const int32_t& id, int32_t& result);
void MXFREE(const int32_t& record);
void MXQLOA(CText file, int32_t& id);
void MXNAME(Text name);

void KYINI();
void KYQIT();
void KYSTOR(CText file, CText owner, int32_t& id);
void KYLOAD(const int32_t& id);
void KYSAVE(const int32_t& id);
void KYCOPY(CText file, CText owner, int32_t& id);
void KYUSED(const int32_t& code, const int32_t& id, int32_t& result);
void KYFREE(const int32_t& record);
void KYQLOA(CText file, int32_t& id);

// The form store: the form working copy (fmmenu) goes into and out of the record image.
void FMINI();
void FMQIT();
void FMSTOR(CText file, CText owner, int32_t& id);
void FMLOAD(const int32_t& id);
void FMSAVE(const int32_t& id);
// Stores a copy of the form with handles of its own, to start afresh; id becomes the copy's.
void FMCOPY(CText file, CText owner, int32_t& id);
// Code -1 also marks the form to start afresh, clears its value flags and saves it.
void FMUSED(const int32_t& code, const int32_t& id, int32_t& result);
void FMFREE(const int32_t& record);
void FMNAME(Text name);
void FMQLOA(CText file, int32_t& id);

// ---- Between commands ----
// Each kind's store into the stream (channel block, stored set, in-use set) and out of it;
// the receiver creates the channel when it has none. The current record becomes 0.
// One store's channel block, stored set and in-use set sent and received between commands
// (the channel created first when it does not exist yet); the current record becomes 0.
void MNSND(MenuStore& store, int32_t length);
void MNRCV(MenuStore& store, int32_t length);
void PDSND();
void MXSND();
void KYSND();
void FMSND();
void PDRCV();
void MXRCV();
void KYRCV();
void FMRCV();
