// FUNTAB: the function names in alphabetical order with their codes, and for each code its
// entry, so that lookups go both ways.
#include "zml/zml/records.h"
#include "zml/zml/startup.h"

namespace {
struct Entry {
  const char* name;
  int32_t code;
};
constexpr Entry kFunctions[FunctionTable::kEntries] = {
    {"ABS", 48},          {"ACCESS", 90},       {"ACOS", 44},         {"AFTER", 8},
    {"ANGRAD", 53},       {"ASIN", 43},         {"ATAN", 45},         {"ATAN2", 46},
    {"BEFORE", 7},        {"CALC", 20},         {"CLOSE", 27},        {"COPY", 76},
    {"COS", 41},          {"CVTDISTANCE", 57},  {"DATE", 17},         {"DELETE", 56},
    {"DIGNUM", 62},       {"DIR", 14},          {"ENTRYNAME", 15},    {"EXISTS", 21},
    {"EXP", 93},          {"EXTRACT", 61},      {"FILELIST", 70},     {"FORMAT", 66},
    {"FORMATDATE", 92},   {"GETCHAR", 23},      {"GETCHOICE", 60},    {"GETCOVER", 32},
    {"GETDATABASE", 84},  {"GETDATALAYER", 97}, {"GETDEFLAYERS", 98}, {"GETFILE", 59},
    {"GETGRID", 72},      {"GETIMAGE", 75},     {"GETITEM", 33},      {"GETLAYERCOLS", 99},
    {"GETLIBRARY", 58},   {"GETSTACK", 74},     {"GETSYMBOL", 71},    {"GETTIN", 67},
    {"GETUNIQUE", 69},    {"IACCLOSE", 91},     {"IACCONNECT", 80},   {"IACDISCONNEC", 82},
    {"IACOPEN", 83},      {"IACREQUEST", 81},   {"INDEX", 4},         {"INVANGLE", 55},
    {"INVDISTANCE", 54},  {"ITEMINFO", 65},     {"JOINFILE", 77},     {"KEYWORD", 64},
    {"LENGTH", 2},        {"LISTFILE", 88},     {"LISTITEM", 35},     {"LISTUNIQUE", 87},
    {"LOCASE", 68},       {"LOCK", 73},         {"LOG", 94},          {"LOG10", 95},
    {"MAX", 38},          {"MENU", 34},         {"MIN", 37},          {"MOD", 1},
    {"NULL", 9},          {"OKANGLE", 51},      {"OKDISTANCE", 50},   {"OPEN", 24},
    {"PATHNAME", 16},     {"QUERY", 18},        {"QUOTE", 12},        {"QUOTEEXISTS", 100},
    {"RADANG", 52},       {"RANDOM", 96},       {"READ", 25},         {"RENAME", 78},
    {"RESPONSE", 19},     {"ROUND", 29},        {"SCRATCHNAME", 79},  {"SEARCH", 5},
    {"SHOW", 39},         {"SIN", 40},          {"SORT", 86},         {"SQRT", 47},
    {"SUBST", 22},        {"SUBSTR", 3},        {"TAN", 42},          {"TASK", 63},
    {"TOKEN", 89},        {"TRANSLATE", 10},    {"TRIM", 11},         {"TRUNCATE", 28},
    {"TYPE", 49},         {"UNQUOTE", 13},      {"UPCASE", 85},       {"USERNAME", 36},
    {"VALUE", 30},        {"VARIABLE", 31},     {"VERIFY", 6},        {"WRITE", 26},
};
}  // namespace

void FUNBD() {
  auto& f = funtab();
  for (int i = 0; i < FunctionTable::kEntries; ++i) {
    auto k = static_cast<std::size_t>(i);
    f.names[k].set(kFunctions[i].name);
    f.code[k] = kFunctions[i].code;
    f.entry[static_cast<std::size_t>(kFunctions[i].code)] = i + 1;
  }
}
