// The driver's calls into the map display and the base library, each passing its arguments
// through unchanged; the map display is absent here, so its routines do nothing or give fixed
// values.
#pragma once
#include <cstdint>
#include <span>

#include "gavlib/mapsys/mapsys.h"
#include "platform/gvbase/graphsize.h"

// As in most of these wrappers, the parameters are non-const references: callers need named
// variables, not literals, and the routine may change them.
inline void fwdIGLRESIZE(int32_t& width, int32_t& height, int32_t& window) { IGLRESIZE(width, height, window); }
inline void fwdDUMMPA() { DUMMPA(); }
inline void fwdDUMMPB(int32_t& window) { DUMMPB(window); }
inline void fwdDUMMPC(int32_t& window) { DUMMPC(window); }
inline void fwdDUMMPD(int32_t& x, int32_t& y) { DUMMPD(x, y); }
inline void fwdDUMMPE(int32_t& a, int32_t& b, int32_t& c) { DUMMPE(a, b, c); }
inline void fwdDUMMPF(int32_t& window, double& dx, double& dy, int32_t& mode) { DUMMPF(window, dx, dy, mode); }
inline void fwdDUMMPG(int32_t& window, int32_t& x, int32_t& y) { DUMMPG(window, x, y); }
// The frame commands pass operation 1 or 2 to zoom in or out at a picked point, 3 for an extent
// given by two corners in a to d, and 4 or 5 to zoom about the centre with a to d at 0.
inline void fwdDUMMPH(int32_t& window, int32_t& operation, int32_t& a, int32_t& b, int32_t& c, int32_t& d) {
  DUMMPH(window, operation, a, b, c, d);
}
// The four doubles are results; the Fullview command checks their order before using them.
inline void fwdGTOBND(const int32_t& kind, double& x1, double& y1, double& x2, double& y2) {
  GTOBND(kind, x1, y1, x2, y2);
}
inline void fwdDUMMPI(int32_t& window, int32_t& zero, int32_t& x, int32_t& y) { DUMMPI(window, zero, x, y); }
inline void fwdDUMMPN(int32_t& a, int32_t& b) { DUMMPN(a, b); }
inline void fwdDUMMPK(int32_t& a, int32_t& b) { DUMMPK(a, b); }
inline void fwdDUMMPP(int32_t& a, int32_t& b, int32_t& c, int32_t& d) { DUMMPP(a, b, c, d); }
inline void fwdDUMMPU(int32_t& kind, int32_t& value) { DUMMPU(kind, value); }
inline void fwdDUMMPV(int32_t& kind, int32_t& value) { DUMMPV(kind, value); }
// The span's fixed extent makes the compiler reject an array of another length, here and in
// fwdDVIPOS.
inline void fwdDVISIZ(std::span<int32_t, 3> size, int32_t& status) { DVISIZ(size, status); }
inline void fwdDVIPOS(std::span<int32_t, 7> placement) { DVIPOS(placement); }
inline void fwdDUMMPM(int32_t& x, int32_t& y, int32_t& window) { DUMMPM(x, y, window); }
