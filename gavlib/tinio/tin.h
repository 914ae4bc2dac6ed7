// The TIN library: one open TIN is a TinState over memory channels of its data set's
// big-endian files (docs/tin.md). Routines report their own failures and return a status or
// none; record accessors do not check record numbers, their callers keep them in range.
#pragma once
#include <cstdint>

struct MemChannel;
struct TinState;
struct TinCursor;
struct TinBattery;
struct TinEdgeCursor;
struct TinEdgeList;
struct TinPendingPoint;
struct TinGeometry;

struct TinPoint {
  double x, y;
};
// A triangle and one of its edges (1-3), or a node index; triangle 0 for none.
struct TinEdge {
  int32_t triangle, edge;
};

using TinReadNodeFn = int32_t (*)(TinState*, int32_t node, TinPoint* point);
using TinWriteNodeFn = int32_t (*)(TinState*, int32_t node, TinPoint* point);
using TinReadZFn = int32_t (*)(TinState*, int32_t node, float* z);
using TinWriteZFn = int32_t (*)(TinState*, int32_t node, float* z);
using TinLocateFn = TinCursor* (*)(TinState*, const TinPoint* point);
using TinTransformFn = TinPoint (*)(const TinPoint* point);
using TinChangedFn = int32_t (*)(TinState*, int32_t number);
using TinPlaneZFn = float (*)(TinCursor*);
// The legality test of a loaded (or to be loaded) edge: 1 keep the edge, 0 flip it.
using TinEdgeLegalFn = uint8_t (*)(TinEdgeCursor*);

// The version words of the header.
constexpr int32_t kTinVersionCurrent = 70001;
constexpr int32_t kTinVersion61 = 60100;
constexpr int32_t kTinVersion60 = 60000;
// The no-data z: the most negative 32-bit float.
constexpr float kTinNoDataZ = -3.4028235e38f;

// Name codes of the data set's files, later generation and that of version 60000.
enum TinFileCode : int32_t {
  kTinCodeHeader = 75, kTinCodeMask = 74, kTinCodeNodes = 51, kTinCodeZ = 52,
  kTinCodeTriNodes = 53, kTinCodeTriEdges = 54, kTinCodeHull = 55,
  kTinOldHeader = 88, kTinOldMask = 87, kTinOldNodes = 81, kTinOldZ = 82,
  kTinOldTriNodes = 83, kTinOldTriEdges = 84, kTinOldHull = 85,
};

// What a walking cursor's loaded triangle was decoded through: the channels of triangle
// nodes, nodes, z, mask and triangle edges, the readers, and the values they apply (tinChangeStamp).
struct TinReadKey {
  MemChannel* channels[5];
  TinReadNodeFn readNode;
  TinReadZFn readZ;
  TinTransformFn readTransform;
  uint32_t noDataZ, zFactor;  // bits
};

struct TinState {
  MemChannel* headerChannel;
  MemChannel* nodeChannel;
  char* path;
  MemChannel* triangleNodeChannel;
  MemChannel* triangleEdgeChannel;
  MemChannel* hullChannel;
  MemChannel* maskChannel;
  MemChannel* selectionChannel;
  MemChannel* pairChannel;
  TinReadNodeFn readNode;
  TinWriteNodeFn writeNode;
  TinLocateFn locate;
  TinCursor* locateCursor;
  TinCursor* traceCursor;
  void* crossingList;
  TinBattery* battery;
  TinTransformFn writeTransform;
  TinTransformFn readTransform;
  TinChangedFn triangleChanged;
  TinChangedFn zChanged;
  MemChannel* zChannel;
  const char* zName;  // "nodz", or zNameCopy after open option 5
  char* zNameCopy;
  TinReadZFn readZ;
  TinWriteZFn writeZ;
  TinPlaneZFn planeZ;
  struct TinPendingPoint* pendingTail;
  struct TinPendingPoint* pendingHead;
  TinEdgeCursor* edgeQueueHead;
  TinEdgeCursor* edgeQueueTail;
  // The work list of the breakline being inserted (none otherwise); its cursors are renamed
  // by flips like those of the edge queue.
  struct TinEdgeList* lineWork;
  double extent[4];  // xMin, yMin, xMax, yMax
  float noDataZ;
  float zFactor;
  float auxValue;
  float zMin, zMax;
  int32_t nodeCount, triangleCount;
  int32_t dataNodeCount, dataTriangleCount;
  int32_t hullNodeCount, boundaryRecordCount;
  int32_t auxWord;
  int32_t batterySize;
  int32_t version;
  int32_t fileVersion;
  TinEdgeLegalFn edgeIsLegal;
  int32_t constrained;
  float storedTolerance;
  float tolerance;
  int32_t option8Word;
  char* option14Text;
  int32_t openMode;
  int32_t flipCount;
  uint8_t insertInData;
  uint8_t processingLine;
  // Set when the open brought an older data set up to the current record conventions; the
  // data is then written as the current version.
  uint8_t upgraded;
  // The read key at the last tinChangeStamp, and a base raised whenever the key changes.
  TinReadKey readKey;
  uint64_t stampBase;
  // The stamp at the start of the last walk: a walk that finds it unchanged is one of a run
  // of searches in a TIN that does not change, and keeps what helps the next one.
  uint64_t walkStamp;
  // Each triangle's nodes with their points side by side (recordio.h), or none.
  TinGeometry* geometry;
};

