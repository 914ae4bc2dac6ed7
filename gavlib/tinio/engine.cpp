// Engine entries on the current TIN (thin calls; arguments by reference).
#include <cstdlib>

#include "gavlib/tinio/tinengine.h"
#include "gavlib/tinio/tinentries.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/filechan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/vwords.h"

namespace {
// State that outlasts a single call, one instance for the whole process, whichever TIN is current.
// The entries that locate a point leave their cursor here, and OutsideTin, HullEdgeTin and
// CursorTin answer from it without searching again.
struct EngineState {
  TinCursor* cursor = nullptr;  // the cursor of the last LocateTin, TinZ or WalkTinZ
  // The last result of TraceTin, TraceTinSegment or NextTinCrossing, repeated by TinTraceCount.
  int32_t traceCount = 0;
};
EngineState& engine() {
  static EngineState e;
  return e;
}
// Forgets the cursor without freeing it and puts the count back to zero.
void resetEngine() { engine() = EngineState{}; }
GAV_REGISTER_RESET("tinengine", resetEngine);

// The entries below fetch the TIN here, so that a closed TIN is reported before its pointer is
// used.
TinState* cur() {
  TinState* s = tinCurrent();
  if (!s) {
    mesrtnC("CurrentTin");
    fatalC("Tin is closed");
  }
  return s;
}
// Trace hook that answers zero in both status and result whatever it is given. WalkTinZ installs
// it for its move from a given start triangle.
int32_t stopAtOnce(TinCursor*, int32_t* status, double, double, double, int32_t, int32_t) {
  *status = 0;
  return 0;
}
}  // namespace

