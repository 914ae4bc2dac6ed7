// The grid library's no-data values for float grids and lattices.
#pragma once

// The float no-data value: the most negative 32-bit float.
void FLTNDT(float& value);
// Prepares the lattice no-data value (once per process is enough; later calls change nothing).
void LATNDF();
// The lattice no-data value (after LATNDF).
float gvLatticeNoData();