// ---- State and header (state.cpp) ----
// Sets every default of the state; 1.
int32_t TIN_InitState(TinState* s);
// 60000 (old file names), 60100 (later file names) or 70001 (new data set), kept in
// fileVersion; -1 after the report "Tin %1% doesn't exist." or when the directory cannot be made.
int32_t TIN_ProbeVersion(TinState* s);
// Writes the state's header fields as record 1 of headerChannel; the put's status.
int32_t TINHDW(TinState* s);
// Fills the state's header fields from record 1 of headerChannel; the get's status.
int32_t TIN_ReadHeader(TinState* s);
// The header's version word for a version, and the version a word stands for.
int32_t TIN_VersionWord(int32_t version);
int32_t TIN_WordVersion(int32_t word);
// The path of a data set's file by name code (the directory for 0) into buf of size n.
void TIN_FilePath(const char* name, int32_t code, char* buf, int32_t n);

// ---- Record access and header items (records.cpp) ----
inline int32_t TIN_ReadNode(TinState* s, int32_t node, TinPoint* p) { return s->readNode(s, node, p); }
int32_t TIN_WriteNode(TinState* s, int32_t node, TinPoint* p);
inline int32_t TIN_ReadZ(TinState* s, int32_t node, float* z) { return s->readZ(s, node, z); }
int32_t TIN_WriteZ(TinState* s, int32_t node, float* z);
// writeZ, then zChanged (state, node) when set; the write's status.
int32_t TIN_WriteZNotify(TinState* s, int32_t node, float* z);
int32_t tinReadNodePlain(TinState* s, int32_t node, TinPoint* p);
int32_t tinWriteNodePlain(TinState* s, int32_t node, TinPoint* p);
int32_t tinReadNodeTransformed(TinState* s, int32_t node, TinPoint* p);
int32_t tinWriteNodeTransformed(TinState* s, int32_t node, TinPoint* p);
int32_t tinReadZRaw(TinState* s, int32_t node, float* z);
int32_t tinWriteZRaw(TinState* s, int32_t node, float* z);
int32_t tinReadZScaled(TinState* s, int32_t node, float* z);
int32_t tinWriteZScaled(TinState* s, int32_t node, float* z);
int32_t TIN_ReadTriangleNodes(TinState* s, int32_t t, int32_t nodes[3]);
int32_t TIN_WriteTriangleNodes(TinState* s, int32_t t, int32_t nodes[3]);
int32_t TIN_ReadTriangleEdges(TinState* s, int32_t t, int32_t edges[3]);
int32_t TIN_WriteTriangleEdges(TinState* s, int32_t t, int32_t edges[3]);
int32_t TIN_ReadHull(TinState* s, int32_t n, int32_t* word);
int32_t TIN_WriteHull(TinState* s, int32_t n, int32_t* word);
// (0, 0) and status 0 while there is no pair channel.
int32_t TIN_ReadPair(TinState* s, int32_t n, int32_t pair[2]);
int32_t TIN_WritePair(TinState* s, int32_t n, int32_t pair[2]);
// True when the TIN has no mask or triangle t's mask bit is clear.
bool TIN_TriangleActive(TinState* s, int32_t t);
// Sets (flag != 0) or clears the mask bit of t, calling triangleChanged on a real change.
int32_t TIN_SetMask(TinState* s, int32_t t, int32_t flag);
int32_t TIN_SelectTriangle(TinState* s, int32_t t);
int32_t TIN_UnselectTriangle(TinState* s, int32_t t);
int32_t TIN_TriangleSelected(TinState* s, int32_t t);
// Header items by type 0-11 (see docs/tin.md); other types do nothing. Both give 1.
int32_t TIN_GetItem(TinState* s, int32_t type, void* value);
int32_t TIN_SetItem(TinState* s, int32_t type, const void* value);

