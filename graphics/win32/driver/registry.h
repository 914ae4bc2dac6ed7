// The object registry: numbered doubly linked lists holding the records of the Win32 layers.
// The registry owns only its nodes and list headers; records belong to their owners, who find
// them by walking a list and check the record's marker after every lookup.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

struct ObjNode {
  void* record;
  ObjNode* next;
  ObjNode* previous;
  int16_t marker;  // 999 while alive
};

struct ObjListHeader {
  int16_t id;
  ObjNode* head;
  ObjNode* tail;
  ObjNode* current;
  ObjListHeader* next;
  ObjListHeader* previous;
};

inline constexpr int16_t kObjNodeMarker = 999;
// Statuses of a walk that reached the end (forward) or the start (backward) of its list.
inline constexpr Status16 kObjAtTail = 2, kObjAtHead = 3;
// Status of an owner that could not allocate its record.
inline constexpr Status16 kObjNoMemory = 999;

// Creates an empty list; 1, 0 when the id exists already, 999 when no header can be made.
Status16 objListCreate(int16_t id);
// The list's header or null (the result, even null, stays in the one-entry cache).
ObjListHeader* objListFind(int16_t id);
// current = head / tail; 0 when the list does not exist.
Status16 objListFirst(int16_t id);
Status16 objListLast(int16_t id);
// Moves current forward (0) or backward (1): 1, 2 off the tail, 3 off the head, 0 on error;
// 1 without a move when there is no current node.
Status16 objListStep(int16_t id, int direction);
// The current node's record; null when none.
void* objListCurrent(int16_t id);
// Adds a record at the head (0) or tail (1); 1, else 0.
Status16 objListAdd(int16_t id, int position, void* record);
// Removes the current node (the record stays); its successor becomes current; removing the
// last node destroys the list.
Status16 objListDeleteCurrent(int16_t id);

// The registry's own steps.
Status16 objListSetCurrent(int16_t id, ObjNode* node);
Status16 objListDestroyIfEmpty(int16_t id);
Status16 objListInsert(int16_t id, int position, ObjNode* node);
ObjNode* objListHead(int16_t id);
ObjNode* objListTail(int16_t id);
Status16 objListSetHead(int16_t id, ObjNode* node);
Status16 objListSetTail(int16_t id, ObjNode* node);
ObjNode* objNodeCreate(void* record);
ObjNode* objNodeUnlink(int16_t id, ObjNode* node);

// Frees every list and node (tests and start-up); records are not touched.
void objRegistryReset();
// The next dynamic list id (1001 first, up to 31999, then from 1000 again), skipping ids whose
// list exists.
int16_t objNextDynamicId();

// The owners' find: walks the list for the first record that matches; 1 with the record out
// (current left on it), 0 when not found or the list is missing, the expected marker when the
// record carries another. R must have an int16_t `marker`.
template <class R, class Match>
Status16 objFindRecord(int16_t id, int16_t marker, Match match, R*& out) {
  Status16 s = objListFirst(id);
  if (s != 1) return s;
  for (;;) {
    R* r = static_cast<R*>(objListCurrent(id));
    if (!r) return 0;
    if (match(*r)) {
      if (r->marker != marker) return marker;
      out = r;
      return 1;
    }
    if (objListStep(id, 0) != 1) return 0;
  }
}
