// Test fixtures of vdxconvert: workspaces of coverages with arcs, label points and the ACODE and
// PCODE code tables, built through the feature library as a user's workspace would be.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct VdxFixArc {
  int32_t id;
  std::vector<double> xy;
};
struct VdxFixLabel {
  int32_t id;
  double x, y;
};
// One code-table row: XLABEL, YLABEL, SIZE, ANGLE, SZLBL, IFONTF, LABEL.
struct VdxFixRow {
  double xlabel, ylabel, size, angle;
  int32_t szlbl, ifontf;
  std::string label;
};
struct VdxFixCover {
  std::string name;
  std::vector<VdxFixArc> arcs;
  std::vector<VdxFixLabel> labels;
  std::optional<std::vector<VdxFixRow>> acode, pcode;  // no table when absent
};

// Creates the workspace directory (replacing an old one) with its TABLO directory.
void vdxFixWorkspace(const std::string& ws);
// Adds a coverage to the workspace; false when the feature library refused a step.
bool vdxFixCover(const std::string& ws, const VdxFixCover& cover);
// The sample workspace whose file set is kept under tests/vdx/expected/covvdx: BORDER with its
// lower-left corner at (1000, 2000); ROADSMAIN with code tables, a point 100.5 table units to
// the right and a label 18 table units up (the widest its fields hold); RIVERS without tables.
// False as above.
bool vdxFixSample(const std::string& ws);
// Cuts the data file of the workspace's TABLO table (e.g. "ROADSMAIN.ACODE") to 5 bytes, as an
// interrupted copy leaves it; false when the table or its data file is not found.
bool vdxFixCutTable(const std::string& ws, const std::string& table);
// The whole text of a file ("" when it cannot be read).
std::string vdxFixRead(const std::string& path);
// A VDX set of n layers "L0001".."Lnnnn" beside a border, every layer with two labelled arcs
// (".c") and two annotation labels (".a"), its control points mapping table coordinates 0..10
// by 0..8 to 0..10000 by 0..8000: the header file is dir/many.abc. False when a file cannot be
// written. What a workspace-wide run of vdxconvert VDX on many layers is measured and checked on.
bool vdxFixLayerSet(const std::string& dir, int n);
