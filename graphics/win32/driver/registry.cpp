// The object registry's lists. Every list has one current node shared by all callers; a list
// disappears when it loses its last node, so the next add creates it again.
#include "graphics/win32/driver/registry.h"

namespace {
// Keeps numbered lists of nodes that point at records owned elsewhere. Calls name a list by id and
// resolve it through objListFind, which walks the header chain from here and remembers its last
// result in the cache. Walking moves the current node stored in the header, so one caller's walk
// changes the position another caller sees. objListAdd makes a node and links it through
// objListInsert; objNodeUnlink frees nodes and, when the head becomes null, the header too. A
// header pointer held across a deletion must therefore be looked up again.
ObjListHeader* front = nullptr;  // newest header first
ObjListHeader* cache = nullptr;  // the last lookup's result
// The first id drawn is 1001; after 31999 the ids start again at 1000.
int16_t lastDynamicId = 1000;

bool alive(const ObjNode* n) { return n && n->marker == kObjNodeMarker; }
}  // namespace

// A miss stores null in the cache, which simply forces the next call to walk the chain again, so a
// list created afterwards is found.
ObjListHeader* objListFind(int16_t id) {
  if (cache && cache->id == id) return cache;
  ObjListHeader* h = front;
  while (h && h->id != id) h = h->next;
  cache = h;
  return h;
}

Status16 objListCreate(int16_t id) {
  if (objListFind(id)) return 0;
  ObjListHeader* h = nullptr;
  if (xlAllocT(&h, sizeof *h) != 1) return kObjNoMemory;
  *h = ObjListHeader{id, nullptr, nullptr, nullptr, front, nullptr};
  if (front) front->previous = h;
  front = h;
  return 1;
}

// Succeeds on an empty list too, leaving current null, so callers also use it to test whether the
// list exists.
Status16 objListFirst(int16_t id) {
  ObjListHeader* h = objListFind(id);
  if (!h) return 0;
  h->current = h->head;
  return 1;
}

Status16 objListLast(int16_t id) {
  ObjListHeader* h = objListFind(id);
  if (!h) return 0;
  h->current = h->tail;
  return 1;
}

Status16 objListStep(int16_t id, int direction) {
  ObjListHeader* h = objListFind(id);
  if (!h) return 0;
  ObjNode* c = h->current;
  // With nothing current the status is 1 as after a real move, so a loop must stop on a null
  // record from objListCurrent or it would never end.
  if (!c) return 1;
  if (!alive(c)) return 0;
  if (direction == 0) {
    // At either end current stays on the last node reached, and its record can still be read.
    if (!c->next) return kObjAtTail;
    h->current = c->next;
    return 1;
  }
  if (direction == 1) {
    if (!c->previous) return kObjAtHead;
    h->current = c->previous;
    return 1;
  }
  return 0;
}

void* objListCurrent(int16_t id) {
  ObjListHeader* h = objListFind(id);
  if (!h || !alive(h->current)) return nullptr;
  return h->current->record;
}

ObjNode* objNodeCreate(void* record) {
  ObjNode* n = nullptr;
  if (xlAllocT(&n, sizeof *n) != 1) return nullptr;
  *n = ObjNode{record, nullptr, nullptr, kObjNodeMarker};
  return n;
}

ObjNode* objListHead(int16_t id) {
  ObjListHeader* h = objListFind(id);
  return h ? h->head : nullptr;
}

ObjNode* objListTail(int16_t id) {
  ObjListHeader* h = objListFind(id);
  return h ? h->tail : nullptr;
}

// Returns 0 both for a missing list and for one that still has nodes.
Status16 objListDestroyIfEmpty(int16_t id) {
  ObjListHeader* h = objListFind(id);
  if (!h || h->head) return 0;
  if (h->previous) h->previous->next = h->next;
  else front = h->next;
  if (h->next) h->next->previous = h->previous;
  // Without this the next lookup of the same id would return the freed header.
  if (cache == h) cache = nullptr;
  xlFree(h);
  return 1;
}

