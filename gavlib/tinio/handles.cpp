// The handle table: handles index a growable table of open TINs (slot 0 never used), and one
// TIN is current for the entries without a handle.
#include <cstring>
#include <string>
#include <vector>

#include "gavlib/tinio/tinentries.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/scratch.h"
#include "platform/gvfeat/tinbridges.h"

namespace {
// Keeps the open TINs in one process-wide table and serves the entries that open, pick, save,
// query and close them. The open and create entries build an option list and pass it to openWith,
// which opens the TIN, makes it current and gives it a handle. Entries that take a handle check it
// through valid, while TINVAL, TINSVL and ZFactorTin work on the current TIN, so a TIN must be
// opened or set before them. Closing empties the slot, and a later open takes it again.
struct HandleTable {
  std::vector<TinState*> slots;  // capacity + 1 entries while a table exists
  TinState* current = nullptr;
};
// Built on the first call, so the table exists whatever order the static initialisers run in.
HandleTable& table() {
  static HandleTable t;
  return t;
}
int32_t capacity() { return table().slots.empty() ? 0 : static_cast<int32_t>(table().slots.size()) - 1; }

// Closes every TIN (tests and start-up).
void resetHandles() {
  for (TinState* s : table().slots)
    if (s) TIN_CloseTin(s);
  table() = HandleTable{};
}
GAV_REGISTER_RESET("tinhandles", resetHandles);

[[noreturn]] void fail(const char* entry, const char* text) {
  MESRTN(Field::of(entry));
  FATAL(Field::of(text));
}

// Handle 0 passes the range check but ends as a closed TIN, because slot 0 stays null. Neither
// failure returns, so callers use the result without a null test.
TinState* valid(const char* entry, int32_t handle) {
  if (table().slots.empty()) fail(entry, "Tin is closed");
  if (handle < 0 || handle > capacity()) fail(entry, "Invalid Tin handle value");
  TinState* s = table().slots[handle];
  if (!s) fail(entry, "Tin is closed");
  return s;
}

TinState* current(const char* entry) {
  if (!table().current) fail(entry, "Tin is closed");
  return table().current;
}

// Takes the lowest free slot, so the handle of a closed TIN comes back for a later one.
int32_t addHandle(TinState* s) {
  auto& t = table();
  for (int32_t h = 1; h <= capacity(); ++h)
    if (!t.slots[h]) return t.slots[h] = s, h;
  int32_t h = capacity() + 1;
  // Grows by 128 handles: the first open makes 129 entries and returns handle 1; with all 128 in
  // use, the next returns 129 and makes 257 entries.
  t.slots.resize(static_cast<std::size_t>(capacity() + 128 + 1), nullptr);
  t.slots[h] = s;
  return h;
}

// A failed open sets only the status: the handle and the current TIN stay as they were. A size of
// 1 still reaches the option list of the callers, but the battery is seeded only from 2 up.
void openWith(const std::string& name, std::vector<TinOption> options, int32_t size,
              int32_t& handle, int32_t& status) {
  TinState* s = TIN_OpenTin(name.c_str(), options.data(), static_cast<int32_t>(options.size()));
  if (!s) {
    status = -1;
    return;
  }
  table().current = s;
  if (size > 1) TIN_SeedBattery(s);
  handle = addHandle(s);
  status = 0;
}

std::vector<TinOption> scratchOptions(int32_t size) {
  std::vector<TinOption> o = {{0, 0}, {1, 0}};
  if (size >= 1) o.push_back({6, size});
  return o;
}
}  // namespace

TinState* tinCurrent() { return table().current; }
int32_t tinHandleCapacity() { return capacity(); }
// Unlike valid, answers a bad or closed handle with null instead of a fatal error. Without a table
// the capacity is 0, so every handle is out of range.
TinState* tinOfHandle(int32_t handle) {
  if (handle < 1 || handle > capacity()) return nullptr;
  return table().slots[handle];
}

void RenderTin(const int32_t& handle, const int32_t& triangle) {
  TinState* s = valid("RenderTin", handle);
  if (s->triangleChanged) s->triangleChanged(s, triangle);
}

void tinSaveAs(TinState* s, CText name, int32_t& status) {
  std::string n = Field::str(name);
  TinOption opt[1] = {{1, 1}};
  // The status is the result of the write; creiftC runs whatever that result is.
  status = TIN_WriteTin(s, n.c_str(), opt, 1);
  creiftC(n.c_str());
}

void SaveTin(const int32_t& handle, CText name, int32_t& status) {
  tinSaveAs(valid("SaveTin", handle), name, status);
}

void SetTin(const int32_t& handle) { table().current = valid("SetTin", handle); }

void EndTin(const int32_t& handle) {
  auto& t = table();
  // Ending without a table is a quiet no-op, even for a handle that valid would reject.
  if (t.slots.empty()) return;
  if (handle == 0) {
    for (TinState*& s : t.slots)
      if (s) TIN_CloseTin(s), s = nullptr;
    t = HandleTable{};
    return;
  }
  TinState* s = valid("EndTin", handle);
  TIN_CloseTin(s);
  t.slots[handle] = nullptr;
  if (t.current != s) return;
  t.current = nullptr;
  // The highest open handle takes over as current: with 1, 2 and 5 open and 5 current, ending 5
  // makes 2 current.
  for (int32_t h = capacity(); h >= 1; --h)
    if (t.slots[h]) {
      t.current = t.slots[h];
      break;
    }
}