TinState* CurrentTin() { return cur(); }
void RefreshTin() { TIN_InvalidateAllCursors(cur()); }
void NotifyTin(const int32_t& t) {
  TinState* s = cur();
  if (s->triangleChanged) s->triangleChanged(s, t);
}
void ConstrainTin() {
  TinOption o{12, 1};
  TIN_ApplyOptions(cur(), &o, 1);
}
// The option delivers its call-back in `changed`, not in its value, so that field must be set
// before the options are applied.
void TrackTin() {
  TinOption o{19, 0};
  o.changed = TIN_SelectTriangle;
  TIN_ApplyOptions(cur(), &o, 1);
}
void UnselectTin(const int32_t& t) { TIN_UnselectTriangle(cur(), t); }
// The size goes in as an option first, because TIN_CreateBattery takes none; seeding needs the
// battery that call creates.
void BatteryTin(const int32_t& size) {
  TinState* s = cur();
  TinOption o{6, size};
  TIN_ApplyOptions(s, &o, 1);
  TIN_CreateBattery(s);
  TIN_SeedBattery(s);
}
void UnmaskTin() {
  TinState* s = cur();
  if (!s->maskChannel) return;
  // The unit has to be asked for while the channel is still open. Clearing the pointer afterwards
  // makes HasTinMask answer 0 and a second UnmaskTin do nothing.
  if (int32_t unit = MEM_ChannelUnit(s->maskChannel)) VcloseC(unit);
  MEM_CloseChannel(s->maskChannel, 2);
  s->maskChannel = nullptr;
}
void SaveCurrentTin(CText name, int32_t& status) { tinSaveAs(cur(), name, status); }
// Returns the hull edge, 0 for a point inside. Outside, the triangle comes back negated: a point
// beyond edge 2 of triangle 1 gives triangle -1 and returns 2. The cursor is kept so that later
// searches do not change what the queries after this call answer.
int32_t LocateTin(const double& x, const double& y, int32_t& triangle, int32_t& node, int32_t& edge) {
  TinState* s = cur();
  TinCursor* c = TIN_Locate(s, TinPoint{x, y});
  engine().cursor = c;
  TIN_KeepCursor(s, c);
  triangle = c->outside ? -c->triangle : c->triangle;
  node = c->vertexHit;
  edge = c->onEdge;
  return c->hullEdge;
}
int32_t MaskedTin(const int32_t& t) { return TIN_TriangleActive(cur(), t) ? 0 : 1; }
void MaskTin(const int32_t& t) { TIN_SetMask(cur(), t, 1); }
// The location only serves the later cursor queries; the z comes from a separate call on the
// point. Beside a node without data that call can still find a value where WalkTinZ gives the
// no-data z.
void TinZ(const double& x, const double& y, float& z) {
  TinState* s = cur();
  engine().cursor = TIN_Locate(s, TinPoint{x, y});
  TIN_KeepCursor(s, engine().cursor);
  z = TIN_ZAtPoint(s, TinPoint{x, y});
}
// A start of 0, or the triangle already located, means no walk. Otherwise the same cursor is sent
// to the start triangle and moved to the point again, with the hooks set before the move.
void WalkTinZ(const int32_t& start, const double& x, const double& y, float& z) {
  TinState* s = cur();
  TinCursor* c = TIN_Locate(s, TinPoint{x, y});
  engine().cursor = c;
  TIN_KeepCursor(s, c);
  if (start != 0 && start != c->triangle) {
    TIN_SetTraceHooks(s, nullptr, stopAtOnce, nullptr);
    c->nextTriangle = start;
    TIN_MoveCursor(c, TinPoint{x, y});
  }
  z = TIN_CursorPlaneZ(c);
  // Read after the move, so it judges where the walk ended; a plane value from beyond the hull is
  // replaced.
  if (c->outside) z = s->noDataZ;
}
// Before the first location or after a reset the answer is 0, the same as for a point inside.
int32_t OutsideTin() { return engine().cursor ? engine().cursor->outside : 0; }
int32_t HullEdgeTin() { return engine().cursor ? engine().cursor->hullEdge : 0; }
void ReadTinNodes(int32_t nodes[3], const int32_t& t) { TIN_ReadTriangleNodes(cur(), t, nodes); }
// The engine gets a local copy, so the caller's array cannot change; WriteTinEdges and
// WriteTinPair do the same.
void WriteTinNodes(const int32_t nodes[3], const int32_t& t) {
  int32_t n[3] = {nodes[0], nodes[1], nodes[2]};
  TIN_WriteTriangleNodes(cur(), t, n);
}
void ReadTinEdges(int32_t refs[3], const int32_t& t) { TIN_ReadTriangleEdges(cur(), t, refs); }
void WriteTinEdges(const int32_t refs[3], const int32_t& t) {
  int32_t r[3] = {refs[0], refs[1], refs[2]};
  TIN_WriteTriangleEdges(cur(), t, r);
}
void ReadTinPoint(double& x, double& y, const int32_t& node) {
  TinPoint p{0, 0};
  TIN_ReadNode(cur(), node, &p);
  x = p.x, y = p.y;
}
void WriteTinPoint(const double& x, const double& y, const int32_t& node) {
  TinPoint p{x, y};
  TIN_WriteNode(cur(), node, &p);
}
void ReadTinZ(const int32_t& node, float& z) { TIN_ReadZ(cur(), node, &z); }
float TinZValue(const int32_t& node) {
  float z = 0;
  TIN_ReadZ(cur(), node, &z);
  return z;
}
void TinZInto(const int32_t& node, float& z) { TIN_ReadZ(cur(), node, &z); }
void WriteTinZ(const float& z, const int32_t& node) {
  float v = z;
  TIN_WriteZ(cur(), node, &v);
}
void WriteTinZNotify(const float& z, const int32_t& node) {
  float v = z;
  TIN_WriteZNotify(cur(), node, &v);
}
int32_t ReadTinHull(const int32_t& word) {
  int32_t v = 0;
  TIN_ReadHull(cur(), word, &v);
  return v;
}
void WriteTinHull(const int32_t& value, const int32_t& word) {
  TinState* s = cur();
  // The first write opens the hull channel; reading does not.
  if (!s->hullChannel) s->hullChannel = MEM_OpenChannel("", 0, 4);
  int32_t v = value;
  TIN_WriteHull(s, word, &v);
}
void ReadTinPair(int32_t pair[2], const int32_t& n) { TIN_ReadPair(cur(), n, pair); }
void WriteTinPair(const int32_t pair[2], const int32_t& n) {
  int32_t p[2] = {pair[0], pair[1]};
  TIN_WritePair(cur(), n, p);
}
int32_t AddTinPoint(const double& x, const double& y, const float& z, int32_t& node) {
  node = TIN_AddPoint(cur(), TinLinePoint{x, y, z});
  return node;
}
int32_t AddTinNode(const int32_t& node) { return TIN_AddNode(cur(), node); }
// The flags are worked out from code and zFlag: code 128 with zFlag 0 gives 1 + 4 + 16 = 21.
int32_t AddTinLine(const double& x1, const double& y1, const float& z1, const double& x2,
                   const double& y2, const float& z2, const int32_t& code, const int32_t& zFlag,
                   int32_t& node1, int32_t& node2) {
  TinLineDescriptor d{code, 0, TinLineFlags(code, zFlag)};
  return TIN_AddLine(cur(), TinLinePoint{x1, y1, z1}, TinLinePoint{x2, y2, z2}, d, &node1, &node2);
}
int32_t AddTinLineNodes(const int32_t& node1, const int32_t& node2, const int32_t& code,
                        const int32_t& zFlag) {
  TinLineDescriptor d{code, 0, TinLineFlags(code, zFlag)};
  return TIN_AddLineNodes(cur(), d, node1, node2);
}
void TinNeighbor(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut) {
  TinEdge n = TIN_Neighbor(cur(), t, e);
  tOut = n.triangle, eOut = n.edge;
}
void TinDataNeighbor(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut) {
  TinEdge n = TIN_DataNeighbor(cur(), t, e);
  tOut = n.triangle, eOut = n.edge;
}
void QueueTinEdge(const int32_t& t, const int32_t& e) { TIN_QueueEdge(cur(), t, e); }
int32_t LegalizeTin() { return TIN_RestoreDelaunay(cur()); }
// An open mask channel is not enough: a mask whose bitmap words are all zero answers 0, as does
// one of fewer than four words.
int32_t HasTinMask() {
  TinState* s = cur();
  if (!s->maskChannel) return 0;
  // Words 1-3 of a loaded mask are its own counts; the bitmap starts at word 4.
  for (int32_t w = 4; w <= MEM_ChannelCount(s->maskChannel); ++w) {
    int32_t v = 0;
    MEM_Get(s->maskChannel, w, &v, 0);
    if (v != 0) return 1;
  }
  return 0;
}
void StartTinTrace() { TIN_TraceStart(cur()); }
void EndTinTrace() { TIN_TraceEnd(cur()); }
int32_t TraceTin(const double& x, const double& y) {
  return engine().traceCount = TIN_TraceAddPoint(cur(), TinPoint{x, y});
}
// Starts a trace of two points and reports the count of the second only. The trace stays open, so
// the caller can step through NextTinCrossing and then call EndTinTrace.
void TraceTinSegment(const double& x1, const double& y1, const double& x2, const double& y2,
                     int32_t& count) {
  TinState* s = cur();
  TIN_TraceStart(s);
  TIN_TraceAddPoint(s, TinPoint{x1, y1});
  count = engine().traceCount = TIN_TraceAddPoint(s, TinPoint{x2, y2});
}
int32_t NextTinCrossing(double& x, double& y, float& z) {
  TinTracePoint p{};
  int32_t n = TIN_TraceNextCrossing(cur(), &p);
  // A negative result leaves the caller's x, y and z as they were; zero still writes them.
  if (n >= 0) x = p.x, y = p.y, z = p.z;
  return engine().traceCount = n;
}
int32_t TinTraceCount() { return engine().traceCount; }
// Without a cursor the arguments stay untouched. The triangle is not negated outside the TIN,
// unlike in LocateTin.
void CursorTin(int32_t& triangle, int32_t& node, double& z1, double& z2, double& z3) {
  TinCursor* c = engine().cursor;
  if (!c) return;
  triangle = c->triangle, node = c->vertexHit;
  z1 = c->z1, z2 = c->z2, z3 = c->z3;
}
// Numbers edges from 1, three to a triangle: triangle 1 edge 3 is 3, triangle 2 edge 1 is 4.
int32_t TinEdgeNumber(const int32_t& t, const int32_t& k) { return 3 * t + k - 3; }
// Test the triangle, not the edge, for a missing neighbour: reference 0 decodes to triangle 0 but
// edge 3.
void TinEdgeDecode(const int32_t& ref, int32_t& triangle, int32_t& edge) {
  TinEdge e = TIN_DecodeEdgeRef(ref);
  triangle = e.triangle, edge = e.edge;
}
namespace {
// References that name no neighbour. They must be sorted out before plainOf, whose result is then
// a real edge number.
bool hullCode(int32_t r) {
  return r == 0 || r == kTinHardHull || r == kTinHardHull1 || r == kTinSoftHull || r == kTinSoftHull1;
}
// Takes the hard or soft mark off a reference: 7, -7 and -kTinSoftBase - 7 all give 7.
int32_t plainOf(int32_t r) {
  if (r > 0) return r;
  if (r >= -0x3FFFFFFE) return -r;
  return -kTinSoftBase - r;
}
}  // namespace
// Splits a reference into triangle and edge, treating an inactive neighbour as hull. Reference 7
// gives (7 + 2) / 3 = triangle 3 and (7 + 2) % 3 + 1 = edge 1.
void TinNeighborRef(const int32_t& ref, int32_t& refOut, int32_t& triangle, int32_t& edge) {
  refOut = ref;
  if (hullCode(ref)) {
    triangle = edge = 0;
    return;
  }
  int32_t e = plainOf(ref);
  triangle = (e + 2) / 3;
  edge = (e + 2) % 3 + 1;
  if (!TIN_TriangleActive(cur(), triangle)) {
    // The hull code keeps the kind of edge: plain becomes 0, soft the soft hull, hard the hard
    // hull.
    refOut = ref > 0 ? 0 : tinRefIsSoft(ref) ? kTinSoftHull : kTinHardHull;
    triangle = edge = 0;
  }
}
// Answers 1 when the neighbour has the lower number, so of two triangles sharing an edge just one
// gets 1. Reference 7 names triangle 3: triangle 5 gets 1, triangle 3 gets 0.
int32_t TinNeighborBelow(const int32_t& t, const int32_t& ref) {
  if (hullCode(ref)) return 0;
  return t > (plainOf(ref) + 2) / 3 ? 1 : 0;
}
// Removes soft marks but keeps hard ones: -kTinSoftBase - 7 becomes 7, while -7 stays -7. Both
// hard hull codes come out as kTinHardHull.
int32_t TinPlainRef(const int32_t& ref) {
  if (ref == kTinSoftHull || ref == kTinSoftHull1) return 0;
  if (ref == kTinHardHull || ref == kTinHardHull1) return kTinHardHull;
  if (ref >= -0x7FFFFFFE && ref <= -0x40000001) return -kTinSoftBase - ref;
  return ref;
}
void TIN_NeighborCB(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut) {
  TinNeighbor(t, e, tOut, eOut);
}
void TIN_DataNeighborCB(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut) {
  TinDataNeighbor(t, e, tOut, eOut);
}

