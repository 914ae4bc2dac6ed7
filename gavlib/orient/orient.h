// Control-point fits (affine, similarity, projective) and the digitizer transformation.
// Coefficients c0..c7: X = c0 x + c2 y + c4, Y = c1 x + c3 y + c5, both divided by
// (c6 x + c7 y + 1) for the projective kind. A point set is n points, x then y, one after another.
#pragma once
#include <cstdint>
#include <span>

// Transformation kinds (TRNTYP).
constexpr int32_t kTrnAffine = 1;
constexpr int32_t kTrnProjective = 2;
constexpr int32_t kTrnSimilarity = 3;

// Affine least-squares fit of the from-set onto the to-set: six coefficients c0..c5.
// Status 0, or -1 on a zero pivot (coefficients then untouched).
void ORIFT1(const int32_t& n, std::span<const double> to, std::span<const double> from,
            std::span<double> coef, int32_t& status);
// Similarity fit X = a x + b y + e, Y = -b x + a y + f: four values a, b, e, f. Status as ORIFT1.
void ORIFT2(const int32_t& n, std::span<const double> to, std::span<const double> from,
            std::span<double> coef, int32_t& status);
// Two-dimensional projective fit: eight coefficients c0..c7. Status as ORIFT1.
void ORIFT3(const int32_t& n, std::span<const double> to, std::span<const double> from,
            std::span<double> coef, int32_t& status);

// The digitizer transformation: operation 1 sets it from eight coefficients and the kind (1..3,
// else FATAL "Invalid TRNTYP (DGMATX)"); 2 copies it out and returns the kind; others do nothing.
void DGMATX(const int32_t& operation, int32_t& kind, std::span<double> coef);
// Applies the digitizer transformation to a digitizer point (the division only for kind 2).
void dgToMap(const double& x, const double& y, double& X, double& Y);
// Reads one raw point through the digitizer's point reader and turns it into map coordinates.
// Without a reader the key is -2 and the point is left as it was.
void dgReadToMap(double& X, double& Y, int32_t& key);
// Fits the digitizer transformation of the kind from the digitizer set onto the map set and
// reports the scale, the RMS errors and the residuals (n each). Status 0 or the fit's -1.
void DGTRAN(const int32_t& n, std::span<const double> map, std::span<const double> dig,
            const int32_t& kind, double& scale, double& inverseRms, double& rms,
            std::span<double> inverseResiduals, std::span<double> residuals, int32_t& status);
// The map-display transformation: empty here, its output and status stay as the caller set them.
void DUMTRN(std::span<const double> in, std::span<double> out, int32_t& status);

// Resets the digitizer transformation to the identity affine one (start-up and tests).
void dgtReset();
// The digitizer module hands its raw point reader (point mode) to dgReadToMap.
using DgPointReader = void (*)(double& x, double& y, int32_t& key);
void dgSetPointReader(DgPointReader reader);
