// The direction word of vdxconvert.
#include "app/vdxconvert/vdxconvert.h"

#include <cctype>

// A misspelt direction must not run the other conversion, which writes the VDX files.
VdxDirection vdxDirection(CText word) {
  std::string w(Field::view(word));
  while (!w.empty() && w.back() == ' ') w.pop_back();
  for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (w == "VDX") return VdxDirection::ToCoverages;
  if (w == "COVER") return VdxDirection::ToVdx;
  return VdxDirection::None;
}
