// ISO 8211 records: a 24-character leader, one directory entry, the field area.
#include "tests/nitf/iso8211build.h"

#include <fstream>

#include "tests/nitf/nitfbuild.h"

namespace nitffix {

// Grows the area with blanks only when the text ends past its current end, then overwrites in
// place, so calls may come in any order and a later text wins where two overlap.
FieldArea& FieldArea::at(std::size_t position, const std::string& text) {
  if (s.size() < position + text.size()) s.resize(position + text.size(), ' ');
  s.replace(position, text.size(), text);
  return *this;
}

std::string iso8211Record(const FieldArea& area) {
  std::string body = area.s + "\x1e";
  // The length counts the terminator added to the body; 10 characters of area give 0011.
  std::string dir = "0001" + num(static_cast<long long>(body.size()), 4) + num(0, 4) + "\x1e";
  // The directory is 13 characters, so the base is 37.
  std::size_t base = 24 + dir.size();
  std::string leader = num(static_cast<long long>(base + body.size()), 5) + " D     " + num(static_cast<long long>(base), 5) + "   4404";
  return leader + dir + body;
}

void writeIso8211(const std::string& path, const std::vector<FieldArea>& records) {
  std::ofstream out(path, std::ios::binary);
  for (auto& r : records) out << iso8211Record(r);
}

}  // namespace nitffix
