// Plane and space vector routines of the TIN engine, and a doubly linked list of points.
#include <cmath>

#include "gavlib/tinio/tin.h"
#include "platform/gvbase/heap.h"

// Does small vector arithmetic on values and keeps points in a list linked both ways. The vector
// functions hold no state and return new values. Pushing allocates an entry through newEntry and
// links it at one end, while popping unlinks an entry and hands it to the caller without freeing
// it. An empty list has first and last both null, and the pushes and pops keep these two and count
// in step.
TinVec2 vecSub2(TinVec2 a, TinVec2 b) { return {a.x - b.x, a.y - b.y}; }
double vecCross2(TinVec2 a, TinVec2 b) { return a.x * b.y - a.y * b.x; }
double vecDot2(TinVec2 a, TinVec2 b) { return a.x * b.x + a.y * b.y; }
// Scales v to the given length, not by a factor: (3, 4) with length 10 gives k = 10 / 5 = 2 and so
// (6, 8). A zero vector has no direction and comes back unchanged, which also avoids dividing by
// zero.
TinVec2 vecScale2(TinVec2 v, double length) {
  double sq = v.x * v.x + v.y * v.y;
  if (sq == 0) return v;
  double k = length / std::sqrt(sq);
  return {v.x * k, v.y * k};
}
TinVec3 vecSub3(const TinLinePoint& p, const TinLinePoint& q) {
  return {p.x - q.x, p.y - q.y, static_cast<double>(p.z) - static_cast<double>(q.z)};
}
double vecDot3(TinVec3 a, TinVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TinVec3 vecCross3(TinVec3 a, TinVec3 b) {
  return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - a.y * b.x};
}
TinVec3 vecScale3(TinVec3 v, double length) {
  double sq = v.x * v.x + v.y * v.y + v.z * v.z;
  if (sq == 0) return v;
  double k = length / std::sqrt(sq);
  return {v.x * k, v.y * k, v.z * k};
}

namespace {
TinPointEntry* newEntry(int32_t tag, const TinLinePoint& p) {
  auto* e = static_cast<TinPointEntry*>(GV_Alloc(sizeof(TinPointEntry)));
  if (e) *e = TinPointEntry{nullptr, nullptr, p, tag};
  return e;
}
}  // namespace

TinPointEntry* pointListPushFront(TinPointList* l, int32_t tag, const TinLinePoint& p) {
  TinPointEntry* e = newEntry(tag, p);
  if (!e) return nullptr;
  e->next = l->first;
  if (l->first) l->first->prev = e;
  else l->last = e;
  l->first = e;
  ++l->count;
  return e;
}

TinPointEntry* pointListPushBack(TinPointList* l, int32_t tag, const TinLinePoint& p) {
  TinPointEntry* e = newEntry(tag, p);
  if (!e) return nullptr;
  e->prev = l->last;
  if (l->last) l->last->next = e;
  else l->first = e;
  l->last = e;
  ++l->count;
  return e;
}

TinPointEntry* pointListPopFront(TinPointList* l) {
  TinPointEntry* e = l->first;
  if (!e) return nullptr;
  // Taking the only entry leaves first null, so last must be cleared too, or the next
  // pointListPushBack would link onto an entry that has left the list.
  l->first = e->next;
  if (l->first) l->first->prev = nullptr;
  else l->last = nullptr;
  e->next = e->prev = nullptr;
  --l->count;
  return e;
}

TinPointEntry* pointListPopBack(TinPointList* l) {
  TinPointEntry* e = l->last;
  if (!e) return nullptr;
  l->last = e->prev;
  if (l->last) l->last->next = nullptr;
  else l->first = nullptr;
  e->next = e->prev = nullptr;
  --l->count;
  return e;
}
