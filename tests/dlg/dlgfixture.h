// Test fixtures of dlgconvert: coverages with numbered nodes, label points and MAJORn/MINORn
// attribute tables, written through the feature library as a user's coverage would be.
#pragma once
#include <cstdint>
#include <array>
#include <string>
#include <vector>

struct DlgFixArc {
  int32_t id, from, to, left, right;
  std::vector<double> xy;
};
struct DlgFixLabel {
  int32_t id;
  double x, y;
};
// One row of pairs: major, minor, major, minor, ... (a row per feature, in feature order).
using DlgFixPairs = std::vector<std::vector<int32_t>>;

// Creates the workspace directory (replacing an old one) with its TABLO directory.
void dlgFixWorkspace(const std::string& ws);
// A coverage of arcs and label points with its boundary; false when a step was refused.
bool dlgFixCover(const std::string& cov, const std::vector<DlgFixArc>& arcs,
                 const std::vector<DlgFixLabel>& labels);
// One polygon: its arc list entries {signed arc, node, adjacent polygon} and its centroid record.
struct DlgFixPolygon {
  std::vector<std::array<int32_t, 3>> entries;
  double cx, cy;
  std::vector<int32_t> labels;
};
// The polygon (PAL) and centroid files of a coverage, polygon 1 first.
bool dlgFixPolygons(const std::string& cov, const std::vector<DlgFixPolygon>& polys);
// An attribute table of the class (1 PAT, 2 AAT, 4 NAT) with `pairs` MAJORk/MINORk items, a
// row per entry (missing pairs -99999).
bool dlgFixPairTable(const std::string& cov, int32_t cls, int32_t pairs, const DlgFixPairs& rows);
// The whole text of a file ("" when it cannot be read) and its lines.
std::string dlgFixRead(const std::string& path);
std::vector<std::string> dlgFixLines(const std::string& path);
void dlgFixWrite(const std::string& path, const std::string& text);