// ---- Adjacency and edge references (adjacency.cpp) ----
constexpr int32_t kTinSoftBase = 0x40000000;
// Decodes a stored edge reference into (triangle, edge); triangle 0 for no neighbour.
TinEdge TIN_DecodeEdgeRef(int32_t ref);
// The neighbour kind of a reference: 1 plain or no neighbour, 3 hard, 4 soft.
int32_t TIN_EdgeRefKind(int32_t ref);
TinEdge TIN_Neighbor(TinState* s, int32_t t, int32_t e);
TinEdge TIN_NeighborKind(TinState* s, int32_t t, int32_t e, int32_t* kind);
TinEdge TIN_DataNeighbor(TinState* s, int32_t t, int32_t e);
TinEdge TIN_RotateStep(TinState* s, int32_t t, int32_t e);
TinEdge TIN_RotateStepBack(TinState* s, int32_t t, int32_t e);
// (last triangle, its hull edge) around node e of t; (0, 0) when a full turn meets no hull.
TinEdge TIN_RotateToHull(TinState* s, int32_t t, int32_t e);
TinEdge TIN_RotateToHullBack(TinState* s, int32_t t, int32_t e);
int32_t TIN_Exists(const char* name);
bool TIN_IsNoDataZ(TinState* s, float z);
float TIN_NoDataZ(TinState* s);
inline int32_t tinNextEdge(int32_t e) { return e % 3 + 1; }
inline int32_t tinPrevEdge(int32_t e) { return (e + 1) % 3 + 1; }

// ---- Plane vectors and point lists (vectors.cpp) ----
struct TinVec2 {
  double x, y;
};
struct TinVec3 {
  double x, y, z;
};
struct TinLinePoint {
  double x, y;
  float z;
};
struct TinPointEntry {
  TinPointEntry* prev;
  TinPointEntry* next;
  TinLinePoint point;
  int32_t tag;
};
struct TinPointList {
  TinPointEntry* first;
  TinPointEntry* last;
  int32_t count;
};
TinVec2 vecSub2(TinVec2 a, TinVec2 b);
double vecCross2(TinVec2 a, TinVec2 b);
double vecDot2(TinVec2 a, TinVec2 b);
TinVec2 vecScale2(TinVec2 v, double length);
TinVec3 vecSub3(const TinLinePoint& p, const TinLinePoint& q);
double vecDot3(TinVec3 a, TinVec3 b);
TinVec3 vecCross3(TinVec3 a, TinVec3 b);
TinVec3 vecScale3(TinVec3 v, double length);
TinPointEntry* pointListPushFront(TinPointList* list, int32_t tag, const TinLinePoint& p);
TinPointEntry* pointListPushBack(TinPointList* list, int32_t tag, const TinLinePoint& p);
TinPointEntry* pointListPopFront(TinPointList* list);
TinPointEntry* pointListPopBack(TinPointList* list);

// ---- Walking cursor (cursor.cpp) ----
using TinCursorHook = void (*)(TinCursor*);
using TinStepHook = int32_t (*)(TinCursor*, int32_t* status, double w1, double w3, double w2,
                                int32_t fromVertex, int32_t toVertex);

