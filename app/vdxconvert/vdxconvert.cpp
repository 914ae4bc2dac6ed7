// The main program of vdxconvert: the direction word decides which way the file set goes.
// After a failed VDX-to-coverage run the workspace goes again only when this run made it.
#include "app/vdxconvert/vdxconvert.h"

bool vdxDirectionIsVdx(CText word) { return Field::equal(word, Field::of("VDX")); }
