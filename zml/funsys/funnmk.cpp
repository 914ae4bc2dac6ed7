// The name filter of directory listings: every name is accepted, so a listing shows each entry
// that its kind and pattern select.
#include "zml/funsys/funnmk.h"

int32_t FUNNMK(CText) { return 1; }
