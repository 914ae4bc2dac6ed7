// Coordinates clipped to what a window can show before they become pixels: a drawing call with
// any double (huge, infinite or not a number) draws in bounded time and no pixel overflows.
#pragma once
#include <cstdint>
#include <vector>

struct ClipPoint {
  double x = 0, y = 0;
};

// A window's visible area in the caller's coordinates, widened by a margin so that a pen's width
// and caps at a clipped end never reach into the window.
struct ClipBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The box of a window of width x height with the margin for a pen of that width.
ClipBox clipBoxFor(int32_t width, int32_t height, int32_t penWidth);
// Cuts the segment a-b to the box: false when no part of it lies inside or a coordinate is not
// finite. A segment inside the box stays exactly as it was.
bool clipSegment(const ClipBox& box, ClipPoint& a, ClipPoint& b);
// The polyline's visible runs, each with at least two points; segments with a coordinate that is
// not finite are left out.
std::vector<std::vector<ClipPoint>> clipPolyline(const ClipBox& box, const std::vector<ClipPoint>& points);
// The part of the polygon inside the box (vertices that are not finite left out). A polygon
// inside the box comes back unchanged.
std::vector<ClipPoint> clipPolygon(const ClipBox& box, const std::vector<ClipPoint>& points);