// A cursor remembers one triangle and a position in it; weights are kept in the order
// (node 1, node 3, node 2).
struct TinCursor {
  TinState* tin;
  double box[4];
  TinPoint vertex1, vertex2, vertex3;
  TinVec2 edge12, edge23, edge31;
  TinPoint start;
  TinPoint target;
  double weight1, weight3, weight2;
  double posWeight1, posWeight3, posWeight2;
  double tolerance1, tolerance3, tolerance2;
  double determinant;
  TinCursorHook beforeHook;
  TinStepHook stepHook;
  TinCursorHook afterHook;
  float z1, z2, z3;
  float zAtTarget;
  // tinChangeStamp when the walk that loaded the triangle began, 0 once the cursor is marked:
  // a cursor whose refresh mark only says that its triangle leaves its box keeps the
  // triangle while the stamp holds.
  uint64_t stamp;
  // The edge references of triangle refsTriangle as read at refsStamp (tinChangeStamp): a walk
  // without a step hook crosses from that triangle without reading them again.
  uint64_t refsStamp;
  int32_t refs[3];
  int32_t refsTriangle;
  // The node records of those neighbours (by reference) as read at nbrStamp, for the triangle
  // nbrTriangle that a walk ended in.
  uint64_t nbrStamp;
  int32_t nbrNodes[3][3];
  int32_t nbrTriangle;
  int32_t previousTriangle;
  int32_t triangle;
  int32_t node1, node2, node3;
  int32_t nextTriangle;
  int32_t hullEdge;
  int32_t vertexHit;
  int32_t onEdge;
  int32_t positionEdge;
  int32_t neighbourKind;
  uint8_t refresh;
  uint8_t masked;
  uint8_t outside;
  uint8_t loaded;
  uint8_t noDataVertex;
  // The battery cell whose state this cursor holds (a walker of the battery's pool), -1 for
  // none; while pins is above 0 the walker keeps its cell (tinPinCursor).
  int32_t cell;
  int32_t pins;
};

// A new cursor of the TIN (none when memory is exhausted); its first walk starts at the
// centroid of triangle 1.
TinCursor* TIN_NewCursor(TinState* s);
// Sets a cursor in place as TIN_NewCursor sets a new one.
void tinInitCursor(TinCursor* c, TinState* s);
int32_t TIN_FreeCursor(TinCursor* c);
// Holds a battery walker to its cell while the caller keeps the cursor across other searches
// (no effect on other cursors); every pin is released by one unpin.
inline void tinPinCursor(TinCursor* c) { ++c->pins; }
inline void tinUnpinCursor(TinCursor* c) { --c->pins; }
// Marks the cursor: its next walk reloads its triangle.
inline void tinMarkCursor(TinCursor* c) {
  c->refresh = 1;
  c->stamp = 0;
}
// Twice the area of the clockwise triangle a, b, d, as a cursor's load computes it.
inline double tinDeterminant(const TinPoint& a, const TinPoint& b, const TinPoint& d) {
  return (d.x - a.x) * (b.y - d.y) - (b.x - d.x) * (d.y - a.y);
}
// Walks the cursor to the point: 0 when the walk ended (a step hook may end it earlier).
int32_t TIN_MoveCursor(TinCursor* c, TinPoint p);
TinCursor* TIN_Locate(TinState* s, TinPoint p);
TinCursor* TIN_LocateWalk(TinState* s, const TinPoint* p);
TinCursor* TIN_TraceSegment(TinState* s, TinPoint start, TinPoint end);
void TIN_SetTraceHooks(TinState* s, TinCursorHook before, TinStepHook step, TinCursorHook after);
void TIN_TakeTraceHooks(TinState* s, TinCursorHook* before, TinStepHook* step, TinCursorHook* after);
// Places the cursor at its start point; 0, or -1 for no cursor.
int32_t TIN_RelocateCursor(TinCursor* c);
int32_t TIN_ResolveEdgeHit(TinCursor* c, int32_t edge);
void TIN_CheckTrack(TinCursor* c, double a1, double a3, double a2, int32_t track);
// True when a triangle around node index v (1-3) of the cursor's triangle is not masked.
bool TIN_ActiveAroundVertex(TinCursor* c, int32_t v);
// The z at the cursor's target (no-data outside the TIN), kept in zAtTarget.
float TIN_CursorPlaneZ(TinCursor* c);

