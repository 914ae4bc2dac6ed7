// ZML threads: named input contexts, each with its own source stack, switched inside the one
// process thread. THRTAB holds 20 slots (numbered 1 to 20) and travels with the environment.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct ThreadTable {
  static constexpr int32_t kSlots = 20;
  int32_t curthr = 0;
  int32_t numthr = 0;
  int32_t resume = 0;  // stack of UIDs to return to
  int32_t nxtuid = 1;
  int32_t nfocus = 0;
  std::array<int32_t, kSlots> ty{};
  std::array<int32_t, kSlots> thrstk{};
  std::array<int32_t, kSlots> smgid{};
  std::array<int32_t, kSlots> foclst{};
  std::array<int32_t, kSlots> inuse{};
  std::array<int32_t, kSlots> focus{};
  std::array<int32_t, kSlots> uid{};
  std::array<int32_t, kSlots> thrano{};
  std::array<int32_t, kSlots> thrmod{};
};
static_assert(sizeof(ThreadTable) == 185 * 4);
struct ThreadNames {
  std::array<Chars<32>, ThreadTable::kSlots> name;
};
ThreadTable& thrtab();
ThreadNames& thrnames();

// The current slot's name, and a slot's UID.
void thrini();
// Checks a name (lower-cased; generated when blank): status -1 duplicate, -2 table full, else 0
// with the first free slot.
void thrchk(CText name, Text out, int32_t& slot, int32_t& status);
// Creates a thread in the free slot and makes it current; the final name comes back.
void thrnew(Text name, int32_t& status);
// Saves the current thread, remembers it on the resume stack and creates the new one.
void thrcre(Text name, int32_t& status);
void thrsav();
void THRCTX(const int32_t& slot);
// Removes a thread: 0 the current one, a negative slot forced.
void thrkil(const int32_t& slot);
void thrdel(CText name, int32_t& status);
void thrabo();
// 1 the current thread, 2 all (forced), 3 all but the current one.
void thrrem(const int32_t& code);
void thrfnd();
void thrmen(const int32_t& menuid);
void thrpsh();
void thrpop();
void thrtty();
void thrcsh(CText name);
void thrtyp(const int32_t& kind, const int32_t& menuid);
int32_t thrnam(CText name);
void THRID(CText name, int32_t& menuid);
void thrmid(const int32_t& menuid, int32_t& uid);
int32_t thrcur();
int32_t thrmax();
void THRFOK(const int32_t& code, CText name, const int32_t& flag);
void thrfca();
void thrmdl(const int32_t& code, const int32_t& slot);
void THRSYN(CText name, const int32_t& code);
void thrmnr();
void thrdmp();
// The table and the names to and from the ZML environment section (185 words, then 20 names
// of 32 characters); a table whose counts do not fit it is fatal.
void THRSND();
void THRRCV();