// Only the lowest bit of zFlag counts, and it adds 2. Codes 127 to 130 repeat the flags of 1 to 4
// with 1 added, and 131 equals 130. An unlisted code adds nothing, so 200 with zFlag 1 gives 2.
int32_t TinLineFlags(int32_t code, int32_t zFlag) {
  int32_t f = (zFlag & 1) ? 2 : 0;
  switch (code) {
    case 0: f |= 4; break;
    case 1: break;
    case 2: f |= 4 | 16; break;
    case 3: f |= 4 | 32; break;
    case 4: f |= 8; break;
    case 127: f |= 1; break;
    case 128: f |= 1 | 4 | 16; break;
    case 129: f |= 1 | 4 | 32; break;
    case 130:
    case 131: f |= 1 | 8; break;
    default: break;
  }
  return f;
}

// Defines entries that can be called but do nothing.
#define GAV_TIN_EMPTY0(n) \
  void n() {}
#define GAV_TIN_EMPTY3(n) \
  void n(int32_t&, int32_t&, int32_t&) {}
GAV_TIN_EMPTY0(TinSpare01) GAV_TIN_EMPTY0(TinSpare02) GAV_TIN_EMPTY0(TinSpare03)
GAV_TIN_EMPTY0(TinSpare04) GAV_TIN_EMPTY0(TinSpare05) GAV_TIN_EMPTY0(TinSpare06)
GAV_TIN_EMPTY0(TinSpare07) GAV_TIN_EMPTY0(TinSpare08) GAV_TIN_EMPTY0(TinSpare09)
GAV_TIN_EMPTY0(TinSpare10) GAV_TIN_EMPTY0(TinSpare11) GAV_TIN_EMPTY0(TinSpare12)
GAV_TIN_EMPTY0(TinSpare13) GAV_TIN_EMPTY0(TinSpare14) GAV_TIN_EMPTY0(TinSpare15)
GAV_TIN_EMPTY0(TinSpare16) GAV_TIN_EMPTY0(TinSpare17) GAV_TIN_EMPTY0(TinSpare18)
GAV_TIN_EMPTY3(TinSpare19) GAV_TIN_EMPTY3(TinSpare20) GAV_TIN_EMPTY3(TinSpare21)
GAV_TIN_EMPTY3(TinSpare22) GAV_TIN_EMPTY3(TinSpare23) GAV_TIN_EMPTY3(TinSpare24)
GAV_TIN_EMPTY3(TinSpare25) GAV_TIN_EMPTY3(TinSpare26) GAV_TIN_EMPTY3(TinSpare27)
GAV_TIN_EMPTY3(TinSpare28) GAV_TIN_EMPTY3(TinSpare29) GAV_TIN_EMPTY3(TinSpare30)
GAV_TIN_EMPTY3(TinSpare31) GAV_TIN_EMPTY3(TinSpare32) GAV_TIN_EMPTY3(TinSpare33)
GAV_TIN_EMPTY3(TinSpare34)
void TinSpare35(int32_t&, int32_t&) {}
// Written out because the macros cover only none or three arguments; the caller's variables come
// back unchanged.
void TinSpare36(int32_t&, int32_t&) {}
void TinSpare37(int32_t&, int32_t&) {}
void TinSpare38(int32_t&) {}
void TinSpare39(int32_t&, int32_t&, int32_t&, int32_t&) {}
void TinSpare40(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&) {}