// ---- Search index (battery.cpp) ----
// A cell keeps the state of its cursor in a compact record; a search takes one of a few
// walking cursors, fills it from the cell's record and leaves it bound to the cell until the
// walker is wanted for another cell (its state then goes back to the record). A cursor a
// search returned is the cell's until then: a caller that keeps one across other searches
// pins it (tinPinCursor) or, for one cursor kept between calls, names it (TIN_KeepCursor).
struct TinCellRecord;
struct TinCellHints;
struct TinCellExtras;
struct TinBattery {
  TinState* tin;
  double x0, width, y0, height;
  double scaleX, scaleY;
  TinCellRecord* records;  // rows x columns inner cells, then the eight outer ones
  TinCellHints* hints;  // beside each record, or none
  int32_t rows, columns;
  int32_t outerCells[8];
  TinCursor** walkers;
  int32_t walkerCount;
  int32_t hand;  // where the search for a free walker goes on
  TinCursor* kept;  // TIN_KeepCursor
  TinCellExtras* extras;  // hooks, start and tolerances of the cells that have other ones
  // Set once every inner cell has its cell as its box (TIN_SeedBattery), and once it is done.
  uint8_t boxed;
  uint8_t seeded;
  uint8_t outerBound;  // bit k: outer cell k was ever bound to a walker (the rest stand nowhere)
  // Jump starts: each inner cell cut into split x split buckets, each holding the triangle in
  // which the last search of a point in it ended (0 for none), so that a search starts next to
  // its point whatever the order of the points; none when the cells are small already.
  int32_t* jumps;
  int32_t split;
  // Near starts, bucket by bucket as the jumps: the triangle the last search of a point in the
  // bucket ended in, carried over from the battery this one replaced, so that a search into a
  // bucket with no jump yet need not walk from its cell's cursor. The probe walks from there;
  // only where it ends well inside a triangle, which every walk ends in, is that triangle taken
  // (see TIN_LocateBattery).
  int32_t* starts;
  TinCursor* probe;
};
TinCursor* TIN_LocateBattery(TinState* s, const TinPoint* p);
// 0, -2 invalid extent (reported when the TIN has triangles), -3 no memory.
int32_t TIN_CreateBattery(TinState* s);
int32_t TIN_SeedBattery(TinState* s);
int32_t TIN_FreeBattery(TinBattery* b);
// The cell number and cursor for a point.
int32_t TIN_BatteryCellNumber(const TinBattery* b, TinPoint p);
TinCursor* TIN_BatteryCell(TinBattery* b, TinPoint p);
// The cursor of cell i (inner cells first, then the eight outer ones).
TinCursor* TIN_BatteryCellAt(TinBattery* b, int32_t i);
// Keeps c (a cursor the state's searches returned) its cell's until another one is kept.
void TIN_KeepCursor(TinState* s, TinCursor* c);
int32_t TIN_InvalidateCursors(TinState* s, const double box[4], int32_t a, int32_t b);
int32_t TIN_InvalidateAllCursors(TinState* s);
// As TIN_InvalidateCursors over the box of both, for a change of triangle a (whose corners
// before the change span boxA) and of b (boxB; b 0 for none).
int32_t tinInvalidateTriangles(TinState* s, const double boxA[4], int32_t a, const double boxB[4],
                               int32_t b);

// ---- Edge cursor and edge queue (edgecursor.cpp) ----
struct TinEdgePoint {
  double x, y;
  float z;
};
// The quadrilateral around edge `edge` of `triangle`: A and B its ends (nodes e and e-1), C
// the third node of the triangle, D the far node of the neighbour across it.
struct TinEdgeCursor {
  TinEdgeCursor* prev;
  TinEdgeCursor* next;
  int32_t triangle, edge;
  TinEdgePoint a, b, c, d;
  TinEdgePoint wing1, wing2, wing3, wing4;
  TinState* tin;
  int32_t loadedTriangle;
  int32_t neighbour;
  int32_t wingTriangle1, wingTriangle2, wingTriangle3, wingTriangle4;
  int32_t nodeA, nodeB, nodeC, nodeD;
  int32_t triangleNodes[3], neighbourNodes[3], wing1Nodes[3], wing2Nodes[3];
  int32_t triangleRefs[3], neighbourRefs[3], wing1Refs[3], wing2Refs[3];
  int32_t slot, slotNext, slotLast;
  int32_t nbrSlot, nbrSlotNext, nbrSlotLast;
  int32_t wing1Slot, wing2Slot;
  int32_t ref, refNext, refLast;
  int32_t nbrRef, nbrRefNext, nbrRefLast;
  int32_t wing1BackRef, wing2BackRef;
  int32_t flags;  // bit 0: a hard breakline edge
  uint8_t flippable;
  uint8_t triangleInData, neighbourInData;
  uint8_t constrained;
  uint8_t legal;
  uint8_t needsLoad;
};
struct TinEdgeList {
  TinEdgeCursor* first;
  TinEdgeCursor* last;
  int32_t count;
};
// Edge reference forms (see docs/tin.md).
constexpr int32_t kTinHardHull = static_cast<int32_t>(0x80000000u);
constexpr int32_t kTinHardHull1 = static_cast<int32_t>(0x80000001u);
constexpr int32_t kTinSoftHull = static_cast<int32_t>(0xC0000000u);
constexpr int32_t kTinSoftHull1 = static_cast<int32_t>(0xC0000001u);
// A hard reference or hard hull marker; a soft one or soft hull marker.
inline bool tinRefIsHard(int32_t r) {
  return (r >= -0x3FFFFFFE && r <= -1) || r == kTinHardHull || r == kTinHardHull1;
}
inline bool tinRefIsSoft(int32_t r) {
  return (r >= -0x7FFFFFFE && r <= -0x40000000) || r == kTinSoftHull1;
}
// The plain value v (>= 1) written in the form of reference r (plain, hard or soft; a hull
// marker counts as its kind).
inline int32_t tinRefInForm(int32_t r, int32_t v) {
  if (r >= 0) return v;  // plain: neither hard nor soft
  if (tinRefIsHard(r)) return -v;
  if (tinRefIsSoft(r)) return -kTinSoftBase - v;
  return v;
}
inline int32_t tinPlainRef(int32_t t, int32_t e) { return 3 * (t - 1) + e; }

