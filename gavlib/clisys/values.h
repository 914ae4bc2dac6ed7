// Inside clisys: value records in the value set, and the pieces shared by decoding, matching
// and display.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/strcase.h"

namespace cli {
constexpr int32_t kTextChars = 320;
constexpr int32_t kTextWords = 80;

// Record builders: the type word, then the value in the layout of its type.
std::vector<int32_t> intRecord(int32_t type, int32_t v);
std::vector<int32_t> realRecord(int32_t type, float v);
std::vector<int32_t> doubleRecord(int32_t type, double v);
std::vector<int32_t> textRecord(int32_t type, const std::string& text);
std::vector<int32_t> doublesRecord(int32_t type, const std::vector<double>& v);
std::vector<int32_t> polygonRecord(const std::vector<double>& xy);
// Stores record n of the value set (records before it that are missing are filled with empty
// ones); nothing while no value set exists.
void putRecord(int32_t n, const std::vector<int32_t>& record);
// Record n: false when it cannot be read.
bool getRecord(int32_t n, std::vector<int32_t>& record);
double wordsDouble(const std::vector<int32_t>& r, std::size_t at);  // at: 0-based word index
float wordReal(const std::vector<int32_t>& r, std::size_t at);
std::string wordsText(const std::vector<int32_t>& r);
// The empty default of an optional argument of the type.
std::vector<int32_t> emptyDefault(int32_t type);
using gvtext::upper;  // cli::upper, as the decoder and matcher call it
// The order in which a command's usage lines are listed: their indexes, by usage code.
std::vector<int32_t> usageOrder(const std::vector<int32_t>& codes);
}  // namespace cli
