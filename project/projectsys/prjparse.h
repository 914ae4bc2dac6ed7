// Helpers shared by the files of this module only: spheroid axes, the classification of a
// datum's axes and the datums-file lookup.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct PrjDatumRecord {
  std::string name;  // upper case, 16 characters at most
  double a = 0, invf = 0;
  std::array<double, 7> shift{};  // dx dy dz rx ry rz ds
};

// Axes a and b of spheroid word n (code - 3020); false for words without axes.
bool prjSpheroidAxes(int32_t n, double& a, double& b);
// The spheroid number of an axis pair (a and the flattening f), or -1 when none matches.
int32_t prjClassifySpheroid(double a, double f);
// The datums file's path.
std::string prjDatumsPath();
// Looks a datum up by name (case-folded): 0 found, -1 not in the file, -2 file not opened.
int32_t prjFindDatum(const std::string& name, PrjDatumRecord& rec);