// Closing the current TIN leaves none current, where EndTin would choose another; TINVAL then
// fails until SetTin or an open.
void CloseTin(const int32_t& handle) {
  TinState* s = valid("CloseTin", handle);
  if (table().current == s) table().current = nullptr;
  TIN_CloseTin(s);
  table().slots[handle] = nullptr;
}

void OpenTin(CText name, const int32_t& size, int32_t& handle, int32_t& status) {
  std::vector<TinOption> o;
  // With a size below 1 the TIN is opened with no options at all.
  if (size >= 1) o = {{6, size}, {0, 1}};
  openWith(Field::str(name), o, size, handle, status);
}

void OpenOrCreateTin(CText name, const int32_t& size, int32_t& handle, int32_t& status) {
  std::vector<TinOption> o;
  if (size >= 1) o = {{6, size}, {0, 2}};
  openWith(Field::str(name), o, size, handle, status);
}

void CreateTin(CText name, const int32_t& size, int32_t& handle, int32_t& status) {
  std::vector<TinOption> o = {{0, 2}, {1, 3}};
  if (size >= 1) o.push_back({6, size});
  openWith(Field::str(name), o, size, handle, status);
}

// The handle is dropped, so the caller reaches the new TIN as the current one.
void MakeTin(CText name, int32_t& status) {
  int32_t handle = 0;
  CreateTin(name, 0, handle, status);
}

void ScratchTinPath(const char* path, const int32_t& size, int32_t& handle, int32_t& status) {
  openWith(path ? path : "", scratchOptions(size), size, handle, status);
}

void ScratchTin(const int32_t& size, int32_t& handle, int32_t& status) {
  char name[128];
  scrnamC(name, sizeof name);
  ScratchTinPath(name, size, handle, status);
}

void ScratchTinNamed(CText name, const int32_t& size, int32_t& handle, int32_t& status) {
  ScratchTinPath(Field::str(name).c_str(), size, handle, status);
}

namespace {
// Copies bytes, so the caller's untyped buffer needs no particular alignment; i counts elements of
// T, not bytes.
template <class T>
void give(void* v, T x, int i = 0) {
  std::memcpy(static_cast<char*>(v) + i * sizeof(T), &x, sizeof(T));
}
template <class T>
T take(const void* v, int i = 0) {
  T x;
  std::memcpy(&x, static_cast<const char*>(v) + i * sizeof(T), sizeof(T));
  return x;
}
}  // namespace

// The code decides the type written to v, so the caller must supply room for it; an unknown code
// leaves v untouched.
void TINVAL(const int32_t& code, void* v) {
  TinState* s = current("TINVAL");
  float range[2];
  switch (code) {
    case 3: give(v, s->nodeCount); break;
    case 4: give(v, s->triangleCount); break;
    // A zero record count counts as not set, and the hull node count stands in; codes 13 and 14
    // fall back to the full counts likewise.
    case 5: give(v, s->boundaryRecordCount ? s->boundaryRecordCount : s->hullNodeCount); break;
    case 6: TIN_GetItem(s, 3, v); break;
    case 7: TIN_GetItem(s, 4, v); break;
    case 8: TIN_GetItem(s, 6, v); break;
    case 9: TIN_GetItem(s, 7, range), give(v, range[0]); break;
    case 10: TIN_GetItem(s, 7, range), give(v, range[1]); break;
    case 11: give(v, s->auxWord); break;
    case 12: {
      int32_t ver = s->version;
      // Version 70203 gives 7 + 2 * 0.1 + 3 * 0.01 = 7.23.
      give(v, static_cast<float>(ver / 10000 + ((ver / 100) % 100) * 0.1 + (ver % 100) * 0.01));
      break;
    }
    case 13: give(v, s->dataTriangleCount ? s->dataTriangleCount : s->triangleCount); break;
    case 14: give(v, s->dataNodeCount ? s->dataNodeCount : s->nodeCount); break;
    case 15: give(v, s->hullNodeCount); break;
    default: break;
  }
}

// Takes the value first and the code second, the reverse of TINVAL. Codes 11 and 12 can be read
// there but are ignored here.
void TINSVL(const void* v, const int32_t& code) {
  TinState* s = current("TINSVL");
  float range[2];
  switch (code) {
    case 3: s->nodeCount = take<int32_t>(v); break;
    case 4: s->triangleCount = take<int32_t>(v); break;
    case 5: s->boundaryRecordCount = take<int32_t>(v); break;
    case 6: TIN_SetItem(s, 3, v); break;
    case 7: TIN_SetItem(s, 4, v); break;
    case 8: TIN_SetItem(s, 6, v); break;
    case 9:
    case 10:
      // Item 7 is written as a pair, so the pair is read first to keep the other half; code 9
      // replaces range[0] and code 10 range[1].
      TIN_GetItem(s, 7, range);
      range[code - 9] = take<float>(v);
      TIN_SetItem(s, 7, range);
      break;
    case 13: s->dataTriangleCount = take<int32_t>(v); break;
    case 14: s->dataNodeCount = take<int32_t>(v); break;
    case 15: s->hullNodeCount = take<int32_t>(v); break;
    default: break;
  }
}

void ZFactorTin(const float& factor) {
  TinState* s = table().current;
  // Reads the table directly, so having no current TIN is a quiet return, not the fatal error that
  // current would raise.
  if (!s || factor == 0.0f || factor == s->zFactor) return;
  mesrlC(factor, 4);
  informC("Applying z_factor of %1%...");
  TIN_SetItem(s, 5, &factor);
}