namespace {
// Stores a node into one of the header's pointers; a null node also frees an empty list.
Status16 setPointer(int16_t id, ObjNode* ObjListHeader::*field, ObjNode* node) {
  ObjListHeader* h = objListFind(id);
  if (!h) return 0;
  // The store happens before the empty check. Clearing current on a list that still has a head
  // therefore takes effect, yet the returned status is 0.
  h->*field = node;
  if (!node) {
    Status16 s = objListDestroyIfEmpty(id);
    if (s != 1) return s;
  }
  return 1;
}
}  // namespace

Status16 objListSetCurrent(int16_t id, ObjNode* node) { return setPointer(id, &ObjListHeader::current, node); }
Status16 objListSetHead(int16_t id, ObjNode* node) { return setPointer(id, &ObjListHeader::head, node); }
Status16 objListSetTail(int16_t id, ObjNode* node) { return setPointer(id, &ObjListHeader::tail, node); }

// Position 0 means the head and any other value the tail. The first node of a list becomes both
// head and tail.
Status16 objListInsert(int16_t id, int position, ObjNode* node) {
  if (!alive(node)) return 0;
  ObjListHeader* h = objListFind(id);
  if (!h) return 0;
  if (position == 0) {
    node->previous = nullptr;
    node->next = h->head;
    if (h->head) h->head->previous = node;
    h->head = node;
    if (!h->tail) h->tail = node;
  } else {
    node->next = nullptr;
    node->previous = h->tail;
    if (h->tail) h->tail->next = node;
    h->tail = node;
    if (!h->head) h->head = node;
  }
  return 1;
}

// Never creates the list; a caller must do so first, and again after a deletion has emptied it.
Status16 objListAdd(int16_t id, int position, void* record) {
  if (!objListFind(id)) return 0;
  ObjNode* n = objNodeCreate(record);
  if (!n) return 0;
  Status16 s = objListInsert(id, position, n);
  // A refused node is linked nowhere, so it must be freed here; the record is left to its owner.
  if (s != 1) xlFree(n);
  return s;
}

ObjNode* objNodeUnlink(int16_t id, ObjNode* node) {
  if (!alive(node)) return nullptr;
  ObjNode* next = node->next;
  ObjNode* prev = node->previous;
  if (prev) prev->next = next;
  if (next) next->previous = prev;
  ObjListHeader* h = objListFind(id);
  if (h && h->head == node) {
    // A list left empty by this unlink loses its header at once.
    if (h->current == node) h->current = nullptr;
    objListSetHead(id, next);
  }
  // The header is looked up again because setting a null head may just have freed it.
  h = objListFind(id);
  if (h && h->tail == node) h->tail = prev;
  node->marker = 0;
  xlFree(node);
  return next;
}

Status16 objListDeleteCurrent(int16_t id) {
  ObjListHeader* h = objListFind(id);
  if (!h || !h->current) return 0;
  ObjNode* next = objNodeUnlink(id, h->current);
  // The successor becomes current; when there is none the list may just have been freed.
  if (objListFind(id)) objListSetCurrent(id, next);
  return 1;
}

void objRegistryReset() {
  while (front) {
    ObjListHeader* h = front;
    front = h->next;
    for (ObjNode* n = h->head; n;) {
      // The link is read before the node holding it is freed.
      ObjNode* next = n->next;
      xlFree(n);
      n = next;
    }
    xlFree(h);
  }
  cache = nullptr;
  lastDynamicId = 1000;
}

int16_t objNextDynamicId() {
  // There are 31000 ids from 1000 to 31999, so each is tried once before 0 reports that none is
  // free.
  for (int tries = 0; tries < 31000; ++tries) {
    lastDynamicId = static_cast<int16_t>(lastDynamicId >= 31999 ? 1000 : lastDynamicId + 1);
    if (!objListFind(lastDynamicId)) return lastDynamicId;
  }
  return 0;
}