int32_t TIN_LoadEdgeCursor(TinEdgeCursor* e);
int32_t TIN_LoadEdgeCursorFull(TinEdgeCursor* e);
TinEdgeCursor* TIN_QueueEdge(TinState* s, int32_t triangle, int32_t edge);
// TIN_QueueEdge for an edge whose stored reference the caller holds (just written): the
// neighbour's row is asked for without reading the record.
TinEdgeCursor* tinQueueEdgeAcross(TinState* s, int32_t triangle, int32_t edge, int32_t ref);
TinEdgeCursor* TIN_QueueEdgeFront(TinState* s, int32_t triangle, int32_t edge);
TinEdgeCursor* TIN_DequeueEdge(TinState* s);
TinEdgeCursor* TIN_DequeueFirstEdge(TinState* s);
int32_t TIN_FreeEdgeCursor(TinEdgeCursor* e);
TinEdgeList* TIN_NewEdgeList();
void TIN_FreeEdgeList(TinEdgeList* l);
TinEdgeCursor* TIN_EdgeListAppend(TinEdgeList* l, TinState* s, int32_t triangle, int32_t edge);
TinEdgeCursor* TIN_EdgeListPushFront(TinEdgeList* l, TinState* s, int32_t triangle, int32_t edge);
TinEdgeCursor* TIN_EdgeListPopFront(TinEdgeList* l);
TinEdgeCursor* TIN_EdgeListPopBack(TinEdgeList* l);

// ---- Edge flip and split (flip.cpp) ----
struct TinPendingPoint {
  TinPendingPoint* towardsTail;
  TinPendingPoint* towardsHead;
  TinLinePoint point;
  TinState* tin;
};
// 1 when not flippable; 0 when a constrained edge was kept or split; after a flip 0, or the
// negated or of failed write statuses.
int32_t TIN_FlipEdge(TinEdgeCursor* e, uint8_t wings);
int32_t RenameQueuedEdge(TinState* s, int32_t t, int32_t k, int32_t t2, int32_t k2);
double CircleExitAlong(TinVec2 p, TinVec2 q, TinVec2 r);
TinPendingPoint* QueuePendingPoint(TinState* s, const TinLinePoint& p);
TinPendingPoint* QueuePendingPointAtTail(TinState* s, const TinLinePoint& p);
TinPendingPoint* TakePendingPoint(TinState* s);
int32_t FreePendingPoint(TinPendingPoint* p);

// ---- Delaunay legalisation (legal.cpp) ----
uint8_t TIN_EdgeIsLegal(TinEdgeCursor* e);
uint8_t TIN_EdgeIsFlippable(TinEdgeCursor* e);
int32_t TIN_ProcessEdgeQueue(TinState* s, uint8_t mode);
int32_t TIN_RestoreDelaunay(TinState* s);
int32_t InsertPendingPoints(TinState* s);

// ---- Point insertion (insert.cpp) ----
// The inserted (or the existing) node's number; 0 when a record could not be written (after
// a message; the counts are then left as they were).
int32_t TIN_AddPointAtCursor(TinCursor* c, const TinLinePoint& p);
int32_t TIN_AddNodeAtCursor(TinCursor* c, int32_t node, TinPoint p);
int32_t TIN_AddPoint(TinState* s, const TinLinePoint& p);
int32_t TIN_AddNode(TinState* s, int32_t node);
// A step hook that ends the walk after its first step.
int32_t StopWalk(TinCursor* c, int32_t* status, double w1, double w3, double w2, int32_t fromVertex,
                 int32_t toVertex);

