// The table of active TINs: up to 20 data-set names (folded) with the handle of the TIN open
// under each. Slot 1 is the primary slot, filled only by TINPRI.
#include <cstring>

#include "gavlib/tinio/tinentries.h"
#include "gavlib/tinsys/tinsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/namefold.h"
#include "platform/gvbase/resets.h"
#include "platform/gvgridio/nodata.h"

namespace {
constexpr int32_t kSlots = 20;
constexpr std::size_t kNameWidth = 128;

// Both flags make TINRST do its one-time work once. They live outside ActiveTins, so resetLdtin
// brings them back to false and the next TINRST does that work again.
struct Ldtin {
  ActiveTins t;
  bool cleared = false;
  bool gridStarted = false;
};
Ldtin& ld() {
  static Ldtin l;
  return l;
}
void resetLdtin() {
  ld() = Ldtin{};
  // A fresh Ldtin does not hold blank names, and an empty slot is a name of blanks.
  std::memset(ld().t.names, ' ', sizeof ld().t.names);
}
GAV_REGISTER_RESET("ldtin", resetLdtin);

Text nameOf(int32_t slot) { return Text(ld().t.names[slot - 1], kNameWidth); }
int32_t& handleOf(int32_t slot) { return ld().t.handles[slot - 1]; }

void clearSlot(int32_t slot) {
  Field::blank(nameOf(slot));
  handleOf(slot) = 0;
}

// Names are folded the same way when stored and when looked up, so QLDCHK can compare them
// directly.
void folded(CText name, Text out) {
  Field::set(out, Field::view(name));
  CHRFLW(out);
}

// Slots from+1 .. count move down by one; the last slot is cleared.
void closeGap(int32_t from) {
  // With count 4 and from 2, slots 3 and 4 move to 2 and 3, slot 4 is blanked and count becomes 3.
  // No TIN is ended here: the caller must have ended or moved the handle in slot from.
  ActiveTins& t = ld().t;
  for (int32_t s = from; s < t.count; ++s) {
    std::memcpy(t.names[s - 1], t.names[s], kNameWidth);
    t.handles[s - 1] = t.handles[s];
  }
  clearSlot(t.count);
  --t.count;
}
}  // namespace

const ActiveTins& tinActiveTable() { return ld().t; }

void TINRST() {
  // The no-data value is fetched on each call, the table emptied only on the first.
  FLTNDT(ld().t.noDataFloat);
  if (!ld().gridStarted) LATNDF(), ld().gridStarted = true;
  if (ld().cleared) return;
  ld().cleared = true;
  std::memset(ld().t.names, ' ', sizeof ld().t.names);
  std::memset(ld().t.handles, 0, sizeof ld().t.handles);
  ld().t.current = ld().t.count = ld().t.saved = 0;
}

void TININI() { TINRST(); }

// Returns 1 with the TIN found made current. Returns 0 with a new last slot reserved and current,
// its name and handle still unset: the caller must fill it or give it back.
int32_t QLDCHK(CText name) {
  Chars<kNameWidth> key;
  folded(name, key);
  ActiveTins& t = ld().t;
  for (int32_t s = 1; s <= t.count; ++s)
    if (Field::equal(nameOf(s), key)) {
      t.current = s;
      SetTin(handleOf(s));
      return 1;
    }
  if (++t.count > kSlots) {
    t.count = kSlots;
    MESINT(kSlots);
    MESRTN(Field::of("QLDCHK"));
    FATAL(Field::of("Workspace of %1% exhausted (QLDCHK)."));
  }
  t.current = t.count;
  return 0;
}

void LDTNAM(Text name) {
  const ActiveTins& t = ld().t;
  if (t.current < 1) {
    MESRTN(Field::of("LDTNAM"));
    FATAL(Field::of("No active TINs (LDTNAM)."));
  }
  Field::set(name, Field::view(CText(t.names[t.current - 1], kNameWidth)));
}

void TINACT(CText name, const int32_t&, int32_t& status) {
  status = 0;
  if (QLDCHK(name) == 1) {
    ZFactorTin(1.0f);
    return;
  }
  ActiveTins& t = ld().t;
  // A failure gives back the slot that QLDCHK reserved, so that a name that failed neither
  // stays in the table with no TIN nor uses up the 20 slots.
  auto giveBack = [&] {
    if (t.current == t.count) clearSlot(t.count), --t.count;
    t.current = 0;
  };
  int32_t exists = 0;
  TINEXI(name, exists);
  if (!exists) {
    MESCHR(name);
    WARN(Field::of("TIN %1% does not exist."));
    status = -1;
    giveBack();
    return;
  }
  int32_t handle = 0;
  OpenTin(name, 1, handle, status);
  if (status != 0) {
    status = -1;
    giveBack();
    return;
  }
  // In an empty table QLDCHK reserves slot 1, which belongs to TINPRI, so the first TIN goes to
  // slot 2 and slot 1 stays blank with handle 0.
  if (t.current == 1) t.count = t.current = 2;
  folded(name, nameOf(t.current));
  handleOf(t.current) = handle;
  ZFactorTin(1.0f);
}

void TINDRP(int32_t& status) {
  ActiveTins& t = ld().t;
  if (t.count == 0 || t.current == 0) return status = -1, void();
  status = 0;
  // The primary TIN is not dropped here; status stays 0.
  if (t.count == 1 || t.current == 1) return;
  if (handleOf(t.current) != 0) EndTin(handleOf(t.current));
  closeGap(t.current);
  t.current = t.count;
  if (t.count > 0) {
    if (handleOf(t.count) >= 1) SetTin(handleOf(t.count));
    else t.current = --t.count;
  }
}

void TINPRI(CText name, const int32_t& unused, int32_t& status) {
  TINACT(name, unused, status);
  ActiveTins& t = ld().t;
  // Current is 0 after a failed TINACT and 1 when the name is already primary; neither needs a
  // move.
  if (t.current <= 1) return;
  if (handleOf(1) != 0) EndTin(handleOf(1));
  std::memcpy(t.names[0], t.names[t.current - 1], kNameWidth);
  handleOf(1) = handleOf(t.current);
  handleOf(t.current) = 0;  // moved, not ended
  closeGap(t.current);
  t.current = 1;
}

// Saves one level only: a second call before TINPOP overwrites the saved slot.
void TINPSH() {
  ActiveTins& t = ld().t;
  t.saved = t.current;
  t.current = 1;
  if (handleOf(1) <= 0) t.current = 0;
  else SetTin(handleOf(1));
}

void TINPOP() {
  ActiveTins& t = ld().t;
  // The saved value is a slot number, not a name, so it finds the same TIN only if no gap was
  // closed since TINPSH.
  t.current = t.saved;
  if (t.current > 0 && handleOf(t.current) > 0) SetTin(handleOf(t.current));
}

void TINEND() {
  ActiveTins& t = ld().t;
  int32_t h = handleOf(1);
  EndTin(h);
  if (h != 0) {
    // Later slots keep their numbers, with slot 1 left empty for the next TINPRI.
    clearSlot(1);
    if (t.count == 1) t.count = t.current = 0;
    return;
  }
  std::memset(t.names, ' ', sizeof t.names);
  std::memset(t.handles, 0, sizeof t.handles);
  t.current = t.count = t.saved = 0;
}
