// The one event slot of the dialogs and the modal wait that returns it, and the map of
// automatic control ids (the further windows of radio groups and sliders) back to the number
// the caller knows the group by. One thread: at most one event is pending, and nested waits
// share the slot, so the post that ends an inner wait also ends the waits around it.
#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
constexpr int16_t kFirstAutoId = 601, kAutoIdEnd = 32000;
// While the link is active and nothing is queued, the wait sleeps this long between polls.
constexpr DWORD kLinkPollMs = 250;
constexpr int kFrameAccelerators = 103;

EventSlot slot{};
HWND modeless;
HACCEL accelerators;
int16_t autoCounter = kFirstAutoId - 1;

// No inter-application link until the interpreter registers its own.
void noReply() {}
bool notActive() { return false; }
int32_t noInput() { return 0; }
const DlgLinkCalls kNoLink{noReply, notActive, noInput};
const DlgLinkCalls* link = &kNoLink;

// Unknown ids, records of other dialogs and wrong markers, as the registry's find reports them.
template <class Match>
Status16 findIdRecord(Match match, IdMapRecord*& out) {
  return objFindRecord<IdMapRecord>(kIdMapList, kIdMapMarker, match, out);
}
}  // namespace

void dlgSetLinkCalls(const DlgLinkCalls* calls) { link = calls ? calls : &kNoLink; }

void dlgPostEvent(int32_t dialog, int16_t value, int16_t action) {
  slot.dialog = dialog;
  slot.value = value;
  slot.action = action;
  slot.waiting = 0;
}

void dlgWaitEvent(int32_t& dialog, int16_t& value, int16_t& action) {
  slot = EventSlot{1, 0, 0, 0};
  link->runReply();
  accelerators = LoadAccelerators(GetModuleHandle("gvres"), MAKEINTRESOURCE(kFrameAccelerators));
  MSG m;
  while (slot.waiting == 1) {
    if (link->isActive() && !PeekMessage(&m, HWND{}, 0, 0, PM_NOREMOVE)) {
      if (link->pollInput()) break;
      Sleep(kLinkPollMs);
      continue;
    }
    // A quit message does not end the wait: it is dispatched like any other.
    GetMessage(&m, HWND{}, 0, 0);
    if (TranslateAccelerator(grActiveFrame(), accelerators, &m)) continue;
    if (modeless && IsWindow(modeless) && IsDialogMessage(modeless, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (slot.value > kMaxUserControl) {
    int16_t user = 0;
    if (dlgIdMapUser(slot.dialog, slot.value, user) != 1) user = 0;
    slot.value = user;
  }
  dialog = slot.dialog;
  value = slot.value;
  action = slot.action;
}

Status16 dlgSetModeless(HWND dialog) {
  if (modeless) return 0;
  modeless = dialog;
  return 1;
}

Status16 dlgClearModeless() {
  modeless = HWND{};
  return 1;
}

Status16 dlgPostCommand(HWND window, int16_t commandId) {
  xlPostMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(commandId), 1), 0);
  return 1;
}

int16_t dlgNextAutoId() {
  autoCounter = static_cast<int16_t>(autoCounter + 1 >= kAutoIdEnd ? kFirstAutoId : autoCounter + 1);
  return autoCounter;
}

int16_t dlgIdMapAdd(int32_t dialog, int16_t user, int16_t member) {
  if (!objListFind(kIdMapList)) {
    Status16 s = objListCreate(kIdMapList);
    if (s != 1) return s;
  }
  IdMapRecord* r = nullptr;
  if (xlAllocT(&r, sizeof *r) != 1) return kObjNoMemory;
  *r = IdMapRecord{dialog, user, dlgNextAutoId(), member, kIdMapMarker};
  Status16 s = objListAdd(kIdMapList, 1, r);
  if (s != 1) {
    xlFree(r);
    return s;
  }
  return r->autoId;
}

Status16 dlgIdMapFind(int32_t dialog, int16_t user, int16_t member, int16_t& autoId) {
  IdMapRecord* r = nullptr;
  Status16 s = findIdRecord(
      [&](const IdMapRecord& x) { return x.dialog == dialog && x.user == user && x.member == member; }, r);
  if (s == 1) autoId = r->autoId;
  return s;
}

Status16 dlgIdMapUser(int32_t dialog, int16_t autoId, int16_t& user) {
  IdMapRecord* r = nullptr;
  Status16 s = findIdRecord([&](const IdMapRecord& x) { return x.dialog == dialog && x.autoId == autoId; }, r);
  if (s == 1) user = r->user;
  return s;
}

Status16 dlgIdMapRange(int32_t dialog, int16_t user, int16_t& first, int16_t& last) {
  int16_t lo = -1, hi = -1;
  if (objListFirst(kIdMapList) != 1) return 0;
  IdMapRecord* at = nullptr;
  for (;;) {
    at = static_cast<IdMapRecord*>(objListCurrent(kIdMapList));
    if (!at) break;
    // A group's records stand together: the first record of another group after it ends the walk.
    if (at->user != user && hi != -1) break;
    if (at->dialog == dialog && at->user == user) {
      if (lo == -1) lo = at->autoId;
      else hi = at->autoId;
    }
    if (objListStep(kIdMapList, 0) != 1) break;
  }
  if (lo == -1) return 0;
  if (hi == -1) hi = lo;
  if (at && at->marker != kIdMapMarker) return kIdMapMarker;
  first = lo;
  last = hi;
  return 1;
}

Status16 dlgIdMapRemove(int32_t dialog) {
  if (objListFirst(kIdMapList) != 1) return 1;
  for (;;) {
    auto* r = static_cast<IdMapRecord*>(objListCurrent(kIdMapList));
    if (!r) return 1;
    if (r->dialog == dialog) {
      // The successor becomes current, so the walk goes on without a step.
      if (objListDeleteCurrent(kIdMapList) != 1) return 0;
      xlFree(r);
      continue;
    }
    if (objListStep(kIdMapList, 0) != 1) return 1;
  }
}

void widgetsResetEvents() {
  slot = EventSlot{};
  modeless = HWND{};
  accelerators = HACCEL{};
  autoCounter = kFirstAutoId - 1;
  link = &kNoLink;
}
