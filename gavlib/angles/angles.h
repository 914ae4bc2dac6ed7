// Angles in the packed form DDDMMSS.ss (degrees, minutes and seconds run together, the sign on
// the whole number) and in radians. The projection definitions store their angles packed, and
// the image library's ADRG reader gets its corners in that form, so both convert here.
#pragma once

// Packed angle to radians, in place.
void PRJDMR(double& angle);
// Radians to packed angle, in place; seconds that round to 60 carry into the minutes.
void PRJRDM(double& angle);