// ---- Crossing trace (trace.cpp) ----
// One point where a traced polyline meets the TIN: on edge `edge` from A to B (edge 1 from
// node 1 to node 3, edge 2 from node 2 to node 1, edge 3 from node 3 to node 2), or a single
// point (weights 1 and 0).
struct TinCrossing {
  TinPoint a;
  float zA;
  TinPoint b;
  float zB;
  double weightA, weightB;
  int32_t inData;  // -1 the trace's first point, 1 in an unmasked triangle, 0 otherwise
  int32_t inside;
  int32_t kind;  // 0 point, 2 node, else the edge's neighbour kind
  int32_t triangle;
  int32_t edge;  // edge 1-3, the node number for a node, else the cursor's hull edge
  TinCrossing* previous;
  TinCrossing* next;
};
// The count's magnitude is the number of records; negative after a point outside the TIN.
struct TinCrossingList {
  TinCrossing* first;
  TinCrossing* read;
  TinCrossing* last;
  int32_t count;
};
struct TinTracePoint {
  int32_t inData, inside, kind;
  double x, y;
  float z;
};
int32_t TIN_TraceStart(TinState* s);
int32_t TIN_TraceAddPoint(TinState* s, TinPoint p);
int32_t TIN_TraceNextCrossing(TinState* s, TinTracePoint* out);
int32_t TIN_TracePeekCrossing(TinState* s, TinTracePoint* out);
int32_t TIN_TraceEnd(TinState* s);
TinCrossing* NewCrossingRecord(TinState* s);
int32_t TraceEnterHull(TinState* s, TinPoint o, TinPoint p);
int32_t TraceCrossingStep(TinCursor* c, int32_t* status, double w1, double w3, double w2,
                          int32_t fromVertex, int32_t toVertex);

// ---- z at a point (zpoint.cpp) ----
float TIN_ZAtPoint(TinState* s, TinPoint p);

// ---- Breakline insertion (line.cpp) ----
// Descriptor words: 1 the line code, 2 unused, 3 flag bits (1 hard, 2 z of added points from
// the surface, 8 constant z, 16 and 32 hull-code variants).
struct TinLineDescriptor {
  int32_t code;
  int32_t unused;
  int32_t flags;
};
// 1 when the line is in the TIN; 0 after the warnings when a piece could not be inserted.
int32_t TIN_AddLine(TinState* s, const TinLinePoint& p1, const TinLinePoint& p2,
                    const TinLineDescriptor& d, int32_t* startNode, int32_t* endNode);
int32_t TIN_AddLineNodes(TinState* s, const TinLineDescriptor& d, int32_t nodeA, int32_t nodeB);
// The steps of forcing one segment of the line being inserted (TIN_AddLine holds its
// descriptor and direction) into the triangulation; they serve only that insertion.
// ForceSegment marks the edges along start -> segEnd (every crossed edge swapped away) and
// restores the Delaunay property around them; ForceSegmentBySwaps first swaps the crossed
// edges out of the way, then forces the segment. Both give 1.
int32_t ForceSegment(TinState* s, const TinLinePoint& start, const TinLinePoint& segEnd);
int32_t ForceSegmentBySwaps(TinState* s, const TinLinePoint& start, const TinLinePoint& segEnd);
// One round of swaps of the queued crossed edges: 1 when they must be collected again, 0 when
// none is left.
int32_t SwapCrossedEdges(TinState* s);
// Whether the diagonal's ends (the cursor's c and d) lie on one side of the segment.
bool DiagonalOffLine(TinEdgeCursor* e);
// Step hooks of the segment walks: QueueCrossedEdge queues each edge crossed between nodes;
// MarkLineEdge gives the edge joining two successive nodes the line's form (1), or does
// nothing when the step joined a node to itself (0).
int32_t QueueCrossedEdge(TinCursor* c, int32_t* status, double w1, double w3, double w2,
                         int32_t fromVertex, int32_t toVertex);
int32_t MarkLineEdge(TinCursor* c, int32_t* status, double w1, double w3, double w2,
                     int32_t fromVertex, int32_t toVertex);
