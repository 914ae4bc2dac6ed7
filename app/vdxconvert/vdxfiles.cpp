// The VDX file set and its code tables. File names are joined from the VDX file's directory and
// set name; the name expansion of the text-file routines lower-cases them on disk.
#include "app/vdxconvert/vdxconvert.h"

#include "platform/gvbase/pathnames.h"
#include "platform/gvfeat/tablo.h"

// Builds the names of the files that share one directory and set name, and defines a table with
// these items. VdxFileSet::of splits a path into the two parts, and the other VdxFileSet methods
// join suffixes onto them. vdxDefineCodeTable adds a key item first, then these entries in array
// order.
const std::array<VdxItem, kVdxLabelItems> kVdxItems = {{
    {"XLABEL", kTblFloat, 4, 8, 2},
    {"YLABEL", kTblFloat, 4, 8, 2},
    {"SIZE", kTblFloat, 4, 8, 2},
    {"ANGLE", kTblFloat, 4, 8, 2},
    {"SZLBL", kTblBin, 4, 4, -1},
    {"IFONTF", kTblBin, 4, 4, -1},
    {"LABEL", kTblChar, kVdxLabelChars, kVdxLabelChars, -1},
}};

VdxFileSet VdxFileSet::of(CText vdxfile) {
  VdxFileSet s;
  s.dir = gvPathDir(Field::view(vdxfile));
  std::string ext = gvPathExt(Field::view(vdxfile));
  // The test for an empty extension is needed because substr(1) throws on an empty string.
  s.set = ext.empty() ? std::string() : ext.substr(1);
  return s;
}

std::string VdxFileSet::file(const std::string& suffix) const {
  return gvPathJoin(dir, set) + "." + suffix;
}

// Names that agree in their first six characters share files: ROADSIDE and ROADSIGN both give
// ROADSI.
std::string vdxLayer6(std::string_view name) { return std::string(name.substr(0, 6)); }

std::string VdxFileSet::arcs(std::string_view layer, char kind) const {
  return file(vdxLayer6(layer) + "." + kind);
}

std::string VdxFileSet::labels(std::string_view layer) const { return file(vdxLayer6(layer) + ".A"); }

// Status is -1 when the table itself cannot be defined and -2 when adding an item fails.
void vdxDefineCodeTable(CText cov, const char* suffix, int32_t& handle, int32_t& status) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cov, dir, user, prefix);
  Chars<64> table(std::string(prefix.view()) + "." + suffix);
  TBLDEF(table, dir, user, 0, handle, status);
  if (status != 0) {
    status = -1;
    return;
  }
  Chars<32> key(std::string(prefix.view()) + "-ID");
  TBLADI(handle, 0, key, Field::of(""), Field::of(""), kTblBin, 4, 8, -1, 4, 0, -1, -1, -1, -1, 0, status);
  for (const VdxItem& it : kVdxItems) {
    // Also catches a failed key item, before the first entry is added.
    if (status != 0) break;
    TBLADI(handle, 0, Field::of(it.name), Field::of(""), Field::of(""), it.type, it.width, it.outWidth,
           it.decimals, 4, 0, -1, -1, -1, -1, 0, status);
  }
  if (status != 0) status = -2;
}
