// The command side of the TIN library: handles of open TINs and the current TIN (upper-case
// entries, arguments by reference, texts as blank-padded fields), and the table of active TINs
// by name that the DESCRIBE TIN report uses.
#pragma once
#include <cstdint>

#include "gavlib/tinio/tin.h"
#include "platform/gvbase/field.h"

// ---- Handles (handles.cpp). A bad handle is fatal: "Invalid Tin handle value" out of range,
// "Tin is closed" for an empty slot or while no TIN was ever opened. ----
void RenderTin(const int32_t& handle, const int32_t& triangle);
// Saves the TIN under the name (status of the save, negative on failure).
void SaveTin(const int32_t& handle, CText name, int32_t& status);
// The save of SaveTin for a TIN given by its state (SaveCurrentTin uses it too).
void tinSaveAs(TinState* s, CText name, int32_t& status);
void SetTin(const int32_t& handle);
// Handle 0 closes every TIN and releases the table; nothing happens while there is none.
void EndTin(const int32_t& handle);
void CloseTin(const int32_t& handle);
// Opening entries: handle and status 0, or status -1 after the open's report. size is the
// battery size.
void OpenTin(CText name, const int32_t& size, int32_t& handle, int32_t& status);
void OpenOrCreateTin(CText name, const int32_t& size, int32_t& handle, int32_t& status);
void CreateTin(CText name, const int32_t& size, int32_t& handle, int32_t& status);
void MakeTin(CText name, int32_t& status);
void ScratchTinPath(const char* path, const int32_t& size, int32_t& handle, int32_t& status);
void ScratchTin(const int32_t& size, int32_t& handle, int32_t& status);
void ScratchTinNamed(CText name, const int32_t& size, int32_t& handle, int32_t& status);
// Description items of the current TIN by code 3-15: int32 (3-5, 11, 13-15), double (7, 8),
// four doubles (6) or float (9, 10, 12) in value. Fatal "Tin is closed" without a current TIN.
void TINVAL(const int32_t& code, void* value);
void TINSVL(const void* value, const int32_t& code);
// Applies a z factor to the current TIN, reporting "Applying z_factor of %1%..." when it changes.
void ZFactorTin(const float& factor);
// The current TIN (none), the table's capacity and a handle's TIN, for the library and tests.
TinState* tinCurrent();
int32_t tinHandleCapacity();
TinState* tinOfHandle(int32_t handle);

// ---- Active TINs (active.cpp). ----
void TININI();
void TINRST();
// 1 when the name is active (its slot and TIN become current), else 0 after reserving a slot.
int32_t QLDCHK(CText name);
void LDTNAM(Text name);
void TINACT(CText name, const int32_t& unused, int32_t& status);
void TINDRP(int32_t& status);
void TINPRI(CText name, const int32_t& unused, int32_t& status);
void TINPSH();
void TINPOP();
void TINEND();
// The table, for tests: slot names and handles (1-20), current, count, saved.
struct ActiveTins {
  char names[20][128];
  int32_t handles[20];
  int32_t current, count, saved;
  float noDataFloat;
};
const ActiveTins& tinActiveTable();
