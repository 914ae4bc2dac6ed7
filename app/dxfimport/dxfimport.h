// The dxfimport conversion: one DXF drawing into one new coverage with its ACODE and XCODE
// tables. The conversion state, the layer table and the block levels live for the run; the
// entity handlers update them and read the shared entity record DXFENT of the group library.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Option bits of a layer (the keyword codes of the layer prompt).
enum DxfOption : int32_t {
  kOptArcs = 1, kOptPoints = 2, kOptTextPoints = 4, kOptTextAnno = 8, kOptAtPoints = 16,
  kOptAtAnno = 32, kOptBlocks = 64, kOptInserts = 128, kOptNone = 256, kOptAll = 191,
};

constexpr int32_t kMaxVertices = 500;
constexpr int32_t kMaxLevels = 9;

// One level of the block transform stack (level 1 is the drawing itself).
struct DxfLevel {
  int32_t source = 0;  // the channel at level 1, else the level's own number
  int32_t first = 0, end = 0, next = 0;
  double bx = 0, by = 0, ix = 0, iy = 0;
  double sx = 1, sy = 1, rot = 0, cosr = 1, sinr = 0;
  int32_t replay = 0;
  Chars<255> savedGroup;
  int32_t savedInsert = 0;
};

// The state of one conversion.
struct DxfConversion {
  int32_t labels = 0, arcs = 0, arcId = 0, annos = 0, blankAnnos = 0, inserts = 0;
  int32_t dimensions = 0, zeroLength = 0;
  int32_t unlayered = 0;  // entities dropped because their layer could not be registered
  int32_t insertNumber = 0, curve = 0;
  double elevation = 0;
  int32_t textColor = 1;
  std::array<double, 4> box{};
  std::array<double, 2 * kMaxVertices> xy{};
  int32_t nxy = 0;
  int32_t annoLevels = 0;
  int32_t level = 1, lastExpansion = 1;
  std::array<DxfLevel, kMaxLevels + 1> levels{};  // 1..9
  int32_t acode = -1, xcode = -1;                 // table handles
  int32_t acodeRows = 0, xcodeRows = 0;
  void reset();
};
extern DxfConversion DXFCNV;

// The layer table and the whole-run option flags.
struct DxfLayers {
  static constexpr int32_t kMax = 999;
  int32_t count = 0;
  int32_t hash = -1;  // base-library hash table, -1 when not open
  std::array<int32_t, kMax + 1> mask{};  // entry 0: the default mask
  std::array<int32_t, kMax + 1> color{};
  std::array<Chars<10>, kMax + 1> ltype{};
  std::array<Chars<31>, kMax + 1> name{};
  std::array<int32_t, kMax + 1> annoLevel{};
  int32_t textPointsUsed = 0, atPointsUsed = 0, blocksUsed = 0, insertsUsed = 0;
  void reset();
};
extern DxfLayers DXFLYT;

// The conversion: drawing, coverage, widths of DXF-TEXT and DXF-ATTRIB.
void DXFCOV(CText file, CText cover, const int32_t& textWidth, const int32_t& attribWidth);

// The layer prompt: status 0 when the user accepted a non-empty list, -1 when refused, -2 at the
// end of the input, -3 when an empty list was accepted.
void DXFLAY(int32_t& status);
// Finds or registers a layer (first 31 characters); number unchanged when the table is full.
void DXFLYR(CText name, int32_t& number);
// Finds a layer; -1 when the name is not registered.
void DXFLYF(CText name, int32_t& number);
// True when the layer's mask and the bits share a bit.
bool DXFOPT(const int32_t& number, const int32_t& bits);
// Installs the command's keyword vocabulary in the line interpreter.
void dxfVocabulary();
// Closes the layer hash table when open.
void dxfLayersClose();

// Defines the ACODE and XCODE tables of the coverage: 0, or -1 when one could not be made.
void DXFATT(CText cover, const int32_t& textWidth, const int32_t& attribWidth, int32_t& status);
// Writes one row: kind 1 XCODE (label id), kind 2 ACODE (arc id).
void DXFREC(const int32_t& id, const int32_t& kind, int32_t& status);
// Closes the open tables and erases the ACODE and XCODE tables that were asked for, but only
// those this run made.
void dxfTablesClose(CText cover, bool killAcode, bool killXcode);

// Entity handlers; each collects its entity and leaves the next entity's name in DXFENT.group.
// Status 0, or negative when the drawing ended (or failed) inside.
void DXFPNT(int32_t& status);
void DXFTXT(int32_t& status);
void DXFATR(int32_t& status);
void DXFLIN(int32_t& status);
void DXFFAC(int32_t& status);
void DXFCIR(int32_t& status);
void DXFINT(int32_t& status);  // INSERT
void DXFSHP(int32_t& status);  // SHAPE
void DXFPLY(const int32_t& source, int32_t& arcs, int32_t& arcId, int32_t& status);
// Bulge geometry: centre, radius, start and end angle (radians) of the segment P0-P1.
void DXFBLG(const double& x0, const double& y0, const double& x1, const double& y1,
            const double& bulge, double& cx, double& cy, double& r, double& a0, double& a1);

// Block store and expansion.
void DXMINI();
// Stores the BLOCKS section; returns holding the name of the section after it in DXFENT.group.
void DXFBLK(const int32_t& source);
void DXMGET(const int32_t& level, int32_t& code, int32_t& ivalue, double& real, Text value,
            int32_t& status);
void DXFINS(int32_t& status);
// The ENDBLK handler: back one level, with the group value and insert number saved there.
void dxfEndBlock();
// Maps n points (x-y pairs) in place through the current level's transform.
void DXFXFM(std::span<double> xy, const int32_t& n);
// Frees the block store.
void dxfBlocksClose();
// The group source of the current level (the channel, or the level number while replaying).
int32_t dxfSource();
