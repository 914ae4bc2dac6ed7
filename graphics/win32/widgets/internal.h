// What the files of the widgets module share among themselves and no other module calls.
#pragma once
#include <vector>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/widgets.h"

inline constexpr const char* kDialogClass = "DialogClass";

// The state of each file back to its start (widgetsReset).
void widgetsResetEvents();
void widgetsResetDialogs();
void widgetsResetControls();
// Default processing of a dialog window: the MDI child's in MDI mode.
LRESULT dlgDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Stores the window's rectangle in dialog units as the dialog's geometry (after a move or size).
void dlgStoreWindowRect(HWND window);
// Removes a dialog from the table with everything it owns; its window is left alone.
Status16 dlgTableRemove(DialogRecord* record);

// Adds a record with its geometry (copies of the values given, the record's `geometry` field
// pointing at the copy) to the list at the head (0) or tail (1), creating the list when needed:
// 1 and the record, 999 without memory, or the registry's status (nothing is kept then).
template <class R, class G>
Status16 addWithGeometry(int16_t list, int position, const R& record, const G& geometry, R*& out) {
  if (!objListFind(list)) {
    Status16 s = objListCreate(list);
    if (s != 1) return s;
  }
  R* r = nullptr;
  if (xlAllocT(&r, sizeof *r) != 1) return kObjNoMemory;
  G* g = nullptr;
  if (xlAllocT(&g, sizeof *g) != 1) {
    xlFree(r);
    return kObjNoMemory;
  }
  *g = geometry;
  *r = record;
  r->geometry = g;
  Status16 s = objListAdd(list, position, r);
  if (s != 1) {
    xlFree(g);
    xlFree(r);
    return s;
  }
  out = r;
  return 1;
}

// Adds a copy of the record to the list at the head (0) or tail (1), creating the list when
// needed: 1, 999 without memory, or the registry's status (nothing kept then).
template <class R>
Status16 addRecord(int16_t list, int position, const R& record) {
  if (!objListFind(list)) {
    Status16 s = objListCreate(list);
    if (s != 1) return s;
  }
  R* r = nullptr;
  if (xlAllocT(&r, sizeof *r) != 1) return kObjNoMemory;
  *r = record;
  Status16 s = objListAdd(list, position, r);
  if (s != 1) xlFree(r);
  return s;
}

// The records of a list that carry the marker, in list order (a copy, so that the walk may call
// routines that move the list's cursor).
template <class R>
std::vector<R*> listRecords(int16_t list, int16_t marker) {
  std::vector<R*> all;
  if (objListFirst(list) != 1) return all;
  while (auto* r = static_cast<R*>(objListCurrent(list))) {
    if (r->marker == marker) all.push_back(r);
    if (objListStep(list, 0) != 1) break;
  }
  return all;
}

// Unlinks every record of the dialog from the list and hands each to release; 1, or the status
// of the step that failed.
template <class R, class Release>
Status16 freeDialogRecords(int16_t list, int16_t marker, int32_t dialog, Release release) {
  for (;;) {
    R* r = nullptr;
    Status16 s = objFindRecord<R>(list, marker, [&](const R& x) { return x.dialog == dialog; }, r);
    if (s == 0) return 1;
    if (s != 1) return s;
    if ((s = objListDeleteCurrent(list)) != 1) return s;
    release(r);
  }
}

// ---- panels of dialogs: status lines and toolbars (panelclass.cpp) ----
// Registers the window class of a panel (global, double clicks, redrawn when resized, arrow
// cursor, button-face background) unless it exists; 1, or 0 after the error box naming the
// caller's source and line.
Status16 panelRegisterClass(const char* name, WNDPROC proc, const char* source, int16_t line);

// The one record of the dialog in a list that holds one a dialog: 1, 0 when none, the marker
// for a record with another.
template <class R>
Status16 findDialogRecord(int16_t list, int16_t marker, int32_t dialog, R*& record) {
  if (!objListFind(list)) return 0;
  return objFindRecord<R>(list, marker, [&](const R& r) { return r.dialog == dialog; }, record);
}

// The control id of the dialog's record (-1 without one); the find status.
template <class R>
Status16 dialogRecordControlId(int16_t list, int16_t marker, int32_t dialog, int16_t& id) {
  id = -1;
  R* r = nullptr;
  Status16 s = findDialogRecord(list, marker, dialog, r);
  if (s == 1) id = r->control;
  return s;
}

// Unlinks the record from its list and hands it to release; 1, or the failing step's status.
template <class R, class Release>
Status16 unlinkRecord(int16_t list, int16_t marker, R* record, Release release) {
  R* again = nullptr;
  Status16 s = objFindRecord<R>(list, marker, [&](const R& r) { return &r == record; }, again);
  if (s != 1) return s;
  if ((s = objListDeleteCurrent(list)) != 1) return s;
  release(record);
  return 1;
}
