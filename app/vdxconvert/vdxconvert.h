// vdxconvert: between a VDX file set (header, border, layer list, arc and label files of a
// digitizing system) and a workspace of coverages. VDX files hold table coordinates in
// thousandths of the map units, shifted to the lower-left corner of the border.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// The two directions: "VDX" (VDX file set to coverages) and "COVER" (coverages to a VDX file
// set), in any case; any other word is no direction.
enum class VdxDirection { None, ToCoverages, ToVdx };
VdxDirection vdxDirection(CText word);

// VDX file set to a new workspace: 0, or -1 after a failure it has reported. made, when given,
// is called once the run has made the workspace's directory, before anything goes into it.
void VDXCOV(CText vdxfile, CText workspace, int32_t& status, void (*made)() = nullptr);
// Says why the workspace (as typed; full: its full path) is not created, as it exists or another
// live run (process holder, 0 when none) is making it.
void vdxWorkspaceTaken(CText typed, const std::string& full, long holder);
// The coverages of a workspace to a VDX file set: 0, or -1 after a failure it has reported.
void COVVDX(CText workspace, CText vdxfile, int32_t& status);

// The file set named by a VDX file "dir/any.set": its directory and set name ("set").
struct VdxFileSet {
  std::string dir;
  std::string set;
  static VdxFileSet of(CText vdxfile);
  // dir + set + "." + suffix, e.g. "MENUS", "BORDER", "ROADSM.L".
  std::string file(const std::string& suffix) const;
  std::string menus() const { return file("MENUS"); }
  std::string border() const { return file("BORDER"); }
  // The arc file of a layer ("C" or "L") and its label file; the layer name is cut to 6.
  std::string arcs(std::string_view layer, char kind) const;
  std::string labels(std::string_view layer) const;
};
// A layer's name as its files carry it: the first 6 characters.
std::string vdxLayer6(std::string_view name);

// The code tables "<prefix>.ACODE" (arcs) and "<prefix>.PCODE" (labels): the key item and the
// seven label items, with their type, storage width, output width and decimals.
struct VdxItem {
  const char* name;
  int32_t type, width, outWidth, decimals;
};
constexpr int32_t kVdxLabelItems = 7;
extern const std::array<VdxItem, kVdxLabelItems> kVdxItems;  // XLABEL ... LABEL
constexpr int32_t kVdxRowBytes = 80;
constexpr int32_t kVdxLabelChars = 52;
// Defines the code table `suffix` ("ACODE" or "PCODE") of a coverage with its eight items.
// Status 0; -1 the table could not be defined; -2 an item could not be added.
void vdxDefineCodeTable(CText cov, const char* suffix, int32_t& handle, int32_t& status);
