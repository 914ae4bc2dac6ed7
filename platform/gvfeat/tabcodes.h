// The codes that TBLNAM and TBLCOV turn into table names: the feature-class codes of the base
// library where a class has a table, plus the coverage-wide tables.
#pragma once
#include <cstdint>

// TBLNAM.
constexpr int32_t kTabPoints = 1;    // ".PAT"
constexpr int32_t kTabArcs = 2;      // ".AAT"
constexpr int32_t kTabPolygons = 3;  // ".PAT", shared with the points
constexpr int32_t kTabNodes = 4;     // ".NAT"
constexpr int32_t kTabTics = 5;      // ".TIC"
constexpr int32_t kTabBoundary = 10; // ".BND"
constexpr int32_t kTabAddress = 11;  // ".ADD"
// TBLCOV adds the subclassed classes (their name ends in the subclass) and two coverage tables;
// every other code is TBLNAM's.
constexpr int32_t kCovAnnotation = 6;  // ".TAT" + subclass
constexpr int32_t kCovSections = 7;    // ".SEC" + subclass
constexpr int32_t kCovRoutes = 8;      // ".RAT" + subclass
constexpr int32_t kCovRegions = 11;    // ".PAT" + subclass
constexpr int32_t kCovPff = 102;       // ".PFF"
constexpr int32_t kCovCnt = 103;       // ".CNT"
