// Interior points of polygons: POLDOT pairs the crossings of a few horizontal scan lines with a
// polygon's arcs into inside gaps and takes the middle of the best one; the centroid is the
// fallback when the crossings cannot be paired.
#pragma once
#include <cstdint>
#include <span>

// The interior point of polygon `poly` from the open arc and PAL files, with nlines scan lines
// and a crossing list of `capacity` doubles: 0; -1 no attempt succeeded (down to one line);
// -2 the PAL record or a page of it was not readable.
void POLDOT(const int32_t& arcH, const int32_t& palH, const int32_t& poly, const int32_t& nlines,
            const int32_t& capacity, std::span<double> crossings, std::span<double, 2> point,
            std::span<double, 2> centroid, int32_t& status);
// Collects the crossings (y, x pairs) of nlines scan lines and the polygon's centroid:
// 0; -1 the crossing list is full; -2 the PAL record was not readable.
void BLDGAP(const int32_t& arcH, const int32_t& palH, const int32_t& poly, const int32_t& nlines,
            const int32_t& capacity, std::span<double> crossings, int32_t& count,
            std::span<double, 2> centroid, int32_t& status);
// Sorts count crossings ascending by y, then by x.
void PDTSRT(std::span<double> crossings, const int32_t& count);
// Picks the middle of the widest gap relative to its distance from the centroid (point unchanged
// when no two neighbouring crossings share a line).
void PDTPCK(const int32_t& count, std::span<const double> crossings, std::span<const double, 2> centroid,
            std::span<double, 2> point);
