// Builder of ISO 8211 records for ADRG tests: a field area with texts at given positions,
// wrapped in a leader and a one-entry directory.
#pragma once
#include <string>
#include <vector>

namespace nitffix {

// A field area of blanks with texts placed at character positions.
struct FieldArea {
  std::string s;
  FieldArea& at(std::size_t position, const std::string& text);
};
// The record: leader (record length, base address), directory, field area.
std::string iso8211Record(const FieldArea& area);
// Records concatenated into a file.
void writeIso8211(const std::string& path, const std::vector<FieldArea>& records);

}  // namespace nitffix
