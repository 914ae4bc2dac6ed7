// Transformation of coverage coordinates: one current planar transformation for the process,
// fitted from control points by TRNINI and applied to points, boxes, label values and lengths.
// Coefficients c0..c7: X = c0 x + c2 y + c4, Y = c1 x + c3 y + c5, divided by c6 x + c7 y + 1 for type 2.
#pragma once
#include <cstdint>
#include <span>

// Fits the transformation of the type (1 affine, 2 projective, 3 similarity) that maps the n
// input points onto the n output points (pairs x, y) and makes it the current one; gives the
// residuals of the output points, the scale and the RMS errors in input and output units.
// Too few points or another type end the command. Status 0, or the fit's -1 when singular.
void TRNINI(const int32_t& n, std::span<const double> in, std::span<const double> out,
            const int32_t& type, std::span<double> xerr, std::span<double> yerr, double& scale,
            double& inRms, double& outRms, int32_t& status);
// Action 1 returns the current type and eight coefficients; action 2 installs them.
void TRNMTX(const int32_t& action, int32_t& type, std::span<double> coef);
// Replaces a point by its transform.
void TRNPNT(double& x, double& y);
// Transforms n points (pairs x, y) in place; n <= 0 does nothing.
void TRNPTS(std::span<double> pts, const int32_t& n);
// Replaces a box (xmin, ymin, xmax, ymax) by the bounding box of its transformed corners.
void TRNBOX(std::span<double> box);
// Label values: adds the rotation to e2; scales e3 by the x scale and e4 by the y scale when
// both are non-zero.
void TRNTXT(double& e1, double& e2, double& e3, double& e4);
// Multiplies a length by the smaller of the two scales.
void TRNSIZ(double& value);

// The current rotation (degrees) and scales, as TRNINI derived them.
struct TrnDerived {
  double rotation;
  double xScale;
  double yScale;
};
TrnDerived trnDerived();
// Back to the identity affine transformation (start-up and tests).
void trnReset();
