// Engine entries on the current TIN of the handle table: thin calls with every argument by
// reference, for the command side. Every entry assumes a current TIN.
#pragma once
#include <cstdint>
#include <span>

#include "gavlib/tinio/tin.h"
#include "platform/gvbase/field.h"

TinState* CurrentTin();
void RefreshTin();
void NotifyTin(const int32_t& triangle);
void ConstrainTin();
void TrackTin();
void UnselectTin(const int32_t& triangle);
void BatteryTin(const int32_t& size);
void UnmaskTin();
// Saves the current TIN under the name, as SaveTin does (status negative on failure).
void SaveCurrentTin(CText name, int32_t& status);
int32_t LocateTin(const double& x, const double& y, int32_t& triangle, int32_t& node, int32_t& edge);
int32_t MaskedTin(const int32_t& triangle);
void MaskTin(const int32_t& triangle);
void TinZ(const double& x, const double& y, float& z);
void WalkTinZ(const int32_t& start, const double& x, const double& y, float& z);
int32_t OutsideTin();
int32_t HullEdgeTin();
void ReadTinNodes(int32_t nodes[3], const int32_t& triangle);
void WriteTinNodes(const int32_t nodes[3], const int32_t& triangle);
void ReadTinEdges(int32_t refs[3], const int32_t& triangle);
void WriteTinEdges(const int32_t refs[3], const int32_t& triangle);
void ReadTinPoint(double& x, double& y, const int32_t& node);
void WriteTinPoint(const double& x, const double& y, const int32_t& node);
void ReadTinZ(const int32_t& node, float& z);
float TinZValue(const int32_t& node);
void TinZInto(const int32_t& node, float& z);
void WriteTinZ(const float& z, const int32_t& node);
void WriteTinZNotify(const float& z, const int32_t& node);
int32_t ReadTinHull(const int32_t& word);
void WriteTinHull(const int32_t& value, const int32_t& word);
void ReadTinPair(int32_t pair[2], const int32_t& number);
void WriteTinPair(const int32_t pair[2], const int32_t& number);
int32_t AddTinPoint(const double& x, const double& y, const float& z, int32_t& node);
int32_t AddTinNode(const int32_t& node);
// Breaklines: the line code and z flag make the descriptor (TinLineFlags); the result of the
// insertion (1, or 0 when a piece could not be inserted).
int32_t AddTinLine(const double& x1, const double& y1, const float& z1, const double& x2,
                   const double& y2, const float& z2, const int32_t& code, const int32_t& zFlag,
                   int32_t& node1, int32_t& node2);
int32_t AddTinLineNodes(const int32_t& node1, const int32_t& node2, const int32_t& code,
                        const int32_t& zFlag);
void TinNeighbor(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut);
void TinDataNeighbor(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut);
void QueueTinEdge(const int32_t& triangle, const int32_t& edge);
int32_t LegalizeTin();
int32_t HasTinMask();
void StartTinTrace();
void EndTinTrace();
int32_t TraceTin(const double& x, const double& y);
void TraceTinSegment(const double& x1, const double& y1, const double& x2, const double& y2,
                     int32_t& count);
int32_t NextTinCrossing(double& x, double& y, float& z);
void CursorTin(int32_t& triangle, int32_t& node, double& z1, double& z2, double& z3);
int32_t TinEdgeNumber(const int32_t& t, const int32_t& k);
void TinEdgeDecode(const int32_t& ref, int32_t& triangle, int32_t& edge);
void TinNeighborRef(const int32_t& ref, int32_t& refOut, int32_t& triangle, int32_t& edge);
int32_t TinNeighborBelow(const int32_t& t, const int32_t& ref);
int32_t TinPlainRef(const int32_t& ref);
void TIN_NeighborCB(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut);
void TIN_DataNeighborCB(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut);
// The flag bits of a line descriptor for a line code and z flag (the value 2 from bit 0 of
// the z flag).
int32_t TinLineFlags(int32_t code, int32_t zFlag);
// The trace count of the last trace entry.
int32_t TinTraceCount();

// ---- Hull tracing (hull.cpp) ----
using TinNeighborRoutine = void (*)(const int32_t& t, const int32_t& e, int32_t& tOut, int32_t& eOut);
void TINHST(int32_t& triangle, int32_t& edge, int32_t& node, TinNeighborRoutine n);
// The outer hull's points (x, y pairs) into points, whose capacity is its size in doubles;
// count 0 after the message when they do not fit.
void TINHUL(std::span<double> points, int32_t& count);
void TINBND();

// ---- Entries without a body, kept for the callers of the library's interface ----
#define GAV_TIN_EMPTY0(n) void n();
#define GAV_TIN_EMPTY3(n) void n(int32_t&, int32_t&, int32_t&);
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
void TinSpare35(int32_t&, int32_t&);
void TinSpare36(int32_t&, int32_t&);
void TinSpare37(int32_t&, int32_t&);
void TinSpare38(int32_t&);
void TinSpare39(int32_t&, int32_t&, int32_t&, int32_t&);
void TinSpare40(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&);
#undef GAV_TIN_EMPTY0
#undef GAV_TIN_EMPTY3
