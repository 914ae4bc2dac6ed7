// Test fixtures of dimeconvert: the installation's template "DIME.DEF" (its item list lives
// here, and mkdimedef writes it under share/), DIME lines built field by field, and the AAT and
// address table that a user joins from the ACODE table before writing a coverage back.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct DimeDefItem {
  const char* name;
  int32_t first, width;
};
// The template's 56 character items in column order; column 29 (the repeat mark) has none.
const std::vector<DimeDefItem>& dimeDefItems();
// Defines "DIME.DEF" in the TABLO directory dir (made when missing); false on a refusal. The
// items of `renamed` (template name, new name) take the new names.
bool dimeWriteTemplate(const std::string& dir, const std::map<std::string, std::string>& renamed = {});

// A 300-character DIME line with the texts at their first columns (1-based).
std::string dimeLine(const std::vector<std::pair<int32_t, std::string>>& fields);
// A geographic key (whole 1/10000 degrees, columns 205-230) or plane key (columns 231-258).
std::string dimeGeoKey(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2);
std::string dimePlaneKey(int32_t y1, int32_t x1, int32_t y2, int32_t x2);

// From the coverage's <prefix>.ACODE: the AAT (<prefix>#, <prefix>-ID and the template's items,
// one row per arc from its first ACODE row) and the address table (the seven items the writer
// checks and the street fields redefined over ADDRESS; two rows, one per side, for every ACODE
// row). Run in the coverage's workspace. False when a table could not be made.
bool dimeJoinAttributes(const std::string& cover);

// Writes an address table of explicit rows: {arc number, address text}.
bool dimeWriteAddresses(const std::string& cover, const std::vector<std::pair<int32_t, std::string>>& rows);

// The whole text of a file ("" when it cannot be read) and its lines.
std::string dimeRead(const std::string& path);
std::vector<std::string> dimeLines(const std::string& path);
